/*
 * Runs the command that replaces the options under a product line of an open order and checks the
 * lines in the database afterwards. A seeded bill provides a product line with children of several
 * types, so the tests can see which are replaced and which stay. The command goes through the
 * command handler inside a transaction, and the refusal cases depend on that to find the lines
 * unchanged. A recording fake notes the calls made to VoorraadBoeking, which must happen after a
 * successful change and not after a refused one.
 */
#include "core/use_cases/sales/orders/replace_line_options_command.h"

#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "order_line_command_test_support.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace venquil;

namespace replace_line_options_command_test {

using namespace venquil::testing;

namespace {

const QString kNoteLine = QStringLiteral("line-note");
const QString kDiscountLine = QStringLiteral("line-discount");

// An open order of user-1 with an open-priced product line of 2 at 4,20 (9 %), two options (an extra and a
// deposit), a note and a discount under it; two condiment products, one of them inactive.
void seedBill(AppDatabase& d, double lineQuantity = 2) {
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-9"), 900));
    seedTaxRate(d, sampleTaxRate(QStringLiteral("tax-21"), 2100));
    ProductEntry sauce = sampleProduct(QStringLiteral("p-saus"), QStringLiteral("Mayonaise"));
    sauce.productRole = QStringLiteral("condiment");
    seedProduct(d, sauce);
    ProductEntry gone = sampleProduct(QStringLiteral("p-oud"), QStringLiteral("Oude saus"));
    gone.productRole = QStringLiteral("condiment");
    gone.isActive = false;
    seedProduct(d, gone);
    seedOrder(d, sampleOrder(kLineOrder, QStringLiteral("user-1"), QStringLiteral("user-1")));
    // The 771 is the amount without tax: 2 x 420 = 840, divided by 1.09 and rounded. In the same
    // way the extra's 100 becomes 92 and the discount's -100 becomes -92. The deposit has no tax
    // rate, so its 30 stays whole.
    seedLine(d, seededProductLine(kProductLine, 420, lineQuantity, 771, QStringLiteral("tax-9"), 900));
    OrderLineEntry extra =
        seededChildLine(QStringLiteral("line-kaas"), kProductLine, QStringLiteral("modifier"), lineQuantity,
                        50, 92, QStringLiteral("tax-9"), 900, 1);
    extra.name = QStringLiteral("Extra kaas");
    seedLine(d, extra);
    seedLine(d, seededChildLine(QStringLiteral("line-deposit"), kProductLine, QStringLiteral("deposit"),
                                lineQuantity, 15, 30, std::nullopt, std::nullopt, 2));
    // The note and the discount hang under the same product line as the options. Only their line
    // type sets them apart, which is what the command must go by.
    OrderLineEntry note = seededChildLine(kNoteLine, kProductLine, QStringLiteral("note"), 1, 0, 0,
                                          std::nullopt, std::nullopt, 3);
    note.name = QStringLiteral("zonder ui");
    seedLine(d, note);
    seedLine(d, seededChildLine(kDiscountLine, kProductLine, QStringLiteral("discount"), 1, -100, -92,
                                QStringLiteral("tax-9"), 900, 4));
}

// Without a product id the option is free text, and its own name ends up on the line.
ReplacementLineOption optionNamed(const QString& name, qint64 cents) {
    ReplacementLineOption option;
    option.name = name;
    option.priceDeltaCents = cents;
    return option;
}

// Targets the one seeded product line. The refusal cases change single fields of this valid
// command, so each error has one cause.
ReplaceLineOptionsCommand replaceCommand(std::vector<ReplacementLineOption> options) {
    ReplaceLineOptionsCommand command;
    command.metadata = metadataFor(QStringLiteral("c-1"), salesCommandTime());
    command.productLineIds = {kProductLine};
    command.options = std::move(options);
    return command;
}

// Builds a new handler, id source and executor for the call; the caller keeps the database and the
// recorder and can inspect both afterwards.
CommandResult<QStringList> runReplace(AppDatabase& d, const ReplaceLineOptionsCommand& command,
                                      VoorraadBoeking& voorraad) {
    Bus bus(d);
    SequenceIdSource ids(QStringLiteral("id"));
    ReplaceLineOptionsCommandExecutor executor(d, voorraad, ids);
    // The transaction matters for options written before a later one is refused: without it they
    // would remain in the order.
    return bus.handler.run(command, executor, {.runInTransaction = true});
}

// The live children of the product line by type and name.
std::vector<std::pair<QString, QString>> liveChildren(AppDatabase& d) {
    // Removed lines are still in the table with deletedAt set, so they are filtered out here.
    // Sorting by type and then name makes the comparison independent of the generated ids.
    std::vector<std::pair<QString, QString>> out;
    for (const auto& [id, line] : linesById(d))
        if (!line.deletedAt && line.parentOrderLineId == kProductLine)
            out.emplace_back(line.lineType, line.name);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ReplaceLineOptionsCommandTest, SwapsOnlyTheOptionLinesAndKeepsPriceQuantityNotesAndDiscounts) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        seedBill(d);
        // Taken before the command runs, to compare the complete product line later and not just
        // its price and quantity.
        const OrderLineEntry before = linesById(d).at(kProductLine);
        RecordingVoorraadBoeking voorraad;
        ReplacementLineOption sauce = optionNamed(QStringLiteral("Saus"), 75);
        // With a product linked, the line gets the product's name: the option says "Saus", but
        // "Mayonaise" is what must be stored.
        sauce.modifierProductId = QStringLiteral("p-saus");

