/*
 * Builds the Dutch and English wording shown on a kitchen screen, from page header and ticket
 * cards to settings and dialogs. The language is fixed when the object is constructed, and since
 * the text methods are const and depend on no earlier call, they can be called in whatever order a
 * page needs. Nearly all of them hand a Dutch text and an English text, in that order, to the same
 * helper, so a swapped pair compiles but shows the wrong language. Methods with parameters join
 * the caller's numbers, times, names or addresses into the sentence unchanged. Several texts quote
 * the label of another button or refer to something "above" or "below", so wording and page layout
 * have to change together.
 */
#include "app/kds/kds_strings.h"

namespace venquil {

// The comparison is exact and case-sensitive: "en" sets the flag, while "EN", "en_GB" and an empty
// string leave it false. The string itself is not kept, and no method here changes the flag later,
// so an object keeps the language it was built with and a language switch needs a newly
// constructed one.
KdsStrings::KdsStrings(QString language) : _english(language == QStringLiteral("en")) {}

// Page header, connection pills and page states
QString KdsStrings::kitchenTitle() const {
    return t(QStringLiteral("Keuken"), QStringLiteral("Kitchen"));
}

// "open" is the same word in both languages and fits one ticket as well as many, so there is no
// singular branch as in bonnenAantal. A count of 0 gives "0 open".
QString KdsStrings::openCount(int count) const {
    return t(QString::number(count) + QStringLiteral(" open"),
             QString::number(count) + QStringLiteral(" open"));
}

// The caller formats the duration, including its unit. An empty duration leaves the prefix with
// its trailing space, so a page without an average should not show this label.
QString KdsStrings::avgLabel(const QString& duration) const {
    return t(QStringLiteral("gem. ") + duration, QStringLiteral("avg ") + duration);
}

QString KdsStrings::tooltipTotals() const {
    return t(QStringLiteral("Producttotalen"), QStringLiteral("Product totals"));
}

QString KdsStrings::tooltipArchive() const {
    return t(QStringLiteral("Afgeronde bonnen"), QStringLiteral("Completed tickets"));
}

QString KdsStrings::tooltipLanguage() const {
    return t(QStringLiteral("Taal van dit scherm"), QStringLiteral("Language of this screen"));
}

QString KdsStrings::tooltipDarkTheme() const {
    return t(QStringLiteral("Donker thema"), QStringLiteral("Dark theme"));
}

QString KdsStrings::tooltipLightTheme() const {
    return t(QStringLiteral("Licht thema"), QStringLiteral("Light theme"));
}

QString KdsStrings::tooltipSettings() const {
    return t(QStringLiteral("Instellingen"), QStringLiteral("Settings"));
}

QString KdsStrings::tooltipMore() const {
    return t(QStringLiteral("Meer knoppen"), QStringLiteral("More buttons"));
}

// General text for a missing connection; portBlocked is the more precise variant that names the
// port at fault.
QString KdsStrings::notConnected() const {
    return t(QStringLiteral("Niet verbonden"), QStringLiteral("Not connected"));
}

// QString::number writes plain digits without group separators, so 9100 reads "Port 9100 blocked"
// and not "9,100".
QString KdsStrings::portBlocked(int port) const {
    return t(QStringLiteral("Poort ") + QString::number(port) + QStringLiteral(" geblokkeerd"),
             QStringLiteral("Port ") + QString::number(port) + QStringLiteral(" blocked"));
}

// Belongs to the extra-screen role, before the link to the main screen is up. Once the link drops
// later on, clientBannerDisconnected describes the situation instead, because by then there is an
// earlier state to show.
QString KdsStrings::clientWaitingForHost() const {
    return t(QStringLiteral("Verbinden met het hoofdscherm…"),
             QStringLiteral("Connecting to the main screen…"));
}

// The address is appended exactly as passed. If the pill has to show a port as well, the caller
// must already have put it in the string.
QString KdsStrings::clientPill(const QString& address) const {
    return t(QStringLiteral("Hoofdscherm ") + address, QStringLiteral("Main screen ") + address);
}

// This makes two promises to the kitchen: the tickets on view may be outdated, and they cannot be
// changed. It is true only while the page blocks edits during the outage, so a change to that
// behaviour needs new wording here.
QString KdsStrings::clientBannerDisconnected() const {
    return t(QStringLiteral("Geen verbinding met het hoofdscherm — laatste stand, alleen-lezen."),
             QStringLiteral("No connection to the main screen — last known state, read-only."));
}

QString KdsStrings::hubConnected() const {
    return t(QStringLiteral("Hoofdkassa"), QStringLiteral("Main till"));
}

// Sits between hubConnected and hubDisconnected: the three short texts cover link up, searching
// and no link, and the two tooltips below explain the outer two in full sentences.
QString KdsStrings::hubReconnecting() const {
    return t(QStringLiteral("Hoofdkassa zoeken…"), QStringLiteral("Finding main till…"));
}

QString KdsStrings::hubDisconnected() const {
    return t(QStringLiteral("Geen hoofdkassa"), QStringLiteral("No main till"));
}

QString KdsStrings::hubTooltipOk() const {
    return t(QStringLiteral("Verbonden met de hoofdkassa; bonnen komen over deze verbinding binnen."),
             QStringLiteral("Connected to the main till; tickets arrive over this link."));
}

// Separates two delivery routes. Losing the main till stops the tickets it forwards, but tickets
// sent straight to this screen's IP address do not use that link, so staff should not conclude
// that the whole intake is down. Where a text is split over source lines, the compiler joins the
// pieces without adding anything; the space before the closing quote keeps "nu" and "niet" apart.
QString KdsStrings::hubTooltipWeg() const {
    return t(QStringLiteral("Geen verbinding met de hoofdkassa. Bonnen die via de hoofdkassa lopen komen nu "
                            "niet binnen; bonnen op IP-adres wel."),
             QStringLiteral("No link with the main till. Tickets routed via the main till will not arrive; "
                            "tickets sent to this IP address still do."));
}

QString KdsStrings::waitingForOrders() const {
    return t(QStringLiteral("Wachten op bestellingen…"), QStringLiteral("Waiting for orders…"));
}

QString KdsStrings::connectTitle() const {
    return t(QStringLiteral("Verbind de kassa"), QStringLiteral("Connect the till"));
}

// One of two alternative instructions under connectTitle: this one for tills of the same product
// family, connectPrinter for other systems. Both say "the address below", so they must be placed
// above the address and port.
QString KdsStrings::connectVenquil() const {
    return t(QStringLiteral("Venquil-kassa: Instellingen → Keukenscherm (KDS) en vul onderstaand adres in."),
             QStringLiteral("Venquil till: Settings → Kitchen screen (KDS) and enter the address below."));
}

// Other systems see this screen as an ordinary network kitchen printer, which is why the
// instruction speaks of setting up a printer and not of a kitchen screen.
QString KdsStrings::connectPrinter() const {
    return t(QStringLiteral("Ander kassasysteem: stel een netwerk-keukenprinter in op onderstaand adres."),
             QStringLiteral("Other POS system: set up a network kitchen printer using the address below."));
}

QString KdsStrings::portLabel() const {
    return t(QStringLiteral("poort"), QStringLiteral("port"));
}

// The detail goes after a blank line, so the general advice comes first and the specific cause
// last. With port 9100 and the text listenErrorDetail gives for AddressInUseError, the English
// message ends with "... the port in Settings.", an empty line and "The port is already in use."
// An empty detail leaves the two line breaks at the end.
QString KdsStrings::portError(int port, const QString& detail) const {
    return t(QStringLiteral("De ontvangstpoort ") + QString::number(port) +
                 QStringLiteral(" kon niet worden geopend. Controleer of een ander programma de poort "
                                "gebruikt en pas eventueel de poort aan via Instellingen.\n\n") +
                 detail,
             QStringLiteral("Listening port ") + QString::number(port) +
                 QStringLiteral(" could not be opened. Check whether another program is using it, or change "
                                "the port in Settings.\n\n") +
                 detail);
}

// Turns a socket error into a full sentence in the screen's language, fit to be passed as the
// detail of portError. Qt's own error string is not used, since its language does not follow the
// choice made for this screen.
QString KdsStrings::listenErrorDetail(QAbstractSocket::SocketError error) const {
    switch (error) {
    // Another socket, often from another program or a second running copy, already holds the port;
    // choosing a different port solves it.
    case QAbstractSocket::AddressInUseError:
        return t(QStringLiteral("De poort is al in gebruik."), QStringLiteral("The port is already in use."));
    // The operating system refused for lack of rights, so the port may be free and still fail to
    // open.
    case QAbstractSocket::SocketAccessError:
        return t(QStringLiteral("Deze computer staat het openen van de poort niet toe."),
                 QStringLiteral("This computer does not allow the port to be opened."));
    // Concerns the address and not the port: the requested listening address is not one of this
    // machine's own, for instance after its network address has changed.
    case QAbstractSocket::SocketAddressNotAvailableError:
        return t(QStringLiteral("Het adres om op te luisteren hoort niet bij deze computer."),
                 QStringLiteral("The listening address does not belong to this computer."));
    // Catches each remaining socket error with one general sentence. It sends the reader to the
    // log, so the code that reports the failure has to write the system's own message there, or
    // this text leads nowhere.
    default:
        return t(QStringLiteral("De melding van het systeem staat in het logboek."),
                 QStringLiteral("The system's message is in the log."));
    }
}

// The detail starts on its own line and is not translated here. It may therefore appear in a
// different language from the sentence above it, unless the caller passes text that came from this
// class.
QString KdsStrings::startError(const QString& detail) const {
    return t(QStringLiteral("KDS kon niet starten:\n") + detail,
             QStringLiteral("KDS failed to start:\n") + detail);
}

// Ticket grid: line states, line actions, dialogs and the totals panel
QString KdsStrings::statusPending() const {
    // Start of the line states. A new state needs its own text in both languages, since there is
    // no shared fallback for states as there is for courses in courseName.
    return t(QStringLiteral("Nog niet gestart"), QStringLiteral("Not started"));
}

QString KdsStrings::statusInProgress() const {
    return t(QStringLiteral("In bereiding"), QStringLiteral("In preparation"));
}

QString KdsStrings::statusOnHold() const {
    return t(QStringLiteral("In wacht"), QStringLiteral("On hold"));
}

// Ready means the kitchen has finished. It differs from statusStaged, where the item has also been
// put out for hand-out, the first of the two steps described by workModeExpediteHint.
QString KdsStrings::statusReady() const {
    return t(QStringLiteral("Klaar voor uitgifte"), QStringLiteral("Ready to serve"));
}

// The Dutch text lies close to that of statusReady. Keep the two distinct when rewording, or staff
// using the two-step hand-out cannot see whether an item still has to be staged.
QString KdsStrings::statusStaged() const {
    return t(QStringLiteral("Staat klaar"), QStringLiteral("Staged"));
}

QString KdsStrings::statusServed() const {
    return t(QStringLiteral("Uitgegeven"), QStringLiteral("Served"));
}

QString KdsStrings::statusCancelled() const {
    return t(QStringLiteral("Geannuleerd"), QStringLiteral("Cancelled"));
}

// Opens the way to the dialog titled by partialTitle, for a line of which some pieces are done and
// others are not.
QString KdsStrings::actionPartialReady() const {
    return t(QStringLiteral("Deel gereed melden"), QStringLiteral("Mark part as ready"));
}

QString KdsStrings::actionHold() const {
    return t(QStringLiteral("In wacht zetten"), QStringLiteral("Put on hold"));
}

QString KdsStrings::actionResume() const {
    return t(QStringLiteral("Hervatten"), QStringLiteral("Resume"));
}

// Names no target state, so the same label fits a line in whichever state it is stepped back from.
QString KdsStrings::actionStepBack() const {
    return t(QStringLiteral("Stap terug"), QStringLiteral("Step back"));
}

// The product name is put in as received and stays in the language of its source; only the words
// after the dash are translated.
QString KdsStrings::partialTitle(const QString& productName) const {
    return t(productName + QStringLiteral(" — deel gereed"),
             productName + QStringLiteral(" — partially ready"));
}

QString KdsStrings::fullOrderTitle() const {
    return t(QStringLiteral("Volledige bon"), QStringLiteral("Full ticket"));
}

QString KdsStrings::save() const {
    return t(QStringLiteral("Opslaan"), QStringLiteral("Save"));
}

QString KdsStrings::cancel() const {
    return t(QStringLiteral("Annuleren"), QStringLiteral("Cancel"));
}

QString KdsStrings::totalsTitle() const {
    return t(QStringLiteral("Totalen"), QStringLiteral("Totals"));
}

// First of the four views of the totals panel: everything, not started, in progress and ready.
// Each has its own method instead of borrowing the line states, which lets the wording differ, as
// "In progress" here against "In preparation" on a line.
QString KdsStrings::totalsAll() const {
    return t(QStringLiteral("Alles"), QStringLiteral("All"));
}

QString KdsStrings::totalsTodo() const {
    return t(QStringLiteral("Nog niet in bereiding"), QStringLiteral("Not started yet"));
}

QString KdsStrings::totalsBusy() const {
    return t(QStringLiteral("In bereiding"), QStringLiteral("In progress"));
}

QString KdsStrings::totalsReady() const {
    return t(QStringLiteral("Gereed"), QStringLiteral("Ready"));
}

// Speaks of "this view" and names no filter, so one text serves all the views of the panel,
// including the unfiltered one.
QString KdsStrings::totalsEmpty() const {
    return t(QStringLiteral("Niets in deze weergave"), QStringLiteral("Nothing in this view"));
}

// In Dutch this equals the text of totalsBusy and statusInProgress, while in English the three
// differ. Code must therefore not identify a button or a state by its text: a comparison that
// works in English would mix them up in Dutch.
QString KdsStrings::totalsTakeStart() const {
    return t(QStringLiteral("In bereiding"), QStringLiteral("Start"));
}

// Archive sheet
QString KdsStrings::archiveServe() const {
    // Written in sentence case, where serve() returns capitals for the ticket card. The case is
    // part of the text, so swapping one method for the other changes how the button looks.
    return t(QStringLiteral("Uitgeven"), QStringLiteral("Serve"));
}

QString KdsStrings::archiveRecall() const {
    return t(QStringLiteral("Terughalen"), QStringLiteral("Recall"));
}

QString KdsStrings::archiveBackToPrep() const {
    return t(QStringLiteral("Terug in bereiding"), QStringLiteral("Back to preparation"));
}

// Expects a time that is ready for display: "18:42" gives "Ready to serve since 18:42". No
// conversion or time zone handling takes place here.
QString KdsStrings::readySince(const QString& time) const {
    return t(QStringLiteral("Klaar voor uitgifte sinds ") + time,
             QStringLiteral("Ready to serve since ") + time);
}

// The time follows directly without a word for "at", so the result is "Served 18:42" and stays
// short.
QString KdsStrings::servedAtTime(const QString& time) const {
    return t(QStringLiteral("Uitgegeven ") + time, QStringLiteral("Served ") + time);
}

// Ticket card
QString KdsStrings::pax() const {
    // The bare letter has no number and no space, so the caller joins it to the count of guests
    // and decides on the spacing.
    return t(QStringLiteral("p"), QStringLiteral("p"));
}

QString KdsStrings::badgeEatIn() const {
    return t(QStringLiteral("HIER ETEN"), QStringLiteral("EAT IN"));
}

QString KdsStrings::badgeTakeAway() const {
    return t(QStringLiteral("AFHALEN"), QStringLiteral("PICKUP"));
}

QString KdsStrings::badgeDelivery() const {
    return t(QStringLiteral("BEZORGEN"), QStringLiteral("DELIVERY"));
}

// The same word in both languages, yet passed as a pair like its neighbours, so that one of them
// can be changed without touching the callers.
QString KdsStrings::badgeOnline() const {
    return t(QStringLiteral("ONLINE"), QStringLiteral("ONLINE"));
}

// Names the till as the source of the cancellation, which statusCancelled does not. The two are
// therefore not interchangeable: one labels a line, the other tells the kitchen where the change
// came from.
QString KdsStrings::geannuleerdBanner() const {
    return t(QStringLiteral("GEANNULEERD DOOR DE KASSA"), QStringLiteral("CANCELLED BY THE TILL"));
}

QString KdsStrings::retourBanner() const {
    return t(QStringLiteral("RETOUR VAN DE KASSA"), QStringLiteral("RETURN FROM THE TILL"));
}

QString KdsStrings::groupOther() const {
    return t(QStringLiteral("Overig"), QStringLiteral("Other"));
}

// Meant for a hold that has a reason. With an empty reason the text would end in a loose colon and
// space; statusOnHold is the text that stands on its own.
QString KdsStrings::onHoldReason(const QString& reason) const {
    return t(QStringLiteral("In wacht: ") + reason, QStringLiteral("On hold: ") + reason);
}

// The "(s)" form covers one and many, so no branch on the count is needed: 3 gives "+ 3 item(s) at
// other stations". Zero gives "+ 0 item(s) ...", which means the caller decides whether the line
// is shown at all.
QString KdsStrings::elsewhereLines(int count) const {
    return t(QStringLiteral("+ ") + QString::number(count) +
                 QStringLiteral(" regel(s) op andere werkplekken"),
             QStringLiteral("+ ") + QString::number(count) + QStringLiteral(" item(s) at other stations"));
}

QString KdsStrings::allDone() const {
    return t(QStringLiteral("ALLES KLAAR"), QStringLiteral("ALL DONE"));
}

// Tells this station that its own part is not what holds the ticket up. allDone is the counterpart
// for a ticket on which nothing is outstanding.
QString KdsStrings::waitingForOtherStations() const {
    return t(QStringLiteral("Wacht op andere werkplekken"), QStringLiteral("Waiting for other stations"));
}

QString KdsStrings::serve() const {
    return t(QStringLiteral("UITGEVEN"), QStringLiteral("SERVE"));
}

// English has the same word here as in serve(), but Dutch distinguishes handing out from bringing
// to the table. Merging the two methods would go unnoticed in English and lose that difference in
// Dutch.
QString KdsStrings::serveOut() const {
    return t(QStringLiteral("UITSERVEREN"), QStringLiteral("SERVE"));
}

QString KdsStrings::stageAll() const {
    return t(QStringLiteral("ALLES KLAARZETTEN"), QStringLiteral("STAGE ALL"));
}

// Together with waitingForStaging this names the step that comes before: staging waits for the
// kitchen, and the final hand-out waits for staging.
QString KdsStrings::waitingForKitchen() const {
    return t(QStringLiteral("Wacht op de keuken"), QStringLiteral("Waiting for the kitchen"));
}

QString KdsStrings::waitingForStaging() const {
    return t(QStringLiteral("Wacht op klaarzetten"), QStringLiteral("Waiting for staging"));
}

// Column strip

// Settings sheet
QString KdsStrings::settingsTitle() const {
    return t(QStringLiteral("KDS-instellingen"), QStringLiteral("KDS settings"));
}

QString KdsStrings::settingScreenName() const {
    return t(QStringLiteral("Naam van dit scherm"), QStringLiteral("Name of this screen"));
}

// Describes a fallback in three steps: the entered name, else the station of this screen, else
// "Keuken" or "Kitchen". That last word is the same as the text of kitchenTitle, so if either
// changes, the other has to follow for the hint to stay true.
QString KdsStrings::settingScreenNameHint() const {
    return t(QStringLiteral("Staat linksboven, zodat iedereen ziet welk scherm dit is. Leeg = de werkplek "
                            "van dit scherm, of \"Keuken\"."),
             QStringLiteral("Shown top left, so everyone can see which screen this is. Empty = the work "
                            "station of this screen, or \"Kitchen\"."));
}

QString KdsStrings::settingScreenRole() const {
    return t(QStringLiteral("Schermrol"), QStringLiteral("Screen role"));
}

// The text says main screen although the method name says standalone: a screen in this role works
// alone, and extra screens may also connect to it, as the hint explains.
QString KdsStrings::roleStandalone() const {
    return t(QStringLiteral("Hoofdscherm (ontvangt van de kassa)"),
             QStringLiteral("Main screen (receives from the till)"));
}

// Refers to "the address below", so the page has to show this screen's address underneath the
// hint.
QString KdsStrings::roleStandaloneHint() const {
    return t(QStringLiteral(
                 "Dit scherm ontvangt de bonnen. Extra schermen verbinden hiermee via onderstaand adres."),
             QStringLiteral(
                 "This screen receives the tickets. Extra screens connect to it using the address below."));
}

QString KdsStrings::roleClient() const {
    return t(QStringLiteral("Extra scherm (verbindt met hoofdscherm)"),
             QStringLiteral("Extra screen (connects to main screen)"));
}

// Ticking off on an extra screen counts everywhere, which requires a working link. That is why
// clientBannerDisconnected announces read-only as soon as the link is gone.
QString KdsStrings::roleClientHint() const {
    return t(QStringLiteral(
                 "Toont live dezelfde bonnen als het hoofdscherm; afvinken telt op alle schermen tegelijk."),
             QStringLiteral("Mirrors the main screen live; ticking off counts on every screen at once."));
}

QString KdsStrings::settingHostAddress() const {
    return t(QStringLiteral("Adres hoofdscherm (IP)"), QStringLiteral("Main screen address (IP)"));
}

QString KdsStrings::settingHostPort() const {
    return t(QStringLiteral("Poort hoofdscherm"), QStringLiteral("Main screen port"));
}

// Asks for the field labelled by settingHostAddress, the address of another kitchen screen.
// icrNeedsHost is a separate message because it asks for the address of the till.
QString KdsStrings::roleNeedsHost() const {
    return t(QStringLiteral("Vul eerst het adres van het hoofdscherm in."),
             QStringLiteral("Enter the main screen address first."));
}

// The default 9100 is typed into both texts and not read from a setting. If the default changes,
// both literals have to be edited, or the label names a port that is no longer used.
QString KdsStrings::settingPort() const {
    return t(QStringLiteral("Ontvangstpoort (standaard 9100)"),
             QStringLiteral("Listening port (default 9100)"));
}

QString KdsStrings::settingPosSystem() const {
    return t(QStringLiteral("Kassasysteem"), QStringLiteral("POS system"));
}

QString KdsStrings::posSystemVenquilHint() const {
    return t(
        QStringLiteral("Bonnen komen van Venquil-kassa’s: via de hoofdkassa of rechtstreeks op het IP-adres "
                       "van dit scherm."),
        QStringLiteral(
            "Tickets come from Venquil tills: via the main till or directly to this screen’s IP address."));
}

// Points to "the listening port above", so this hint has to come below the field labelled by
// settingPort.
QString KdsStrings::posSystemIcrHint() const {
    return t(QStringLiteral("Stel op de ICRTouch-kassa de keukenprinter (KP) in als netwerkprinter naar het "
                            "IP-adres van dit scherm en de ontvangstpoort hierboven."),
             QStringLiteral("On the ICRTouch till, set the kitchen printer (KP) as a network printer to this "
                            "screen’s IP address and the listening port above."));
}

// First of the sentences that describe what saving the chosen POS system will do. The pieces
// follow on from each other: what is taken, what is dropped, and which senders this touches. In
// both choices the route through the main till stays open; the choice switches between direct
// tickets from tills and tickets sent as to a kitchen printer.
QString KdsStrings::intakeTakesVenquil() const {
    return t(
        QStringLiteral("Na Opslaan neemt dit scherm bonnen aan van Venquil-kassa’s, rechtstreeks en via de "
                       "hoofdkassa."),
        QStringLiteral("Once saved, this screen takes tickets from Venquil tills, directly and through the "
                       "main register."));
}

// The word "then" leans on intakeTakesPrinter's counterpart, intakeTakesVenquil, so this sentence
// has to come after that one and makes little sense alone.
QString KdsStrings::intakeDropsPrinter() const {
    return t(
        QStringLiteral(
            "Bonnen van andere kassasystemen (een netwerk-keukenprinter: KPPRINT of ESC/POS-tekst) "
            "worden dan genegeerd."),
        QStringLiteral("Tickets from other POS systems (a network kitchen printer: KPPRINT or ESC/POS text) "
                       "are then ignored."));
}

// The other choice: printer tickets are taken, and the tills' own tickets arrive through the main
// till alone. Direct ones are covered by intakeDropsVenquil, which belongs right after this
// sentence.
QString KdsStrings::intakeTakesPrinter() const {
    return t(QStringLiteral("Na Opslaan neemt dit scherm bonnen aan van andere kassasystemen (een "
                            "netwerk-keukenprinter: KPPRINT of ESC/POS-tekst) en van Venquil-kassa’s via de "
                            "hoofdkassa."),
             QStringLiteral(
                 "Once saved, this screen takes tickets from other POS systems (a network kitchen "
                 "printer: KPPRINT or ESC/POS text) and from Venquil tills through the main register."));
}

QString KdsStrings::intakeDropsVenquil() const {
    return t(QStringLiteral("Bonnen die Venquil-kassa’s rechtstreeks naar het IP-adres van dit scherm sturen "
                            "worden dan genegeerd."),
             QStringLiteral("Tickets that Venquil tills send directly to this screen’s IP address are then "
                            "ignored."));
}

// Takes the place of the take and drop sentences for an extra screen. The POS system choice has no
// effect on intake there, because the main screen receives the tickets.
QString KdsStrings::intakeExtraScreen() const {
    return t(
        QStringLiteral(
            "Een extra scherm neemt zelf geen bonnen aan: het toont de bonnen van het hoofdscherm."),
        QStringLiteral("An extra screen takes no tickets itself: it shows the tickets of the main screen."));
}

// "Such tickets" refers back to the drop sentence, so it has to follow one. The senders land
// between brackets, and an empty list would show "()", so this warning needs at least one sender.
// The period of 24 hours is fixed in the text; the list passed in must cover the same period.
QString KdsStrings::intakeCutOffSenders(const QString& senders) const {
    return t(QStringLiteral("Let op: de afgelopen 24 uur kwamen er zulke bonnen binnen (") + senders +
                 QStringLiteral("). Die kassa’s komen na Opslaan niet meer op dit scherm."),
             QStringLiteral("Note: such tickets came in over the last 24 hours (") + senders +
                 QStringLiteral("). Those tills no longer reach this screen once saved."));
}

// The reassuring counterpart of intakeCutOffSenders, for senders whose route stays open after
// saving. Here too the list must span the last 24 hours.
QString KdsStrings::intakeKeptSenders(const QString& senders) const {
    return t(QStringLiteral("De afgelopen 24 uur: ") + senders + QStringLiteral("; die blijven doorkomen."),
             QStringLiteral("Over the last 24 hours: ") + senders +
                 QStringLiteral("; they keep coming through."));
}

// Produces one entry for the sender lists of the two methods above. A count of 3 gives "3 tickets
// from " followed by the address; several entries have to be joined by the caller, separator
// included.
QString KdsStrings::intakeSenderCount(int count, const QString& address) const {
    const QString number = QString::number(count);
    // The singular needs its own noun in both languages: "bon" against "bonnen", "ticket" against
    // "tickets". Zero takes the plural path below, as both languages require.
    if (count == 1)
        return t(QStringLiteral("1 bon van ") + address, QStringLiteral("1 ticket from ") + address);
    return t(number + QStringLiteral(" bonnen van ") + address,
             number + QStringLiteral(" tickets from ") + address);
}

// Besides the reason, this gives the path through the menu that switches the route back on. The
// middle step repeats the text of settingPosSystem in each language, so renaming that label means
// editing this message as well.
QString KdsStrings::droppedPrinterTicket(const QString& address) const {
    return t(
        QStringLiteral("Bon van ") + address +
            QStringLiteral(" genegeerd: bonnen van andere kassasystemen (keukenprinter) staan uit. Kies "
                           "⚙ → Kassasysteem → ICRTouch om ze te ontvangen."),
        QStringLiteral("Ticket from ") + address +
            QStringLiteral(" ignored: tickets from other POS systems (kitchen printer) are switched off. "
                           "Choose ⚙ → POS system → ICRTouch to receive them."));
}

// Mirror image of droppedPrinterTicket. It says "by IP address" on purpose: tickets from the same
// tills through the main till are still accepted under the other choice, so the message must not
// suggest that these tills are shut out altogether.
QString KdsStrings::droppedVenquilTicket(const QString& address) const {
    return t(
        QStringLiteral("Bon van ") + address +
            QStringLiteral(" genegeerd: bonnen van Venquil-kassa’s op IP-adres staan uit. Kies ⚙ → "
                           "Kassasysteem → Venquil om ze te ontvangen."),
        QStringLiteral("Ticket from ") + address +
            QStringLiteral(" ignored: tickets from Venquil tills by IP address are switched off. Choose ⚙ → "
                           "POS system → Venquil to receive them."));
}

QString KdsStrings::icrTitle() const {
    return t(QStringLiteral("Groepen en KP-categorieën uit TouchPoint"),
             QStringLiteral("Groups and KP categories from TouchPoint"));
}

// Sends the user to the dialog titled by orderColours, by that exact title. The fetch is offered
// ahead of the first ticket because otherwise group names would not be known until tickets bring
// them in.
QString KdsStrings::icrHint() const {
    return t(QStringLiteral("Haal de groepen en KP-categorieën uit de kassa op. Dan zet je ze bij Volgorde "
                            "en kleuren op volgorde en geef je ze een kleur, al vóór de eerste bon, en staan "
                            "de namen van de kassa op de bon."),
             QStringLiteral(
                 "Fetch the groups and KP categories from the till. Then order and colour them under Order "
                 "and colours, before the first ticket arrives, and tickets show the till’s names."));
}

QString KdsStrings::icrHost() const {
    return t(QStringLiteral("IP-adres van de kassa"), QStringLiteral("Till IP address"));
}

// As with settingPort, the default is part of both texts; 5559 here does not follow a changed
// default elsewhere. This is the port on the till, not the one this screen listens on.
QString KdsStrings::icrPort() const {
    return t(QStringLiteral("Socketpoort (standaard 5559)"), QStringLiteral("Socket port (default 5559)"));
}

QString KdsStrings::icrCode() const {
    return t(QStringLiteral("Socketcode"), QStringLiteral("Socket code"));
}

// orderColoursEmptyIcr quotes this label between quotation marks to tell the user which button to
// press, so reword the two together.
QString KdsStrings::icrFetch() const {
    return t(QStringLiteral("Ophalen uit TouchPoint"), QStringLiteral("Fetch from TouchPoint"));
}

QString KdsStrings::icrFetching() const {
    return t(QStringLiteral("Ophalen…"), QStringLiteral("Fetching…"));
}

QString KdsStrings::icrNeedsHost() const {
    return t(QStringLiteral("Vul het IP-adres van de kassa in."),
             QStringLiteral("Enter the till’s IP address."));
}

// First of four failures, in the order in which a fetch can break down: no connection, code
// refused, incomplete answer, unreadable answer. They stay separate because each calls for a
// different action; here that is checking the program, the address and the port.
QString KdsStrings::icrErrConnect(const QString& address) const {
    return t(QStringLiteral("Geen verbinding met ") + address +
                 QStringLiteral(". Staat TouchPoint aan, en kloppen het IP-adres en de poort?"),
             QStringLiteral("No connection with ") + address +
                 QStringLiteral(". Is TouchPoint running, and are the IP address and port correct?"));
}

// The connection itself worked, so the user is sent to the code and not back to the address or
// port.
QString KdsStrings::icrErrCode() const {
    return t(QStringLiteral("De kassa weigert de socketcode. Controleer de code in TouchPoint."),
             QStringLiteral("The till refuses the socket code. Check the code in TouchPoint."));
}

// An answer that breaks off may be a passing problem, so this is the one fetch error that advises
// trying again.
QString KdsStrings::icrErrNoAnswer() const {
    return t(QStringLiteral("De kassa gaf geen volledig antwoord. Probeer het opnieuw."),
             QStringLiteral("The till did not answer completely. Try again."));
}

QString KdsStrings::icrErrUnreadable() const {
    return t(QStringLiteral("Het antwoord van de kassa is niet te lezen."),
             QStringLiteral("The till’s answer could not be read."));
}

// The two counts are both int and next to each other, so swapping them compiles and shows wrong
// numbers. With 12, 5 and "14:05" the English text reads "12 groups and 5 KP categories fetched
// (14:05)".
QString KdsStrings::icrFetched(int groups, int kpCategories, const QString& time) const {
    return t(QString::number(groups) + QStringLiteral(" groepen en ") + QString::number(kpCategories) +
                 QStringLiteral(" KP-categorieën opgehaald (") + time + QStringLiteral(")"),
             QString::number(groups) + QStringLiteral(" groups and ") + QString::number(kpCategories) +
                 QStringLiteral(" KP categories fetched (") + time + QStringLiteral(")"));
}

QString KdsStrings::icrGroupsLabel() const {
    return t(QStringLiteral("Groepen"), QStringLiteral("Groups"));
}

QString KdsStrings::icrKpCategoriesLabel() const {
    return t(QStringLiteral("KP-categorieën"), QStringLiteral("KP categories"));
}

QString KdsStrings::settingScreenPlace() const {
    return t(QStringLiteral("Plek van dit scherm"), QStringLiteral("This screen’s place"));
}

QString KdsStrings::settingScreenPlaceHint() const {
    return t(
        QStringLiteral("Kies welke plek dit scherm inneemt. Bij de printcategorie kies je welk scherm de bon "
                       "krijgt — zo gaat de bar naar de printer en de keuken naar dit scherm."),
        QStringLiteral("Pick which place this screen takes. The print category decides which screen gets the "
                       "ticket — so the bar goes to the printer and the kitchen to this screen."));
}

// The choice without a number, next to the numbered places from screenPlaceLabel: a screen set to
// this does not limit itself to one place.
QString KdsStrings::screenPlaceAll() const {
    return t(QStringLiteral("Alles aannemen"), QStringLiteral("Accept everything"));
}

// The number is shown as passed, with no offset added: 2 gives "Screen 2". A list index that
// starts at 0 has to be raised by one before the call.
QString KdsStrings::screenPlaceLabel(int number) const {
    return t(QStringLiteral("Scherm ") + QString::number(number),
             QStringLiteral("Screen ") + QString::number(number));
}

QString KdsStrings::settingScreenShows() const {
    return t(QStringLiteral("Dit scherm toont"), QStringLiteral("This screen shows"));
}

QString KdsStrings::allStations() const {
    return t(QStringLiteral("Alle werkplekken"), QStringLiteral("All stations"));
}

QString KdsStrings::manageStations() const {
    return t(QStringLiteral("Werkplekken & kleuren"), QStringLiteral("Stations & colours"));
}

QString KdsStrings::manageStationsHint() const {
    return t(
        QStringLiteral("Werkplekken aanmaken; gangen, groepen of producten een werkplek en kleur geven."),
        QStringLiteral("Create stations; assign courses, groups or products a station and colour."));
}

// The unit is in the label because the value next to it is a bare number. This label and the next
// also name the colours themselves, so a change to the warning colours on the cards needs new text
// here.
QString KdsStrings::settingWarnAfter() const {
    return t(QStringLiteral("Oranje na (min)"), QStringLiteral("Orange after (min)"));
}

QString KdsStrings::settingLateAfter() const {
    return t(QStringLiteral("Rood na (min)"), QStringLiteral("Red after (min)"));
}

QString KdsStrings::settingSound() const {
    return t(QStringLiteral("Bel bij een nieuwe bon"), QStringLiteral("Bell on new order"));
}

// Widens the label of settingSound, which speaks of new orders: the bell also rings for added
// items and for cancellations. Whoever changes when the bell sounds must update this hint.
QString KdsStrings::settingSoundHint() const {
    return t(QStringLiteral("Ook bij een bijbestelling of een annulering van de kassa. Hoor je niets? Zet "
                            "het volume van het apparaat hoger."),
             QStringLiteral("Also for added items or a cancellation from the till. Nothing to hear? Turn up "
                            "the volume of the device."));
}

QString KdsStrings::settingSoundVolume() const {
    return t(QStringLiteral("Volume"), QStringLiteral("Volume"));
}

QString KdsStrings::settingSoundTest() const {
    return t(QStringLiteral("Laat horen"), QStringLiteral("Play"));
}

QString KdsStrings::settingWorkMode() const {
    return t(QStringLiteral("Werkwijze van dit scherm"), QStringLiteral("How this screen works"));
}

QString KdsStrings::workModePrep() const {
    return t(QStringLiteral("Bereiding"), QStringLiteral("Preparation"));
}

// "Completed" refers to the archive that tooltipArchive announces. In this mode finishing and
// serving are apart: the ticket leaves the grid once all is ready, and is marked as served from
// the archive.
QString KdsStrings::workModePrepHint() const {
    return t(
        QStringLiteral("Bon verdwijnt naar Afgerond zodra alles klaar is; uitgeven kan vanuit Afgerond."),
        QStringLiteral(
            "Ticket moves to Completed once everything is ready; serving is done from Completed."));
}

QString KdsStrings::workModePrepServe() const {
    return t(QStringLiteral("Bereiding + uitgifte"), QStringLiteral("Preparation + serving"));
}

// Explains workModePrepServe, as its text shows. The difference from workModePrepHint is the
// moment at which the ticket leaves the screen: when served instead of when ready.
QString KdsStrings::workModeServeHint() const {
    return t(QStringLiteral("Bon blijft in beeld tot hij is uitgegeven."),
             QStringLiteral("Ticket stays on screen until it has been served."));
}

QString KdsStrings::workModePass() const {
    return t(QStringLiteral("Uitgifte"), QStringLiteral("Serving"));
}

// Hand-out in one step, straight from what the kitchen reports as ready. workModeExpedite and
// workModeRunner split the same work over two screens.
QString KdsStrings::workModePassHint() const {
    return t(
        QStringLiteral(
            "Uitgiftescherm: wat de keuken klaar meldt hier uitserveren — per artikel of hele bon."),
        QStringLiteral("Serving screen: serve what the kitchen marks ready — per item or whole ticket."));
}

QString KdsStrings::workModeExpedite() const {
    return t(QStringLiteral("Uitgifte — klaarzetten"), QStringLiteral("Serving — staging"));
}

// "Step 1 of 2" holds only together with a screen in the runner mode. Staging does not finish a
// ticket; someone still has to mark it as served in step 2.
QString KdsStrings::workModeExpediteHint() const {
    return t(QStringLiteral("Stap 1 van 2: wat de keuken klaar meldt hier klaarzetten voor uitgifte (per "
                            "artikel of hele bon)."),
             QStringLiteral(
                 "Step 1 of 2: stage what the kitchen marks ready for hand-out (per item or whole ticket)."));
}

QString KdsStrings::workModeRunner() const {
    return t(QStringLiteral("Uitgifte — uitserveren"), QStringLiteral("Serving — hand-out"));
}

// Takes over where staging ends. If a third step were added, the numbering in both hints and both
// languages would have to change.
QString KdsStrings::workModeRunnerHint() const {
    return t(
        QStringLiteral(
            "Stap 2 van 2: afvinken wat is meegenomen en uitgeserveerd (per artikel of hele bon)."),
        QStringLiteral("Step 2 of 2: tick off what has been taken and served (per item or whole ticket)."));
}

QString KdsStrings::settingCardSize() const {
    return t(QStringLiteral("Kaartgrootte"), QStringLiteral("Card size"));
}

QString KdsStrings::sizeSmall() const {
    return t(QStringLiteral("Klein"), QStringLiteral("Small"));
}

QString KdsStrings::sizeNormal() const {
    return t(QStringLiteral("Normaal"), QStringLiteral("Normal"));
}

QString KdsStrings::sizeLarge() const {
    return t(QStringLiteral("Groot"), QStringLiteral("Large"));
}

QString KdsStrings::sizeXLarge() const {
    return t(QStringLiteral("Extra groot"), QStringLiteral("Extra large"));
}

QString KdsStrings::settingColumns() const {
    return t(QStringLiteral("Kolommen"), QStringLiteral("Columns"));
}

QString KdsStrings::columnsAuto() const {
    return t(QStringLiteral("Auto"), QStringLiteral("Auto"));
}

// Describes the reading direction, down a column first and then to the right, which explains why
// further tickets are reached by swiping sideways.
QString KdsStrings::columnsAutoHint() const {
    return t(QStringLiteral("Automatisch: zoveel kolommen als er passen. Bonnen lopen van boven naar "
                            "beneden; meer bonnen? Swipe naar rechts."),
             QStringLiteral("Automatic: as many columns as fit. Tickets run top to bottom; more tickets? "
                            "Swipe to the right."));
}

// The number is not checked against a range, and the noun is always plural, so the text is written
// for fixed settings of two or more columns: 3 gives "Fixed 3 columns on screen; ...".
QString KdsStrings::columnsFixedHint(int columns) const {
    return t(QStringLiteral("Vast ") + QString::number(columns) +
                 QStringLiteral(" kolommen op het scherm; meer bonnen? Swipe naar rechts."),
             QStringLiteral("Fixed ") + QString::number(columns) +
                 QStringLiteral(" columns on screen; more tickets? Swipe to the right."));
}

QString KdsStrings::settingGrouping() const {
    return t(QStringLiteral("Bonindeling"), QStringLiteral("Ticket layout"));
}

QString KdsStrings::groupingAuto() const {
    return t(QStringLiteral("Automatisch"), QStringLiteral("Automatic"));
}

// The layout depends on the ticket: with one course the lines keep their order of entry, with
// several they are grouped. groupingCourseHint differs by the word "always", since there even a
// ticket with one course is grouped.
QString KdsStrings::groupingAutoHint() const {
    return t(
        QStringLiteral(
            "Aanslagvolgorde; gangen worden automatisch gegroepeerd zodra een bon meerdere gangen heeft."),
        QStringLiteral("Order of entry; courses group automatically when a ticket has multiple courses."));
}

QString KdsStrings::groupingCourse() const {
    return t(QStringLiteral("Per gang"), QStringLiteral("By course"));
}

QString KdsStrings::groupingCourseHint() const {
    return t(QStringLiteral("Regels altijd gegroepeerd per gang."),
             QStringLiteral("Items always grouped by course."));
}

QString KdsStrings::groupingCategory() const {
    return t(QStringLiteral("Per groep"), QStringLiteral("By group"));
}

// Announces order and colour settings "below", so the control titled by orderColoursGroups has to
// follow it. groupingKpCategoryHint has the same tie to orderColoursKp.
QString KdsStrings::groupingCategoryHint() const {
    return t(QStringLiteral("Regels gegroepeerd per groep. Volgorde en kleur stel je hieronder in."),
             QStringLiteral("Items grouped by group. Set order and colour below."));
}

QString KdsStrings::groupingKpCategory() const {
    return t(QStringLiteral("Per KP-categorie"), QStringLiteral("By KP category"));
}

QString KdsStrings::groupingKpCategoryHint() const {
    return t(QStringLiteral("Regels per KP-categorie van de kassa. Volgorde en kleur stel je hieronder in."),
             QStringLiteral("Items grouped by the till’s KP category. Set order and colour below."));
}

QString KdsStrings::orderColoursGroups() const {
    return t(QStringLiteral("Volgorde en kleuren per groep"), QStringLiteral("Order and colours per group"));
}

QString KdsStrings::orderColoursKp() const {
    return t(QStringLiteral("Volgorde en kleuren per KP-categorie"),
             QStringLiteral("Order and colours per KP category"));
}

QString KdsStrings::idleBackground() const {
    return t(QStringLiteral("Achtergrondfoto (rustscherm)"), QStringLiteral("Idle screen background"));
}

// States that the logo remains on top of a custom photo, so users do not expect the photo to
// replace the whole idle screen.
QString KdsStrings::idleBackgroundHint() const {
    return t(QStringLiteral("Eigen foto zodra er geen bestellingen zijn; het Venquil-logo blijft zichtbaar."),
             QStringLiteral("Custom photo when there are no orders; the Venquil logo stays visible."));
}

QString KdsStrings::idleBackgroundRemove() const {
    return t(QStringLiteral("Foto verwijderen"), QStringLiteral("Remove photo"));
}

QString KdsStrings::diagnostics() const {
    return t(QStringLiteral("Diagnose (laatste gebeurtenissen)"),
             QStringLiteral("Diagnostics (recent events)"));
}

QString KdsStrings::backToPos() const {
    return t(QStringLiteral("Terug naar kassamodus"), QStringLiteral("Back to till mode"));
}

QString KdsStrings::backToPosHint() const {
    return t(QStringLiteral("Dit scherm stopt als keukenscherm en toont weer de kassa."),
             QStringLiteral("This screen stops being a kitchen screen and shows the till again."));
}

QString KdsStrings::backToPosConfirmTitle() const {
    return t(QStringLiteral("Terug naar kassamodus?"), QStringLiteral("Back to till mode?"));
}

// Spells out the consequence that is easy to overlook: after the switch, kitchen orders are no
// longer received on this device. That loss is the reason to ask for confirmation at all.
QString KdsStrings::backToPosConfirmBody() const {
    return t(
        QStringLiteral("Dit apparaat stopt als keukenscherm. Binnenkomende keukenbestellingen worden dan "
                       "niet meer ontvangen."),
        QStringLiteral(
            "This device stops being a kitchen screen. Incoming kitchen orders will no longer be received."));
}

// The button repeats the action instead of a bare "yes", so the answer is clear without reading
// the question again.
QString KdsStrings::backToPosConfirmYes() const {
    return t(QStringLiteral("Ja, terug naar kassa"), QStringLiteral("Yes, back to till"));
}

// Order and colour dialog
QString KdsStrings::orderColours() const {
    return t(QStringLiteral("Volgorde en kleuren"), QStringLiteral("Order and colours"));
}

// Changes here count at once, unlike those in the settings texts that begin with "Once saved". The
// dialog therefore must not hold edits back until it is closed.
QString KdsStrings::orderColoursHint() const {
    return t(
        QStringLiteral("Sleep aan ≡ om de volgorde op de bon te bepalen. Tik op een regel om een kleur te "
                       "kiezen. Wijzigingen gelden meteen."),
        QStringLiteral(
            "Drag ≡ to set the order on the ticket. Tap a row to pick a colour. Changes apply immediately."));
}

// For a layout that is managed centrally. Local edits would be lost at the next update, so the
// user is pointed to the place in the portal where changes last.
QString KdsStrings::orderColoursPortal() const {
    return t(QStringLiteral("Deze indeling komt uit de portal (Keukenschermen → Kleuren & werkplekken) en "
                            "wordt daar beheerd. Wijzigingen hier zouden worden overschreven."),
             QStringLiteral("This layout comes from the portal (Kitchen screens → Colours & work stations) "
                            "and is managed there. Changes here would be overwritten."));
}

QString KdsStrings::orderColoursSourceVenquil() const {
    return t(QStringLiteral("De printcategorieën van je Venquil-kassa."),
             QStringLiteral("The print categories of your Venquil till."));
}

// Tells how old the list is, because it is a copy from the moment of fetching and does not follow
// later changes in the till. The time is placed between brackets as received.
QString KdsStrings::orderColoursSourceIcr(const QString& time) const {
    return t(QStringLiteral("Zoals opgehaald uit TouchPoint (") + time + QStringLiteral(")."),
             QStringLiteral("As fetched from TouchPoint (") + time + QStringLiteral(")."));
}

// The empty text differs per source because the remedy does: these categories are created in the
// portal and arrive by syncing, while orderColoursEmptyIcr asks for a fetch from the settings.
QString KdsStrings::orderColoursEmptyVenquil() const {
    return t(QStringLiteral("Nog geen printcategorieën gevonden. Die maak je in de portal bij "
                            "Printcategorieën; ze komen hier zodra dit scherm bijgewerkt is."),
             QStringLiteral("No print categories found yet. Create them in the portal under Print "
                            "categories; they appear here once this screen has synced."));
}

QString KdsStrings::orderColoursEmptyIcr() const {
    return t(QStringLiteral("Nog niets om in te delen. Haal eerst de groepen en KP-categorieën op met "
                            "“Ophalen uit TouchPoint” bij de instellingen."),
             QStringLiteral("Nothing to arrange yet. First fetch the groups and KP categories with “Fetch "
                            "from TouchPoint” in the settings."));
}

QString KdsStrings::dragToMove() const {
    return t(QStringLiteral("Slepen om te verplaatsen"), QStringLiteral("Drag to move"));
}

QString KdsStrings::orderColoursEditName() const {
    return t(QStringLiteral("Eigen naam"), QStringLiteral("Custom name"));
}

QString KdsStrings::orderColoursClearName() const {
    return t(QStringLiteral("Eigen naam wissen"), QStringLiteral("Clear custom name"));
}

QString KdsStrings::orderColoursNameTitle() const {
    return t(QStringLiteral("Eigen naam voor deze regel"), QStringLiteral("Custom name for this item"));
}

// An empty name is a valid choice and means falling back to the till's name, not a blank heading.
// orderColoursClearName offers the same result as a separate action.
QString KdsStrings::orderColoursNameHint() const {
    return t(QStringLiteral("Bijv. Voorgerecht — leeg laten gebruikt de naam van de kassa."),
             QStringLiteral("E.g. Starter — leave empty to use the till’s own name."));
}

// Stations and routing rules dialog and the colour picker
QString KdsStrings::stationsHeader() const {
    return t(QStringLiteral("WERKPLEKKEN"), QStringLiteral("STATIONS"));
}

// Having no stations is a normal state and not a fault: nothing is filtered, so each screen shows
// all the lines. The text says so to prevent the idea that stations are required.
QString KdsStrings::stationsEmpty() const {
    return t(QStringLiteral("Nog geen werkplekken. Zonder werkplekken toont elk scherm alles."),
             QStringLiteral("No stations yet. Without stations every screen shows everything."));
}

QString KdsStrings::addStation() const {
    return t(QStringLiteral("Werkplek toevoegen"), QStringLiteral("Add station"));
}

QString KdsStrings::stationNameHint() const {
    return t(QStringLiteral("Naam werkplek"), QStringLiteral("Station name"));
}

QString KdsStrings::tapToChangeColour() const {
    return t(QStringLiteral("Tik om de kleur te wijzigen"), QStringLiteral("Tap to change the colour"));
}

QString KdsStrings::deleteStation() const {
    return t(QStringLiteral("Werkplek verwijderen"), QStringLiteral("Delete station"));
}

QString KdsStrings::rulesHeader() const {
    return t(QStringLiteral("REGELS (WERKPLEK EN KLEUR)"), QStringLiteral("RULES (STATION AND COLOUR)"));
}

// "And/or" matters here: a rule may set a station, a colour or both. colourOnly and
// noStationColourOnly exist for rules without a station.
QString KdsStrings::rulesEmpty() const {
    return t(QStringLiteral("Nog geen regels. Een regel stuurt een gang, groep/categorie of product naar een "
                            "werkplek en/of geeft hem een kleur."),
             QStringLiteral("No rules yet. A rule sends a course, group/category or product to a station "
                            "and/or gives it a colour."));
}

QString KdsStrings::addRule() const {
    return t(QStringLiteral("Regel toevoegen"), QStringLiteral("Add rule"));
}

// Short form for a rule that has no station; noStationColourOnly is the longer wording for the
// same choice where the user picks a station.
QString KdsStrings::colourOnly() const {
    return t(QStringLiteral("Alleen kleur"), QStringLiteral("Colour only"));
}

QString KdsStrings::deleteRule() const {
    return t(QStringLiteral("Regel verwijderen"), QStringLiteral("Delete rule"));
}

// The dialog texts cover three questions: what kind of thing the rule applies to, which one
// exactly, and to which station it goes. The four scopes below each have a long text for choosing,
// a short name and a question of their own, so a new scope needs all three.
QString KdsStrings::rulePickScope() const {
    return t(QStringLiteral("Waarvoor geldt de regel?"), QStringLiteral("What does the rule apply to?"));
}

// A product can be given in two ways, by name or by number; productValueHint repeats both, so the
// accepted input and these texts have to stay in line.
QString KdsStrings::rulePickScopeProduct() const {
    return t(QStringLiteral("Eén product (naam of PLU-nummer)"),
             QStringLiteral("One product (name or PLU number)"));
}

QString KdsStrings::rulePickScopeCategory() const {
    return t(QStringLiteral("Groep of categorie (uit de bon)"),
             QStringLiteral("Group or category (from the ticket)"));
}

QString KdsStrings::rulePickScopeCourse() const {
    return t(QStringLiteral("Gang (voorgerecht, hoofdgerecht, …)"),
             QStringLiteral("Course (starter, main course, …)"));
}

QString KdsStrings::rulePickScopeKpCategory() const {
    return t(QStringLiteral("KP-categorie (zoals ingesteld in TouchPoint)"),
             QStringLiteral("KP category (as set in TouchPoint)"));
}

// Short names of the scopes, without the explanation between brackets that the rulePickScope texts
// carry.
QString KdsStrings::scopeProduct() const {
    return t(QStringLiteral("Product"), QStringLiteral("Product"));
}

QString KdsStrings::scopeCategory() const {
    return t(QStringLiteral("Groep/categorie"), QStringLiteral("Group/category"));
}

QString KdsStrings::scopeCourse() const {
    return t(QStringLiteral("Gang"), QStringLiteral("Course"));
}

QString KdsStrings::scopeKpCategory() const {
    return t(QStringLiteral("KP-categorie"), QStringLiteral("KP category"));
}

QString KdsStrings::rulePickProduct() const {
    return t(QStringLiteral("Welk product?"), QStringLiteral("Which product?"));
}

QString KdsStrings::rulePickCategory() const {
    return t(QStringLiteral("Welke groep of categorie?"), QStringLiteral("Which group or category?"));
}

QString KdsStrings::rulePickCourse() const {
    return t(QStringLiteral("Welke gang?"), QStringLiteral("Which course?"));
}

QString KdsStrings::rulePickKpCategory() const {
    return t(QStringLiteral("Welke KP-categorie?"), QStringLiteral("Which KP category?"));
}

QString KdsStrings::productValueHint() const {
    return t(QStringLiteral("Productnaam of PLU-nummer"), QStringLiteral("Product name or PLU number"));
}

QString KdsStrings::categoryValueHint() const {
    return t(QStringLiteral("Naam van de groep/categorie"), QStringLiteral("Name of the group/category"));
}

// The way out when the wanted value is not in the list; productValueHint and categoryValueHint
// describe what may be typed.
QString KdsStrings::enterManually() const {
    return t(QStringLiteral("Zelf invoeren…"), QStringLiteral("Enter manually…"));
}

// Wider than the "Direct" that courseName gives for 0: this choice also names lines without a
// course, so the user sees that one rule option covers both.
QString KdsStrings::courseDirectNone() const {
    return t(QStringLiteral("Direct / geen gang"), QStringLiteral("Direct / no course"));
}

QString KdsStrings::rulePickStation() const {
    return t(QStringLiteral("Naar welke werkplek?"), QStringLiteral("To which station?"));
}

QString KdsStrings::noStationColourOnly() const {
    return t(QStringLiteral("Geen werkplek (alleen kleur)"), QStringLiteral("No station (colour only)"));
}

QString KdsStrings::colourTitle() const {
    return t(QStringLiteral("Kleur"), QStringLiteral("Colour"));
}

QString KdsStrings::noColour() const {
    return t(QStringLiteral("Geen kleur"), QStringLiteral("No colour"));
}

// Written with a singular branch because the noun changes: 1 gives "1 ticket", while 0 and 4 give
// "0 tickets" and "4 tickets".
QString KdsStrings::bonnenAantal(int count) const {
    if (count == 1)
        return t(QStringLiteral("1 bon"), QStringLiteral("1 ticket"));
    return t(QString::number(count) + QStringLiteral(" bonnen"),
             QString::number(count) + QStringLiteral(" tickets"));
}

// Reads the language flag directly because it returns a whole list and not a single text. Both
// lists have six names in the same order, so a given position means the same in either language;
// add or move names in both.
QStringList KdsStrings::screenNameSuggestions() const {
    if (_english)
        return {QStringLiteral("Kitchen"), QStringLiteral("Bar"),      QStringLiteral("Starters"),
                QStringLiteral("Mains"),   QStringLiteral("Desserts"), QStringLiteral("Pass")};
    return {QStringLiteral("Keuken"),         QStringLiteral("Bar"),      QStringLiteral("Voorgerechten"),
            QStringLiteral("Hoofdgerechten"), QStringLiteral("Desserts"), QStringLiteral("Uitgifte")};
}

// Courses 0 to 3 have names of their own, and other numbers are shown as a number: 4 gives "Course
// 4". No input is refused, so a course number that is new to this screen still gets a readable
// heading.
QString KdsStrings::courseName(int course) const {
    switch (course) {
    // Zero is not a first course but food that goes out directly, which is why the starters begin
    // at 1.
    case 0:
        return t(QStringLiteral("Direct"), QStringLiteral("Direct"));
    case 1:
        return t(QStringLiteral("Voorgerecht"), QStringLiteral("Starter"));
    case 2:
        return t(QStringLiteral("Hoofdgerecht"), QStringLiteral("Main course"));
    case 3:
        return t(QStringLiteral("Nagerecht"), QStringLiteral("Dessert"));
    // Also reached by negative values, which would appear with their minus sign, for example
    // "Course -1".
    default:
        return t(QStringLiteral("Gang ") + QString::number(course),
                 QStringLiteral("Course ") + QString::number(course));
    }
}

// Builds a stand-alone label from the number, for categories for which no name from the till is at
// hand: 7 gives "KP category 7".
QString KdsStrings::kpCategory(int number) const {
    // Zero means that the line has no category, so it gets words instead of a number; without this
    // branch it would look like a real category 0.
    if (number == 0)
        return t(QStringLiteral("Zonder KP-categorie"), QStringLiteral("No KP category"));
    return t(QStringLiteral("KP-categorie ") + QString::number(number),
             QStringLiteral("KP category ") + QString::number(number));
}

} // namespace venquil
