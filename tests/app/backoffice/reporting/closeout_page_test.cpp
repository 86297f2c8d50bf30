// The closeout page: the figures panel's rules, the print journal rows, the cash count at a Z, and the real
// QML offscreen on the example shop's register (X and Z with the print outcome, the cash count, the report
// print journal with its reprint on a fake ESC/POS printer, one Z for a double press, both layouts).

#include "app/backoffice/reporting/closeout_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/controls/input/pos_form_text_controller.h"
#include "app/network/lan_e2e_fixture.h"
#include "app/reporting/location_closeout_z_coordinator.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "support/fake_customer_api.h"
#include "support/fake_escpos_printer.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace closeout_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::FakeCustomerApi;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::QmlScreenHarness;

// The time is local because the page texts show local time. Tests that call toUTC() on the result
// check that the code under test converts it back, so they hold in whatever time zone the machine
// runs.
QDateTime at(int day, int hour, int minute) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime);
}

TEST(CloseoutPageRulesTest, AmountsTimesAndPeriodLine) {
    // Amounts go in as whole cents and come out with a decimal comma. The minus stands after the
    // euro sign, so -1250 reads "€ -12,50".
    EXPECT_EQ(closeoutEur(1250), QStringLiteral("€ 12,50"));
    EXPECT_EQ(closeoutEur(-1250), QStringLiteral("€ -12,50"));
    // A missing time is a normal input, a register that never sold, and reads "nooit" instead of
    // an empty text.
    EXPECT_EQ(closeoutTijd(std::nullopt), QStringLiteral("nooit"));
    EXPECT_EQ(closeoutTijd(at(5, 9, 7)), QStringLiteral("05-03 09:07"));
    EXPECT_EQ(closeoutCentenNaarEuroTekst(1250), QStringLiteral("12,50"));
    // The text for an amount field is empty at zero and below, where closeoutEur would show an
    // amount. 1250 gives "12,50" without the euro sign.
    EXPECT_EQ(closeoutCentenNaarEuroTekst(0), QString());
    EXPECT_EQ(closeoutCentenNaarEuroTekst(-5), QString());
    // Day start hour 0 adds no suffix, so a shop that keeps to the calendar day sees no extra
    // text. Hour 5 gives both the clock time 05:00 and the shift of +5 hours.
    EXPECT_EQ(closeoutDagStartSuffix(0), QString());
    EXPECT_EQ(closeoutDagStartSuffix(5), QStringLiteral(" · Dag start: 05:00 (+5 uur)"));
    EXPECT_EQ(closeoutPeriodLine(std::nullopt, 0),
              QStringLiteral("Huidige periode: vanaf de eerste verkoop tot nu"));
    // The start goes in as UTC and must come out as the local 14:07 it was made from, with the day
    // start suffix behind it.
    EXPECT_EQ(closeoutPeriodLine(at(5, 14, 7).toUTC(), 5),
              QStringLiteral("Huidige periode: vanaf 05-03-2026 14:07 tot nu · Dag start: 05:00 (+5 uur)"));
}

TEST(CloseoutPageRulesTest, RegisterStatusTexts) {
    // Reachable is left at its default here, and that alone must lead to the red text. The last
    // seen time only fills in the date.
    KassaBijdrage unreachable;
    unreachable.lastSeenAt = at(5, 10, 0);
    // This register has a sale but no last seen time: its sales came through while it never
    // reported by itself. That adds a remark to the line and is no alarm.
    KassaBijdrage silentToMain;
    silentToMain.reachable = true;
    silentToMain.transactionCount = 1;
    silentToMain.lastSaleInPeriodAt = at(5, 11, 30);
    // The copy differs in the count and the last seen time. The count of 3 must give "bonnen"
    // instead of "bon", and the last seen time must take the remark about not reporting away.
    KassaBijdrage selling = silentToMain;
    selling.transactionCount = 3;
    selling.lastSeenAt = at(5, 12, 0);
    KassaBijdrage nothing;
    nothing.reachable = true;
    // Same figures as the register above, with only the own-device flag set. The pair shows that
    // the flag alone turns the alarm "niets gemeld" into a quiet line.
    KassaBijdrage ownNothing = nothing;
    ownNothing.isDitApparaat = true;
    struct Case {
        KassaBijdrage kassa;
        // Chooses the name at the end of the remark: "hoofdkassa" when the figures come from the
        // main register, "portal" otherwise.
        bool vanHoofdkassa;
        QString text;
        bool alarm;
    } cases[] = {
        {unreachable, true,
         "NIET BEREIKBAAR — laatst gezien 05-03 10:00. Verkopen sindsdien staan nog op het apparaat.", true},
        {silentToMain, true, "1 bon · laatste 05-03 11:30 · meldt zich niet apart bij de hoofdkassa", false},
        {silentToMain, false, "1 bon · laatste 05-03 11:30 · meldt zich niet apart bij de portal", false},
        {selling, false, "3 bonnen · laatste 05-03 11:30", false},
        {nothing, false, "niets gemeld — laatste verkoop ooit: nooit", true},
        // This register reports to itself: no sale in its period is no alarm.
        {ownNothing, false, "geen verkopen in deze periode — laatste verkoop: nooit", false},
    };
    // The alarm flag is checked next to the text because the page takes its colour from it. A
    // right text with a wrong flag would show a healthy register in red, or a silent one as
    // normal.
    for (const Case& c : cases) {
        const CloseoutKassaStatus status = closeoutKassaStatus(c.kassa, c.vanHoofdkassa);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.alarm, c.alarm) << c.text.toStdString();
    }
}

