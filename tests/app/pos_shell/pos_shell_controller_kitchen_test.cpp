// Kitchen lines from the register through the controller: new lines of a table order as one ticket set with
// its order number and table label, quantity changes of lines already sent as cancellation and addition
// tickets, the stamping of sent lines, and the printer roles of the bill on the screen.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/tables/pos_shell_controller_table_bills_fixture.h"
#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/printing/network_printer_routing.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "services/printing/print_event_publisher.h"
#include "support/qstring_print.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

using namespace venquil;

namespace pos_shell_controller_kitchen_test {

using venquil::testing::HubTestServer;
using venquil::testing::kSalesLocation;

// One ticket as stored for printing.
struct Ticket {
    QString type;
    // For an order ticket this is the id of the order it was made from.
    QString referenceId;
    Json payload;

    // Tells the kinds of ticket apart: "table_reorder" for new lines, "annulering" for a lowered
    // quantity and "bijboeking" for a raised one.
    QString trigger() const { return text("trigger"); }
    // A missing key gives an empty string, the same as an empty value. Use `has` where a test must
    // know that the key is absent.
    QString text(const char* key) const {
        return payload.contains(key) ? QString::fromStdString(payload[key].get<std::string>()) : QString();
    }
    bool has(const char* key) const { return payload.contains(key); }
    // Line id → quantity, for the lines on the ticket.
    std::map<QString, double> quantities() const {
        std::map<QString, double> result;
        // The payload must have "lines": indexing a const JSON object with a missing key is
        // undefined. Options are lines of their own here, and a repeated id would keep only its
        // last quantity.
        for (const Json& line : payload["lines"])
            result[QString::fromStdString(line["id"].get<std::string>())] = line["quantity"].get<double>();
        return result;
    }
};

// Runs kitchen sends against the real database and catches their tickets. Each print request adds
// a document id to `_requested`; `takeTickets` then loads those documents and starts a new list. A
// test therefore calls `takeTickets` after a send it is not interested in, or the next call
// returns those tickets as well.
class PosKitchenTest : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    PosKitchenTest() {
        QObject::connect(&publisher, &PrintEventPublisher::events, &_listener,
                         [this](const QString& documentId, bool) {
                             // The id is noted before the hook runs, so a ticket counts as
                             // requested whatever the hook does to the order.
                             _requested.append(documentId);
                             std::function<void()> hook;
                             // The hook is moved out before it is called. That makes it run once,
                             // even when a send asks for several tickets or the hook itself leads
                             // to another request.
                             std::swap(hook, onPrintRequest);
                             if (hook)
                                 hook();
                         });
    }

    // Runs once, at the next print request: between the tickets of a send and the stamping of its lines.
    std::function<void()> onPrintRequest;
    // The document ids of the tickets the last `takeTickets` returned.
    QStringList lastTaken;

    // The tickets whose print was requested since the last call, in the order of the requests.
    std::vector<Ticket> takeTickets() {
        // Copied before the list is cleared, since the database work below still needs the ids.
        const QStringList ids = _requested;
        lastTaken = ids;
        _requested.clear();
        return db.run([ids](AppDatabase& d) {
            std::vector<Ticket> tickets;
            PrintDocumentRepository documents(d);
            for (const QString& id : ids) {
                const std::optional<PrintDocumentEntry> document = documents.findById(id);
                if (!document) {
                    // Fails the test but goes on with the other ids, so the result can be shorter
                    // than `lastTaken`.
                    ADD_FAILURE() << "no document " << id.toStdString();
                    continue;
                }
                tickets.push_back({document->type, document->referenceId,
                                   Json::parse(document->payloadJson.toStdString())});
            }
            return tickets;
        });
    }

    // Sends the new lines of the order and waits for the end. The check on the error message also
    // holds for a send that fails inside, because such a failure is not reported there. Tests
    // about the operator's notices call the controller directly and look at the feedback instead.
    void send(const QString& orderId, std::optional<QString> pager = std::nullopt) {
        QCoro::waitFor(controller->stuurNieuweKeukenregels(orderId, pager));
        EXPECT_EQ(state().errorMessage(), std::nullopt);
    }

