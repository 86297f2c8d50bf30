// The sales session state: its initial value, the copy rules with their clear flags, the table label and
// the derived properties of the view records.

#include "app/pos_shell/pos_shell_state.h"
#include "core/domain/sales/order_entries.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace pos_shell_state_test {

// Checks a default-constructed state. The later tests start from the same PosShellState(), so a
// changed default here can also shift what they expect, such as the price label "Normaal" that the
// clear flag test looks for.
TEST(PosShellStateInitial, StartsLoadingWithCashCheckoutAndTheDefaultPriceList) {
    const PosShellState state;
    EXPECT_TRUE(state.isLoading());
    EXPECT_FALSE(state.isBusy());
    EXPECT_FALSE(state.activeOrderId());
    EXPECT_TRUE(state.lines().isEmpty());
    // searchQuery is plain text, not an optional. QString's == treats a null and an empty string
    // as equal, so this asks for no text rather than for a null string.
    EXPECT_EQ(state.searchQuery(), QString());
    EXPECT_EQ(state.checkoutSettlementIntent(), QStringLiteral("immediate"));
    // The method and the payment method id both start as "cash" but are separate fields, so each
    // needs its own check.
    EXPECT_EQ(state.checkoutSelectedMethod(), QStringLiteral("cash"));
    EXPECT_EQ(state.checkoutSelectedPaymentMethodId(), QStringLiteral("cash"));
    EXPECT_EQ(state.checkoutSelectedProvider(), QStringLiteral("manual"));
    EXPECT_TRUE(state.checkoutQuickCashEnabled());
    EXPECT_EQ(state.layoutMode(), PosLayoutMode::standard);
    EXPECT_EQ(state.activePosPriceTypeKey(), QStringLiteral("default"));
    EXPECT_EQ(state.activePosPriceLabel(), QStringLiteral("Normaal"));
    EXPECT_EQ(state.feedbackVersion(), 0);

    // The reference stays valid for the checks below because state lives until the end of the
    // test.
    const PosPrintRoutingSettingsView& routing = state.printRoutingSettings();
    EXPECT_TRUE(routing.printOrderTicketsOnTableBooking);
    EXPECT_FALSE(routing.werkbonToonPrijzen);
    EXPECT_TRUE(routing.revenueGroupTargets.isEmpty());
    EXPECT_TRUE(routing.printCategoryOrderTargets.isEmpty());
    EXPECT_TRUE(routing.revenueGroupPrintCategories.isEmpty());
    EXPECT_TRUE(routing.orderTargetIdByRole.isEmpty());
    EXPECT_EQ(routing.printerRoutingMode, QStringLiteral("per_groep"));
    EXPECT_EQ(routing.kpTopMarginLines, 0);
    EXPECT_EQ(routing.orderTicketArticleStyle, QStringLiteral("dubbel_breed_dubbel_hoog_vet"));
    EXPECT_EQ(routing.orderTicketHighlightStyle, QStringLiteral("geen"));
}

