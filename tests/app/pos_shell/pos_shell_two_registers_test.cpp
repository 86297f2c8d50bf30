// Two registers of one location sharing one main register, through their controllers: a table with two
// bills whose lines reach the kitchen as new, cancelled and added lines, lines split onto another table,
// that table handed over to the other register, a table taken over once its claim lapsed without losing
// what only its first register had, a paid table receipt recalled and a return on the extra register of a
// receipt made on the main register.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/database/sql/connection.h"
#include "core/domain/print_entries.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"
#include "pos_shell_two_registers_fixture.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace venquil;

namespace pos_shell_two_registers_test {

using venquil::pos_shell_two_registers_fixture::ScenarioRegister;

class PosTwoRegistersTest : public venquil::pos_shell_two_registers_fixture::TwoRegisters {
protected:
    static void tap(ScenarioRegister& reg, const QString& productId, int quantity = 1) {
        for (const PosProductView& product : reg.controller->state().products()) {
            if (product.id != productId)
                continue;
            PosAddProductOptions options;
            options.quantity = quantity;
            QCoro::waitFor(reg.controller->addProduct(product, options));
            EXPECT_EQ(reg.controller->state().errorMessage(), std::nullopt);
            return;
        }
        ADD_FAILURE() << "no product " << productId.toStdString();
    }

    // Pays the bill on the screen in cash and closes the result view.
    static void payCash(ScenarioRegister& reg) {
        PosShellController& c = *reg.controller;
        QCoro::waitFor(c.openCheckout());
        c.applyQuickCashAmount();
        QCoro::waitFor(c.selectCheckoutMethodAndProcess(QStringLiteral("cash"), QStringLiteral("cash"),
                                                        QStringLiteral("manual")));
        EXPECT_EQ(c.state().errorMessage(), std::nullopt);
        QCoro::waitFor(c.finishCheckoutResult());
    }

    static QString activeOrder(const ScenarioRegister& reg) {
        return reg.controller->state().activeOrderId().value_or(QString());
    }
    static QString feedback(const ScenarioRegister& reg) {
        return reg.controller->state().feedbackMessage().value_or(QString());
    }

    // The line of the product on the order (the newest when there are more).
    static QString lineOf(ScenarioRegister& reg, const QString& orderId, const QString& productId) {
        return reg.onDatabase([orderId, productId](AppDatabase& d) {
            QString found;
            for (const OrderLineEntry& line : OrderLineRepository(d).listByOrder(orderId))
                if (line.productId == productId)
                    found = line.id;
            return found;
        });
    }

    static QStringList tableOrders(ScenarioRegister& reg, const QString& tableId) {
        return reg.onDatabase([tableId](AppDatabase& d) {
            const auto state = OpenTableStateRepository(d).findByTableId(tableId);
            return state ? state->activeOrderIds : QStringList();
        });
    }

    // The kinds of the kitchen tickets the register stored for printing.
    static std::set<QString> kitchenTicketKinds(ScenarioRegister& reg) {
        return reg.onDatabase([](AppDatabase& d) {
            std::set<QString> kinds;
            for (const PrintDocumentEntry& document : PrintDocumentRepository(d).listLatest(500)) {
                if (document.type != QLatin1String("order_ticket"))
                    continue;
                const Json payload = Json::parse(document.payloadJson.toStdString(), nullptr, false);
                if (payload.is_object() && payload.contains("trigger") && payload["trigger"].is_string())
                    kinds.insert(QString::fromStdString(payload["trigger"].get<std::string>()));
            }
            return kinds;
        });
    }

    // Open lines of the product on the register's open orders (tables and parked alike).
    static qint64 openLinesOf(ScenarioRegister& reg, const QString& productId) {
        return reg.onDatabase([productId](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>(
                    "SELECT count(*) FROM order_lines l JOIN orders o ON o.id = l.order_id "
                    "WHERE o.status = 'open' AND o.deleted_at IS NULL AND l.deleted_at IS NULL "
                    "AND l.product_id = ?",
                    productId)
                .value_or(0);
        });
    }