    // An option line under a product line, with the product line's quantity.
    QString addOption(const QString& orderId, const QString& parentLineId, const QString& name,
                      double quantity = 1) {
        // The counter goes up before use, so a test gets option-1, option-2 and so on. The
        // command's metadata takes the same number, which keeps both the line ids and the commands
        // distinct within a test.
        const QString lineId = QStringLiteral("option-%1").arg(++_options);
        db.run([&](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            // Goes through the real command, so the option is stored under its parent the way a
            // sale stores it and not as a hand-made row.
            AddModifierToOrderCommandExecutor executor(d);
            AddModifierToOrderCommand command;
            command.metadata =
                venquil::testing::metadataFor(QStringLiteral("kitchen-option-%1").arg(_options));
            command.lineId = lineId;
            command.orderId = orderId;
            command.parentLineId = parentLineId;
            command.name = name;
            command.quantity = quantity;
            command.priceDeltaCents = 50;
            command.taxRateId = QStringLiteral("tax-low");
            command.revenueGroupId = QStringLiteral("rev-food");
            const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
            // Throws instead of noting a failure: without the option, the later checks on
            // quantities would fail for a misleading reason.
            if (result.isFailure())
                throw std::runtime_error(result.error().message.toStdString());
        });
        return lineId;
    }

    // Line id → kitchen-announced time of the order's stored lines.
    std::map<QString, std::optional<QDateTime>> announced(const QString& orderId) {
        // Built from the lines still on the order, so a removed line has no entry and `at` throws
        // for it. An entry without a time means that the line has not been sent yet.
        std::map<QString, std::optional<QDateTime>> result;
        for (const OrderLineEntry& line : storedLines(orderId))
            result[line.id] = line.kitchenAnnouncedAt;
        return result;
    }

    // Writes the one settings row under the fixed id "default", so a second call replaces the
    // first. Without `groupCategories` no revenue group has a print category.
    void storeRouting(const QString& mode, std::optional<QString> groupCategories = std::nullopt) {
        db.run([mode, groupCategories](AppDatabase& d) {
            PrintRoutingSettingEntry row;
            row.id = QStringLiteral("default");
            row.printOrderTicketsOnTableBooking = true;
            // Matches the groups of the articles in these tests: food goes to "kitchen" and drinks
            // go to "bar".
            row.revenueGroupTargetMapping = Json{{"rev-food", "kitchen"}, {"rev-drinks", "bar"}};
            row.printerRoutingMode = mode;
            row.revenueGroupPrintCategoryJson = groupCategories;
            row.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
            row.orderTicketHighlightStyle = QStringLiteral("geen");
            row.updatedAt = venquil::testing::salesCommandTime();
            PrintRoutingSettingsRepository(d).upsert(row);
        });
    }

private:
    // Ends the listening with the fixture.
    QObject _listener;
    // Document ids in the order of the requests, filled by the listener and emptied by
    // `takeTickets`.
    QStringList _requested;
    // Number of the last option made by `addOption`.
    int _options = 0;
};

// Covers two targets, options under a product line and a pager number in a single send.
TEST_F(PosKitchenTest, TheFirstSendGoesAsOneTableReorderSetStampsEveryLineAndNumbersTheOrder) {
    PosShellController& c = started();
    const QString orderId = openTable(QStringLiteral("table-01"));
    const QString tosti = addLine(orderId, QStringLiteral("prod-tosti"));
    const QString kaas = addOption(orderId, tosti, QStringLiteral("Extra kaas"));
    const QString ham = addOption(orderId, tosti, QStringLiteral("Extra ham"));
    const QString cola = addLine(orderId, QStringLiteral("prod-cola"), 2);
    const QString koffie = addLine(orderId, QStringLiteral("prod-koffie"));
    // Opening a table and adding lines draws no number; the first send does.
    ASSERT_EQ(order(orderId)->orderNumber, std::nullopt);

    send(orderId, QStringLiteral("7"));

    // Food to the kitchen, drinks to the bar: one ticket per target, the options with their product line.
    const std::vector<Ticket> tickets = takeTickets();
    ASSERT_EQ(tickets.size(), 2u);
    // Collected by target because the test does not fix which of the two tickets is requested
    // first.
    std::map<QString, std::map<QString, double>> byTarget;
    for (const Ticket& ticket : tickets) {
        EXPECT_EQ(ticket.type, QStringLiteral("order_ticket"));
        EXPECT_EQ(ticket.referenceId, orderId);
        EXPECT_EQ(ticket.trigger(), QStringLiteral("table_reorder"));
        // Both tickets carry the same number, since they belong to one send.
        EXPECT_EQ(ticket.text("orderNumber"), QStringLiteral("1"));
        EXPECT_EQ(ticket.text("tableNumber"), QStringLiteral("Tafel 1"));
        EXPECT_EQ(ticket.text("pagerNumber"), QStringLiteral("7"));
        EXPECT_EQ(ticket.text("deviceLabel"), QStringLiteral("Kassa 1"));
        byTarget[ticket.text("targetId")] = ticket.quantities();
    }
    EXPECT_EQ(byTarget[QStringLiteral("kitchen")],
              (std::map<QString, double>{{tosti, 1}, {kaas, 1}, {ham, 1}}));
    EXPECT_EQ(byTarget[QStringLiteral("bar")], (std::map<QString, double>{{cola, 2}, {koffie, 1}}));

    // Walks over the options too: they need their own stamp, or the next send would see them as
    // new.
    for (const auto& [lineId, at] : announced(orderId))
        EXPECT_TRUE(at.has_value()) << lineId.toStdString();
    EXPECT_EQ(order(orderId)->orderNumber, std::optional<qint64>(1));

    // Nothing new: nothing goes.
    send(orderId);
    EXPECT_TRUE(takeTickets().empty());
    EXPECT_FALSE(c.state().isBusy());
}