// Designated initialisers leave the unnamed members of the update at their defaults, which
// copyWith reads as "keep the current value". C++ requires the named members to follow the
// declaration order of PosShellStateUpdate, so reordering that struct can stop these calls from
// compiling.
TEST(PosShellStateCopy, GivenFieldsChangeAndEverythingElseStays) {
    const PosShellState initial;
    // isLoading starts as true, so passing false proves that a given false is applied and not
    // taken for "not given".
    const PosShellState next = initial.copyWith({.isLoading = false,
                                                 .activeOrderId = QStringLiteral("o-1"),
                                                 .totalCents = 450,
                                                 .pendingQuantity = "3"});
    EXPECT_FALSE(next.isLoading());
    EXPECT_EQ(next.activeOrderId(), QStringLiteral("o-1"));
    EXPECT_EQ(next.totalCents(), 450);
    EXPECT_EQ(next.pendingQuantity(), QStringLiteral("3"));
    // The source value is never changed by a copy.
    EXPECT_TRUE(initial.isLoading());
    EXPECT_FALSE(initial.activeOrderId());

    // An empty update gives an equal state; an optional given as absent keeps the current value.
    EXPECT_EQ(next.copyWith({}), next);
    // An absent optional looks the same as a field that was never mentioned, so "o-1" survives.
    // Emptying the order id takes clearActiveOrderId, as the clear flag test shows.
    EXPECT_EQ(next.copyWith({.activeOrderId = std::nullopt}).activeOrderId(), QStringLiteral("o-1"));

    // Lists are replaced whole.
    PosShellStateUpdate withLines;
    withLines.lines = QList<PosOrderLineView>{PosOrderLineView{.id = "l-1"}, PosOrderLineView{.id = "l-2"}};
    const PosShellState withTwo = next.copyWith(withLines);
    // The same update object is used again with a new list. The result must hold l-3 alone;
    // merging or appending would give three lines.
    withLines.lines = QList<PosOrderLineView>{PosOrderLineView{.id = "l-3"}};
    const PosShellState withOne = withTwo.copyWith(withLines);
    // withTwo is checked after withOne was made from it, so this also shows that the second copy
    // left its source at two lines.
    ASSERT_EQ(withTwo.lines().size(), 2);
    // This has to be an ASSERT: first() may not be called on an empty list, so the test must stop
    // here if the size is wrong.
    ASSERT_EQ(withOne.lines().size(), 1);
    EXPECT_EQ(withOne.lines().first().id, QStringLiteral("l-3"));
}