TEST(CloseoutPageRulesTest, WarningsChannelsAndSections) {
    CloseoutWeergave w;
    // Both lists are filled on purpose: one unreachable register and two silent ones. The warning
    // must open with the unreachable register, as its sales may still be missing from the figures.
    w.onbereikbareKassas.resize(1);
    w.stilleKassas.resize(2);
    EXPECT_TRUE(closeoutWaarschuwing(w).startsWith(QStringLiteral("Er is 1 kassa niet bereikbaar.")));
    // Three instead of one checks the plural, where both the verb and the noun change.
    w.onbereikbareKassas.resize(3);
    EXPECT_TRUE(closeoutWaarschuwing(w).startsWith(QStringLiteral("Er zijn 3 kassa’s niet bereikbaar.")));
    // The warning about silent registers gets to the front once no register is unreachable. It too
    // has a plural and a singular form, tried with 2 and then 1.
    w.onbereikbareKassas.clear();
    EXPECT_TRUE(closeoutWaarschuwing(w).startsWith(QStringLiteral("2 kassa’s hebben in deze periode")));
    w.stilleKassas.resize(1);
    EXPECT_TRUE(closeoutWaarschuwing(w).startsWith(QStringLiteral("Eén kassa heeft")));

    // A lone "pos" channel would repeat the totals, so the channel section stays hidden. The same
    // single channel renamed to "kiosk" does show.
    w.kanalen = {CloseoutKanaal{QStringLiteral("pos"), QStringLiteral("Kassa"), 1, 100, {}, {}}};
    EXPECT_FALSE(w.toonKanalen());
    w.kanalen.front().channel = QStringLiteral("kiosk");
    // Quantities are fractions because goods can be sold by weight. A whole quantity must lose its
    // decimals, 2.0 as "2×", while 0.25 keeps them as "0,25×".
    w.kanalen.front().artikelen = {{2.0, 500, QStringLiteral("Cola")}, {0.25, 300, QStringLiteral("Kaas")}};
    EXPECT_TRUE(w.toonKanalen());
    w.paymentMethods = {{1000, QStringLiteral("Contant")}};
    w.changeCents = 250;
    w.roundingCents = 2;
    const QVariantMap panel = closeoutPanelMap(w);
    EXPECT_EQ(panel.value("tiles").toList().size(), 6);
    // The change line uses the real minus sign U+2212 in front of the euro sign, unlike the hyphen
    // that closeoutEur puts behind it. Comparing with a plain hyphen would fail.
    EXPECT_EQ(panel.value("changeLine").toString(), QStringLiteral("\u2212 € 2,50"));
    const QVariantList articles = panel.value("channels").toList().front().toMap().value("articles").toList();
    EXPECT_EQ(articles[0].toMap().value("name").toString(), QStringLiteral("2× Cola"));
    EXPECT_EQ(articles[1].toMap().value("name").toString(), QStringLiteral("0,25× Kaas"));
    // No payment methods: no change line either.
    w.paymentMethods.clear();
    // The change amount is still 250 here, so the empty line below comes from the missing payment
    // methods. With the rounding also back to zero the panel has five tiles instead of six.
    w.roundingCents = 0;
    EXPECT_EQ(closeoutPanelMap(w).value("changeLine").toString(), QString());
    EXPECT_EQ(closeoutPanelMap(w).value("tiles").toList().size(), 5);

    SalesDashboardSnapshot s;
    s.debiteurenontvangsten = {{QStringLiteral("pin"), QStringLiteral("Pin"), 1250, 1}};
    // A negative deposit total, more paid back than charged, still gets its own section, while the
    // gift cards at zero get none. Together with the customer payments that makes two sections.
    s.statiegeldCents = -15;
    s.giftCardsIssuedCents = 0;
    QVariantList extras = closeoutOpenPeriodExtras(s);
    ASSERT_EQ(extras.size(), 2);
    EXPECT_EQ(extras[0].toMap().value("key").toString(), QStringLiteral("closeout-debiteurenontvangsten"));
    // With one payment method a total would repeat the same amount, so there is one row and no
    // total row.
    EXPECT_EQ(extras[0].toMap().value("rows").toList().size(), 1);
    EXPECT_EQ(extras[0].toMap().value("rows").toList()[0].toMap().value("amount").toString(),
              QStringLiteral("12,50 €"));
    // A second method brings the total row: 1250 + 750 = 2000 cents, shown as "20,00 €". These
    // rows put the euro sign behind the amount, where the tiles put it in front.
    s.debiteurenontvangsten.push_back({QStringLiteral("bank"), QStringLiteral("Bank"), 750, 3});
    extras = closeoutOpenPeriodExtras(s);
    const QVariantList rows = extras[0].toMap().value("rows").toList();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].toMap().value("name").toString(), QStringLiteral("Bank (3×)"));
    EXPECT_EQ(rows[2].toMap().value("name").toString(), QStringLiteral("Totaal ontvangen"));
    EXPECT_EQ(rows[2].toMap().value("amount").toString(), QStringLiteral("20,00 €"));

    // A blank device label reads "Deze kassa".
    const CloseoutWeergave own = closeoutWeergaveUitSnapshot(s, QStringLiteral("  "));
    // A snapshot describes one register, so the view built from it holds exactly one device. It is
    // marked as this device, which is why the status below is the quiet text and not "niets
    // gemeld".
    ASSERT_EQ(own.devices.size(), 1u);
    EXPECT_EQ(own.devices.front().label, QStringLiteral("Deze kassa"));
    EXPECT_EQ(closeoutKassaStatus(own.devices.front(), false).text,
              QStringLiteral("geen verkopen in deze periode — laatste verkoop: nooit"));
    // Right after a Z the open period is empty, but the register did sell: its last sale is named, in the
    // muted colour.
    s.lastSaleEverAt = QDateTime(QDate(2026, 3, 1), QTime(21, 5), Qt::LocalTime).toUTC();
    // The last sale went into the snapshot as UTC and must read 21:05 again in local time. The
    // whole status is compared, so the alarm flag has to stay false as well.
    const CloseoutWeergave afterZ = closeoutWeergaveUitSnapshot(s, QStringLiteral("Kassa 1"));
    EXPECT_EQ(closeoutKassaStatus(afterZ.devices.front(), false),
              (CloseoutKassaStatus{
                  QStringLiteral("geen verkopen in deze periode — laatste verkoop: 01-03 21:05"), false}));
}