TEST_F(PosKitchenTest, ALaterSendCarriesAFreshNumberAndOnlyTheNewLines) {
    started();
    const QString orderId = openTable(QStringLiteral("table-01"));
    addLine(orderId, QStringLiteral("prod-cola"));
    send(orderId);
    // Takes away the ticket of the first send, so the list below holds only what the second one
    // asked for.
    takeTickets();
    // Kept from before the second send, to show that stamping soep and brood does not touch the
    // cola's time.
    const auto firstStamps = announced(orderId);

    const QString soep = addLine(orderId, QStringLiteral("prod-soep"));
    const QString brood = addOption(orderId, soep, QStringLiteral("Extra brood"));
    send(orderId);

    const std::vector<Ticket> tickets = takeTickets();
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].trigger(), QStringLiteral("table_reorder"));
    // Each send draws a number of its own: 1 for the cola, 2 for the soup. The number on the
    // ticket can therefore differ from the one on the order.
    EXPECT_EQ(tickets[0].text("orderNumber"), QStringLiteral("2"));
    EXPECT_EQ(tickets[0].quantities(), (std::map<QString, double>{{soep, 1}, {brood, 1}}));
    // The order keeps the number of its first send; the lines sent before keep their stamps.
    EXPECT_EQ(order(orderId)->orderNumber, std::optional<qint64>(1));
    const auto stamps = announced(orderId);
    for (const auto& [lineId, at] : firstStamps)
        EXPECT_EQ(stamps.at(lineId), at) << lineId.toStdString();
    EXPECT_TRUE(stamps.at(soep).has_value());
    EXPECT_TRUE(stamps.at(brood).has_value());
}

TEST_F(PosKitchenTest, OnTheMainRegisterTheNumbersComeFromTheHubAndNeverFromTheLocalCounter) {
    // Declared before the controller is started, because the reader below holds a reference to it.
    HubTestServer hub;
    startedWith([&](PosShellReaders& r) {
        r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
        // With a start value of 40 the first send gets 40 and the second 41. Numbers from the
        // local counter would have begun at 1, so the two sources cannot be confused.
        r.orderNumberStartValue = [] { return qint64(40); };
    });
    const QString orderId = openTable(QStringLiteral("table-01"));
    addLine(orderId, QStringLiteral("prod-cola"));
    send(orderId);
    addLine(orderId, QStringLiteral("prod-water"));
    send(orderId);

    const std::vector<Ticket> tickets = takeTickets();
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[0].text("orderNumber"), QStringLiteral("40"));
    EXPECT_EQ(tickets[1].text("orderNumber"), QStringLiteral("41"));
    EXPECT_EQ(order(orderId)->orderNumber, std::optional<qint64>(40));
    // Asked after both sends, the local counter still hands out its first number. Had either send
    // drawn from it, this would be 2 or more.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).nextOrderSequence(kSalesLocation, 1);
    }),
              1);
}

TEST_F(PosKitchenTest, AnExtraRegisterWithoutAnswerFromTheMainRegisterSendsWithoutNumber) {
    // The register says that it depends on a main register, but no connection to one is set up, so
    // there is no number to be had.
    startedWith([](PosShellReaders& r) { r.usesMainRegister = [] { return true; }; });
    const QString orderId = openTable(QStringLiteral("table-01"));
    const QString cola = addLine(orderId, QStringLiteral("prod-cola"));
    send(orderId);

    const std::vector<Ticket> tickets = takeTickets();
    ASSERT_EQ(tickets.size(), 1u);
    // The key is left out and not filled with a local number, which could clash with one given by
    // the main register. The line is sent and stamped all the same.
    EXPECT_FALSE(tickets[0].has("orderNumber"));
    EXPECT_EQ(order(orderId)->orderNumber, std::nullopt);
    EXPECT_TRUE(announced(orderId).at(cola).has_value());
}

