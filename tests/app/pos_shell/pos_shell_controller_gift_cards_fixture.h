/*
 * Takes a seeded order to a finalized sale without the controller's checkout, then runs the
 * controller's follow-up coroutines by hand. seedOrder() stores the order, its lines and the edit
 * lock; finalize() runs the command as that same device and user and yields the sale id;
 * issueGiftCards() and createInvoice() take this id and need a started controller. One fixed clock
 * serves the controller, the lock and the command, so times can be compared to the millisecond.
 * The last helpers read stored rows back.
 */
#pragma once

// Sales finalized with the real finalize command on the example shop's register, and a way to run the
// controller's after-sale steps on them, for the tests of gift cards and invoices of a sale.

#include "core/audit/audit_repository.h"
#include "core/commands/command_metadata.h"
#include "core/database/sql/connection.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "pos_shell_controller_fixture.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace venquil {

// The controller's after-sale steps, for their tests.
struct PosShellGiftCardsTestAccess {
    // Hands back the controller's own task: the caller has to wait for it and keep the controller
    // alive until it has ended.
    static QCoro::Task<void> issueGiftCards(PosShellController& controller, QString saleId) {
        return controller._issueGiftCardsForFinalizedSale(std::move(saleId));
    }
    static QCoro::Task<void> createInvoice(PosShellController& controller, QString saleId) {
        return controller._createInvoiceForFinalizedAccountSale(std::move(saleId));
    }
};

} // namespace venquil

namespace venquil::pos_shell_controller_gift_cards_fixture {

// The register has no main register and numbers its own receipts.
class OwnReceiptNumbers final : public SatelliteWithHubSource, public HubReceiptSequenceSource {
public:
    // One object plays both number sources of the finalize command, so their answers agree: no
    // main register, and so no sequence from one.
    bool isSatelliteWithHub() override { return false; }
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

class SaleAfterCheckout : public pos_shell_controller_fixture::ExampleShopController {
protected:
    // The device id equals the one the base fixture gives the dependencies, and the user equals
    // its default `actor`. The lock taken in seedOrder() and the lock named in finalize() both use
    // this pair.
    static constexpr const char* kDevice = "device-main";
    static constexpr const char* kUser = "user-manager";