TEST(CloseoutPageRulesTest, PrintJournalRows) {
    EXPECT_EQ(printDocumentKindLabel(QStringLiteral("order_ticket")), QStringLiteral("Keukenbon"));
    EXPECT_EQ(printDocumentKindLabel(QStringLiteral("pos_report")), QStringLiteral("POS-rapport"));
    // A kind without its own label comes back unchanged, so a new document kind still shows
    // something readable in the journal instead of an empty cell.
    EXPECT_EQ(printDocumentKindLabel(QStringLiteral("order_number_ticket")),
              QStringLiteral("order_number_ticket"));
    EXPECT_EQ(printDocumentKindLabel(QStringLiteral("test")), QStringLiteral("test"));
    // The sales label for the same kind differs from the journal label: "Orderbon" here against
    // "Keukenbon" above. The two functions can't stand in for each other.
    EXPECT_EQ(printDocumentSalesLabel(QStringLiteral("order_ticket")), QStringLiteral("Orderbon"));
    EXPECT_EQ(printJournalStatusLabel(QStringLiteral("printing")), QStringLiteral("Bezig"));
    // An unknown status follows the same rule as an unknown kind: its raw text is shown. Its tone
    // becomes "other", so the page always has a tone to colour by.
    EXPECT_EQ(printJournalStatusLabel(QStringLiteral("weird")), QStringLiteral("weird"));
    EXPECT_EQ(printJournalStatusTone(QStringLiteral("weird")), QStringLiteral("other"));
    EXPECT_EQ(printJournalStatusTone(QStringLiteral("pending")), QStringLiteral("waiting"));
    PrintJournalView view;
    view.documentId = QStringLiteral("doc-1");
    view.documentType = QStringLiteral("z_report");
    view.status = QStringLiteral("failed");
    view.attempts = 2;
    // The stored error is a code with the document kind behind it. The row must turn it into a
    // sentence that tells the user where to set the report printer.
    view.lastError = QStringLiteral("print.target_not_configured: z_report");
    view.createdAt = at(5, 14, 7);
    const auto row = ReportingThermalPrintJournalRow::fromPrintJournalView(view);
    EXPECT_EQ(row.kindLabel, QStringLiteral("Z-rapport"));
    EXPECT_EQ(row.friendlyError,
              QStringLiteral("Geen rapportprinter ingesteld (Printers & apparaten → Rapporten printen op)."));
    EXPECT_EQ(printJournalCreatedText(view.createdAt.toUTC()), QStringLiteral("05-03-2026 14:07"));
    // Without an error the row has no message at all, nullopt and not an empty text, so the page
    // can tell the two apart.
    view.lastError.reset();
    EXPECT_EQ(ReportingThermalPrintJournalRow::fromPrintJournalView(view).friendlyError, std::nullopt);
}

TEST(CloseoutPageRulesTest, LocationTexts) {
    // The day start is named only where it moves the limits of a named period. "Today" with hour 5
    // mentions 05:00, while a chosen period with the same hour does not, as the last line checks.
    EXPECT_EQ(closeoutPeriodeNaam(SalesReportPeriodPreset::today, 0), QStringLiteral("vandaag"));
    EXPECT_EQ(closeoutPeriodeNaam(SalesReportPeriodPreset::today, 5),
              QStringLiteral("vandaag (dag start 05:00)"));
    EXPECT_EQ(closeoutPeriodeNaam(SalesReportPeriodPreset::thisMonth, 0), QStringLiteral("deze maand"));
    EXPECT_EQ(closeoutPeriodeNaam(SalesReportPeriodPreset::custom, 5), QStringLiteral("gekozen periode"));

    KassaBijdrage twee;
    twee.label = QStringLiteral("Kassa 2");
    KassaBijdrage drie = twee;
    drie.label = QStringLiteral("Kassa 3");
    // No unreachable registers means no footnote. One register takes "is", two take "zijn" with
    // the names joined by a comma.
    EXPECT_EQ(closeoutOnbereikbareKassasVoetnoot({}), QString());
    EXPECT_TRUE(closeoutOnbereikbareKassasVoetnoot({twee}).startsWith(
        QStringLiteral("LET OP: van Kassa 2 is niet zeker of alle omzet is doorgekomen.")));
    EXPECT_TRUE(closeoutOnbereikbareKassasVoetnoot({twee, drie})
                    .startsWith(QStringLiteral("LET OP: van Kassa 2, Kassa 3 zijn niet zeker")));

    // One register is closed and one failed, while the run as a whole is done. A finished run can
    // thus still have registers open, and the closing message must name them.
    LocationCloseoutZSession run{
        QStringLiteral("r"),
        {{QStringLiteral("a"), QStringLiteral("Bar (hoofdkassa)"), true, HubCloseoutZStatus::closed, {}},
         {QStringLiteral("b"), QStringLiteral("Terras"), false, HubCloseoutZStatus::failed, {}}},
        LocationCloseoutZPhase::done};
    EXPECT_EQ(locatieZEindmelding(run).kind, QStringLiteral("outstanding"));
    EXPECT_EQ(
        locatieZEindmelding(run).text,
        QStringLiteral("1 kassa nog niet afgesloten: Terras — sluit automatisch zodra hij online komt."));
    // An offline register counts as outstanding just like a failed one. The list now has two
    // names, and the end of the sentence changes from "hij online komt" to "ze online komen".
    run.devices.push_back(
        {QStringLiteral("c"), QStringLiteral("Keuken"), false, HubCloseoutZStatus::offline, {}});
    EXPECT_EQ(
        locatieZEindmelding(run).text,
        QStringLiteral(
            "2 kassa's nog niet afgesloten: Terras, Keuken — sluit automatisch zodra ze online komen."));
    // While the run is going the message gives progress instead of names: one closed out of the
    // three registers.
    run.phase = LocationCloseoutZPhase::running;
    EXPECT_EQ(locatieZEindmelding(run).text, QStringLiteral("1 van 3 afgesloten; bezig…"));
    // The phase is left at running on purpose. Once every register is closed the message must say
    // the location is done, whatever the phase still says.
    for (auto& device : run.devices)
        device.status = HubCloseoutZStatus::closed;
    EXPECT_EQ(locatieZEindmelding(run).kind, QStringLiteral("klaar"));
    EXPECT_EQ(locatieZEindmelding(run).text, QStringLiteral("Locatie volledig afgesloten"));
    // Each status has a word and a tone for its row. Refused reads as skipped, and offline takes
    // the error tone even though the register may still close later.
    EXPECT_EQ(locatieZStatusLook(HubCloseoutZStatus::refused).word, QStringLiteral("Overgeslagen"));
    EXPECT_EQ(locatieZStatusLook(HubCloseoutZStatus::closed).tone, QStringLiteral("accent"));
    EXPECT_EQ(locatieZStatusLook(HubCloseoutZStatus::offline).tone, QStringLiteral("error"));
    EXPECT_EQ(locatieZStatusLook(HubCloseoutZStatus::pending).word, QStringLiteral("Wacht"));
}