TEST_F(PosKitchenTest, NothingGoesForADirectSaleAnUnknownOrderOrReturnLines) {
    started();
    // A direct sale has no table, so its line is neither sent nor stamped, and the order draws no
    // number.
    tap("prod-cola");
    const QString direct = activeOrder();
    send(direct);
    // An id without an order is passed over quietly; `send` also checks that no error message
    // appears.
    send(QStringLiteral("order-unknown"));
    EXPECT_TRUE(takeTickets().empty());
    EXPECT_FALSE(storedLines(direct).front().kitchenAnnouncedAt.has_value());
    EXPECT_EQ(order(direct)->orderNumber, std::nullopt);

    // A return line on a table never goes as a new line.
    const QString orderId = openTable(QStringLiteral("table-02"));
    const QString retour = addLine(orderId, QStringLiteral("prod-cola"));
    // Changes the stored row directly: the line starts as an ordinary cola of 1 and becomes a
    // return of -1 before anything is sent.
    db.run([retour](AppDatabase& d) {
        OrderLineRepository lines(d);
        OrderLineEntry line = *lines.findById(retour);
        line.quantity = -1;
        lines.update(line);
    });
    send(orderId);
    EXPECT_TRUE(takeTickets().empty());
    // The line stays unstamped too, so skipping it is not recorded as having been sent.
    EXPECT_FALSE(announced(orderId).at(retour).has_value());
}

TEST_F(PosKitchenTest, ASentLineLoweredGoesAsOneCancellationBeforeTheNewLines) {
    // The operator who opened the table (the fixture's commands run as "user-1") edits its lines.
    actor = QStringLiteral("user-1");
    PosShellController& c = started();
    const QString orderId = openTable(QStringLiteral("table-01"));
    const QString tosti = addLine(orderId, QStringLiteral("prod-tosti"), 3);
    const QString kaas = addOption(orderId, tosti, QStringLiteral("Extra kaas"), 3);
    send(orderId);
    takeTickets();
    // The edits below go through the controller, which has to have this order on the screen first.
    Access::showOrder(c, orderId);

    // A line not sent yet and removed again is no news for the kitchen.
    const QString unsent = addLine(orderId, QStringLiteral("prod-friet"));
    // Shown again after the line was added, so that the bill on the screen contains the line to be
    // removed.
    Access::showOrder(c, orderId);
    QCoro::waitFor(c.removeLine(unsent));
    // Pending changes concern lines the kitchen already knows. The friet was never sent, so adding
    // and removing it leaves nothing to report.
    EXPECT_TRUE(c.pendingKitchenChanges(orderId).isEmpty());

    QCoro::waitFor(c.updateQuantity(tosti, 1));
    ASSERT_EQ(state().errorMessage(), std::nullopt);
    // From 3 to 1 is noted as -2, under the product line only. The option is not listed here; it
    // joins when the ticket is made.
    EXPECT_EQ(c.pendingKitchenChanges(orderId), (PosKitchenQuantityChanges{{tosti, -2.0}}));
    const QString soep = addLine(orderId, QStringLiteral("prod-soep"));
    send(orderId);

    const std::vector<Ticket> tickets = takeTickets();
    ASSERT_EQ(tickets.size(), 2u);
    // The cancellation must come first, so the kitchen reads what is dropped before it reads what
    // is new.
    EXPECT_EQ(tickets[0].trigger(), QStringLiteral("annulering"));
    EXPECT_EQ(tickets[0].text("tableNumber"), QStringLiteral("Tafel 1"));
    // This first ticket still shows number 1, the number the order got at its first send.
    EXPECT_EQ(tickets[0].text("orderNumber"), QStringLiteral("1"));
    // The option had quantity 3 like its product line and goes down with it, so both are on the
    // ticket with -2.
    EXPECT_EQ(tickets[0].quantities(), (std::map<QString, double>{{tosti, -2}, {kaas, -2}}));
    EXPECT_EQ(tickets[1].trigger(), QStringLiteral("table_reorder"));
    EXPECT_EQ(tickets[1].quantities(), (std::map<QString, double>{{soep, 1}}));
    // Changes that were sent are cleared, otherwise the next send would cancel the same two pieces
    // again.
    EXPECT_TRUE(c.pendingKitchenChanges(orderId).isEmpty());
}

