/*
 * Pins the Dutch and English texts that KdsStrings returns. The language is fixed when an object
 * is constructed, so the tests build one object per language and compare both with literal texts.
 * The first test covers how the language code is chosen, the second covers texts without
 * arguments, called through member pointers, and the third covers texts that take arguments,
 * called while its table is being built. Each test walks a local table and uses non-fatal
 * expectations, so one wrong text does not hide the next.
 */
#include "app/kds/kds_strings.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_strings_test {

// The code is matched exactly, and whatever does not match falls back to Dutch, even another
// language such as "de". A caller holding a full locale name like "en_US" therefore gets Dutch
// texts unless it passes plain "en".
TEST(KdsStrings, EnglishOnlyForExactlyEn) {
    struct Case {
        const char* language;
        // Drives both expectations in the loop: the flag itself and the language of the kitchen
        // title.
        bool english;
    };
    // The near misses each rule out a looser comparison: "EN" one that ignores case, "en-GB" and
    // "en_US" a prefix match, " en" one that trims spaces. The empty code must give Dutch too.
    const Case cases[] = {{"en", true},     {"nl", false}, {"EN", false},  {"en-GB", false},
                          {"en_US", false}, {"", false},   {" en", false}, {"de", false}};
    for (const Case& c : cases) {
        // Adds the language code to a failure message, since the expectations below read the same
        // for each row. It lasts until the end of the iteration.
        SCOPED_TRACE(c.language);
        const KdsStrings strings{QString::fromLatin1(c.language)};
        EXPECT_EQ(strings.isEnglish(), c.english);
        // Checks that the flag reaches a real text: "en" gives "Kitchen", while "en-GB" gives
        // "Keuken".
        EXPECT_EQ(strings.kitchenTitle(), c.english ? QStringLiteral("Kitchen") : QStringLiteral("Keuken"));
    }
    // A default-constructed object is Dutch. The order and colour dialog's tests depend on this:
    // they pass KdsStrings() to the model and expect Dutch titles and messages.
    EXPECT_FALSE(KdsStrings().isEnglish());
}