// Counted, safe and change typed in turn, with what the dialog then shows.
TEST(CloseoutCashCountTest, SplitsTheCountedCash) {
    // One edit in the dialog and the full state expected right after it. The retained field is
    // listed too because the count fills it in by itself: counted minus safe.
    struct Step {
        const char* field; // "counted", "safe", "retained"
        const char* text;
        const char* retainedAfter;
        const char* variance;
        const char* mismatch;
        bool confirm;
    };
    // The steps of a case run on the same count, so their order matters. In "change by hand" the
    // 70,00 typed first survives the counted 100,00 and gives a mismatch of 70,00; the safe part
    // of 20,00 then refills it as 100 - 20 = 80,00. In "safe too large" 100 - 120 is negative, so
    // the field is emptied and the mismatch names the 120,00.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"exact", {{"counted", "100,00", "100,00", "De telling klopt met de kassa.", "", true}}},
        {"short", {{"counted", "95,00", "95,00", "Kastekort: € 5,00", "", true}}},
        {"over", {{"counted", "101,00", "101,00", "Kasoverschot: € 1,00", "", true}}},
        {"safe part",
         {{"counted", "100,00", "100,00", "De telling klopt met de kassa.", "", true},
          {"safe", "40,00", "60,00", "De telling klopt met de kassa.", "", true}}},
        {"change by hand",
         {{"retained", "70,00", "70,00", "", "", false},
          {"counted", "100,00", "70,00", "De telling klopt met de kassa.",
           "Kluis en wisselgeld moeten samen het getelde bedrag zijn; nu is dat € 70,00.", false},
          {"safe", "20,00", "80,00", "De telling klopt met de kassa.", "", true}}},
        {"safe too large",
         {{"counted", "100,00", "100,00", "De telling klopt met de kassa.", "", true},
          {"safe", "120,00", "", "De telling klopt met de kassa.",
           "Kluis en wisselgeld moeten samen het getelde bedrag zijn; nu is dat € 120,00.", false}}},
    };
    for (const Case& c : cases) {
        CloseoutCashCount count;
        // The count starts with € 100,00 expected in the drawer and as a required count. Before
        // anything is counted there is no variance to show and nothing to confirm; an untouched
        // dialog must not read as a shortage of the full amount.
        count.reset(10000, true);
        EXPECT_EQ(count.expectedLine(), QStringLiteral("Volgens de kassa hoort er € 100,00 in de la."));
        EXPECT_FALSE(count.confirmEnabled());
        EXPECT_EQ(count.varianceText(), QString());
        for (const Step& step : c.steps) {
            const QString field = QString::fromLatin1(step.field);
            if (field == QLatin1String("counted")) {
                // The text goes in first and the edited call follows, because that call works out
                // the other fields from the text it finds.
                count.counted().setText(QString::fromUtf8(step.text));
                count.countedEdited();
            } else if (field == QLatin1String("safe")) {
                count.safe().setText(QString::fromUtf8(step.text));
                count.safeEdited();
            } else {
                count.retained().setText(QString::fromUtf8(step.text));
                count.retainedEdited();
            }
            // Everything is checked after each step and not just at the end, so a wrong state
            // halfway through can't be hidden by a later edit.
            EXPECT_EQ(count.retained().text(), QString::fromUtf8(step.retainedAfter)) << c.name;
            EXPECT_EQ(count.varianceText(), QString::fromUtf8(step.variance)) << c.name;
            EXPECT_EQ(count.mismatchText(), QString::fromUtf8(step.mismatch)) << c.name;
            EXPECT_EQ(count.confirmEnabled(), step.confirm) << c.name;
        }
    }
    CloseoutCashCount optional;
    // The second argument says whether the count is required. An optional count can be skipped
    // while the Z goes on, so its button says "Overslaan"; with a required count the button
    // cancels.
    optional.reset(0, false);
    EXPECT_EQ(optional.cancelLabel(), QStringLiteral("Overslaan"));
    optional.reset(0, true);
    EXPECT_EQ(optional.cancelLabel(), QStringLiteral("Annuleren"));
}

// ---- screens ----

struct Snack {
    QString text;
    QString kind;
};

// Shows the real page in a window of the given size and collects the messages it sends. The
// register must outlive it, because the context works on that register's session.
class CloseoutScreen {
public:
    // The message callback holds a pointer to this object, so the object has to stay where it was
    // made and must not be copied or moved.
    explicit CloseoutScreen(SalesRegister& reg, QSize size = QSize(1280, 900))
        : context(reg.session.get(),
                  [this](const QString& text, int, const QString& kind) {
                      snacks.push_back({text, kind});
                  }),
          screen(size) {
        // The context is a required property, so it is handed over while the page is created. The
        // object name "page" is what model() looks for later.
        loaded = screen.loadInline(R"(import QtQuick
import Venquil.Backoffice
Item {
    required property VenquilBackofficeContext theContext
    KassaAfsluitingPage { objectName: "page"; anchors.fill: parent; context: theContext }
})",
                                   {{QStringLiteral("theContext"), QVariant::fromValue(&context)}});
    }
    // Gives nullptr when the page did not load. The tests use the result without a check, so they
    // first assert that loading succeeded.
    KassaAfsluitingPageModel* model() {
        auto* page = screen.find(QStringLiteral("page"));
        return page ? page->property("model").value<KassaAfsluitingPageModel*>() : nullptr;
    }
    // Counts the messages since the screen was made, not since the last call. A test that waits
    // for its second message has to pass 2, or the first one ends the wait at once.
    bool waitForSnack(std::size_t count = 1) {
        return screen.waitFor([&] { return snacks.size() >= count; }, 15000);
    }
    // Types an amount on the price keypad of a field ("9500" is € 95,00).
    bool typeAmount(const QString& field, const QString& digits) {
        // The field opens the keypad as a separate dialog, so the digits can't be pressed until it
        // shows. Any press that fails ends the method with false.
        if (!screen.click(field) ||
            !screen.waitFor([&] { return screen.isShown(QStringLiteral("price-input-dialog")); }))
            return false;
        for (const QChar digit : digits)
            if (!screen.click(QStringLiteral("price-input-") + digit))
                return false;
        // Waits until the dialog object is gone and not merely hidden. Otherwise the next amount
        // could find the keypad of the previous field and type into that.
        return screen.click(QStringLiteral("price-input-confirm")) && screen.waitFor([&] {
            return screen.findObject(QStringLiteral("price-input-dialog")) == nullptr;
        });
    }

    // The order of these members matters: they are destroyed from the bottom up. The screen goes
    // before the context it shows, and the context before the list its callback writes to.
    std::vector<Snack> snacks;
    VenquilBackofficeContext context;
    QmlScreenHarness screen;
    bool loaded = false;
};

// Reads the stored reports of this one register straight from its database. X reports are left
// out, so a test can show that an X did not close the period.
qint64 zReports(SalesRegister& reg) {
    return reg.db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>("SELECT count(*) FROM report_journal WHERE report_type = 'z'")
            .value_or(0);
    });
}

class CloseoutPageScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, so a test run without a GUI application
        // reports these tests as skipped instead of failing on the first window.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
    }
};

