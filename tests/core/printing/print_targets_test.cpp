/*
 * Checks how a print job finds its printer: the transport read from a target's address, the target
 * chosen for a document, the substitute when that target fails, and the mapping of document types.
 * The resolver tests store targets in a temporary database and ask RepositoryPrintTargetResolver
 * for a result. An id in the payload goes before the document type, and a fallback also needs the
 * stored routing, whose printers are tied to targets by the ids of NetworkPrinterMaterializer.
 * Results are flattened to text so that one table can hold both hits and misses.
 */
#include "core/database/app_database.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_document_types.h"
#include "core/printing/print_targets.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace print_targets_test {

using venquil::testing::TempAppDatabase;

namespace {

QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000 + seconds);
}

// The id and document type are fixed, because the transport cases vary only the address, the port
// and the spooler name.
PrintTargetConfig config(const QString& host, qint64 port = 9100,
                         std::optional<QString> spooler = std::nullopt) {
    PrintTargetConfig c;
    c.targetId = QStringLiteral("t");
    c.documentType = QStringLiteral("receipt");
    c.host = host;
    c.port = port;
    c.windowsPrinterName = std::move(spooler);
    return c;
}

PrintTargetEntry target(const QString& id, const QString& type,
                        const QString& host = QStringLiteral("10.0.0.5"), qint64 port = 9100) {
    return {id, type, host, port, std::nullopt, at(0)};
}

PrintDocumentEntry document(const QString& type, const QString& payload) {
    return {QStringLiteral("doc-1"), type, QStringLiteral("ref-1"), payload, at(0)};
}

// The resolver's error text, or the resolved target id.
QString resolveText(TempAppDatabase& db, const PrintDocumentEntry& doc) {
    // The error is caught inside the database callback and returned as its result, so a failed
    // lookup is a normal value to compare. The document is captured by copy.
    return db.run([doc](AppDatabase& d) {
        try {
            return RepositoryPrintTargetResolver(d).resolveTarget(doc).targetId;
        } catch (const PrintStateError& e) {
            return e.text();
        }
    });
}

} // namespace

