// The routing view and the order-ticket policy made of it, the print buffer notice and the failed printer
// label.

#include "app/pos_shell/print_routing_view.h"

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/order_ticket_service.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/use_cases/printing/print_management_query.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace print_routing_view_test {

// The fallback policy that loadView hands to the loader. Its targets, kitchen and bar, differ from
// the ones stored in the tests below, so an assertion shows whether a value came from here or from
// the database row.
OrderTicketPrintPolicy holderDefaults() {
    OrderTicketPrintPolicy policy;
    policy.revenueGroupTargets = {{QStringLiteral("rev-food"), QStringLiteral("kitchen")},
                                  {QStringLiteral("rev-drinks"), QStringLiteral("bar")}};
    return policy;
}

// Reads the view the way the tests need it: the query is built on the same database the test
// filled, and the fallback policy is captured by value so the lambda has its own copy. Rows must
// be written before this call, because the view is a snapshot returned by value.
PosPrintRoutingSettingsView loadView(venquil::testing::TempAppDatabase& db) {
    const OrderTicketPrintPolicy defaults = holderDefaults();
    return db.run([defaults](AppDatabase& d) {
        PrintManagementQuery query(d);
        return loadPosPrintRoutingSettingsView(d, query, defaults);
    });
}

TEST(PrintRoutingViewTest, WithoutStoredRowThePolicyRoutesByRevenueGroupToTheKitchen) {
    venquil::testing::TempAppDatabase db;
    const PosPrintRoutingSettingsView view = loadView(db);
    EXPECT_EQ(view.revenueGroupTargets,
              (QMap<QString, QString>{{"rev-food", "kitchen"}, {"rev-drinks", "bar"}}));
    // A location that never chose a routing routes per print category, as its settings show.
    EXPECT_EQ(view.printerRoutingMode, "per_groep");

    // Builds the policy from the view alone, so whatever the holder's defaults contributed must
    // already have passed through loadPosPrintRoutingSettingsView.
    const OrderTicketPrintPolicy policy = orderTicketPrintPolicyFrom(view);
    OrderTicketPrintPolicy expected = holderDefaults();
    // The fields that differ from the defaults when no row exists: booking on a table prints
    // tickets, and the target of rev-food, here kitchen, becomes both the catch-all and the
    // default station.
    expected.printOrderTicketsOnTableBooking = true;
    expected.catchAllTargetId = QStringLiteral("kitchen");
    expected.defaultStation = QStringLiteral("kitchen");
    EXPECT_EQ(policy, expected);
}

TEST(PrintRoutingViewTest, StoredPerGroupRowWithoutExtendedRoutingKeepsOnlyRevenueGroupTargets) {
    venquil::testing::TempAppDatabase db;
    db.run([](AppDatabase& d) {
        PrintRoutingSettingEntry row;
        row.id = QStringLiteral("default");
        row.printOrderTicketsOnTableBooking = true;
        // Both targets differ from the fallback ones (bar-1 against bar, keuken-2 against
        // kitchen), so a stored mapping that was ignored would fail the checks on rev-drinks and
        // the catch-all.
        row.revenueGroupTargetMapping = Json{{"rev-drinks", "bar-1"}, {"rev-food", "keuken-2"}};
        row.printerRoutingMode = QStringLiteral("per_groep");
        // An object that is opened but never closed, so it cannot be parsed. Loading must still
        // succeed and keep the other columns of the row.
        row.revenueGroupPrintCategoryJson = QStringLiteral("{kapot");
        row.orderTicketArticleStyle = QStringLiteral("normaal");
        row.orderTicketHighlightStyle = QStringLiteral("geen");
        row.updatedAt = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
        PrintRoutingSettingsRepository(d).upsert(row);
    });
    const OrderTicketPrintPolicy policy = orderTicketPrintPolicyFrom(loadView(db));
    EXPECT_EQ(policy.printerRoutingMode, "per_groep");
    // The row leaves extendedRoutingJson unset, so there are no printers from which role or
    // category targets could come, even though the mode is per_groep.
    EXPECT_TRUE(policy.printerRoleTargets.empty());
    EXPECT_TRUE(policy.printCategoryTargets.empty());
    // The corrupt category JSON only empties its map.
    EXPECT_TRUE(policy.revenueGroupPrintCategories.empty());
    EXPECT_EQ(policy.revenueGroupTargets.at("rev-drinks"), "bar-1");
    // The catch-all follows the stored rev-food target: rev-food maps to keuken-2, so a product
    // without a more specific target goes there and not to the fallback kitchen.
    EXPECT_EQ(policy.catchAllTargetId, QStringLiteral("keuken-2"));
    EXPECT_EQ(policy.defaultStation, "keuken-2");
    EXPECT_EQ(policy.orderTicketArticleStyle, "normaal");
}

TEST(PrintRoutingViewTest, WithoutFoodTargetThereIsNoCatchAllAndTheStationIsKitchen) {
    PosPrintRoutingSettingsView view;
    // Only drinks have a target. The bar must not be promoted to catch-all, since that place is
    // derived from rev-food alone; the station then falls back to the fixed name kitchen, although
    // no target here uses it.
    view.revenueGroupTargets = {{"rev-drinks", "bar"}};
    view.orderTargetIdByRole = {{"p3", "vqnet__bar__ord"}};
    view.printCategoryOrderTargets = {{"pc-1", {"vqnet__bar__ord"}}};
    view.kpTopMarginLines = 3;
    const OrderTicketPrintPolicy policy = orderTicketPrintPolicyFrom(view);
    EXPECT_EQ(policy.catchAllTargetId, std::nullopt);
    EXPECT_EQ(policy.defaultStation, "kitchen");
    // Role and category targets are carried over unchanged from the view's Qt maps into the
    // policy's standard maps, whose types the comparison has to spell out.
    EXPECT_EQ(policy.printerRoleTargets, (std::map<QString, QString>{{"p3", "vqnet__bar__ord"}}));
    EXPECT_EQ(policy.printCategoryTargets, (std::map<QString, QStringList>{{"pc-1", {"vqnet__bar__ord"}}}));
    EXPECT_EQ(policy.kpTopMarginLines, 3);
}

// Zero, one and more than one each have their own wording: 1 gives the singular bon, 3 the plural
// bonnen, and 0 reports that there was nothing to clear.
TEST(PrintRoutingViewTest, BufferNoticeNamesTheRemovedReceipts) {
    const struct {
        qint64 removed;
        const char* notice;
    } cases[] = {
        {0, "Afdrukbuffer was al leeg."},
        {1, "Afdrukbuffer geleegd (1 bon)."},
        {3, "Afdrukbuffer geleegd (3 bonnen)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printBufferClearedNotice(c.removed), QString::fromUtf8(c.notice)) << c.removed;
}

TEST(PrintRoutingViewTest, FailedPrinterLabelIsTheFirstTargetOfTheType) {
    // The order of this list matters. The first entry has another type, so it must be skipped, and
    // of the two receipt targets the earlier one, bon-1, has to win.
    const QList<PosPrintTargetView> targets{{"keuken", "order_ticket", "192.0.2.5"},
                                            {"bon-1", "receipt", "192.0.2.7"},
                                            {"bon-2", "receipt", "192.0.2.8"}};
    EXPECT_EQ(failedPrinterLabelAmong(targets, "receipt"), QStringLiteral("bon-1 (192.0.2.7)"));
    // A type without a target and an empty list both give no label, so a caller must handle the
    // absent value.
    EXPECT_EQ(failedPrinterLabelAmong(targets, "gift_card"), std::nullopt);
    EXPECT_EQ(failedPrinterLabelAmong({}, "receipt"), std::nullopt);
}

// Staff see the printer's name, not the generated target id.
TEST(PrintRoutingViewTest, TargetsOfPrintersAreNamedAfterThePrinter) {
    venquil::testing::TempAppDatabase db;
    const QList<PosPrintTargetView> views = db.run([](AppDatabase& d) {
        NetworkPrinterRoutingConfigV2 routing;
        // The label is trimmed before display, so the first printer becomes Bar. The second has
        // only a space as label and is named by its position in this list, counted from one:
        // Printer 2.
        routing.printers = {{.id = QStringLiteral("33d2-1a4c"),
                             .label = QStringLiteral("  Bar "),
                             .host = QStringLiteral("127.0.0.1"),
                             .port = 9100},
                            {.id = QStringLiteral("keuken"),
                             .label = QStringLiteral(" "),
                             .host = QStringLiteral("127.0.0.2"),
                             .port = 9100}};
        PrintRoutingSettingEntry row;
        row.id = QStringLiteral("default");
        // The printer names live only in this encoded routing; the target rows below carry just an
        // id, type and address. The two are matched through the target id generated from the
        // printer id.
        row.extendedRoutingJson = routing.encode();
        row.updatedAt = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
        PrintRoutingSettingsRepository(d).upsert(row);
        const auto target = [&d](const QString& id, const char* type, const char* host) {
            PrintTargetEntry entry;
            entry.targetId = id;
            entry.documentType = QString::fromUtf8(type);
            entry.host = QString::fromUtf8(host);
            entry.port = 9100;
            entry.updatedAt = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
            PrintTargetRepository(d).upsert(entry);
        };
        target(NetworkPrinterMaterializer::receiptTargetId(QStringLiteral("33d2-1a4c")), "receipt",
               "127.0.0.1");
        target(NetworkPrinterMaterializer::orderTargetId(QStringLiteral("keuken")), "order_ticket",
               "127.0.0.2");
        // No printer in the routing has the id weg, as when a target outlives its printer. There
        // is no name to look up, so the label keeps the generated id, vqnet__weg__ord.
        target(NetworkPrinterMaterializer::orderTargetId(QStringLiteral("weg")), "label", "127.0.0.3");
        target(QStringLiteral("bon-1"), "gift_card", "192.0.2.7");
        // A spooler printer has no address: it is named by its system printer.
        PrintTargetEntry spooler;
        spooler.targetId = QStringLiteral("bon-2");
        spooler.documentType = QStringLiteral("x_report");
        spooler.windowsPrinterName = QStringLiteral("Bon_CUPS");
        spooler.updatedAt = QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);
        PrintTargetRepository(d).upsert(spooler);
        PrintManagementQuery query(d);
        return loadPosPrintTargetViews(query);
    });
    QStringList labels;
    for (const PosPrintTargetView& view : views)
        labels.append(view.documentType + QStringLiteral(": ") + printTargetLabel(view));
    // Sorting makes the comparison independent of the order in which the targets are loaded. The
    // document type in front of each label keeps visible which target it belongs to.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"gift_card: bon-1 (192.0.2.7)", "label: vqnet__weg__ord (127.0.0.3)",
                                   "order_ticket: Printer 2 (127.0.0.2)", "receipt: Bar (127.0.0.1)",
                                   "x_report: bon-2 (Bon_CUPS)"}));
    // The failure label uses the same naming as the list, so the receipt target shows as Bar and
    // not by its generated id.
    EXPECT_EQ(failedPrinterLabelAmong(views, "receipt"), QStringLiteral("Bar (127.0.0.1)"));
}

} // namespace print_routing_view_test