TEST_F(CloseoutPageScreenTest, OpensFromTheDrawerInPlaceOfThePlaceholder) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})",
                                  {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();
    // The drawer's choice is passed on directly, without opening the drawer on screen. What is
    // tested is that this key leads to the closeout page and no longer to the placeholder.
    page._handleDrawerNavigation(QStringLiteral("kassaAfsluiting"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("closeout-page-title")); }));
    EXPECT_EQ(screen.property(QStringLiteral("closeout-page-title"), "text").toString(),
              QStringLiteral("Kassa-afsluiting (X/Z)"));
    EXPECT_EQ(screen.find(QStringLiteral("backoffice-placeholder")), nullptr);
    // The period text is waited for on its own, because the title can already be there before the
    // figures have been loaded.
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("closeout-period-label"), "text").toString() ==
               QStringLiteral("Huidige periode: vanaf de eerste verkoop tot nu");
    }));
}

TEST_F(CloseoutPageScreenTest, AnXWithoutReportPrinterSaysSoAndListsTheFailedPrint) {
    SalesRegister reg;
    reg.signIn();
    CloseoutScreen p(reg);
    ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-figures")); }));
    // The empty journal is checked first, so the rows found further on can only come from the X
    // made in this test.
    EXPECT_TRUE(p.screen.isShown(QStringLiteral("reporting-print-journal-empty")));
    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-x-button")));
    ASSERT_TRUE(p.waitForSnack());
    // The report is kept even when printing fails, and the message has to say both. A plain error
    // would tempt the user to make the report again.
    EXPECT_EQ(
        p.snacks[0].text,
        QStringLiteral("Rapport is veilig opgeslagen, maar niet geprint. Controleer Print Management of "
                       "probeer opnieuw via Rapport printjournaal."));
    EXPECT_EQ(p.snacks[0].kind, QStringLiteral("error"));
    EXPECT_EQ(zReports(reg), 0);
    // The failed print belongs in two lists, the failed prints and the report journal. Both are
    // filled after the message appears, so the test waits for both before it reads a row.
    ASSERT_TRUE(p.screen.waitFor([&] {
        return p.model()->failedJournal().value("rows").toList().size() == 1 &&
               p.model()->reportJournal().value("rows").toList().size() == 1;
    }));
    const QVariantMap row = p.model()->failedJournal().value("rows").toList()[0].toMap();
    EXPECT_EQ(row.value("kindLabel").toString(), QStringLiteral("X-rapport"));
    EXPECT_EQ(row.value("statusLabel").toString(), QStringLiteral("Mislukt"));
    p.screen.settle();
    // The names of the row items end in the document id, so the test finds the error line of
    // exactly this print.
    EXPECT_TRUE(p.screen.isShown(QStringLiteral("reporting-error-") + row.value("documentId").toString()));
    p.screen.saveScreenshot(QStringLiteral("closeout-page-after-x-1280"));
}