TEST(PrintTargetsTest, TransportAndStrippedHostByAddress) {
    struct Case {
        PrintTargetConfig target;
        PrintTransport transport;
        QString stripped;
    };
    // A spooler name that isn't blank wins over a scheme in the host: "serial:COM3" with a name is
    // a Windows target. Otherwise the prefix decides, after outer spaces are trimmed. Spaces
    // behind the prefix stay, so "  hub: p2  " leaves " p2".
    const std::vector<Case> cases = {
        {config("192.168.1.50"), PrintTransport::network, "192.168.1.50"},
        {config("  printer.local  "), PrintTransport::network, "printer.local"},
        {config(""), PrintTransport::network, ""},
        {config("192.168.1.50", 9100, QStringLiteral("EPSON TM-T20")), PrintTransport::windows,
         "192.168.1.50"},
        {config("serial:COM3", 9100, QStringLiteral("EPSON")), PrintTransport::windows, "COM3"},
        {config("192.168.1.50", 9100, QStringLiteral("   ")), PrintTransport::network, "192.168.1.50"},
        {config("sunmi_internal:"), PrintTransport::sunmiInternal, ""},
        {config("serial:COM4", 0), PrintTransport::serial, "COM4"},
        {config(" serial:/dev/ttyUSB0 "), PrintTransport::serial, "/dev/ttyUSB0"},
        {config("usb:1208:514"), PrintTransport::usb, "1208:514"},
        {config("  hub: p2  "), PrintTransport::hub, " p2"},
        {config("hub:"), PrintTransport::hub, ""},
        // Prefixes are case-sensitive.
        {config("Serial:COM3"), PrintTransport::network, "Serial:COM3"},
        {config("HUB:p1"), PrintTransport::network, "HUB:p1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printTransportOf(c.target), c.transport) << c.target.host.toStdString();
        // Stripping looks at the host alone. That is why the Windows case with "serial:COM3" still
        // gives "COM3".
        EXPECT_EQ(stripHostScheme(c.target.host), c.stripped) << c.target.host.toStdString();
    }
}

TEST(PrintTargetsTest, ResolveTargetByPayloadIdOrDocumentType) {
    TempAppDatabase db;
    // One receipt target makes a lookup by type succeed, and two order ticket targets make it
    // ambiguous. The id " spaced " has outer spaces on purpose, to show that ids are matched
    // exactly.
    db.run([](AppDatabase& d) {
        PrintTargetRepository repo(d);
        repo.upsert(target("vqnet__a__rcpt", "receipt", "10.0.0.5", 9100));
        repo.upsert(target("vqnet__a__ord", "order_ticket"));
        repo.upsert(target("vqnet__b__ord", "order_ticket"));
        repo.upsert(target(" spaced ", "bill"));
    });
    struct Case {
        QString type;
        QString payload;
        QString expected;
    };
    // A payload that is no JSON object, or whose targetId is blank or no text, falls back to the
    // document type. That lookup needs exactly one match: none and several give different errors.
    // An explicit id that isn't found is an error, without a second try by type.
    const std::vector<Case> cases = {
        {"receipt", R"({"lines":[]})", "vqnet__a__rcpt"},
        {"receipt", "not json", "vqnet__a__rcpt"},
        {"receipt", "[1,2]", "vqnet__a__rcpt"},
        {"receipt", R"({"targetId":"   "})", "vqnet__a__rcpt"},
        {"receipt", R"({"targetId":42})", "vqnet__a__rcpt"},
        {"order_ticket", R"({"targetId":"vqnet__b__ord"})", "vqnet__b__ord"},
        // An explicit id is looked up as stored, untrimmed, whatever the document type.
        {"receipt", R"({"targetId":" spaced "})", " spaced "},
        {"receipt", R"({"targetId":"vqnet__zz__rcpt"})",
         "print.target_not_configured: No target configured for targetId vqnet__zz__rcpt."},
        {"receipt", R"({"targetId":"vqnet__a__rcpt "})",
         "print.target_not_configured: No target configured for targetId vqnet__a__rcpt ."},
        {"order_ticket", "{}",
         "print.target_ambiguous: Multiple targets configured for order_ticket; use explicit targetId."},
        {"z_report", "{}", "print.target_not_configured: No target configured for z_report."},
        // The stored type itself, not the receipt type that bills print on.
        {"gift_card", "{}", "print.target_not_configured: No target configured for gift_card."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveText(db, document(c.type, c.payload)), c.expected) << c.payload.toStdString();

    const auto resolved = db.run([](AppDatabase& d) {
        return RepositoryPrintTargetResolver(d).resolveTarget(document("receipt", "{}"));
    });
    // The whole config is compared, so fields not set here must come back with their default
    // values.
    PrintTargetConfig expected;
    expected.targetId = "vqnet__a__rcpt";
    expected.documentType = "receipt";
    expected.host = "10.0.0.5";
    expected.port = 9100;
    EXPECT_EQ(resolved, expected);
    // The stored rows set no timeout, so five seconds is what a resolved target gets without one.
    EXPECT_EQ(resolved.timeout, std::chrono::seconds(5));
}

TEST(PrintTargetsTest, FallbackTargetOnlyForSameRoleOfRoutedFallbackPrinter) {
    TempAppDatabase db;
    // The four printers cover the possible links: pa points to pb, pb has no fallback, pc has an
    // empty one, and pd names a printer that isn't in the routing.
    NetworkPrinterRoutingConfigV2 routing;
    NetworkPrinterSlotV1 a{.id = "pa", .label = "A", .host = "10.0.0.1", .port = 9100};
    a.fallbackPrinterId = QStringLiteral("pb");
    NetworkPrinterSlotV1 b{.id = "pb", .label = "B", .host = "10.0.0.2", .port = 9100};
    NetworkPrinterSlotV1 c{.id = "pc", .label = "C", .host = "10.0.0.3", .port = 9100};
    c.fallbackPrinterId = QStringLiteral("");
    NetworkPrinterSlotV1 d{.id = "pd", .label = "D", .host = "10.0.0.4", .port = 9100};
    d.fallbackPrinterId = QStringLiteral("pgone");
    routing.printers = {a, b, c, d};
    routing.receiptPrinterId = QStringLiteral("pa");
    routing.reportPrinterId = QStringLiteral("pa");

    // Only the target id of the failed config is filled in, so the printer and its role have to
    // come from that id.
    const auto fallbackOf = [&db](const QString& targetId) -> QString {
        PrintTargetConfig failed;
        failed.targetId = targetId;
        const auto found = db.run([failed](AppDatabase& d) {
            return RepositoryPrintTargetResolver(d).resolveFallbackTarget(failed);
        });
        return found ? found->targetId : QStringLiteral("<none>");
    };

    // No routing row yet: never a fallback.
    EXPECT_EQ(fallbackOf(NetworkPrinterMaterializer::receiptTargetId("pa")), "<none>");

    // Routing and targets are both needed: the routing tells which printer takes over, and the
    // target rows tell whether that printer can print the role.
    db.run([routing](AppDatabase& d) {
        PrintRoutingSettingEntry settings;
        settings.id = PrintRoutingSettingsRepository::kDefaultId();
        settings.updatedAt = at(0);
        settings.extendedRoutingJson = routing.encode();
        PrintRoutingSettingsRepository(d).upsert(settings);
        PrintTargetRepository targets(d);
        // Each printer gets a receipt and an order target, so a missing fallback for pb, pc or pd
        // comes from the routing and not from a missing row.
        for (const QString id : {"pa", "pb", "pc", "pd"}) {
            targets.upsert(target(NetworkPrinterMaterializer::receiptTargetId(id), "receipt"));
            targets.upsert(target(NetworkPrinterMaterializer::orderTargetId(id), "order_ticket"));
        }
        targets.upsert(target(NetworkPrinterMaterializer::reportPosTargetId("pa"), "pos_report"));
    });

    struct Case {
        QString failed;
        QString fallback;
    };
    // The role has to stay the same: the receipt target of pa goes to the receipt target of pb,
    // and order to order. The last two ids lack the "vqnet__" prefix that is needed to read a
    // printer from an id.
    const std::vector<Case> cases = {
        {NetworkPrinterMaterializer::receiptTargetId("pa"),
         NetworkPrinterMaterializer::receiptTargetId("pb")},
        {NetworkPrinterMaterializer::orderTargetId("pa"), NetworkPrinterMaterializer::orderTargetId("pb")},
        // B is not the report printer, so it has no report target.
        {NetworkPrinterMaterializer::reportPosTargetId("pa"), "<none>"},
        {NetworkPrinterMaterializer::receiptTargetId("pb"), "<none>"},
        {NetworkPrinterMaterializer::receiptTargetId("pc"), "<none>"},
        {NetworkPrinterMaterializer::receiptTargetId("pd"), "<none>"},
        {NetworkPrinterMaterializer::receiptTargetId("unknown"), "<none>"},
        {"kitchen-main", "<none>"},
        {"pa__rcpt", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fallbackOf(c.failed), c.fallback) << c.failed.toStdString();

    // An unreadable routing text gives no fallback either.
    db.run([](AppDatabase& d) {
        // Relies on the settings row stored earlier in this test. It has to come after the table
        // above, since it replaces the routing those cases use.
        auto settings = *PrintRoutingSettingsRepository(d).load();
        settings.extendedRoutingJson = QStringLiteral("{broken");
        PrintRoutingSettingsRepository(d).upsert(settings);
    });
    // This id had a fallback in the table above, and only the routing text has changed since.
    EXPECT_EQ(fallbackOf(NetworkPrinterMaterializer::receiptTargetId("pa")), "<none>");
}

TEST(PrintTargetsTest, DocumentTypesMapToTargetTypesAndThermalFlag) {
    struct Case {
        QString type;
        QString targetType;
        bool thermal;
    };
    // Five types share the receipt target, and the others map to themselves. An unknown type, or a
    // known one in other case such as "Receipt", passes through unchanged and isn't thermal. The
    // resolver doesn't apply this mapping itself: in the test above, "gift_card" finds no target
    // although a receipt target exists.
    const std::vector<Case> cases = {
        {"receipt", "receipt", true},
        {"bill", "receipt", true},
        {"retour_receipt", "receipt", true},
        {"gift_card", "receipt", true},
        {"online_order_ticket", "receipt", true},
        {"order_ticket", "order_ticket", true},
        {"order_number_ticket", "order_number_ticket", true},
        {"pos_report", "pos_report", true},
        {"x_report", "x_report", true},
        {"z_report", "z_report", true},
        {"test", "test", true},
        {"a4_report", "a4_report", false},
        {"invoice_pdf", "invoice_pdf", false},
        {"ccv_its_terminal_receipt", "ccv_its_terminal_receipt", false},
        {"Receipt", "Receipt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintDocumentTypes::doelTypeVoor(c.type), c.targetType) << c.type.toStdString();
        EXPECT_EQ(PrintDocumentTypes::isThermalEscPos(c.type), c.thermal) << c.type.toStdString();
    }
    // The report type is trimmed and its case ignored, so " Z " gives the Z report. It must match
    // as a whole: "xz" and the empty text both end up as the POS report.
    const std::vector<std::pair<QString, QString>> reports = {
        {"x", "x_report"},     {" Z ", "z_report"}, {"z", "z_report"},
        {"pos", "pos_report"}, {"", "pos_report"},  {"xz", "pos_report"},
    };
    for (const auto& [reportType, documentType] : reports)
        EXPECT_EQ(thermalReportDocumentTypeForJournalReportType(reportType), documentType)
            << reportType.toStdString();
}

} // namespace print_targets_test
