/*
 * Compares, character for character, the Dutch texts, roles and flags that the support and update
 * screens receive. For support, snapshotOf builds a snapshot, SupportReadinessService turns it
 * into a report, and the page functions turn both into lists of maps that values and rowValue read
 * back. The booking chain card and the release notes are checked straight from hand-filled
 * structs. The update card runs a real check against a fake server in this process, so that test
 * needs a running event loop. It also swaps the functions in the shared updateSources() and puts
 * the old ones back after its loop.
 */
#include "app/support/support_page_rules.h"
#include "app/support/update_flow.h"
#include "support/fake_update_server.h"
#include "support/qstring_print.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace support_page_rules_test {

namespace {

// Takes one key from each row, in row order. A row without the key still adds an empty string, so
// the result is as long as the input and a comparison also pins the number and order of rows.
QStringList values(const QVariantList& rows, const char* key) {
    QStringList out;
    for (const QVariant& row : rows)
        out << row.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

// Returns the value of the first row with this label. The "<absent>" marker keeps a row that was
// left out apart from a row that is there with an empty value or a dash, and the tests below rely
// on that difference.
QString rowValue(const QVariantList& rows, const QString& label) {
    for (const QVariant& row : rows)
        if (row.toMap().value(QStringLiteral("label")).toString() == label)
            return row.toMap().value(QStringLiteral("value")).toString();
    return QStringLiteral("<absent>");
}

// Varies just the installed state; the rest is fixed so that expected texts can be literal.
// Version 1.4.2 with build 31 comes back as "1.4.2 (31)", and the pending count of 2 as "2
// pending".
SupportDiagnosticsSnapshot snapshotOf(SupportTriState installed) {
    SupportDeviceFacts facts;
    facts.supportId = QStringLiteral("dev-1");
    facts.platform = QStringLiteral("windows 10");
    facts.appVersion = QStringLiteral("1.4.2");
    facts.appBuild = QStringLiteral("31");
    facts.pendingCount = 2;
    return assembleSupportSnapshot(
        facts, {installed, std::nullopt, SupportTriState::unknown, SupportTriState::no}, {});
}

} // namespace

// A check that passes but only tells that something is unknown or negative gets no tick.
TEST(SupportPageRules, ReadinessTicksOnlyGoodNews) {
    // Finds the first line containing the message and adds " [ok]" when its ok flag is set, so one
    // string comparison covers the mark in the text and the flag beside it.
    const auto lineOf = [](const QVariantList& lines, const QString& message) {
        for (const QVariant& line : lines) {
            const QString text = line.toMap().value(QStringLiteral("text")).toString();
            if (text.contains(message))
                return text + (line.toMap().value(QStringLiteral("ok")).toBool() ? " [ok]" : "");
        }
        return QStringLiteral("<absent>");
    };
    SupportDiagnosticsSnapshot snapshot = snapshotOf(SupportTriState::yes);
    // The probe result has three states: unset means not tested, which must read differently from
    // a probe that failed. Just the true case earns the tick and the ok flag.
    const struct {
        std::optional<bool> internet;
        const char* line;
    } cases[] = {
        {std::nullopt, "– Internet niet getest."},
        {false, "– Internet lijkt niet bereikbaar (DNS-probe); remote kan falen."},
        {true, "✓ Internet lijkt bereikbaar (DNS-probe). [ok]"},
    };
    for (const auto& c : cases) {
        snapshot.internetHeuristic = c.internet;
        const SupportReadinessReport report =
            SupportReadinessService().evaluate(VenquilSupportMode::onDemand, snapshot);
        const QVariantList lines = supportReadinessLines(report, snapshot);
        const QString expected = QString::fromUtf8(c.line);
        // The search text is the expected line without its two-character mark and without " [ok]",
        // for example "Internet lijkt bereikbaar (DNS-probe)." for the last case. A line with the
        // wrong mark is therefore still found, and the failure shows the real line instead of
        // "<absent>".
        EXPECT_EQ(lineOf(lines, expected.mid(2).section(QStringLiteral(" [ok]"), 0, 0)), expected);
        EXPECT_EQ(lineOf(lines, QStringLiteral("Support-ID (deviceId) is bekend.")),
                  QStringLiteral("✓ Support-ID (deviceId) is bekend. [ok]"));
        // Compares the mark alone. A missing line fails too, because "<absent>" cut to two
        // characters gives "<a".
        EXPECT_EQ(lineOf(lines, QStringLiteral("RustDesk-versie niet uit te lezen")).left(2),
                  QStringLiteral("– "));
    }
}

TEST(SupportPageRules, ChipsReadinessAndRows) {
    const SupportDiagnosticsSnapshot missing = snapshotOf(SupportTriState::no);
    const SupportReadinessReport report =
        SupportReadinessService().evaluate(VenquilSupportMode::onDemand, missing);
    const QVariantList chips = supportStatusChips(report, missing, VenquilSupportMode::onDemand);
    EXPECT_EQ(values(chips, "text"),
              (QStringList{QStringLiteral("Support: actie nodig"), QStringLiteral("Modus: on demand"),
                           QStringLiteral("RustDesk: nee"), QStringLiteral("2 readiness-punt(en)")}));
    // Roles stand at the same index as the texts above: "nee" for the remote tool is merely
    // neutral, while the chip counting 2 open points is danger.
    EXPECT_EQ(values(chips, "role"), (QStringList{QStringLiteral("warning"), QStringLiteral("info"),
                                                  QStringLiteral("neutral"), QStringLiteral("danger")}));
    const QStringList lines = values(supportReadinessLines(report, missing), "text");
    // Passed checks and findings share one list, so the position matters here. A finding starts
    // with a bullet, a third mark next to the tick and the dash.
    EXPECT_EQ(lines.at(0), QStringLiteral("✓ Support-ID (deviceId) is bekend."));
    EXPECT_EQ(lines.at(1), QStringLiteral("• RustDesk is niet geïnstalleerd of niet gevonden."));

    const SupportDiagnosticsSnapshot unknown = snapshotOf(SupportTriState::unknown);
    const SupportReadinessReport ready =
        SupportReadinessService().evaluate(VenquilSupportMode::alwaysAllowed, unknown);
    // The report was evaluated for alwaysAllowed but the chips are asked for disabled, and "Modus:
    // uit" shows that the mode chip follows the argument and not the report. The comparison stops
    // after three chips, leaving the readiness count out of it.
    EXPECT_EQ(values(supportStatusChips(ready, unknown, VenquilSupportMode::disabled), "text").mid(0, 3),
              (QStringList{QStringLiteral("Support: actie nodig"), QStringLiteral("Modus: uit"),
                           QStringLiteral("RustDesk: onbekend")}));

    // snapshotOf sets no mode, so "onDemand" is what a snapshot shows without one. Missing server
    // data gives a dash, whereas a missing sync error drops its row altogether.
    QVariantList rows = supportDiagnosticsRows(missing, std::nullopt);
    EXPECT_EQ(rowValue(rows, QStringLiteral("Supportmodus (snapshot)")), QStringLiteral("onDemand"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Bron config")), QStringLiteral("none"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Id-server (Venquil)")), QStringLiteral("—"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("TCP id-server (21115)")), QStringLiteral("—"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("App")), QStringLiteral("1.4.2 (31)"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Sync")), QStringLiteral("2 pending"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Sync fout")), QStringLiteral("<absent>"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Internet (heuristiek)")), QStringLiteral("niet getest"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Laatste succesvolle support (lokaal)")), QStringLiteral("—"));
    SupportDiagnosticsSnapshot failing = missing;
    // The spaces around the error are trimmed before it is shown.
    failing.facts.lastErrorSummary = QStringLiteral("  HTTP 500  ");
    // An explicit false reads "niet bereikbaar"; in the rows above, where this test had set
    // nothing, the same label showed a dash.
    failing.serverTcpReachable = false;
    // The moment is given in UTC and printed as ISO text with its milliseconds: the trailing 456
    // of the number returns as ".456Z".
    rows = supportDiagnosticsRows(failing, QDateTime::fromMSecsSinceEpoch(1765790527456, Qt::UTC));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Sync fout")), QStringLiteral("HTTP 500"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("TCP id-server (21115)")), QStringLiteral("niet bereikbaar"));
    EXPECT_EQ(rowValue(rows, QStringLiteral("Laatste succesvolle support (lokaal)")),
              QStringLiteral("2025-12-15T09:22:07.456Z"));

    // Without a network snapshot the list is one placeholder row; the comparison with a
    // single-element list would fail on a second one.
    EXPECT_EQ(values(supportNetworkRows(std::nullopt), "value"),
              QStringList{QStringLiteral("Nog niet geladen (start kassascherm)")});
    NetworkDiagnosticsSnapshot network;
    network.note = QStringLiteral("Netwerk uitgeschakeld.");
    const QVariantList networkRows = supportNetworkRows(network);
    // Unset network values are handled in two ways: the latency row is left out, while
    // pairingStatus stays with a dash. The order is pinned at both ends, role first and note last.
    EXPECT_EQ(values(networkRows, "label").first(), QStringLiteral("role"));
    EXPECT_EQ(values(networkRows, "label").last(), QStringLiteral("note"));
    EXPECT_FALSE(values(networkRows, "label").contains(QStringLiteral("lastHubLatencyMs")));
    EXPECT_EQ(rowValue(networkRows, QStringLiteral("pairingStatus")), QStringLiteral("—"));
}