TEST_F(CloseoutPageScreenTest, AZWithTheCashCountPrintsAndIsReprinted) {
    // Declared before the register so that it outlives it: the register may still be connected to
    // the printer while it is being destroyed.
    FakeEscPosPrinter printer;
    SalesRegister reg;
    reg.db.run([&](AppDatabase& d) {
        // Print targets are stored per document kind. This one sends the Z report to the fake
        // printer.
        PrintTargetRepository(d).upsert({QStringLiteral("t1"), QStringLiteral("z_report"), printer.host(),
                                         printer.port(), std::nullopt, QDateTime::currentDateTime()});
        // The drawer session opens with 10000 cents and there are no sales. The expected cash is
        // therefore the opening amount, the € 100,00 the dialog shows below.
        CashDrawerLedgerRepository(d).startCashDrawerSession(
            QStringLiteral("open-1"), venquil::testing::kSalesTenant, venquil::testing::kSalesLocation,
            QStringLiteral("device-1"), QDateTime::currentDateTime().addSecs(-60), 10000);
    });
    reg.signIn();
    SystemLocationSettingsPatch patch = reg.session->settings().localSystemSettings();
    // Required cash management is what puts the count in front of the Z. It is set before the page
    // is made and is also why the button reads "Annuleren".
    patch.kasbeheerModus = VenquilKasbeheerModus::verplicht;
    reg.session->settings().setLocalSystemSettings(patch);
    CloseoutScreen p(reg);
    ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-figures")); }));

    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-z-button")));
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-z-expected")); }));
    EXPECT_EQ(p.screen.property(QStringLiteral("closeout-z-expected"), "text").toString(),
              QStringLiteral("Volgens de kassa hoort er € 100,00 in de la."));
    EXPECT_EQ(p.screen.property(QStringLiteral("closeout-z-close-cancel"), "text").toString(),
              QStringLiteral("Annuleren"));
    EXPECT_FALSE(p.screen.property(QStringLiteral("closeout-z-close-confirm"), "enabled").toBool());
    // A second press while the count is open does nothing.
    EXPECT_FALSE(p.screen.property(QStringLiteral("closeout-z-button"), "enabled").toBool());

    // 95,00 counted against 100,00 expected leaves 5,00 short. A shortage does not block the Z by
    // itself; what blocks it is a split that doesn't add up.
    ASSERT_TRUE(p.typeAmount(QStringLiteral("closeout-z-counted"), QStringLiteral("9500")));
    EXPECT_EQ(p.screen.property(QStringLiteral("closeout-z-variance"), "text").toString(),
              QStringLiteral("Kastekort: € 5,00"));
    // The change typed by hand no longer adds up.
    // The change field filled itself with 95,00: the digits typed into it make a new amount.
    ASSERT_TRUE(p.typeAmount(QStringLiteral("closeout-z-retained"), QStringLiteral("7000")));
    EXPECT_EQ(p.model()->cashCount().retained().text(), QStringLiteral("70,00"));
    // 70,00 for the float and nothing for the safe is not the counted 95,00, so the dialog shows
    // the mismatch and keeps the confirm button off.
    EXPECT_FALSE(p.screen.property(QStringLiteral("closeout-z-close-confirm"), "enabled").toBool());
    EXPECT_TRUE(p.screen.isShown(QStringLiteral("closeout-z-mismatch")));
    // The safe part of 25,00 makes the split fit: 95 - 25 = 70, the amount that was already typed
    // for the float.
    ASSERT_TRUE(p.typeAmount(QStringLiteral("closeout-z-safedrop"), QStringLiteral("2500")));
    EXPECT_EQ(p.model()->cashCount().retained().text(), QStringLiteral("70,00"));
    EXPECT_TRUE(p.screen.property(QStringLiteral("closeout-z-close-confirm"), "enabled").toBool());
    p.screen.settle();
    p.screen.saveScreenshot(QStringLiteral("closeout-cash-count-dialog-1280"));

    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-z-close-confirm")));
    ASSERT_TRUE(p.waitForSnack());
    EXPECT_EQ(p.snacks[0].text, QStringLiteral("Z-rapport opgeslagen en afgedrukt."));
    EXPECT_EQ(zReports(reg), 1);
    // Wait for the job before reading it: the printer receives it on its own connection, apart
    // from the page's message.
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs()[0].contains("Periode afgesloten"));
    // The printed Z names the count: counted, to the safe and the float left in the drawer.
    for (const char* label :
         {"Kastelling:", "Geteld in de la", "Naar de kluis", "Blijft als wisselgeld liggen"})
        EXPECT_TRUE(printer.jobs()[0].contains(label)) << label;
    // The column layout is checked on the text stored with the report and not on the printer's
    // bytes, which also hold control codes. If no Z was stored the text is empty and the line
    // checks below fail.
    const QString printed = reg.db.run([](AppDatabase& d) {
        const std::optional<QString> json = d.connection().queryScalar<QString>(
            "SELECT payload_json FROM report_journal WHERE report_type = 'z'");
        return json ? QString::fromStdString(
                          Json::parse(json->toStdString()).value("plainText", std::string()))
                    : QString();
    });
    const QStringList lines = printed.split(QLatin1Char('\n'));
    // Whole lines are compared, spaces included, so a shifted amount column fails too. The figures
    // follow from the dialog: 95 - 100 = -5 and 25 + 70 = 95.
    for (const char* line :
         {" Volgens de kassa               € 100,00", " Geteld in de la                 € 95,00",
          " Kasverschil                     € -5,00", " Naar de kluis                   € 25,00",
          " Blijft als wisselgeld liggen    € 70,00"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << printed.toStdString();
    // The paper as it comes out, for review beside the screens.
    for (const int width : {1280, 699}) {
        QmlScreenHarness paper(QSize(width, 1700));
        ASSERT_TRUE(paper.loadInline(R"(import QtQuick
Rectangle {
    required property string printed
    color: "white"
    Text { x: 16; y: 16; text: printed; font.family: "monospace"; font.pixelSize: 14; color: "black" }
})",
                                     {{QStringLiteral("printed"), printed}}))
            << paper.errors().toStdString();
        paper.settle();
        paper.saveScreenshot(QStringLiteral("closeout-z-printout-%1").arg(width));
    }

    ASSERT_TRUE(
        p.screen.waitFor([&] { return p.model()->reportJournal().value("rows").toList().size() == 1; }));
    const QVariantMap row = p.model()->reportJournal().value("rows").toList()[0].toMap();
    EXPECT_EQ(row.value("kindLabel").toString(), QStringLiteral("Z-rapport"));
    EXPECT_EQ(row.value("statusLabel").toString(), QStringLiteral("Afgedrukt"));
    const QString reprint = QStringLiteral("reporting-reprint-") + row.value("documentId").toString();
    // The button carries the document id in its name, so this reprints the Z just made and not
    // another row.
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(reprint); }));
    p.screen.saveScreenshot(QStringLiteral("closeout-page-after-z-1280"));
    ASSERT_TRUE(p.screen.click(reprint));
    // The message about the Z is still in the list, so the one about the reprint is number two.
    ASSERT_TRUE(p.waitForSnack(2));
    EXPECT_EQ(p.snacks[1].text, QString::fromUtf8(KassaAfsluitingPageModel::kReprintQueued));
    ASSERT_TRUE(printer.waitForJobs(2));
    // A reprint sends the stored report to the printer again. It must not make a second Z, as that
    // would close another period.
    EXPECT_EQ(zReports(reg), 1);
}

// Right after a Z this register's open period is empty: its line names its last sale in the muted colour,
// no red "niets gemeld".
TEST_F(CloseoutPageScreenTest, AfterAZThisRegisterIsNotShownAsSilent) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellController& c = reg.controller();
    // The checkout steps depend on each other: the product before the checkout, the payment before
    // the finish. Each wait runs its step to the end before the next one starts.
    QCoro::waitFor(c.addProduct(c.state().products().front()));
    QCoro::waitFor(c.openCheckout());
    QCoro::waitFor(c.startCheckoutPayment());
    QCoro::waitFor(c.finalizeCheckout());
    // The receipt id shows that the sale was really stored. Without this check a failed checkout
    // would only come out later as a missing last sale.
    ASSERT_TRUE(c.state().lastReceiptSaleId().has_value())
        << c.state().errorMessage().value_or(QString()).toStdString();
    // Times are kept in whole seconds and a sale of a Z's own second counts in the next period, so the Z
    // comes in a later second than the sale, as it does at a till.
    const qint64 saleSecond = QDateTime::currentSecsSinceEpoch();
    // The second was read after the sale had finished, so it is never earlier than the sale's own.
    // Once the clock is past it, the Z falls in a later second.
    ASSERT_TRUE(reg.waitUntil([&] { return QDateTime::currentSecsSinceEpoch() > saleSecond; }, 3000));
    // The second width works on the same register and makes another Z, now over a period without
    // sales. The last sale must still be named then.
    for (const int width : {1280, 699}) {
        SCOPED_TRACE(width);
        CloseoutScreen p(reg, QSize(width, 720));
        ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
        ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-figures")); }));
        ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-z-button")));
        ASSERT_TRUE(p.waitForSnack());
        const QString status = QStringLiteral("closeout-kassa-status-0");
        // The date and time depend on when the test runs, so only the start of the text is
        // compared. "nooit" would pass that as well, hence the separate check after it.
        ASSERT_TRUE(p.screen.waitFor([&] {
            return p.screen.property(status, "text")
                .toString()
                .startsWith(QStringLiteral("geen verkopen in deze periode — laatste verkoop: "));
        })) << p.screen.property(status, "text").toString().toStdString();
        EXPECT_NE(p.screen.property(status, "text").toString(),
                  QStringLiteral("geen verkopen in deze periode — laatste verkoop: nooit"));
        p.screen.settle();
        p.screen.saveScreenshot(QStringLiteral("closeout-after-z-own-register-%1").arg(width));
    }
}