        const auto result = runReplace(
            d, replaceCommand({sauce, optionNamed(QStringLiteral("Opmerking: extra heet"), 0)}), voorraad);

        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        // The result holds the ids of the added lines, which are used below to look them up.
        EXPECT_EQ(result.value().size(), 2);
        const auto lines = linesById(d);
        EXPECT_EQ(lines.at(kProductLine), before);
        // The deposit counts as an option here and goes together with the extra, although its line
        // type differs.
        EXPECT_TRUE(lines.at(QStringLiteral("line-kaas")).deletedAt);
        EXPECT_TRUE(lines.at(QStringLiteral("line-deposit")).deletedAt);
        EXPECT_FALSE(lines.at(kNoteLine).deletedAt);
        EXPECT_FALSE(lines.at(kDiscountLine).deletedAt);
        const std::vector<std::pair<QString, QString>> expected{
            {QStringLiteral("discount"), QStringLiteral("discount")},
            {QStringLiteral("modifier"), QStringLiteral("Mayonaise")},
            {QStringLiteral("modifier"), QStringLiteral("Opmerking: extra heet")},
            {QStringLiteral("note"), QStringLiteral("zonder ui")}};
        EXPECT_EQ(liveChildren(d), expected);
        // New options take over the quantity of their product line, here 2, and hang directly
        // under it.
        for (const QString& id : result.value()) {
            EXPECT_DOUBLE_EQ(lines.at(id).quantity, 2);
            EXPECT_EQ(lines.at(id).parentOrderLineId, kProductLine);
        }
        // One call for the whole command, not one for each option, and it names the order and not
        // the lines.
        ASSERT_EQ(voorraad.stemAfCalls.size(), 1u);
        EXPECT_EQ(voorraad.stemAfCalls[0].orderIds, QStringList{kLineOrder});

        const auto events = auditEventsOf(d);
        ASSERT_FALSE(events.empty());
        // The event for this change must be the last one written. Its snapshot lists two removed
        // lines, the extra and the deposit, and two added ones.
        EXPECT_EQ(events.back().type, QStringLiteral("order_line.options_replaced"));
        const Json& changed = events.back().payload["snapshot"]["lines"][0];
        EXPECT_EQ(changed["removedLineIds"].size(), 2u);
        EXPECT_EQ(changed["addedLineIds"].size(), 2u);
    });
}

TEST(ReplaceLineOptionsCommandTest, AReturnLineGetsNegativeOptionsOfItsQuantity) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        // A quantity of -1 makes the product line a return.
        seedBill(d, -1);
        RecordingVoorraadBoeking voorraad;
        const auto result =
            runReplace(d, replaceCommand({optionNamed(QStringLiteral("Extra"), 40)}), voorraad);
        ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        // One option was given, so the first id in the result is the line to check.
        const OrderLineEntry option = linesById(d).at(result.value().first());
        EXPECT_DOUBLE_EQ(option.quantity, -1);
        // The option costs 40, but at quantity -1 its total has to be negative, so that it is
        // refunded along with the product.
        EXPECT_LT(option.totalCents, 0);
    });
}

TEST(ReplaceLineOptionsCommandTest, ARefusalLeavesEveryLineAsItWas) {
    struct Case {
        const char* name;
        // Runs after seeding and may change the database as well as the command, so a case can
        // spoil either one.
        std::function<void(AppDatabase&, ReplaceLineOptionsCommand&)> adjust;
        QString code;
    };
    ReplacementLineOption inactive = optionNamed(QStringLiteral("Oud"), 10);
    inactive.modifierProductId = QStringLiteral("p-oud");
    // The first case puts a valid option before an inactive one, so the refusal comes when there
    // is already something to undo. The others refuse on the chosen lines or the order: a wrong
    // line type, an unknown id, a closed order and an empty selection, which is an error and not a
    // change of nothing.
    const std::vector<Case> cases{
        {"the second option fails after the first was written",
         [inactive](AppDatabase&, ReplaceLineOptionsCommand& c) {
             c.options = {optionNamed(QStringLiteral("Goed"), 10), inactive};
         },
         QStringLiteral("validation.related_record_inactive")},
        {"a note line is no product line",
         [](AppDatabase&, ReplaceLineOptionsCommand& c) { c.productLineIds = {kNoteLine}; },
         QStringLiteral("validation.invalid_state")},
        {"an unknown line", [](AppDatabase&, ReplaceLineOptionsCommand& c) { c.productLineIds = {"x"}; },
         QStringLiteral("validation.related_record_not_found")},
        {"the order is no longer open",
         [](AppDatabase& d, ReplaceLineOptionsCommand&) {
             OrderFoundationRepository orders(d);
             OrderFoundationEntry order = *orders.findById(kLineOrder);
             order.status = QStringLiteral("completed");
             orders.update(order);
         },
         QStringLiteral("validation.invalid_state")},
        {"nothing chosen to change",
         [](AppDatabase&, ReplaceLineOptionsCommand& c) { c.productLineIds.clear(); },
         QStringLiteral("validation.required")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        db.run([&c](AppDatabase& d) {
            seedBill(d);
            ReplaceLineOptionsCommand command = replaceCommand({optionNamed(QStringLiteral("Saus"), 20)});
            c.adjust(d, command);
            // Read after the case has made its adjustment, so that the comparison shows the effect
            // of the command alone.
            const auto linesBefore = linesById(d);
            RecordingVoorraadBoeking voorraad;
            const auto result = runReplace(d, command, voorraad);
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error().code, c.code);
            // Compares all lines in full, so an added, removed or altered line would each show.
            EXPECT_EQ(linesById(d), linesBefore);
            // A refused change must not reach VoorraadBoeking; the database rollback does not
            // clear what this recorder holds.
            EXPECT_TRUE(voorraad.stemAfCalls.empty());
        });
    }
}

} // namespace replace_line_options_command_test