    // The controller with the fixture's readers, changed by `adjust`, and a clock fixed at `now`.
    PosShellController& startedWith(const std::function<void(PosShellReaders&)>& adjust) {
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        readers.hubBlocksSharedResources = [this] { return hubBlocks; };
        // Runs after the defaults are set, so `adjust` can replace a reader as well as add one.
        // startedWith({}) passes an empty function and keeps the defaults.
        if (adjust)
            adjust(readers);
        // The controller keeps a pointer to `clock`, which is a member of this class and is gone
        // before the base destructor runs. A fixture derived from this one therefore resets the
        // controller in its own destructor. On a second call the old controller is destroyed here,
        // and references to it end.
        controller = std::make_unique<PosShellController>(*deps, true, readers, &clock);
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    // A receipt printer target at `host`:`port`.
    void addReceiptPrinter(const QString& targetId, const QString& host, int port) {
        db.run([&](AppDatabase& d) {
            PrintTargetEntry target;
            target.targetId = targetId;
            target.documentType = QStringLiteral("receipt");
            target.host = host;
            target.port = port;
            PrintTargetRepository(d).upsert(target);
        });
    }

    // An open direct sale of this device and user holding `lines` (ids "<order>-1", …), locked for editing.
    void seedOrder(const QString& orderId, const std::vector<OrderLineEntry>& lines,
                   const std::optional<QString>& customerId = std::nullopt) {
        db.run([&](AppDatabase& d) {
            OrderFoundationEntry order = venquil::testing::sampleOrder(orderId, QString::fromLatin1(kUser),
                                                                       QString::fromLatin1(kUser));
            order.customerId = customerId;
            venquil::testing::seedOrder(d, order);
            int position = 0;
            // Each line is copied because its ids are filled in here; giftCardLine() leaves them
            // empty. Two lines of order "o-1" become "o-1-1" and "o-1-2", so a list of lines can
            // be used for more than one order.
            for (OrderLineEntry line : lines) {
                line.id = orderId + QStringLiteral("-%1").arg(++position);
                line.orderId = orderId;
                OrderLineRepository(d).create(line);
            }
            // finalize() names this device and user as the holder of the lock, so the lock is part
            // of the seeded order.
            OrderLockRepository(d).acquire(venquil::testing::kSalesTenant, venquil::testing::kSalesLocation,
                                           orderId, QString::fromLatin1(kDevice), QString::fromLatin1(kUser),
                                           clock.nowUtc(),
                                           QString::fromLatin1(OrderLockRepository::kActiveEdit));
        });
    }

    // A gift-card line of `quantity` cards of `valueCents` each (no VAT).
    static OrderLineEntry giftCardLine(double quantity, qint64 valueCents,
                                       std::optional<QString> productId = QStringLiteral("prod-cadeaubon")) {
        OrderLineEntry line;
        line.tenantId = venquil::testing::kSalesTenant;
        line.locationId = venquil::testing::kSalesLocation;
        line.productId = std::move(productId);
        line.lineType = QStringLiteral("gift_card");
        line.name = QStringLiteral("Kadobon");
        line.quantity = quantity;
        line.unitPriceCents = valueCents;
        // The total follows the sign of the quantity: 2 cards of 1000 give 2000, and -1 card of
        // 2500 gives -2500, a returned card.
        line.totalCents = qRound64(quantity * static_cast<double>(valueCents));
        line.version = 1;
        line.createdAt = line.updatedAt = venquil::testing::salesCommandTime();
        return line;
    }

    // Finalizes the order through the real command: paid in cash (`cashCents`) or, with intent "account", on
    // account. The sale id, or the command's error.
    CommandResult<QString> finalize(const QString& orderId, qint64 cashCents,
                                    const std::optional<QString>& intent = std::nullopt) {
        // The ids derive from the order: "o-1" gives sale "sale-o-1" and command id
        // "finalize-o-1". Tests that finalize several sales in one database need a different order
        // id for each.
        const QString saleId = QStringLiteral("sale-") + orderId;
        const QDateTime now = clock.nowUtc();
        return db.run([&](AppDatabase& d) {
            FinalizeSaleCommand command;
            command.metadata =
                CommandMetadata{QStringLiteral("finalize-") + orderId, QString::fromLatin1(kDevice), now,
                                QString::fromLatin1(kUser), false};
            command.saleId = saleId;
            command.orderId = orderId;
            command.cashierUserId = QString::fromLatin1(kUser);
            command.lockDeviceId = QString::fromLatin1(kDevice);
            command.lockUserId = QString::fromLatin1(kUser);
            command.settlementIntent = intent;
            // Without an intent the sale has one cash payment, which is negative when money goes
            // back. With an intent the payments stay empty and `cashCents` is not used, so account
            // sales pass 0.
            if (!intent)
                command.payments = {FinalizeSalePaymentInput{QStringLiteral("cash"), cashCents,
                                                             QStringLiteral("EUR"), QStringLiteral("cash"),
                                                             std::nullopt, std::nullopt}};
            OwnReceiptNumbers numbers;
            VoorraadBoeking& stock = *deps->voorraadBoeking;
            // The executor works on the database of this job, so it is made inside it. The
            // journal, stock and command handler are those of `deps`, which the controller is
            // built on too.
            FinalizeSaleCommandExecutor executor(d, *deps->fiscalJournal, stock, publisher,
                                                 FinalizeSaleNumberSources{numbers, numbers}, {},
                                                 db.folder());
            return deps->commandHandler->run(
                command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        });
    }

    // Needs a controller from startedWith() or started(). Returns when the coroutine has ended;
    // work it started without waiting, such as mailing an invoice, may still be under way.
    void issueGiftCards(const QString& saleId) {
        QCoro::waitFor(PosShellGiftCardsTestAccess::issueGiftCards(*controller, saleId));
    }
    void createInvoice(const QString& saleId) {
        QCoro::waitFor(PosShellGiftCardsTestAccess::createInvoice(*controller, saleId));
    }

    // Rows of one text column, in insertion order.
    QStringList texts(const std::string& sql) {
        // The rows come in the order the statement gives them, so a caller that compares lists
        // puts an ORDER BY in its SQL. Only the first column is read.
        return db.run([&](AppDatabase& d) {
            QStringList values;
            sql::Statement statement = d.connection().prepare(sql);
            while (statement.step())
                values.push_back(statement.readText(0));
            return values;
        });
    }
    // A query that gives no value counts as 0.
    qint64 count(const std::string& sql) {
        return db.run([&](AppDatabase& d) { return d.connection().queryScalar<qint64>(sql).value_or(0); });
    }
    // The audit events of one type, payloads only.
    std::vector<Json> audits(const QString& type) {
        // Filtering keeps the order in which the events were read, which tests use when they look
        // at the first and second failure by index.
        std::vector<Json> payloads;
        for (const auto& event : db.run([](AppDatabase& d) { return venquil::testing::auditEventsOf(d); }))
            if (event.type == type)
                payloads.push_back(event.payload);
        return payloads;
    }

    // The 250 milliseconds are there to be seen: card times show .250 and .251, while invoice
    // dates come back in whole seconds.
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0, 5, 250), Qt::UTC)};
};

} // namespace venquil::pos_shell_controller_gift_cards_fixture