TEST_F(CloseoutPageScreenTest, CancellingARequiredCountMakesNoZAndADoublePressMakesOne) {
    SalesRegister reg;
    reg.signIn();
    SystemLocationSettingsPatch patch = reg.session->settings().localSystemSettings();
    patch.kasbeheerModus = VenquilKasbeheerModus::verplicht;
    reg.session->settings().setLocalSystemSettings(patch);
    CloseoutScreen p(reg);
    ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-z-button")));
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-z-expected")); }));
    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-z-close-cancel")));
    // Cancelling has to end the whole Z action. If the page stayed busy, the presses in the second
    // half of this test would do nothing.
    ASSERT_TRUE(p.screen.waitFor([&] { return !p.model()->busy(); }));
    EXPECT_EQ(zReports(reg), 0);
    // Cancelling is the user's own choice, so it gives no message, neither an error nor a success.
    EXPECT_TRUE(p.snacks.empty());

    // Without cash management: two presses in a row store one Z.
    patch.kasbeheerModus = VenquilKasbeheerModus::uit;
    reg.session->settings().setLocalSystemSettings(patch);
    // The presses and the call come before the event loop runs again, so the first Z cannot end between them.
    ASSERT_TRUE(p.screen.clickRepeatedly(QStringLiteral("closeout-z-button"), 2));
    // A third try goes straight to the model, past the button. It shows that the model itself
    // keeps a second run out and does not rely on the button being disabled.
    p.model()->runReport(true);
    ASSERT_TRUE(p.waitForSnack());
    ASSERT_TRUE(p.screen.waitFor([&] { return !p.model()->busy(); }));
    EXPECT_EQ(zReports(reg), 1);
    // One message as well as one stored report: the extra presses are dropped in silence and not
    // answered with an error.
    EXPECT_EQ(p.snacks.size(), 1u);
}

TEST_F(CloseoutPageScreenTest, NarrowAndWideLayouts) {
    SalesRegister reg;
    reg.signIn();
    // 959 and 960 lie on either side of the width where the layout changes, so a limit that is one
    // pixel off fails here.
    for (const int width : {959, 960, 1280, 420}) {
        CloseoutScreen p(reg, QSize(width, 900));
        ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
        SalesDashboardSnapshot snapshot;
        // The sample figures agree with each other: 1000 net and 210 tax make 1210, and 1460 cash
        // received less 250 change is 1210 again.
        snapshot.totals = {1000, 210, 1210, 2};
        snapshot.betaalwijzen = {{QStringLiteral("cash"), QStringLiteral("Contant"), 1460}};
        snapshot.changeTotalCents = 250;
        snapshot.taxRates = {
            {QStringLiteral("t21"), QStringLiteral("21%"), QStringLiteral("21%"), 1000, 210, 1210}};
        snapshot.statiegeldCents = 15;
        snapshot.debiteurenontvangsten = {{QStringLiteral("pin"), QStringLiteral("Pin"), 1250, 1},
                                          {QStringLiteral("bank"), QStringLiteral("Bank"), 750, 3}};
        // The page loads its own figures when it opens. Showing the sample before that has ended
        // would let the empty figures of the register replace it.
        ASSERT_TRUE(p.screen.waitFor([&] { return !p.model()->loading(); }));
        p.model()->showSnapshot(snapshot);
        p.screen.settle();
        const bool wide = width >= 960;
        // Both layouts are checked at every width, so a page that shows the two together, or
        // neither of them, fails as well.
        EXPECT_EQ(p.screen.isShown(QStringLiteral("closeout-wide-layout")), wide) << width;
        EXPECT_EQ(p.screen.isShown(QStringLiteral("closeout-narrow-layout")), !wide) << width;
        EXPECT_TRUE(p.screen.isShown(QStringLiteral("closeout-debiteurenontvangsten")));
        EXPECT_TRUE(p.screen.isShown(QStringLiteral("closeout-statiegeld-kassa")));
        EXPECT_EQ(p.screen.property(QStringLiteral("closeout-wisselgeld-amount"), "text").toString(),
                  QStringLiteral("\u2212 € 2,50"));
        if (width == 1280 || width == 420)
            p.screen.saveScreenshot(QStringLiteral("closeout-page-figures-%1").arg(width));
    }
}

TEST_F(CloseoutPageScreenTest, AllRegistersShowsThePeriodChipsAndTheLocationView) {
    FakeCustomerApi portal;
    SalesRegister reg;
    // A portal connection: the scope choice shows. The example shop's tenant id is no UUID, so the client
    // sends nothing and the overview fails with the portal's texts.
    reg.deps->customerApi = std::make_unique<CustomerApiClient>(portal.baseUrl(), QStringLiteral("device-1"),
                                                                QStringLiteral("tenant-1"));
    reg.signIn();
    for (const int width : {1280, 420}) {
        CloseoutScreen p(reg, QSize(width, 900));
        ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
        ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-bereik")); }));
        // The period chips belong to the view of all registers. This register's own view runs from
        // its last Z until now and has no period to choose.
        EXPECT_FALSE(p.screen.isShown(QStringLiteral("filiaal-periode-today")));
        ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-bereik-alleKassas")));
        ASSERT_TRUE(
            p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("filiaal-periode-today")); }));
        EXPECT_EQ(p.screen.property(QStringLiteral("closeout-period-label"), "text").toString(),
                  QStringLiteral("Alle kassa’s · vandaag"));
        EXPECT_TRUE(p.screen.property(QStringLiteral("filiaal-periode-today"), "selected").toBool());
        // X and Z close or report on this one register, so they must not show under the figures of
        // the whole location. The print button takes their place.
        EXPECT_FALSE(p.screen.isShown(QStringLiteral("closeout-x-button")));
        EXPECT_FALSE(p.screen.isShown(QStringLiteral("closeout-z-button")));
        EXPECT_TRUE(p.screen.isShown(QStringLiteral("closeout-locatie-print-button")));
        EXPECT_TRUE(p.screen.isShown(QStringLiteral("closeout-locatie-toelichting")));
        // The failed overview is an expected state here. The page has to show its error and stay
        // usable, which the period choice and the way back below then prove.
        ASSERT_TRUE(
            p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("locatie-overzicht-fout")); }));
        EXPECT_EQ(p.model()->locationErrorTitle(), QStringLiteral("Geen verbinding met de portal"));
        p.screen.settle();
        p.screen.saveScreenshot(QStringLiteral("closeout-all-registers-%1").arg(width));
        ASSERT_TRUE(p.screen.click(QStringLiteral("filiaal-periode-thisWeek")));
        EXPECT_EQ(p.screen.property(QStringLiteral("closeout-period-label"), "text").toString(),
                  QStringLiteral("Alle kassa’s · deze week"));
        ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-bereik-dezeKassa")));
        EXPECT_TRUE(p.screen.isShown(QStringLiteral("closeout-z-button")));
    }
}