TEST_F(PosKitchenTest, ChangesOfASentLineGoAsTheirNetDelta) {
    actor = QStringLiteral("user-1");
    PosShellController& c = started();
    const QString orderId = openTable(QStringLiteral("table-01"));
    struct Case {
        const char* name;
        std::vector<double> quantities; // set one after the other on a sent line of 1
        QString trigger;                // empty: no ticket
        double quantity = 0;
    };
    // Each line starts at 1 and is sent before it is edited. 1, 3, 2 ends one higher and gives an
    // addition of 1; 1, 2, 1 ends where it began and gives no ticket; 1, 4, 0 cancels just the 1
    // the kitchen knows, since the 3 extra were never sent.
    const std::vector<Case> cases = {
        {"raised by 2, lowered by 1", {3, 2}, QStringLiteral("bijboeking"), 1},
        {"raised and undone", {2, 1}, QString(), 0},
        {"raised, then removed", {4, 0}, QStringLiteral("annulering"), -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh line for each case. The lines of earlier cases stay on the same order, but they
        // are already sent and must not turn up again.
        const QString lineId = addLine(orderId, QStringLiteral("prod-bitterballen"));
        send(orderId);
        // Drops the ticket of the line itself, so that the next call returns only the ticket for
        // its change.
        takeTickets();
        Access::showOrder(c, orderId);
        for (double quantity : test.quantities)
            QCoro::waitFor(c.updateQuantity(lineId, quantity));
        ASSERT_EQ(state().errorMessage(), std::nullopt);

        send(orderId);
        const std::vector<Ticket> tickets = takeTickets();
        if (test.trigger.isEmpty()) {
            EXPECT_TRUE(tickets.empty());
            continue;
        }
        ASSERT_EQ(tickets.size(), 1u);
        EXPECT_EQ(tickets[0].trigger(), test.trigger);
        EXPECT_EQ(tickets[0].quantities(), (std::map<QString, double>{{lineId, test.quantity}}));
    }
}

TEST_F(PosKitchenTest, TheTableLabelNamesTheBillOnlyWhenTheTableHasSeveral) {
    started();
    const QString single = openTable(QStringLiteral("table-01"));
    const QString first = openTable(QStringLiteral("table-02"));
    // The second bill changes the label of the first one too: "Tafel 2" becomes "Tafel 2-1" and
    // "Tafel 2-2". That is why it is opened before anything is sent.
    const QString second = addBill(QStringLiteral("table-02"));
    const QString nameless = openTable(QStringLiteral("table-03"));
    db.run([](AppDatabase& d) {
        TableRepository tables(d);
        TableFoundationEntry table = *tables.findById(QStringLiteral("table-03"));
        // Emptied in the stored row after the table was opened, so the order exists as usual and
        // only the name is missing.
        table.name = QString();
        tables.update(table);
    });
    struct Case {
        QString orderId;
        std::optional<QString> label;
    };
    const std::vector<Case> cases = {
        {single, QStringLiteral("Tafel 1")},
        {first, QStringLiteral("Tafel 2-1")},
        {second, QStringLiteral("Tafel 2-2")},
        {nameless, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.orderId.toStdString());
        addLine(test.orderId, QStringLiteral("prod-cola"));
        send(test.orderId);
        const std::vector<Ticket> tickets = takeTickets();
        ASSERT_EQ(tickets.size(), 1u);
        // A table without a name leaves the key out of the payload; `text` alone could not tell
        // that from an empty label.
        if (test.label)
            EXPECT_EQ(tickets[0].text("tableNumber"), *test.label);
        else
            EXPECT_FALSE(tickets[0].has("tableNumber"));
    }
}

TEST_F(PosKitchenTest, AFailedSendIsSwallowedAndItsLinesGoWithTheNextSend) {
    started();
    const QString orderId = openTable(QStringLiteral("table-01"));
    const QString cola = addLine(orderId, QStringLiteral("prod-cola"));
    db.run([](AppDatabase& d) {
        // This SQLite trigger aborts every insert into print_documents, so storing the ticket
        // fails while the order and its lines remain readable and writable.
        d.connection().exec("CREATE TRIGGER kitchen_test_block BEFORE INSERT ON print_documents "
                            "BEGIN SELECT RAISE(ABORT, 'printopslag kapot'); END");
    });
    // `send` expects no error message, so this also checks that the failure does not reach the
    // operator as one.
    send(orderId);
    EXPECT_TRUE(takeTickets().empty());
    // The missing stamp is what makes the line go again: a send picks up lines without one.
    // Stamping before the ticket is stored would lose the cola for good.
    EXPECT_FALSE(announced(orderId).at(cola).has_value());

    db.run([](AppDatabase& d) { d.connection().exec("DROP TRIGGER kitchen_test_block"); });
    send(orderId);
    const std::vector<Ticket> tickets = takeTickets();
    ASSERT_EQ(tickets.size(), 1u);
    // The cola is on the ticket once, with its own quantity; the failed attempt left nothing
    // behind that doubles it.
    EXPECT_EQ(tickets[0].quantities(), (std::map<QString, double>{{cola, 1}}));
    EXPECT_TRUE(announced(orderId).at(cola).has_value());
}

TEST_F(PosKitchenTest, AnEditWhileTheTicketsGoOutIsKeptByTheStamping) {
    started();
    const QString orderId = openTable(QStringLiteral("table-01"));
    const QString cola = addLine(orderId, QStringLiteral("prod-cola"));
    const QString water = addLine(orderId, QStringLiteral("prod-water"));
    // Runs inside the send, when the ticket is requested and the lines are not stamped yet. It
    // stands for an operator who changes the order at that moment: one line gets quantity 5, the
    // other is removed.
    onPrintRequest = [&] {
        db.run([&](AppDatabase& d) {
            OrderLineRepository lines(d);
            OrderLineEntry changed = *lines.findById(cola);
            changed.quantity = 5;
            // Raised along with the quantity, so the row looks like one that was really edited and
            // not like the one the send has read.
            changed.version += 1;
            lines.update(changed);
            OrderLineEntry removed = *lines.findById(water);
            removed.deletedAt = venquil::testing::salesCommandTime();
            lines.softDelete(removed);
        });
    };
    send(orderId);

    // Read afresh after the send. Stamping has to set the time on the row as it is now; writing
    // back the line read at the start would turn the 5 into 1 again.
    const std::optional<OrderLineEntry> stamped =
        db.run([&](AppDatabase& d) { return OrderLineRepository(d).findById(cola); });
    ASSERT_TRUE(stamped);
    EXPECT_EQ(stamped->quantity, 5.0);
    EXPECT_TRUE(stamped->kitchenAnnouncedAt.has_value());
    // The line removed meanwhile stays removed.
    EXPECT_EQ(storedLines(orderId).size(), 1u);
}

TEST_F(PosKitchenTest, PrinterRolesOfTheBillFollowTheRoutingMode) {
    PosShellController& c = started();
    // Without an order on the screen there are no roles, and asking for them is no error.
    EXPECT_TRUE(QCoro::waitFor(c.printerRollenVanHuidigeBon()).isEmpty());

    const QString orderId = openTable(QStringLiteral("table-01"));
    const QString tosti = addLine(orderId, QStringLiteral("prod-tosti"));
    addOption(orderId, tosti, QStringLiteral("Extra kaas"));
    addLine(orderId, QStringLiteral("prod-cola"));
    Access::showOrder(c, orderId);
    db.run([](AppDatabase& d) {
        const QDateTime at = venquil::testing::salesCommandTime();
        ProductPrintRoutingRepository routing(d);
        // Both routes are stored at once: roles per article (p1, p2, p3) and a print category with
        // p4. No role is shared, so the outcome shows which route was followed.
        routing.upsert({.productId = "prod-tosti", .updatedAt = at, .printerRoleKeys = {"p1", "p3"}});
        routing.upsert({.productId = "prod-cola", .updatedAt = at, .printerRoleKeys = {"p2"}});
        PrintCategoryEntry keuken{.id = "cat-keuken",
                                  .tenantId = venquil::testing::kSalesTenant,
                                  .name = "Keuken",
                                  .printEnabled = true,
                                  .withinCategorySort = "tap_order",
                                  .createdAt = at,
                                  .updatedAt = at,
                                  .printerRoleKeys = {"p4"}};
        PrintCategoryRepository(d).upsert(keuken);
    });

    struct Case {
        const char* mode;
        QSet<QString> roles;
    };
    // Per article the roles of all lines are joined: p1 and p3 from the tosti, p2 from the cola.
    // Per group only rev-food has a category, which gives p4.
    const std::vector<Case> cases = {
        {"none", {}},
        {"per_artikel", {"p1", "p2", "p3"}},
        // Only the food group has a print category; the drinks route nowhere.
        {"per_groep", {"p4"}},
    };
    for (const Case& test : cases) {
        // The category mapping is the same in every case, so only the mode can explain a different
        // result.
        storeRouting(QString::fromLatin1(test.mode), QStringLiteral(R"({"rev-food":"cat-keuken"})"));
        EXPECT_EQ(QCoro::waitFor(c.printerRollenVanHuidigeBon()), test.roles) << test.mode;
    }
}

// A location as the printer set-up leaves it: one kitchen printer (role "p1"), the routing mode never
// chosen, the food group's print category on that printer, the drinks group without one.
TEST_F(PosKitchenTest, AnUnchosenRoutingGoesPerPrintCategoryAndOnlyLinesThatReachedAPrinterCountAsSent) {
    PosShellController& c = started();
    db.run([](AppDatabase& d) {
        const QDateTime at = venquil::testing::salesCommandTime();
        // `printerRoutingMode` stays unset in this row, and the target mapping is an empty object,
        // unlike in `storeRouting`. The food group's print category is then the one thing that
        // leads a line to the printer.
        NetworkPrinterRoutingConfigV2 routing;
        NetworkPrinterSlotV1 keuken;
        keuken.id = QStringLiteral("keuken");
        keuken.label = QStringLiteral("Keuken");
        keuken.host = QStringLiteral("127.0.0.1");
        keuken.port = 9100;
        routing.printers.push_back(keuken);
        PrintRoutingSettingEntry row;
        row.id = QStringLiteral("default");
        row.printOrderTicketsOnTableBooking = true;
        row.revenueGroupTargetMapping = Json::object();
        row.extendedRoutingJson = routing.encode();
        row.revenueGroupPrintCategoryJson = QStringLiteral(R"({"rev-food":"cat-keuken"})");
        row.orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
        row.orderTicketHighlightStyle = QStringLiteral("geen");
        row.updatedAt = at;
        PrintRoutingSettingsRepository(d).upsert(row);
        PrintCategoryRepository(d).upsert({.id = "cat-keuken",
                                           .tenantId = venquil::testing::kSalesTenant,
                                           .name = "Keuken",
                                           .printEnabled = true,
                                           .withinCategorySort = "tap_order",
                                           .createdAt = at,
                                           .updatedAt = at,
                                           .printerRoleKeys = {"p1"}});
    });
    const QString orderId = openTable(QStringLiteral("table-01"));
    const QString tosti = addLine(orderId, QStringLiteral("prod-tosti"));
    const QString cola = addLine(orderId, QStringLiteral("prod-cola"));
    // The version goes up with each notice. Comparing it shows whether a send told the operator
    // something, even if the text were the same as before.
    const qint64 noticesBefore = c.state().feedbackVersion();

    // Called directly and not through `send`, because the feedback is what is checked here.
    QCoro::waitFor(c.stuurNieuweKeukenregels(orderId, std::nullopt));
    const std::vector<Ticket> tickets = takeTickets();
    ASSERT_EQ(tickets.size(), 1u);
    // The target follows from the printer's id and is not the "kitchen" or "bar" of the group
    // mapping.
    EXPECT_EQ(tickets[0].text("targetId"),
              NetworkPrinterMaterializer::orderTargetId(QStringLiteral("keuken")));
    EXPECT_EQ(tickets[0].quantities(), (std::map<QString, double>{{tosti, 1}}));
    // The tosti went; the cola reached nobody and is not marked as sent. This register has no kitchen
    // screen, so the operator reads that the order went to the printer only.
    EXPECT_TRUE(announced(orderId).at(tosti).has_value());
    EXPECT_FALSE(announced(orderId).at(cola).has_value());
    EXPECT_EQ(c.state().feedbackVersion(), noticesBefore + 1);
    EXPECT_EQ(c.state().feedbackKind(), std::optional<QString>(QStringLiteral("success")));
    EXPECT_EQ(c.state().feedbackMessage(),
              std::optional<QString>(QStringLiteral("Bestelling naar de printer gestuurd, niet naar een "
                                                    "keukenscherm: op deze kassa is geen keukenscherm "
                                                    "ingesteld (Instellingen).")));
    // The printer then fails the ticket: the notice gives way to the error.
    ASSERT_EQ(lastTaken.size(), 1);
    // Puts the ticket's journal row in the state of a refused connection, so no real printer is
    // needed to get the failure.
    db.run([id = lastTaken[0]](AppDatabase& d) {
        PrintJournalEntry row = *PrintJournalRepository(d).findByDocumentId(id);
        row.status = PrintJournalStatuses::failed();
        row.attempts = 1;
        row.lastError = QStringLiteral("SocketException: Connection refused");
        PrintJournalRepository(d).upsert(row);
    });
    // The controller learns of the failure later, through the event loop. The loop keeps handling
    // events until the error shows, and gives up after 20 seconds so that a missing notice fails
    // the check below instead of hanging.
    QDeadlineTimer waiting(20'000);
    while (c.state().feedbackKind() != std::optional<QString>(QStringLiteral("error")) &&
           !waiting.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(c.state().feedbackMessage(), std::optional<QString>(QStringLiteral(
                                               "Keukenbon niet afgedrukt: de printer gaf een fout. De bon "
                                               "staat in Printbeheer voor een nieuwe poging.")));
    // New baseline: the sends that should stay silent are compared with this version.
    const qint64 afterFailure = c.state().feedbackVersion();

    // A line without a print category is meant to go nowhere: sending it again tells nothing.
    QCoro::waitFor(c.stuurNieuweKeukenregels(orderId, std::nullopt));
    EXPECT_TRUE(takeTickets().empty());
    EXPECT_FALSE(announced(orderId).at(cola).has_value());
    EXPECT_EQ(c.state().feedbackVersion(), afterFailure);

    // With a kitchen screen set on this register, a line that went to the printer (and the screen) says
    // nothing.
    QTcpServer screen;
    // Port 0 lets the system pick a free port, so the test does not depend on a fixed one. The
    // server only has to accept the connection; its real port is stored below.
    ASSERT_TRUE(screen.listen(QHostAddress::LocalHost, 0));
    db.run([port = screen.serverPort()](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertKdsForward(kSalesLocation, true,
                                                                QStringLiteral("127.0.0.1"), port);
    });
    // A new line is needed because the first tosti is stamped and would not go again.
    const QString anotherTosti = addLine(orderId, QStringLiteral("prod-tosti"));
    QCoro::waitFor(c.stuurNieuweKeukenregels(orderId, std::nullopt));
    EXPECT_EQ(takeTickets().size(), 1u);
    EXPECT_TRUE(announced(orderId).at(anotherTosti).has_value());
    EXPECT_EQ(c.state().feedbackVersion(), afterFailure);
    // Switches the screen off again. Otherwise the cola in the next step could reach the screen,
    // and no error would be due.
    db.run([](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertKdsForward(kSalesLocation, false, QString(), 9100);
    });

    // A print category whose printer is not there: that line should have gone, so the operator hears of
    // it and nothing is marked.
    db.run([](AppDatabase& d) {
        const QDateTime at = venquil::testing::salesCommandTime();
        // The category exists and may print, but its role p2 belongs to no printer, as the only
        // one has p1. This differs from the earlier step, where the drinks had no category and
        // silence was right.
        PrintCategoryRepository(d).upsert({.id = "cat-bar",
                                           .tenantId = venquil::testing::kSalesTenant,
                                           .name = "Bar",
                                           .printEnabled = true,
                                           .withinCategorySort = "tap_order",
                                           .createdAt = at,
                                           .updatedAt = at,
                                           .printerRoleKeys = {"p2"}});
        // Loads the row and changes one field, which keeps the printer configuration stored at the
        // start.
        PrintRoutingSettingEntry row = *PrintRoutingSettingsRepository(d).load();
        row.revenueGroupPrintCategoryJson =
            QStringLiteral(R"({"rev-food":"cat-keuken","rev-drinks":"cat-bar"})");
        PrintRoutingSettingsRepository(d).upsert(row);
    });
    // The notice names the article, so the name is taken from the stored line and not written out
    // here.
    QString colaName;
    for (const OrderLineEntry& line : storedLines(orderId))
        if (line.id == cola)
            colaName = line.name;
    QCoro::waitFor(c.stuurNieuweKeukenregels(orderId, std::nullopt));
    EXPECT_TRUE(takeTickets().empty());
    // Still unstamped after the error, so the line stays available for a send once the routing is
    // put right.
    EXPECT_FALSE(announced(orderId).at(cola).has_value());
    EXPECT_EQ(c.state().feedbackKind(), std::optional<QString>(QStringLiteral("error")));
    EXPECT_EQ(c.state().feedbackMessage(),
              std::optional<QString>(QStringLiteral("Keukenbon niet verstuurd: geen printer of keukenscherm "
                                                    "voor %1. Controleer de printcategorie en de orderbon "
                                                    "routing.")
                                         .arg(colaName)));

    // Once the drinks have a print category on the printer, the next send takes the cola, and only it.
    db.run([](AppDatabase& d) {
        // Drinks now share the food group's category and so its printer with role p1.
        PrintRoutingSettingEntry row = *PrintRoutingSettingsRepository(d).load();
        row.revenueGroupPrintCategoryJson =
            QStringLiteral(R"({"rev-food":"cat-keuken","rev-drinks":"cat-keuken"})");
        PrintRoutingSettingsRepository(d).upsert(row);
    });
    QCoro::waitFor(c.stuurNieuweKeukenregels(orderId, std::nullopt));
    const std::vector<Ticket> second = takeTickets();
    ASSERT_EQ(second.size(), 1u);
    // Both tostis were stamped by earlier sends. Only the cola was still open, and it goes with
    // its full quantity despite the attempts before.
    EXPECT_EQ(second[0].quantities(), (std::map<QString, double>{{cola, 1}}));
    EXPECT_TRUE(announced(orderId).at(cola).has_value());
}

} // namespace pos_shell_controller_kitchen_test