    // A line rung up on the register's own database only, as if its push never reached the main register.
    static void addUnpublishedLine(ScenarioRegister& reg, const QString& orderId, const QString& productId) {
        reg.onDatabase([orderId, productId](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            AddProductToOrderCommandExecutor executor(d);
            AddProductToOrderCommand command;
            command.metadata = venquil::testing::metadataFor(QStringLiteral("unpublished-") + productId);
            command.metadata.actorUserId = QStringLiteral("user-manager");
            command.lineId = QStringLiteral("line-unpublished");
            command.orderId = orderId;
            command.productId = productId;
            command.name = productId;
            command.quantity = 1;
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            if (result.isFailure())
                throw std::runtime_error(result.error().message.toStdString());
        });
    }
};

TEST_F(PosTwoRegistersTest, TablesBillsKitchenHandOverTakeoverRecallAndReturnAcrossTwoRegisters) {
    startBoth();
    PosShellController& a = *main.controller;
    PosShellController& b = *extra.controller;
    const QString table1 = QStringLiteral("table-01");
    const QString table2 = QStringLiteral("table-02");

    // The main register opens a table with two bills; each goes to the kitchen as new lines.
    QCoro::waitFor(a.openTable(table1));
    ASSERT_EQ(a.state().activeTableId(), std::optional<QString>(table1)) << feedback(main).toStdString();
    const QString bill1 = activeOrder(main);
    tap(main, QStringLiteral("prod-cola"), 2);
    tap(main, QStringLiteral("prod-water"));
    QCoro::waitFor(a.nieuweRekeningOpTafel());
    const QString bill2 = activeOrder(main);
    ASSERT_NE(bill2, bill1);
    tap(main, QStringLiteral("prod-koffie"));
    QCoro::waitFor(a.suspendActiveTableOrder());
    EXPECT_EQ(tableOrders(main, table1).size(), 2);

    // Changes to lines already sent go as cancelled and added lines.
    QCoro::waitFor(a.openTable(table1, 1));
    ASSERT_EQ(activeOrder(main), bill1);
    const QString cola = lineOf(main, bill1, QStringLiteral("prod-cola"));
    QCoro::waitFor(a.updateQuantity(cola, 3));
    QCoro::waitFor(a.removeLine(lineOf(main, bill1, QStringLiteral("prod-water"))));
    QCoro::waitFor(a.suspendActiveTableOrder());
    EXPECT_EQ(kitchenTicketKinds(main),
              (std::set<QString>{QStringLiteral("table_reorder"), QStringLiteral("annulering"),
                                 QStringLiteral("bijboeking")}));

    // One cola moves to another table.
    QCoro::waitFor(a.openTable(table1, 1));
    QCoro::waitFor(a.splitsEnVerhuizen({{cola, 1}}, table2, std::nullopt, false));
    EXPECT_EQ(feedback(main), QStringLiteral("Deel verhuisd naar de andere tafel."));
    const QStringList moved = tableOrders(main, table2);
    ASSERT_EQ(moved.size(), 1);
    QCoro::waitFor(a.suspendActiveTableOrder());

    // The moved table is handed over to the extra register, whose operator is signed in there.
    QCoro::waitFor(a.openTable(table2));
    ASSERT_EQ(activeOrder(main), moved.first());
    QCoro::waitFor(a.geefTafelDoorAanAndereKassa(pos_shell_two_registers_fixture::kExtraRegister));
    ASSERT_TRUE(snapshotAtHub(moved.first()));
    EXPECT_EQ((*snapshotAtHub(moved.first()))["overdrachtNaarDeviceId"], "kassa-2");
    copySnapshotsToExtraRegister();
    // The extra register's overview shows the main register's table with both its bills.
    QCoro::waitFor(b.refreshTables());
    const QList<PosTableView>& overview = b.state().tables();
    const auto shown = std::find_if(overview.begin(), overview.end(),
                                    [&](const PosTableView& view) { return view.id == table1; });
    ASSERT_NE(shown, overview.end());
    EXPECT_EQ(shown->status, QStringLiteral("occupied"));
    EXPECT_EQ(shown->billNumbers, (QList<qint64>{1, 2}));
    EXPECT_TRUE(shown->orderIds.isEmpty());
    EXPECT_EQ(shown->lockOwnerDeviceId,
              std::optional<QString>(pos_shell_two_registers_fixture::kMainRegister));
    QCoro::waitFor(b.ontvangTafelOverdracht(QStringLiteral("user-manager"), table2));
    EXPECT_EQ(b.state().activeTableId(), std::optional<QString>(table2)) << feedback(extra).toStdString();
    EXPECT_EQ(tableOrders(extra, table2), moved);
    EXPECT_TRUE(waitUntil([&] { return (*snapshotAtHub(moved.first()))["sourceDeviceId"] == "kassa-2"; }));
    QCoro::waitFor(a.markTafelOvergenomen(moved, table2));
    EXPECT_TRUE(tableOrders(main, table2).isEmpty());
    QCoro::waitFor(b.suspendActiveTableOrder());

    // The main register opens a free table, so it holds the table's claim; a line it rang up did not reach
    // the main register's set. While the claim holds, the extra register cannot take the table.
    const QString table3 = QStringLiteral("table-03");
    QCoro::waitFor(a.openTable(table3));
    const QString held = activeOrder(main);
    tap(main, QStringLiteral("prod-thee"));
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<Json> published = snapshotAtHub(held);
        return published && (*published)["lines"].size() == 1u;
    }));
    addUnpublishedLine(main, held, QStringLiteral("prod-soep"));
    copySnapshotsToExtraRegister();
    QCoro::waitFor(b.openTable(table3));
    EXPECT_EQ(b.state().activeTableId(), std::nullopt);
    EXPECT_EQ(feedback(extra), QStringLiteral("Deze tafel is in gebruik op een andere kassa."));
    EXPECT_TRUE(tableOrders(extra, table3).isEmpty());

    // Once the claim lapsed the extra register takes the bill over ...
    hub.clock.advanceSeconds(301);
    QCoro::waitFor(b.openTable(table3));
    ASSERT_EQ(b.state().activeTableId(), std::optional<QString>(table3)) << feedback(extra).toStdString();
    EXPECT_EQ(tableOrders(extra, table3), QStringList{held});
    EXPECT_EQ(openLinesOf(extra, QStringLiteral("prod-thee")), 1);
    EXPECT_EQ(openLinesOf(extra, QStringLiteral("prod-soep")), 0);
    QCoro::waitFor(b.suspendActiveTableOrder());
    // ... and the main register, told so, keeps the line only it had.
    QCoro::waitFor(a.markTafelOvergenomen({held}, table3));
    EXPECT_EQ(a.state().activeTableId(), std::nullopt);
    EXPECT_EQ(openLinesOf(main, QStringLiteral("prod-soep")), 1);

    // A paid table receipt is recalled onto its table.
    QCoro::waitFor(a.openTable(table1, 1));
    ASSERT_EQ(activeOrder(main), bill1);
    payCash(main);
    const QList<AfgerekendeTafelbon> paid = QCoro::waitFor(a.afgerekendeTafelbonnen());
    ASSERT_FALSE(paid.isEmpty());
    const AfgerekendeTafelbon& receipt = paid.first();
    EXPECT_EQ(receipt.sale.orderId, bill1);
    const std::optional<QString> recalled = QCoro::waitFor(
        a.corrigeerBonVolledig(QList<SaleLineEntry>(receipt.lines.begin(), receipt.lines.end()), receipt.sale,
                               QStringLiteral("cash"), QStringLiteral("manual")));
    EXPECT_EQ(recalled, std::nullopt) << recalled.value_or(QString()).toStdString();
    EXPECT_EQ(a.state().activeTableId(), std::optional<QString>(table1));
    EXPECT_EQ(openLinesOf(main, QStringLiteral("prod-cola")), 1)
        << "the recalled colas are back on the table";
    QCoro::waitFor(a.suspendActiveTableOrder());

    // A receipt of the main register is returned on the extra register.
    tap(main, QStringLiteral("prod-koffie"));
    const QString direct = activeOrder(main);
    payCash(main);
    const std::optional<SaleEntry> sold =
        main.onDatabase([direct](AppDatabase& d) { return SalesRepository(d).findByOrderId(direct); });
    ASSERT_TRUE(sold);
    ASSERT_TRUE(sold->receiptNumber);
    const LinkedRetourLookupResult found = QCoro::waitFor(b.lookupSaleForLinkedRetour(a.bonnummerVan(*sold)));
    ASSERT_TRUE(found.sale) << found.message.value_or(QString()).toStdString();
    EXPECT_EQ(found.sale->id, sold->id);
    EXPECT_TRUE(found.otherRegisterName);
    const std::vector<SaleLineEntry> soldLines(found.saleLines.begin(), found.saleLines.end());
    std::vector<SaleLineEntry> articles;
    for (const SaleLineEntry& line : soldLines)
        if (isRetourneerbareArtikelregel(line))
            articles.push_back(line);
    const std::vector<LinkedRetourLineInput> lines = linkedRetourRegelsVoor(soldLines, articles);
    const std::optional<QString> returned =
        QCoro::waitFor(b.executeLinkedRetour(*found.sale, QStringLiteral("cash"), QStringLiteral("manual"),
                                             QList<LinkedRetourLineInput>(lines.begin(), lines.end())));
    EXPECT_EQ(returned, std::nullopt) << returned.value_or(QString()).toStdString();
    EXPECT_EQ(extra.onDatabase([id = sold->id](AppDatabase& d) {
        return SalesRepository(d).findLinkedRetoursBySaleId(id).size();
    }),
              1u);
}

} // namespace pos_shell_two_registers_test