TEST_F(CloseoutPageScreenTest, TheLocationZClosesTheMainRegisterAndItsExtraRegister) {
    FakeCustomerApi portal;
    FakeEscPosPrinter printer;
    // The same device id returns in the portal client and the network settings below. The hub
    // knows the main register by it, so the three have to stay equal.
    SalesRegister reg(QStringLiteral("kassa-1"));
    reg.deps->customerApi = std::make_unique<CustomerApiClient>(portal.baseUrl(), QStringLiteral("kassa-1"),
                                                                QStringLiteral("tenant-1"));
    reg.db.run([&](AppDatabase& d) {
        // The location report is printed as kind "pos_report". No target is stored for "z_report"
        // in this test.
        PrintTargetRepository(d).upsert({QStringLiteral("t1"), QStringLiteral("pos_report"), printer.host(),
                                         printer.port(), std::nullopt, QDateTime::currentDateTime()});
    });
    // The main register runs its hub on loopback; an extra register pairs with it and joins.
    QTemporaryDir keyDir;
    QTemporaryDir hubDir;
    platform::FileSecureKeyStore keys(keyDir.path());
    HubNetworkRuntimeNotifier& lan = *reg.deps->hubNetworkRuntime;
    // Has to come before the start: it gives the hub the loopback address and temporary places for
    // its keys and its data, so the test leaves the machine's own network and files alone.
    venquil::testing::lanUseLoopback(lan.options(), keys, hubDir.path());
    reg.deps->networkProviders->setSettings(
        venquil::testing::lanSettings(QStringLiteral("kassa-1"), VenquilDeviceRole::hub));
    ASSERT_TRUE(venquil::testing::runToEnd(lan.startFromCurrentSettings({})).ok());
    ASSERT_TRUE(lan.runtime() && lan.runtime()->hubServer());
    // A second register with its own database. It has to pair with the running hub, which is why
    // the hub's port is asked for only after the start.
    venquil::testing::LanE2eSatellite extra(QStringLiteral("kassa-2"));
    venquil::testing::lanE2ePairAndJoin(extra, lan, QStringLiteral("kassa-1"),
                                        lan.runtime()->hubServer()->port());
    ASSERT_TRUE(venquil::testing::lanWaitUntil(
        [&] { return extra.join().state == SatelliteJoinState::runtimeReady; }, 15000));
    // The shared pointer is copied into the task below, so the store stays alive while the hub's
    // database works on it.
    std::shared_ptr<HubStateStore> store = lan.runtime()->hubStore();
    // The extra register being ready is not enough: the hub must also list it as online. Without
    // this wait the confirm dialog could still count it as offline.
    ASSERT_TRUE(venquil::testing::lanWaitUntil([&] {
        return lan.runtime()
            ->hubDatabase()
            ->run([store](HubDatabase&) {
                for (const HubRegisteredDevice& d :
                     store->listRegisteredDevices(QDateTime::currentDateTimeUtc()))
                    if (d.deviceId == QLatin1String("kassa-2"))
                        return d.connectionStatus == HubDeviceConnectionStatus::online;
                return false;
            })
            .result();
    }));

    reg.signIn();
    CloseoutScreen p(reg);
    ASSERT_TRUE(p.loaded) << p.screen.errors().toStdString();
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-bereik")); }));
    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-bereik-alleKassas")));
    ASSERT_TRUE(
        p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-locatie-z-card")); }));
    // The main register can close the whole location itself, so the Z card takes the place of the
    // explanation that a register without a hub shows.
    EXPECT_FALSE(p.screen.isShown(QStringLiteral("closeout-locatie-toelichting")));
    EXPECT_TRUE(
        p.model()->locationZCardText().startsWith(QStringLiteral("Sluit alle 2 kassa’s tegelijk af.")));
    p.screen.settle();
    p.screen.saveScreenshot(QStringLiteral("closeout-location-z-card-1280"));

    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-locatie-z-button")));
    ASSERT_TRUE(p.screen.waitFor(
        [&] { return p.screen.isShown(QStringLiteral("closeout-locatie-z-online-offline")); }));
    // Pressing the button only opens a confirmation that counts the registers. The run itself
    // starts with the confirm button.
    EXPECT_EQ(p.screen.property(QStringLiteral("closeout-locatie-z-online-offline"), "text").toString(),
              QStringLiteral("2 online · 0 offline"));
    p.screen.settle();
    p.screen.saveScreenshot(QStringLiteral("closeout-location-z-confirm-1280"));
    ASSERT_TRUE(p.screen.click(QStringLiteral("closeout-locatie-z-confirm")));

    // Both registers close themselves; the panel lists them as closed and says it is done.
    ASSERT_TRUE(p.screen.waitFor([&] { return p.screen.isShown(QStringLiteral("closeout-locatie-z-klaar")); },
                                 30000));
    const QVariantList rows = p.model()->locationZRows();
    ASSERT_EQ(rows.size(), 2);
    for (const QVariant& row : rows)
        EXPECT_EQ(row.toMap().value("word").toString(), QStringLiteral("Afgesloten"))
            << row.toMap().value("label").toString().toStdString();
    // Rows count from 0, so row 1 is the extra register's place in a list of two. With nothing
    // outstanding there is no retry button.
    EXPECT_TRUE(p.screen.isShown(QStringLiteral("closeout-locatie-z-rij-1")));
    EXPECT_FALSE(p.screen.isShown(QStringLiteral("closeout-locatie-z-retry")));
    EXPECT_EQ(zReports(reg), 1);
    // Each register keeps its reports in its own database, so the extra register is asked
    // separately. One Z in each shows that neither was skipped nor closed twice.
    EXPECT_EQ(extra.reg.db.run([](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>("SELECT count(*) FROM report_journal WHERE report_type = 'z'")
            .value_or(0);
    }),
              1);
    ASSERT_TRUE(printer.waitForJobs(1));
    // The first job on this printer is the report for the whole location, which comes after both
    // registers have closed.
    EXPECT_TRUE(printer.jobs()[0].contains("Z-RAPPORT LOCATIE"));
    p.screen.settle();
    p.screen.saveScreenshot(QStringLiteral("closeout-location-z-done-1280"));
    // The hub is stopped by hand because the keys and temporary folders it uses were declared
    // after the register. They are destroyed first, while the network part still lives on inside
    // the register.
    venquil::testing::runToEnd(lan.stop());
}

} // namespace closeout_page_test