// Both languages are checked per row, so a method with its two texts swapped fails. Rows whose
// texts are equal, such as "ONLINE", "Volume" or "Auto", cannot show a swap and only pin the
// wording.
TEST(KdsStrings, TextsOfEveryAreaInBothLanguages) {
    const KdsStrings kNl(QStringLiteral("nl"));
    const KdsStrings kEn(QStringLiteral("en"));
    using Member = QString (KdsStrings::*)() const;
    struct Case {
        // Used only in the failure trace. It is typed by hand because a member pointer cannot
        // print its own name, so keep it equal to the method beside it.
        const char* name;
        // Fits only const methods without parameters that return a QString. A text that takes an
        // argument belongs in the table of the next test.
        Member member;
        // Held as UTF-8 bytes, because the texts contain characters such as "…", "→" and "ë".
        const char* dutch;
        const char* english;
    };
    // Some texts are equal in one language only, so their methods cannot be merged. "In bereiding"
    // is the Dutch for statusInProgress, totalsBusy and totalsTakeStart, but the English is "In
    // preparation", "In progress" and "Start". The other way round, serve and serveOut are both
    // "SERVE" in English but "UITGEVEN" and "UITSERVEREN" in Dutch. Long texts are split into
    // adjacent literals that the compiler joins without a separator, so the space at the end of a
    // piece is part of the text.
    const Case cases[] = {
        {"clientWaitingForHost", &KdsStrings::clientWaitingForHost, "Verbinden met het hoofdscherm…",
         "Connecting to the main screen…"},
        {"clientBannerDisconnected", &KdsStrings::clientBannerDisconnected,
         "Geen verbinding met het hoofdscherm — laatste stand, alleen-lezen.",
         "No connection to the main screen — last known state, read-only."},
        {"hubTooltipWeg", &KdsStrings::hubTooltipWeg,
         "Geen verbinding met de hoofdkassa. Bonnen die via de hoofdkassa lopen komen nu niet binnen; bonnen "
         "op "
         "IP-adres wel.",
         "No link with the main till. Tickets routed via the main till will not arrive; tickets sent to this "
         "IP "
         "address still do."},
        {"connectVenquil", &KdsStrings::connectVenquil,
         "Venquil-kassa: Instellingen → Keukenscherm (KDS) en vul onderstaand adres in.",
         "Venquil till: Settings → Kitchen screen (KDS) and enter the address below."},
        {"statusInProgress", &KdsStrings::statusInProgress, "In bereiding", "In preparation"},
        {"totalsBusy", &KdsStrings::totalsBusy, "In bereiding", "In progress"},
        {"totalsTakeStart", &KdsStrings::totalsTakeStart, "In bereiding", "Start"},
        {"archiveBackToPrep", &KdsStrings::archiveBackToPrep, "Terug in bereiding", "Back to preparation"},
        {"pax", &KdsStrings::pax, "p", "p"},
        {"badgeTakeAway", &KdsStrings::badgeTakeAway, "AFHALEN", "PICKUP"},
        {"badgeOnline", &KdsStrings::badgeOnline, "ONLINE", "ONLINE"},
        {"geannuleerdBanner", &KdsStrings::geannuleerdBanner, "GEANNULEERD DOOR DE KASSA",
         "CANCELLED BY THE TILL"},
        {"retourBanner", &KdsStrings::retourBanner, "RETOUR VAN DE KASSA", "RETURN FROM THE TILL"},
        {"groupOther", &KdsStrings::groupOther, "Overig", "Other"},
        {"allDone", &KdsStrings::allDone, "ALLES KLAAR", "ALL DONE"},
        {"waitingForOtherStations", &KdsStrings::waitingForOtherStations, "Wacht op andere werkplekken",
         "Waiting for other stations"},
        {"serve", &KdsStrings::serve, "UITGEVEN", "SERVE"},
        {"serveOut", &KdsStrings::serveOut, "UITSERVEREN", "SERVE"},
        {"stageAll", &KdsStrings::stageAll, "ALLES KLAARZETTEN", "STAGE ALL"},
        {"waitingForKitchen", &KdsStrings::waitingForKitchen, "Wacht op de keuken",
         "Waiting for the kitchen"},
        {"waitingForStaging", &KdsStrings::waitingForStaging, "Wacht op klaarzetten", "Waiting for staging"},
        {"settingScreenNameHint", &KdsStrings::settingScreenNameHint,
         "Staat linksboven, zodat iedereen ziet welk scherm dit is. Leeg = de werkplek van dit scherm, of "
         "\"Keuken\".",
         "Shown top left, so everyone can see which screen this is. Empty = the work station of this screen, "
         "or "
         "\"Kitchen\"."},
        {"posSystemVenquilHint", &KdsStrings::posSystemVenquilHint,
         "Bonnen komen van Venquil-kassa’s: via de hoofdkassa of rechtstreeks op het IP-adres van dit "
         "scherm.",
         "Tickets come from Venquil tills: via the main till or directly to this screen’s IP address."},
        {"icrHint", &KdsStrings::icrHint,
         "Haal de groepen en KP-categorieën uit de kassa op. Dan zet je ze bij Volgorde en kleuren op "
         "volgorde en "
         "geef je ze een kleur, al vóór de eerste bon, en staan de namen van de kassa op de bon.",
         "Fetch the groups and KP categories from the till. Then order and colour them under Order and "
         "colours, "
         "before the first ticket arrives, and tickets show the till’s names."},
        {"settingSoundVolume", &KdsStrings::settingSoundVolume, "Volume", "Volume"},
        {"workModeExpedite", &KdsStrings::workModeExpedite, "Uitgifte — klaarzetten", "Serving — staging"},
        {"columnsAuto", &KdsStrings::columnsAuto, "Auto", "Auto"},
        {"backToPosConfirmYes", &KdsStrings::backToPosConfirmYes, "Ja, terug naar kassa",
         "Yes, back to till"},
        {"orderColoursHint", &KdsStrings::orderColoursHint,
         "Sleep aan ≡ om de volgorde op de bon te bepalen. Tik op een regel om een kleur te kiezen. "
         "Wijzigingen "
         "gelden meteen.",
         "Drag ≡ to set the order on the ticket. Tap a row to pick a colour. Changes apply immediately."},
        {"orderColoursEmptyIcr", &KdsStrings::orderColoursEmptyIcr,
         "Nog niets om in te delen. Haal eerst de groepen en KP-categorieën op met “Ophalen uit TouchPoint” "
         "bij "
         "de instellingen.",
         "Nothing to arrange yet. First fetch the groups and KP categories with “Fetch from TouchPoint” in "
         "the "
         "settings."},
        {"rulePickScopeCourse", &KdsStrings::rulePickScopeCourse, "Gang (voorgerecht, hoofdgerecht, …)",
         "Course (starter, main course, …)"},
        {"scopeProduct", &KdsStrings::scopeProduct, "Product", "Product"},
        {"courseDirectNone", &KdsStrings::courseDirectNone, "Direct / geen gang", "Direct / no course"},
        {"noColour", &KdsStrings::noColour, "Geen kleur", "No colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parentheses around the member access are required, since a call binds tighter than
        // .* does. Decoding as Latin-1 instead would turn "…" into three characters and fail the
        // comparison.
        EXPECT_EQ((kNl.*c.member)(), QString::fromUtf8(c.dutch));
        EXPECT_EQ((kEn.*c.member)(), QString::fromUtf8(c.english));
    }
}

TEST(KdsStrings, ParametersGoInTheirPlaces) {
    const KdsStrings kNl(QStringLiteral("nl"));
    const KdsStrings kEn(QStringLiteral("en"));
    // Stores finished texts instead of member pointers, because these methods differ in their
    // parameters: an int, a string, a socket error, or two ints and a string.
    struct Case {
        const char* name;
        // The results come first and the expected texts after them, Dutch before English in both
        // pairs. Rows are filled by position and all four fields are QString, so the compiler does
        // not notice a mix-up.
        QString dutch;
        QString english;
        QString expectedDutch;
        QString expectedEnglish;
    };
    // Arguments are inserted as given: onHoldReason("gast") stays "gast" in English, and port 9100
    // gets no thousands separator. Counts 0 and 2 take the plural and 1 the singular: "0 bonnen",
    // "1 bon", "2 bonnen". Courses 0 to 3 have names, while 4 and -1 fall back to the number,
    // "Gang 4" and "Gang -1". icrFetched gets 12 and 5, two different numbers, so exchanged counts
    // would show. An empty startError detail still leaves the line break after the colon.
    const Case cases[] = {
        {"openCount", kNl.openCount(7), kEn.openCount(7), QStringLiteral("7 open"), QStringLiteral("7 open")},
        {"avgLabel", kNl.avgLabel(QStringLiteral("4:05")), kEn.avgLabel(QStringLiteral("4:05")),
         QStringLiteral("gem. 4:05"), QStringLiteral("avg 4:05")},
        {"portBlocked", kNl.portBlocked(9100), kEn.portBlocked(9100),
         QStringLiteral("Poort 9100 geblokkeerd"), QStringLiteral("Port 9100 blocked")},
        {"clientPill", kNl.clientPill(QStringLiteral("10.0.0.5:9100")),
         kEn.clientPill(QStringLiteral("10.0.0.5:9100")), QStringLiteral("Hoofdscherm 10.0.0.5:9100"),
         QStringLiteral("Main screen 10.0.0.5:9100")},
        {"portError", kNl.portError(9101, QStringLiteral("in gebruik")),
         kEn.portError(9101, QStringLiteral("in use")),
         QStringLiteral(
             "De ontvangstpoort 9101 kon niet worden geopend. Controleer of een ander programma de poort "
             "gebruikt en pas eventueel de poort aan via Instellingen.\n\nin gebruik"),
         QStringLiteral(
             "Listening port 9101 could not be opened. Check whether another program is using it, or "
             "change the port in Settings.\n\nin use")},
        {"listenErrorDetail in use", kNl.listenErrorDetail(QAbstractSocket::AddressInUseError),
         kEn.listenErrorDetail(QAbstractSocket::AddressInUseError),
         QStringLiteral("De poort is al in gebruik."), QStringLiteral("The port is already in use.")},
        {"listenErrorDetail other", kNl.listenErrorDetail(QAbstractSocket::UnknownSocketError),
         kEn.listenErrorDetail(QAbstractSocket::UnknownSocketError),
         QStringLiteral("De melding van het systeem staat in het logboek."),
         QStringLiteral("The system's message is in the log.")},
        {"startError empty", kNl.startError(QString()), kEn.startError(QString()),
         QStringLiteral("KDS kon niet starten:\n"), QStringLiteral("KDS failed to start:\n")},
        {"partialTitle", kNl.partialTitle(QStringLiteral("Friet")), kEn.partialTitle(QStringLiteral("Friet")),
         QStringLiteral("Friet — deel gereed"), QStringLiteral("Friet — partially ready")},
        {"readySince", kNl.readySince(QStringLiteral("12:04")), kEn.readySince(QStringLiteral("12:04")),
         QStringLiteral("Klaar voor uitgifte sinds 12:04"), QStringLiteral("Ready to serve since 12:04")},
        {"servedAtTime", kNl.servedAtTime(QStringLiteral("12:04")), kEn.servedAtTime(QStringLiteral("12:04")),
         QStringLiteral("Uitgegeven 12:04"), QStringLiteral("Served 12:04")},
        {"onHoldReason", kNl.onHoldReason(QStringLiteral("gast")), kEn.onHoldReason(QStringLiteral("gast")),
         QStringLiteral("In wacht: gast"), QStringLiteral("On hold: gast")},
        {"elsewhereLines", kNl.elsewhereLines(3), kEn.elsewhereLines(3),
         QStringLiteral("+ 3 regel(s) op andere werkplekken"),
         QStringLiteral("+ 3 item(s) at other stations")},
        {"columnsFixedHint", kNl.columnsFixedHint(4), kEn.columnsFixedHint(4),
         QStringLiteral("Vast 4 kolommen op het scherm; meer bonnen? Swipe naar rechts."),
         QStringLiteral("Fixed 4 columns on screen; more tickets? Swipe to the right.")},
        {"screenPlaceLabel", kNl.screenPlaceLabel(2), kEn.screenPlaceLabel(2), QStringLiteral("Scherm 2"),
         QStringLiteral("Screen 2")},
        {"icrErrConnect", kNl.icrErrConnect(QStringLiteral("10.0.0.9:5559")),
         kEn.icrErrConnect(QStringLiteral("10.0.0.9:5559")),
         QStringLiteral(
             "Geen verbinding met 10.0.0.9:5559. Staat TouchPoint aan, en kloppen het IP-adres en de "
             "poort?"),
         QStringLiteral(
             "No connection with 10.0.0.9:5559. Is TouchPoint running, and are the IP address and port "
             "correct?")},
        {"icrFetched", kNl.icrFetched(12, 5, QStringLiteral("03-11 14:07")),
         kEn.icrFetched(12, 5, QStringLiteral("03-11 14:07")),
         QStringLiteral("12 groepen en 5 KP-categorieën opgehaald (03-11 14:07)"),
         QStringLiteral("12 groups and 5 KP categories fetched (03-11 14:07)")},
        {"orderColoursSourceIcr", kNl.orderColoursSourceIcr(QStringLiteral("03-11 14:07")),
         kEn.orderColoursSourceIcr(QStringLiteral("03-11 14:07")),
         QStringLiteral("Zoals opgehaald uit TouchPoint (03-11 14:07)."),
         QStringLiteral("As fetched from TouchPoint (03-11 14:07).")},
        {"bonnenAantal 0", kNl.bonnenAantal(0), kEn.bonnenAantal(0), QStringLiteral("0 bonnen"),
         QStringLiteral("0 tickets")},
        {"bonnenAantal 1", kNl.bonnenAantal(1), kEn.bonnenAantal(1), QStringLiteral("1 bon"),
         QStringLiteral("1 ticket")},
        {"bonnenAantal 2", kNl.bonnenAantal(2), kEn.bonnenAantal(2), QStringLiteral("2 bonnen"),
         QStringLiteral("2 tickets")},
        {"courseName 0", kNl.courseName(0), kEn.courseName(0), QStringLiteral("Direct"),
         QStringLiteral("Direct")},
        {"courseName 1", kNl.courseName(1), kEn.courseName(1), QStringLiteral("Voorgerecht"),
         QStringLiteral("Starter")},
        {"courseName 2", kNl.courseName(2), kEn.courseName(2), QStringLiteral("Hoofdgerecht"),
         QStringLiteral("Main course")},
        {"courseName 3", kNl.courseName(3), kEn.courseName(3), QStringLiteral("Nagerecht"),
         QStringLiteral("Dessert")},
        {"courseName 4", kNl.courseName(4), kEn.courseName(4), QStringLiteral("Gang 4"),
         QStringLiteral("Course 4")},
        {"courseName -1", kNl.courseName(-1), kEn.courseName(-1), QStringLiteral("Gang -1"),
         QStringLiteral("Course -1")},
        {"kpCategory 0", kNl.kpCategory(0), kEn.kpCategory(0), QStringLiteral("Zonder KP-categorie"),
         QStringLiteral("No KP category")},
        {"kpCategory 3", kNl.kpCategory(3), kEn.kpCategory(3), QStringLiteral("KP-categorie 3"),
         QStringLiteral("KP category 3")},
    };
    // The methods have already run by now, so the trace below identifies a wrong text but not a
    // call that crashed while the table was built.
    for (const Case& c : cases) {
        // Where a method has several rows, the name includes the argument or case, as in
        // "courseName 4", to tell them apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.dutch, c.expectedDutch);
        EXPECT_EQ(c.english, c.expectedEnglish);
    }

    // Compares the whole list, so order and number of suggestions count as well as wording. The
    // parentheses around the expected list keep the macro from reading its commas as argument
    // separators.
    EXPECT_EQ(kNl.screenNameSuggestions(),
              (QStringList{"Keuken", "Bar", "Voorgerechten", "Hoofdgerechten", "Desserts", "Uitgifte"}));
    // Runs parallel to the Dutch list, place by place: the fourth is "Hoofdgerechten" there and
    // "Mains" here, the last "Uitgifte" and "Pass".
    EXPECT_EQ(kEn.screenNameSuggestions(),
              (QStringList{"Kitchen", "Bar", "Starters", "Mains", "Desserts", "Pass"}));
}

} // namespace kds_strings_test