// Runs one procedure over a table of fields: fill them, clear them while the values are still
// given, then compare the result with a copy made from the flags alone. A new clearable field
// needs only a new row.
TEST(PosShellStateCopy, ClearFlagsEmptyTheirFieldAndWinOverAGivenValue) {
    using Update = std::function<void(PosShellStateUpdate&)>;
    struct Case {
        const char* name;
        Update give;  // values for the fields
        Update clear; // their clear flags
        // True only when every field of the case is absent. For a case with several fields, one
        // forgotten clear flag is therefore enough to fail the check after clearing.
        std::function<bool(const PosShellState&)> isEmpty;
    };
    // The lambdas below capture x by reference and are stored in cases, so x has to be declared
    // before the table in order to outlive it.
    const QString x = QStringLiteral("x");
    const std::vector<Case> cases = {
        {"selected line", [&](PosShellStateUpdate& u) { u.selectedLineId = x; },
         [](PosShellStateUpdate& u) { u.clearSelectedLine = true; },
         [](const PosShellState& s) { return !s.selectedLineId(); }},
        {"active order", [&](PosShellStateUpdate& u) { u.activeOrderId = x; },
         [](PosShellStateUpdate& u) { u.clearActiveOrderId = true; },
         [](const PosShellState& s) { return !s.activeOrderId(); }},
        {"customer id and name",
         [&](PosShellStateUpdate& u) { u.activeOrderCustomerId = x, u.activeOrderCustomerName = x; },
         [](PosShellStateUpdate& u) {
             // The comma operator joins the assignments into a single statement; each one still
             // takes effect.
             u.clearActiveOrderCustomerId = true, u.clearActiveOrderCustomerName = true;
         },
         [](const PosShellState& s) { return !s.activeOrderCustomerId() && !s.activeOrderCustomerName(); }},
        {"order type", [&](PosShellStateUpdate& u) { u.activeOrderType = x; },
         [](PosShellStateUpdate& u) { u.clearActiveOrderType = true; },
         [](const PosShellState& s) { return !s.activeOrderType(); }},
        {"table fields",
         [&](PosShellStateUpdate& u) {
             // The index and count are numbers, so they get 2 and 3 instead of the shared text x.
             u.activeTableId = x, u.activeTableName = x, u.activeTableOrderIndex = 2,
             u.activeTableOrderCount = 3;
         },
         [](PosShellStateUpdate& u) {
             // Each of the four table fields has its own flag. Leaving a table means setting all
             // four, or the fields without a flag keep their old values.
             u.clearActiveTableId = true, u.clearActiveTableName = true, u.clearActiveTableOrderIndex = true,
             u.clearActiveTableOrderCount = true;
         },
         [](const PosShellState& s) {
             return !s.activeTableId() && !s.activeTableName() && !s.activeTableOrderIndex() &&
                    !s.activeTableOrderCount();
         }},
        {"overpayment resolutions",
         [&](PosShellStateUpdate& u) {
             u.checkoutCashOverpaymentResolution = x, u.checkoutElectronicOverpaymentResolution = x;
         },
         [](PosShellStateUpdate& u) {
             u.clearCheckoutCashOverpaymentResolution = true,
             u.clearCheckoutElectronicOverpaymentResolution = true;
         },
         [](const PosShellState& s) {
             return !s.checkoutCashOverpaymentResolution() && !s.checkoutElectronicOverpaymentResolution();
         }},
        {"error", [&](PosShellStateUpdate& u) { u.errorMessage = x; },
         [](PosShellStateUpdate& u) { u.clearError = true; },
         [](const PosShellState& s) { return !s.errorMessage(); }},
        {"grid columns", [](PosShellStateUpdate& u) { u.manualProductGridColumns = 8; },
         [](PosShellStateUpdate& u) { u.clearManualProductGridColumns = true; },
         [](const PosShellState& s) { return !s.manualProductGridColumns(); }},
        {"buzzer", [&](PosShellStateUpdate& u) { u.pendingBuzzerNumber = x; },
         [](PosShellStateUpdate& u) { u.clearPendingBuzzerNumber = true; },
         [](const PosShellState& s) { return !s.pendingBuzzerNumber(); }},
        {"category tab", [&](PosShellStateUpdate& u) { u.selectedProductCategoryId = x; },
         [](PosShellStateUpdate& u) { u.clearSelectedProductCategoryId = true; },
         [](const PosShellState& s) { return !s.selectedProductCategoryId(); }},
        {"electronic payment, all five fields at once",
         [&](PosShellStateUpdate& u) {
             // Unlike the table fields, these five share one flag, clearElectronicPayment, so they
             // are emptied together.
             u.electronicPaymentPhase = ElectronicPaymentPhase::waiting, u.electronicPaymentAmountCents = 100;
             u.electronicPaymentMessage = x, u.electronicPaymentStatusText = x, u.electronicPaymentQrUrl = x;
         },
         [](PosShellStateUpdate& u) { u.clearElectronicPayment = true; },
         [](const PosShellState& s) {
             return !s.electronicPaymentPhase() && !s.electronicPaymentAmountCents() &&
                    !s.electronicPaymentMessage() && !s.electronicPaymentStatusText() &&
                    !s.electronicPaymentQrUrl();
         }},
    };
    for (const Case& c : cases) {
        // Adds the case name to a failure message. The checks in this loop are EXPECTs, so a
        // failing case does not keep the following ones from running.
        SCOPED_TRACE(c.name);
        PosShellStateUpdate update;
        c.give(update);
        // Each case starts from a fresh default state, so values from one row cannot leak into the
        // next.
        const PosShellState filled = PosShellState().copyWith(update);
        // Guards against an empty pass: without it, a give step that set nothing would still
        // satisfy the check after clearing.
        EXPECT_FALSE(c.isEmpty(filled));
        // The same values given again with the clear flags: the flags win.
        c.clear(update);
        // update still carries the values from give next to the flags, so this copy receives both
        // instructions for the same fields.
        const PosShellState cleared = filled.copyWith(update);
        EXPECT_TRUE(c.isEmpty(cleared));
        // Nothing else changed.
        PosShellStateUpdate flagsOnly;
        c.clear(flagsOnly);
        // Compares whole states: the values given beside the flags must leave no trace anywhere,
        // not just in the cleared fields.
        EXPECT_EQ(cleared, filled.copyWith(flagsOnly));
        // Both sides of the comparison above went through the flags, so a field wiped by a flag
        // would be equal on both. Checking against a literal covers that for the price label.
        EXPECT_EQ(cleared.activePosPriceLabel(), QStringLiteral("Normaal"));
    }
}

