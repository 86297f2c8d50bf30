// Every command that takes or reworks a line quantity refuses one that is not a finite number (or that was
// left out) with its own code and message, and writes nothing: no line, no sale, no journal entry.

#include "core/database/sql/connection.h"
#include "core/printing/print_request_publisher.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/sales/orders/add_gift_card_line_command.h"
#include "core/use_cases/sales/orders/add_option_line_command.h"
#include "core/use_cases/sales/orders/add_product_to_order_command.h"
#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/orders/change_line_quantity_command.h"
#include "core/use_cases/sales/tables/split_order_lines_command.h"
#include "order_line_command_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace venquil;

namespace line_quantity_refusal_test {

using namespace venquil::testing;

namespace {

// NaN compares false with every number, so a check written as "quantity <= 0" lets it through
// while "not > 0" stops it. Infinity is greater than zero and passes both forms. The cases below
// use the two values, and minus infinity for returns, so a plain sign check cannot satisfy them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const QString kOtherOrder = QStringLiteral("o-2");
const QString kOptionLine = QStringLiteral("line-o");

// One object fills both places of the {hub, hub} argument in finalize(). It reports no satellite
// and gives no number from a main register, so the outcome depends on this database alone.
class NoHub final : public SatelliteWithHubSource, public HubReceiptSequenceSource {
public:
    bool isSatelliteWithHub() override { return false; }
    std::optional<qint64> hubReceiptSequence(const QString&) override { return std::nullopt; }
};

class NoPrints final : public PrintRequestPublisher {
public:
    void emitPrintRequested(const QString&, bool) override {}
};

// What a command may have written anywhere: the order tables row by row and the count of every table a
// sale, split or journal entry writes to.
QString writtenState(AppDatabase& d) {
    // The order tables are compared by content, the tables in the list below by row count. A
    // quantity changed in place on an order line therefore shows up, and so does a sale, payment,
    // document or journal row that was added.
    QString text = orderTablesFingerprint(d);
    // The table name is joined into the text because an SQL parameter can stand for a value but
    // not for a table. The names come from this fixed list.
    for (const char* table : {"sales", "sale_lines", "sale_payments", "print_documents",
                              "fiscal_journal_entries", "sync_event_outbox", "cash_drawer_transactions"})
        text += QString::fromLatin1(table) + QLatin1Char('=') +
                QString::number(d.connection()
                                    .queryScalar<qint64>(std::string("SELECT count(*) FROM ") + table)
                                    .value_or(0)) +
                QLatin1Char('\n');
    return text;
}

// A 21 % rate, the product Cola, two open orders of user-1 and on o-1 a product line of 2 × 250 with an
// option line of 2 × 50 under it.
void seedBase(AppDatabase& d) {
    // The option line names kProductLine as its parent, so the product line is seeded before it.
    // At 21 % the prices include VAT: 2 × 250 = 500 gives 413 net, and 2 × 50 = 100 gives 83 net.
    // The second order is the one split() moves lines to.
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21")));
    seedProduct(d, sampleProduct(QStringLiteral("p-cola")));
    seedOrder(d, sampleOrder(kLineOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
    seedOrder(d, sampleOrder(kOtherOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
    seedLine(d, seededProductLine(kProductLine, 250, 2, 413, QStringLiteral("tax-21"), 2100));
    seedLine(d, seededChildLine(kOptionLine, kProductLine, QStringLiteral("modifier"), 2, 50, 83,
                                QStringLiteral("tax-21"), 2100));
}

// Stored quantities that only another register's data can bring: written straight into the row.
std::function<void(AppDatabase&)> storedQuantity(const QString& lineId, double quantity) {
    // The id and quantity are captured by value because the returned function runs later, from the
    // case table, when the arguments of this call are gone.
    return [lineId, quantity](AppDatabase& d) {
        // SQLite can hold an infinite REAL but stores a bound NaN as NULL, which is why the stored
        // cases work with infinities.
        d.connection().execute("UPDATE order_lines SET quantity = ? WHERE id = ?", quantity, lineId);
    };
}

// The same command id can serve all cases because each one runs on a new database, where no
// earlier command has used it.
CommandMetadata metadata() {
    return metadataFor(QStringLiteral("cmd-q"), salesCommandTime());
}

// isReturn turns the expected sign round: an ordinary line needs a quantity above zero, a return
// line one below zero. Minus infinity has the right sign for a return and must still be refused.
CommandResult<QString> addProduct(AppDatabase& d, double quantity, bool isReturn) {
    AddProductToOrderCommand c;
    c.metadata = metadata();
    c.lineId = QStringLiteral("line-new");
    c.orderId = kLineOrder;
    c.productId = QStringLiteral("p-cola");
    c.name = QStringLiteral("Cola");
    c.quantity = quantity;
    c.overridePriceCents = 250;
    c.isReturn = isReturn;
    return runOrderCommand<AddProductToOrderCommandExecutor>(d, c);
}

CommandResult<QString> addGiftCards(AppDatabase& d, double quantity) {
    AddGiftCardLineToOrderCommand c;
    c.metadata = metadata();
    c.lineId = QStringLiteral("line-new");
    c.orderId = kLineOrder;
    c.valueCents = 2500;
    c.quantity = quantity;
    c.name = QStringLiteral("Kadobon € 25,00");
    return runOrderCommand<AddGiftCardLineToOrderCommandExecutor>(d, c);
}

// The option hangs under the seeded product line, so the parent exists and the quantity is the one
// thing wrong with the command.
CommandResult<QString> addOption(AppDatabase& d, double quantity, bool isReturn) {
    AddModifierToOrderCommand c;
    c.metadata = metadata();
    c.lineId = QStringLiteral("line-new");
    c.orderId = kLineOrder;
    c.parentLineId = kProductLine;
    c.name = QStringLiteral("Extra kaas");
    c.quantity = quantity;
    c.priceDeltaCents = 50;
    c.isReturn = isReturn;
    return runOrderCommand<AddModifierToOrderCommandExecutor>(d, c);
}

CommandResult<QString> addWaste(AppDatabase& d, double quantity) {
    AddAttachedOrderLineCommand c;
    c.metadata = metadata();
    c.lineId = QStringLiteral("line-new");
    c.orderId = kLineOrder;
    c.parentLineId = kProductLine;
    c.kind = PosOrderAttachedLineKind::waste;
    c.name = QStringLiteral("Derving");
    c.quantity = quantity;
    return runOrderCommand<AddAttachedOrderLineCommandExecutor>(d, c);
}

// Works on the seeded line instead of adding one. A refusal that came after the update would show
// in the order table part of writtenState.
CommandResult<QString> changeQuantity(AppDatabase& d, double quantity) {
    Bus bus(d);
    SequenceIdSource ids(QStringLiteral("event"));
    RecordingVoorraadBoeking stock;
    UpdateOrderLineQuantityCommandExecutor executor(d, stock, ids);
    return bus.handler.run(UpdateOrderLineQuantityCommand{metadata(), kLineOrder, kProductLine, quantity},
                           executor, {.runInTransaction = true});
}

// Moves the selected quantities from o-1 to o-2. Both orders are seeded and open, which leaves the
// selection or the stored lines as the reason for the refusal.
CommandResult<QString> split(AppDatabase& d, std::vector<SplitLineSelection> selections) {
    Bus bus(d);
    SequenceIdSource ids(QStringLiteral("new"));
    FiscalJournalService fiscal(d, nullptr, ids);
    RecordingVoorraadBoeking stock;
    SplitOrderLinesCommandExecutor executor(d, fiscal, stock, ids);
    const SplitOrderLinesCommand command{
        metadata(),  kLineOrder, kOtherOrder, std::move(selections), QStringLiteral("afrekenen"),
        std::nullopt};
    return bus.handler.run(command, executor, {.runInTransaction = true});
}

// Takes no quantity of its own: finalizing reads the quantities already stored on the order, so
// its cases spoil a row first through storedQuantity.
CommandResult<QString> finalize(AppDatabase& d) {
    Bus bus(d);
    SequenceIdSource ids(QStringLiteral("id"));
    FiscalJournalService fiscal(d, nullptr, ids);
    RecordingVoorraadBoeking stock;
    NoPrints prints;
    NoHub hub;
    FinalizeSaleCommandExecutor executor(d, fiscal, stock, prints, {hub, hub}, {}, QString(), ids);
    FinalizeSaleCommand command;
    command.metadata = metadata();
    command.saleId = QStringLiteral("sale-1");
    command.orderId = kLineOrder;
    command.cashierUserId = QStringLiteral("user-1");
    command.lockDeviceId = QStringLiteral("device-1");
    command.lockUserId = QStringLiteral("user-1");
    command.recordCashMovements = true;
    return bus.handler.run(command, executor, {.runInTransaction = true});
}

} // namespace

TEST(LineQuantityRefusalTest, NonFiniteOrMissingQuantitiesAreRefusedWithNothingWritten) {
    using Run = std::function<CommandResult<QString>(AppDatabase&)>;
    // The seed may be an empty function, written {} in the table; the loop tests for that before
    // calling it, since calling an empty std::function throws.
    struct Case {
        const char* name;
        std::function<void(AppDatabase&)> seed; // after the base rows; may be empty
        Run run;
        const char* code;
        const char* message;
    };
    const char* const invalidAmount = "validation.invalid_amount";
    const char* const positive = "Quantity must be > 0.";
    const char* const splitCode = "split.invalid_quantity";
    // The code depends on the command: adding a line gives validation.invalid_amount, changing or
    // finalizing gives validation.invalid_quantity, and splitting has a code of its own. The split
    // messages also show how numbers are written there: 2.0, NaN and Infinity.
    const std::vector<Case> cases = {
        {"product NaN", {}, [](auto& d) { return addProduct(d, kNaN, false); }, invalidAmount, positive},
        {"product infinite", {}, [](auto& d) { return addProduct(d, kInf, false); }, invalidAmount, positive},
        {"return product -infinite",
         {},
         [](auto& d) { return addProduct(d, -kInf, true); },
         invalidAmount,
         "Return quantity must be negative."},
        {"gift cards NaN", {}, [](auto& d) { return addGiftCards(d, kNaN); }, invalidAmount, positive},
        {"gift cards infinite", {}, [](auto& d) { return addGiftCards(d, kInf); }, invalidAmount, positive},
        {"option NaN", {}, [](auto& d) { return addOption(d, kNaN, false); }, invalidAmount, positive},
        {"return option -infinite",
         {},
         [](auto& d) { return addOption(d, -kInf, true); },
         invalidAmount,
         "Return quantity must be negative."},
        {"waste NaN", {}, [](auto& d) { return addWaste(d, kNaN); }, invalidAmount, positive},
        {"waste infinite", {}, [](auto& d) { return addWaste(d, kInf); }, invalidAmount, positive},
        {"quantity change NaN",
         {},
         [](auto& d) { return changeQuantity(d, kNaN); },
         "validation.invalid_quantity",
         positive},
        {"quantity change infinite",
         {},
         [](auto& d) { return changeQuantity(d, kInf); },
         "validation.invalid_quantity",
         positive},
        {"split NaN",
         {},
         [](auto& d) {
             return split(d, {{kProductLine, kNaN}});
         },
         splitCode,
         "Aantal NaN past niet op een regel van 2.0."},
        {"split infinite",
         {},
         [](auto& d) {
             return split(d, {{kProductLine, kInf}});
         },
         splitCode,
         "Aantal Infinity past niet op een regel van 2.0."},
        {"split without a quantity",
         {},
         [](auto& d) { return split(d, {{kProductLine}}); },
         splitCode,
         "Aantal 0.0 past niet op een regel van 2.0."},
        {"split of an infinite line", storedQuantity(kProductLine, kInf),
         [](auto& d) {
             // The asked quantity of 1 is sound here and the stored line is not, so the message
             // names both numbers.
             return split(d, {{kProductLine, 1}});
         },
         splitCode, "Aantal 1.0 past niet op een regel van Infinity."},
        {"split of a line whose option is infinite", storedQuantity(kOptionLine, kInf),
         [](auto& d) {
             // The product line itself can give up 1 of its 2, but its option goes along with it.
             // The check therefore has to reach the child lines, and the message speaks of the
             // receipt instead of the asked number.
             return split(d, {{kProductLine, 1}});
         },
         splitCode, "Ongeldige hoeveelheid op de bon."},
        {"split of a line whose option is -infinite, whole line", storedQuantity(kOptionLine, -kInf),
         [](auto& d) {
             // Asking for 2 takes the whole line, so no share of the option has to be worked out.
             // The option's quantity must be checked on this road as well.
             return split(d, {{kProductLine, 2}});
         },
         splitCode, "Ongeldige hoeveelheid op de bon."},
        {"finalize an infinite line", storedQuantity(kProductLine, kInf), [](auto& d) { return finalize(d); },
         "validation.invalid_quantity", "Ongeldige hoeveelheid op de bon."},
        {"finalize an infinite option", storedQuantity(kOptionLine, -kInf),
         [](auto& d) { return finalize(d); }, "validation.invalid_quantity",
         "Ongeldige hoeveelheid op de bon."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        // The snapshot is taken after the case's own seed, so a quantity spoilt on purpose belongs
        // to the state that must stay the same.
        const QString before = db.run([&](AppDatabase& d) {
            seedBase(d);
            if (c.seed)
                c.seed(d);
            return writtenState(d);
        });
        const CommandResult<QString> result = db.run([&](AppDatabase& d) { return c.run(d); });
        // A fatal assertion, because the lines below read result.error(), which has a meaning only
        // for a failed result.
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error().code, QString::fromUtf8(c.code));
        EXPECT_EQ(result.error().message, QString::fromUtf8(c.message));
        EXPECT_EQ(db.run([](AppDatabase& d) { return writtenState(d); }), before);
    }
}

} // namespace line_quantity_refusal_test