TEST(SupportPageRules, ChainCardTexts) {
    // Local time, because the card prints local wall-clock time; a UTC value would make the
    // expected 14:07 depend on the machine's time zone.
    const QDateTime first(QDate(2025, 3, 5), QTime(14, 7), Qt::LocalTime);
    struct Case {
        const char* name;
        FiscalKetenUitslag result;
        std::optional<SyncOutboxSoortStand> outbox;
        const char* frame;
        const char* heading;
        QString countLine;
        QString unchanged;
        QStringList findings;
        QString outboxBold;
        QString outboxRole;
    };
    // One booking makes the first and last moment equal, which tests the singular "1 boeking" and
    // a range that prints the same time twice.
    FiscalKetenUitslag intact;
    intact.aantalBoekingen = 1;
    intact.eersteTijdstip = first;
    intact.laatsteTijdstip = first;
    FiscalKetenUitslag tampered;
    tampered.aantalBoekingen = 3;
    tampered.eersteTijdstip = first;
    tampered.laatsteTijdstip = first.addSecs(3600);
    // The earliest finding is at booking 1, so the card can vouch for the chain up to 1 - 1 = 0,
    // the number in the "ongewijzigd" line.
    tampered.bevindingen = {{1, FiscalKetenProbleem::payloadGewijzigd},
                            {2, FiscalKetenProbleem::ketenOnderbroken}};
    // The second outbox number counts refused bookings. In the last case it is 2 while the first
    // number is 4, and the bold line then speaks of the 2 refused ones with role danger rather
    // than of those waiting.
    const std::vector<Case> cases = {
        {"empty",
         {},
         std::nullopt,
         "neutral",
         "Nog geen boekingen op deze kassa",
         QString(),
         QString(),
         {},
         QString(),
         QString()},
        {"intact, one pending",
         intact,
         SyncOutboxSoortStand{1, 0, std::nullopt},
         "success",
         "De keten sluit",
         QStringLiteral("1 boeking, 05-03-2025 14:07 tot 05-03-2025 14:07."),
         QString(),
         {},
         QStringLiteral("1 boeking wacht nog op de cloud"),
         QStringLiteral("warning")},
        {"tampered at 1, two rejected",
         tampered,
         SyncOutboxSoortStand{4, 2, QStringLiteral("HTTP 422")},
         "danger",
         "De keten sluit niet",
         QStringLiteral("3 boekingen, 05-03-2025 14:07 tot 05-03-2025 15:07."),
         QStringLiteral("Aantoonbaar ongewijzigd tot en met boeking 0."),
         {QStringLiteral("Boeking 1: De inhoud van deze boeking is na het vastleggen gewijzigd."),
          QStringLiteral("Boeking 2: Deze boeking sluit niet aan op de vorige — er is een regel gewijzigd of "
                         "verwijderd.")},
         QStringLiteral("2 boekingen zijn geweigerd door de cloud"),
         QStringLiteral("danger")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap card = ketenUitslagKaart(c.result, c.outbox);
        EXPECT_EQ(card.value(QStringLiteral("frameRole")).toString(), QString::fromLatin1(c.frame));
        EXPECT_EQ(card.value(QStringLiteral("heading")).toString(), QString::fromUtf8(c.heading));
        // A key missing from the map reads as an empty string, so an empty expectation accepts
        // both an empty and a missing entry.
        EXPECT_EQ(card.value(QStringLiteral("countLine")).toString(), c.countLine);
        EXPECT_EQ(card.value(QStringLiteral("unchangedLine")).toString(), c.unchanged);
        EXPECT_EQ(card.value(QStringLiteral("findings")).toStringList(), c.findings);
        const QVariantMap box = card.value(QStringLiteral("outbox")).toMap();
        // The box is expected to show exactly when the case has a bold text; without outbox data,
        // as in the empty case, it stays hidden.
        EXPECT_EQ(box.value(QStringLiteral("shown")).toBool(), !c.outboxBold.isEmpty());
        EXPECT_EQ(box.value(QStringLiteral("bold")).toString(), c.outboxBold);
        EXPECT_EQ(box.value(QStringLiteral("role")).toString(), c.outboxRole);
    }
    // A refusal without a stored error still names a cause, "onbekend".
    const QVariantMap rejected = ketenUitslagKaart(tampered, SyncOutboxSoortStand{0, 1, std::nullopt});
    EXPECT_EQ(rejected.value(QStringLiteral("outbox")).toMap().value(QStringLiteral("text")).toString(),
              QStringLiteral(
                  "Deze boekingen komen niet vanzelf alsnog aan. Meld dit bij support; oorzaak: onbekend."));
    // A declared break is listed with the booking number it carries: 4 here, although this chain
    // holds one booking.
    FiscalKetenUitslag declared = intact;
    declared.verklaringen = {{4, QStringLiteral("herstel na crash"), first, QStringLiteral("1.4.2")}};
    const QVariantMap withBreak = ketenUitslagKaart(declared, std::nullopt);
    EXPECT_EQ(withBreak.value(QStringLiteral("breaksHeading")).toString(),
              QStringLiteral("Verklaarde onderbrekingen"));
    EXPECT_EQ(withBreak.value(QStringLiteral("breaks")).toStringList(),
              QStringList{QStringLiteral("Boeking 4 (05-03-2025 14:07): herstel na crash — versie 1.4.2")});
}

TEST(UpdateViews, NotesPinAndMessages) {
    // The second note has no title, so its header is the bare version without the dash.
    const QVariantList notes = updateReleaseNotesView(
        {{QStringLiteral("2.0.0"), QStringLiteral("Groot"), {QStringLiteral("Sneller")}},
         {QStringLiteral("2.0.1"), {}, {}}});
    EXPECT_EQ(notes.at(0).toMap().value(QStringLiteral("header")).toString(),
              QStringLiteral("2.0.0 — Groot"));
    EXPECT_EQ(notes.at(0).toMap().value(QStringLiteral("points")).toStringList(),
              QStringList{QStringLiteral("• Sneller")});
    EXPECT_EQ(notes.at(1).toMap().value(QStringLiteral("header")).toString(), QStringLiteral("2.0.1"));

    UpdateCheckResult upToDate;
    upToDate.latest = AppVersion{2, 0, 0};
    // The version in brackets depends on latest being set, and an error result returns its own
    // message unchanged.
    EXPECT_EQ(updateResultMessage(upToDate), QStringLiteral("Je hebt de nieuwste versie (2.0.0)."));
    EXPECT_EQ(updateResultMessage(UpdateCheckResult{}), QStringLiteral("Je hebt de nieuwste versie."));
    EXPECT_EQ(updateResultMessage(UpdateCheckResult::fout(QStringLiteral("x"))), QStringLiteral("x"));

    ManagerPinModel pin;
    EXPECT_FALSE(pin.canConfirm());
    EXPECT_EQ(pin.display(), QStringLiteral("Voer PIN in"));
    // The PIN is full at eight digits, so both the 9 and the x leave it as it was.
    for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "x"})
        pin.press(QString::fromLatin1(key));
    EXPECT_EQ(pin.pin(), QStringLiteral("12345678")); // a ninth digit is ignored
    // The display shows one dot for each digit held, never the digits.
    EXPECT_EQ(pin.display(), QString(8, QChar(0x25CF)));
    pin.press(QStringLiteral("BACKSPACE"));
    EXPECT_EQ(pin.pin(), QStringLiteral("1234567"));
    pin.press(QStringLiteral("CLEAR"));
    EXPECT_FALSE(pin.canConfirm());
    EXPECT_EQ(ManagerPinModel::hint(),
              QStringLiteral("Voer de PIN in van een manager met het recht \"apparaten beheren\"."));
}