TEST(PosShellStateCopy, FeedbackClearKeepsTheVersionAndOutboxFieldsCannotBeEmptied) {
    // The trailing Z makes this a UTC time, so the value does not depend on the time zone of the
    // machine.
    const QDateTime shipped = QDateTime::fromString(QStringLiteral("2026-03-29T01:30:00Z"), Qt::ISODate);
    const PosShellState noticed =
        PosShellState().copyWith({.feedbackMessage = QStringLiteral("Regel verwijderd."),
                                  .feedbackKind = QStringLiteral("success"),
                                  .feedbackVersion = 4,
                                  .syncOutboxLastErrorSummary = QStringLiteral("timeout"),
                                  .syncOutboxLastSuccessAt = shipped});
    // Clearing removes the message and its kind but neither resets nor raises the version: it was
    // given as 4 and stays 4. Code that compares versions therefore sees no new feedback in a
    // clear.
    const PosShellState cleared = noticed.copyWith({.clearFeedback = true});
    EXPECT_FALSE(cleared.feedbackMessage());
    EXPECT_FALSE(cleared.feedbackKind());
    EXPECT_EQ(cleared.feedbackVersion(), 4);

    // For the two outbox fields nullopt means "keep", even in the same update that sets the
    // pending count to 0, so "timeout" and the earlier success time both remain.
    const PosShellState later = cleared.copyWith({.syncOutboxPendingCount = 0,
                                                  .syncOutboxLastErrorSummary = std::nullopt,
                                                  .syncOutboxLastSuccessAt = std::nullopt});
    EXPECT_EQ(later.syncOutboxLastErrorSummary(), QStringLiteral("timeout"));
    EXPECT_EQ(later.syncOutboxLastSuccessAt(), shipped);
}

// The label takes the table name, else the id, else a dash. The bill index is appended only when
// the count is above one and the index is known: T4 with index 2 of 3 gives "T4-2", while index 2
// without a count gives plain "T4".
TEST(PosTafelLabel, NameOrIdOrDashWithTheBillNumberOnlyForSeveralBills) {
    struct Case {
        const char* name;
        PosShellStateUpdate update;
        const char* label;
    };
    // In "--2" the first dash stands in for the missing name and id, and the second separates the
    // bill number 2.
    const std::vector<Case> cases = {
        {"bill 2 of 3",
         {.activeTableId = "t-4",
          .activeTableName = "T4",
          .activeTableOrderIndex = 2,
          .activeTableOrderCount = 3},
         "Tafel: T4-2"},
        {"single bill",
         {.activeTableName = "T4", .activeTableOrderIndex = 1, .activeTableOrderCount = 1},
         "Tafel: T4"},
        {"count absent counts as one", {.activeTableName = "T4", .activeTableOrderIndex = 2}, "Tafel: T4"},
        {"several bills, index unknown", {.activeTableName = "T4", .activeTableOrderCount = 2}, "Tafel: T4"},
        {"id without name", {.activeTableId = "t-9"}, "Tafel: t-9"},
        {"neither name nor id", {.activeTableOrderIndex = 2, .activeTableOrderCount = 2}, "Tafel: --2"},
        {"nothing", {}, "Tafel: -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(posTafelLabel(PosShellState().copyWith(c.update)), QString::fromUtf8(c.label));
    }
}

// Covers small derived members that compute their answer from the record's own fields, so each
// record is filled directly without a session state.
TEST(PosShellViews, DerivedPropertiesOfTablesBillLinesAndLookups) {
    struct TableCase {
        qint64 totalCents;
        qint64 paidCents;
        bool deelsBetaald;
    };
    // Partly paid means more than nothing and less than the total. With a total of 1000, paying 1
    // or 999 counts, while 0, the exact 1000 and an overpaid 1200 do not.
    for (const TableCase& c : std::vector<TableCase>{{1000, 0, false},
                                                     {1000, 1000, false},
                                                     {1000, 1, true},
                                                     {1000, 999, true},
                                                     {1000, 1200, false}}) {
        PosTableView table;
        table.totalCents = c.totalCents;
        table.paidCents = c.paidCents;
        // The amounts are printed on failure because these rows have no name to trace by.
        EXPECT_EQ(table.isDeelsBetaald(), c.deelsBetaald) << c.totalCents << " " << c.paidCents;
    }
    PosTableView table;
    table.billNumbers = {1};
    EXPECT_FALSE(table.heeftMeerdereRekeningen());
    table.billNumbers = {1, 2};
    EXPECT_TRUE(table.heeftMeerdereRekeningen());

    PosReceiptLineView line;
    // With no line ids the result is an empty string, so callers must be ready for an id that
    // refers to no line.
    EXPECT_EQ(line.mutationLineId(), QString());
    line.lineIds = {QStringLiteral("a"), QStringLiteral("b")};
    // Of the ids a and b, the last one is the line to change.
    EXPECT_EQ(line.mutationLineId(), QStringLiteral("b"));

    LinkedRetourLookupResult lookup;
    lookup.message = QStringLiteral("Geen bon gevonden.");
    // A message alone does not ask for a choice; the answer follows the candidates, and a single
    // one is already enough.
    EXPECT_FALSE(lookup.moetKiezen());
    lookup.candidates.append(LinkedRetourKandidaat{});
    EXPECT_TRUE(lookup.moetKiezen());

    PosProductGridCellView cell;
    EXPECT_FALSE(cell.isModifierGridTile());
    cell.tileKind = QStringLiteral("modifier_product");
    EXPECT_TRUE(cell.isModifierGridTile());
}

// The grid profile names differ from the layout names: compact maps to phone and portrait to
// tablet, so neither can be derived from the other's text.
TEST(PosShellViews, LayoutModesMapToTheirGridProfiles) {
    EXPECT_EQ(posGridProfileForLayoutMode(PosLayoutMode::compact), PosProductGridViewportProfile::phone);
    EXPECT_EQ(posGridProfileForLayoutMode(PosLayoutMode::standard),
              PosProductGridViewportProfile::standard_4_3);
    EXPECT_EQ(posGridProfileForLayoutMode(PosLayoutMode::wide), PosProductGridViewportProfile::wide_16_9);
    EXPECT_EQ(posGridProfileForLayoutMode(PosLayoutMode::portrait), PosProductGridViewportProfile::tablet);
    EXPECT_EQ(toString(PosLayoutMode::portrait), QStringLiteral("portrait"));
}

TEST(PosShellViews, OrderLineViewCopiesTheStoredLineAndCarriesTheOrderOnlyWhenAsked) {
    OrderLineEntry entry;
    entry.id = QStringLiteral("l-1");
    entry.orderId = QStringLiteral("o-1");
    entry.parentOrderLineId = QStringLiteral("l-0");
    entry.productId = QStringLiteral("p-1");
    entry.lineType = QStringLiteral("modifier");
    entry.name = QStringLiteral("Extra kaas");
    // A negative quantity keeps its sign through the copy: -2 at 50 cents gives the stored total
    // of -100, and both must arrive unchanged.
    entry.quantity = -2.0;
    entry.unitPriceCents = 50;
    entry.totalCents = -100;
    // Basis points are hundredths of a percent, so 900 is 9 percent.
    entry.taxRatePercentBasisPoints = 900;
    entry.taxRateId = QStringLiteral("btw-laag");
    entry.priceDeltaCents = 50;
    entry.appliedPriceType = QStringLiteral("member");
    entry.isWeightLine = true;

    // Without the second argument the view leaves orderId absent although the entry has one. Code
    // that needs the order must pass true, as the last check does.
    const PosOrderLineView view = posOrderLineViewFromEntry(entry);
    EXPECT_FALSE(view.orderId);
    EXPECT_EQ(view.id, entry.id);
    EXPECT_EQ(view.parentOrderLineId, entry.parentOrderLineId);
    EXPECT_EQ(view.quantity, -2.0);
    EXPECT_EQ(view.totalCents, -100);
    EXPECT_EQ(view.taxRatePercentBasisPoints, 900);
    EXPECT_EQ(view.priceDeltaCents, 50);
    EXPECT_EQ(view.appliedPriceType, QStringLiteral("member"));
    EXPECT_TRUE(view.isWeightLine);
    EXPECT_EQ(posOrderLineViewFromEntry(entry, true).orderId, QStringLiteral("o-1"));
}

} // namespace pos_shell_state_test