TEST(UpdateViews, CardAndPromptTextsAndEnableStates) {
    // updateSources() returns shared state by reference, so this copy has to be taken before the
    // overrides below.
    const UpdateSources saved = updateSources();
    venquil::testing::FakeUpdateServer server;
    updateSources().manifestUrl = [&server] { return server.manifestUrl(); };
    updateSources().runningVersion = [] { return QStringLiteral("1.9.0"); };
    struct Case {
        const char* name;
        QByteArray manifest;
        bool available;
        bool download;
        QString locked;
        QString result;
    };
    // All cases are measured against running version 1.9.0. An equal version offers nothing; 2.0.0
    // with a Windows package can be downloaded; 2.0.0 with minCompatible 1.9.5 counts as available
    // but is locked, since 1.9.0 is below 1.9.5.
    const std::vector<Case> cases = {
        {"up to date",
         R"({"latest":"1.9.0"})",
         false,
         false,
         {},
         QStringLiteral("\u2714 Je hebt de nieuwste versie (1.9.0).")},
        {"allowed",
         R"({"latest":"2.0.0","windows":{"url":"http://127.0.0.1:9/p.zip","sha256":"ab"}})",
         true,
         true,
         {},
         {}},
        {"locked",
         R"({"latest":"2.0.0","minCompatible":"1.9.5"})",
         true,
         false,
         QStringLiteral("Dit toestel staat op 1.9.0; updaten naar 2.0.0 kan pas vanaf 1.9.5. Neem contact op "
                        "met Venquil."),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Publish before the check, which fetches whatever manifest the server holds at that time.
        // A new card for each case makes the idle-state expectations below hold again.
        server.publishManifest(c.manifest);
        UpdateCardModel card;
        EXPECT_EQ(card.heading(), QStringLiteral("\u21BB Update"));
        EXPECT_EQ(card.currentVersionLine(), QStringLiteral("Huidige versie: 1.9.0"));
        EXPECT_EQ(card.checkText(), QStringLiteral("\u21BB Controleer op updates"));
        EXPECT_TRUE(card.checkEnabled());
        EXPECT_FALSE(card.resultShown());
        EXPECT_FALSE(card.errorShown());
        card.check();
        // While the check runs the spinner replaces the icon and both buttons are disabled.
        EXPECT_EQ(card.checkText(), QStringLiteral("Controleer op updates"));
        EXPECT_FALSE(card.checkEnabled());
        EXPECT_FALSE(card.downloadEnabled());
        // qWaitFor runs the event loop until the check ends, for at most ten seconds. The busy
        // state above can be seen because nothing has processed events between check() and those
        // lines.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.busy(); }, 10000));
        EXPECT_TRUE(card.checkEnabled());
        // Enabled and shown are separate: the download button is enabled again in all three cases
        // once the check is over, even where downloadShown() is false.
        EXPECT_TRUE(card.downloadEnabled());
        EXPECT_EQ(card.available(), c.available);
        EXPECT_EQ(card.downloadShown(), c.download);
        EXPECT_EQ(card.lockedShown(), !c.locked.isEmpty());
        EXPECT_EQ(card.lockedText(), c.locked);
        EXPECT_EQ(card.resultShown(), !c.result.isEmpty());
        EXPECT_EQ(card.resultText(), c.result);
        EXPECT_EQ(card.downloadText(), QStringLiteral("\u2B07 Download nieuwe versie"));
    }
    // The manifest lambda holds a reference to the local server, so it has to be gone from the
    // shared sources before the server is destroyed at the end of the test.
    updateSources() = saved;

    EXPECT_EQ(StartupUpdatePrompt::reminderText(),
              QStringLiteral("\u2750 Vergeet niet ook je kiosk en je keukenscherm bij te werken."));
    EXPECT_EQ(StartupUpdatePrompt::laterText(), QStringLiteral("Later"));
    EXPECT_EQ(StartupUpdatePrompt::installText(), QStringLiteral("\u2B07 Nu installeren"));
    EXPECT_EQ(StartupUpdatePrompt::startDelayMs(), 4000);
    ManagerPinModel pin;
    // Reads the property by name through Qt's meta-object system. An unknown name would also read
    // as false, so it is the true after one digit that proves the property exists.
    EXPECT_FALSE(pin.property("pinEntered").toBool());
    pin.press(QStringLiteral("4"));
    EXPECT_TRUE(pin.property("pinEntered").toBool());
    EXPECT_EQ(ManagerPinModel::clearLabel(), QStringLiteral("Wis"));
    EXPECT_EQ(ManagerPinModel::cancelText(), QStringLiteral("Annuleren"));
    EXPECT_EQ(ManagerPinModel::confirmText(), QStringLiteral("Bevestigen"));
}

} // namespace support_page_rules_test
