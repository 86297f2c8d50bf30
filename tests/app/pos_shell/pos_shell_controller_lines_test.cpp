// Editing the bill through the controller on the example shop: quantities, removals of order and bill lines,
// child lines, options from the fixed grid, emptying the order and the return mode.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "pos_shell_controller_fixture.h"
#include "support/qstring_print.h"

#include <QCoroTask>

#include <algorithm>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_lines_test {

using PosLinesTest = venquil::pos_shell_controller_fixture::ExampleShopController;

// Returns the sole bill line of a list. The size check is an EXPECT because gtest's ASSERT macros
// need a function returning void. An empty list therefore records a failure and yields a default
// view, so first() never runs on an empty list; with several lines the failure is recorded and the
// first is returned.
PosReceiptLineView only(const QList<PosReceiptLineView>& lines) {
    EXPECT_EQ(lines.size(), 1);
    return lines.isEmpty() ? PosReceiptLineView{} : lines.first();
}

TEST_F(PosLinesTest, QuantityChangesAreStoredAndZeroOnTheLastLineEndsTheSale) {
    PosShellController& c = started();
    tap("prod-cola");
    // Both ids are copied while the sale is still active. Dropping the last line clears
    // activeOrderId, so the checks on the stored order further down could no longer get the id
    // from the state.
    const QString orderId = activeOrder();
    const QString lineId = state().lines().first().id;

    // waitFor runs an event loop until the coroutine has finished, so the checks below see the
    // outcome and not a change still under way.
    QCoro::waitFor(c.updateQuantity(lineId, 3));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(state().lines().first().quantity, 3.0);
    // 3 x 325 = 975 cents.
    EXPECT_EQ(state().totalCents(), 975);
    // The kitchen has not had the line yet: the change simply goes with its first send.
    EXPECT_TRUE(c.pendingKitchenChanges(orderId).isEmpty());
    EXPECT_FALSE(state().isBusy());

    // Quantity 0 is a removal, not a line with quantity 0. As this is the only line, the sale ends
    // with it.
    QCoro::waitFor(c.updateQuantity(lineId, 0));
    EXPECT_EQ(feedback(), QStringLiteral("Regel verwijderd."));
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("success"));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_EQ(state().totalCents(), 0);
    // The order row survives as cancelled; only its lines are gone from storage.
    EXPECT_EQ(order(orderId)->status, QStringLiteral("cancelled"));
    EXPECT_TRUE(storedLines(orderId).empty());
    EXPECT_TRUE(c.pendingKitchenChanges(orderId).isEmpty());
}

// Each tap adds an order line of its own, and equal articles are shown as one bill line that keeps
// the ids of its order lines. Three colas and a coffee give four order lines but two bill lines.
TEST_F(PosLinesTest, ABillLineActsOnItsLastOrderLineAndIsRemovedWhole) {
    PosShellController& c = started();
    tap("prod-cola");
    tap("prod-cola");
    tap("prod-cola");
    tap("prod-koffie");
    ASSERT_EQ(state().receiptLines().size(), 2);
    PosReceiptLineView cola = state().receiptLines().first();
    EXPECT_EQ(cola.quantity, 3.0);
    EXPECT_EQ(cola.lineIds.size(), 3);

    // The kiosk's minus button: the last order line goes to 0.
    QCoro::waitFor(c.adjustConsolidatedLineQuantity(cola.mutationLineId(), 0));
    // The view is a copy, so it is read again after the change: 3 - 1 = 2 colas. The removal below
    // works on the view it is handed, and the old copy would still list the order line that has
    // just gone.
    cola = state().receiptLines().first();
    EXPECT_EQ(cola.quantity, 2.0);
    // Two colas and one coffee remain.
    EXPECT_EQ(state().lines().size(), 3);

    QCoro::waitFor(c.removeConsolidatedReceiptLine(cola));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(feedback(), QStringLiteral("Regel verwijderd."));
    ASSERT_EQ(state().lines().size(), 1);
    EXPECT_EQ(state().lines().first().productId, std::optional<QString>("prod-koffie"));
    // The selection moves to the line that is left and does not keep pointing at a removed one.
    EXPECT_EQ(state().selectedLineId(), std::optional<QString>(state().lines().first().id));
    EXPECT_EQ(storedLines(activeOrder()).size(), 1u);
}

TEST_F(PosLinesTest, DiscountsAndNotesHangUnderTheProductLine) {
    PosShellController& c = started();
    tap("prod-cola"); // 3,25

    // The bill line is fetched anew for every call, because each child line changes the bill that
    // the next call builds on.
    QCoro::waitFor(c.addReceiptLineDiscountPercent(only(state().receiptLines()), 20));
    EXPECT_EQ(feedback(), QStringLiteral("Korting toegepast."));
    // 20% of 325 is 65, leaving 260.
    EXPECT_EQ(state().totalCents(), 260);
    ASSERT_EQ(state().receiptLines().first().children.size(), 1);
    EXPECT_EQ(state().receiptLines().first().children.first().name, QStringLiteral("Korting (20.0%)"));

    QCoro::waitFor(c.addReceiptLineDiscountGrossCents(60, only(state().receiptLines())));
    // A second discount counts from what the first one left: 260 - 60 = 200. That 200 is also the
    // maximum named in the refusal below.
    EXPECT_EQ(state().totalCents(), 200);

    // More than what remains of the line is refused by the command, with nothing stored.
    QCoro::waitFor(c.addReceiptLineDiscountGrossCents(500, only(state().receiptLines())));
    EXPECT_EQ(error(),
              QStringLiteral("Korting is groter dan resterend bedrag op deze regel (max €2.00 bruto)."));
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
    EXPECT_EQ(state().totalCents(), 200);

    // The spaces around the text are trimmed before the note is stored, see the name check below.
    QCoro::waitFor(c.addReceiptLineNote(QStringLiteral("  zonder ijs "), only(state().receiptLines())));
    EXPECT_EQ(feedback(), QStringLiteral("Opmerking toegevoegd."));
    const auto children = state().receiptLines().first().children;
    // Two discounts and one note; the refused 500 left no child behind.
    ASSERT_EQ(children.size(), 3);
    // The note is found by its type, so the test does not depend on the order of the children.
    const auto note = std::find_if(children.begin(), children.end(), [](const PosOrderLineView& l) {
        return l.lineType == QLatin1String("note");
    });
    ASSERT_NE(note, children.end());
    EXPECT_EQ(note->name, QStringLiteral("zonder ijs"));

    // A bill line whose last order line is not a product line takes no child line.
    PosReceiptLineView noteLine;
    // A view made by hand with nothing but the note's id, so its last order line is the note
    // itself.
    noteLine.lineIds = {note->id};
    const qsizetype before = storedLines(activeOrder()).size();
    QCoro::waitFor(c.addReceiptLineDiscountPercent(noteLine, 10));
    EXPECT_EQ(feedback(), QStringLiteral("Alleen op productregels mogelijk."));
    QCoro::waitFor(c.addReceiptLineWaste(noteLine));
    EXPECT_EQ(feedback(), QStringLiteral("Alleen op productregels mogelijk."));
    EXPECT_EQ(qsizetype(storedLines(activeOrder()).size()), before);
}

TEST_F(PosLinesTest, AProductWithoutDiscountRefusesDiscountsButTakesNotes) {
    // The flag is stored before started(), so the controller works with the changed article from
    // the outset. findById is dereferenced directly: the example shop must contain prod-cola.
    db.run([](AppDatabase& d) {
        ProductRepository products(d);
        ProductEntry cola = *products.findById(QStringLiteral("prod-cola"));
        cola.noDiscount = true;
        products.update(cola);
    });
    PosShellController& c = started();
    tap("prod-cola");
    QCoro::waitFor(c.addReceiptLineDiscountPercent(only(state().receiptLines()), 10));
    EXPECT_EQ(feedback(), QStringLiteral("Dit artikel staat geen korting toe."));
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
    // Only the cola itself is stored; the refusal adds no discount line.
    EXPECT_EQ(storedLines(activeOrder()).size(), 1u);
    QCoro::waitFor(c.addReceiptLineNote(QStringLiteral("warm"), only(state().receiptLines())));
    EXPECT_EQ(feedback(), QStringLiteral("Opmerking toegevoegd."));
}

TEST_F(PosLinesTest, AReasonLineCarriesTheArticleValueAndZeroesTheBill) {
    PosShellController& c = started();
    tap("prod-tosti");
    tap("prod-cola", 2);
    const PosReceiptLineView cola = state().receiptLines().last();
    // Taken before the waste line, so the check below measures the difference and needs no price
    // for the tosti.
    const qint64 before = state().totalCents();
    QCoro::waitFor(c.addReceiptLineWaste(cola));
    EXPECT_EQ(error(), QString());
    // 2 x 325 = 650: the cola's full value goes off the bill, while the tosti keeps counting.
    EXPECT_EQ(state().totalCents(), before - 650);
    const auto children = state().receiptLines().last().children;
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children.first().name, QStringLiteral("Breuk"));
    EXPECT_EQ(children.first().lineType, QStringLiteral("waste"));
    // The reason line takes over the quantity of the bill line it hangs under.
    EXPECT_EQ(children.first().quantity, 2.0);
}

TEST_F(PosLinesTest, AnOptionFromTheFixedGridGoesUnderTheSelectedProductLine) {
    db.run([](AppDatabase& d) {
        ProductRepository products(d);
        ProductEntry friet = *products.findById(QStringLiteral("prod-friet"));
        friet.productRole = QStringLiteral("both");
        products.update(friet);
    });
    PosShellController& c = started();
    const PosProductView option = product("prod-friet");
    QCoro::waitFor(c.addModifierFromManualProductGrid(std::nullopt, QString(), option));
    // Nothing on the bill: an order opens, but there is no product line to take the option.
    EXPECT_EQ(feedback(), QStringLiteral("Selecteer eerst een hoofdartikel op de bon."));

    tap("prod-tosti", 2);
    const QString tostiLine = state().lines().first().id;
    struct Case {
        std::optional<qint64> delta;
        const char* mode;
        const char* refusal; // none: added
    };
    // A missing amount with override_price is accepted and gives a price of 0, whereas a negative
    // amount or an unknown mode is refused. A mode of only blanks counts as no mode.
    const Case cases[] = {
        {std::nullopt, "override_price", nullptr},
        {-5, "override_price", "priceDeltaCents must be >= 0."},
        {std::nullopt, "onbekend", "Onbekende prijsmodus: onbekend"},
        {std::nullopt, " ", nullptr}, // product_price: the catalogue price
    };
    // Counts the cases without a refusal, here 2. The size assertion on the children thus also
    // guarantees that indexes 0 and 1 exist.
    qsizetype added = 0;
    for (const Case& k : cases) {
        // Selected again for each case, so no case depends on the selection the previous one left
        // behind.
        c.selectLine(tostiLine);
        QCoro::waitFor(c.addModifierFromManualProductGrid(k.delta, QString::fromLatin1(k.mode), option));
        if (k.refusal) {
            EXPECT_EQ(feedback(), QString::fromUtf8(k.refusal)) << k.mode;
            EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
        } else {
            EXPECT_EQ(error(), QString()) << k.mode;
            ++added;
        }
    }
    auto children = state().receiptLines().first().children;
    ASSERT_EQ(children.size(), added);
    // Both children come from the same option product, so price tells them apart: the 0 of the
    // override comes first, the catalogue price second. The list is a copy, so sorting leaves the
    // state alone.
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return a.unitPriceCents < b.unitPriceCents; });
    EXPECT_EQ(children[0].unitPriceCents, 0);
    // An overridden price carries no price type; the catalogue price is marked "default".
    EXPECT_EQ(children[0].appliedPriceType, std::nullopt);
    // The option follows the quantity of its parent line, two tostis.
    EXPECT_EQ(children[0].quantity, 2.0);
    EXPECT_EQ(children[1].unitPriceCents, product("prod-friet").priceCents);
    EXPECT_EQ(children[1].appliedPriceType, std::optional<QString>("default"));
    EXPECT_EQ(children[1].lineType, QStringLiteral("modifier"));

    // An option cannot hang under another option. The message differs from the one for a bill
    // without product lines, and from the one for a selected note below.
    c.selectLine(children[0].id);
    QCoro::waitFor(c.addModifierFromManualProductGrid(std::nullopt, QStringLiteral("free"), option));
    EXPECT_EQ(feedback(), QStringLiteral("Selecteer eerst het hoofdartikel."));
    c.selectLine(tostiLine);
    QCoro::waitFor(c.addReceiptLineNote(QStringLiteral("goed doorbakken"), state().receiptLines().first()));
    QString noteId;
    for (const auto& child : state().receiptLines().first().children)
        if (child.lineType == QLatin1String("note"))
            noteId = child.id;
    c.selectLine(noteId);
    QCoro::waitFor(c.addModifierFromManualProductGrid(std::nullopt, QStringLiteral("free"), option));
    EXPECT_EQ(feedback(), QStringLiteral("Deze bonregel kan geen condiment ontvangen."));
}

// Both paths end with a cancelled order and no active sale, but the feedback tells them apart: an
// order with lines is reported as cancelled, one without lines as no active sale.
TEST_F(PosLinesTest, ClearingVoidsADirectSaleWithLinesAndDropsAnEmptyOne) {
    PosShellController& c = started();
    tap("prod-cola");
    const QString voided = activeOrder();
    QCoro::waitFor(c.clearOrder());
    EXPECT_EQ(feedback(), QStringLiteral("Bon geannuleerd."));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_TRUE(state().receiptLines().isEmpty());
    EXPECT_EQ(order(voided)->status, QStringLiteral("cancelled"));
    EXPECT_TRUE(storedLines(voided).empty());

    // An order without lines: a customer opened it.
    const QString customerId = db.run([](AppDatabase& d) {
        CustomerEntry customer;
        customer.id = QStringLiteral("cust-1");
        customer.tenantId = venquil::testing::kSalesTenant;
        customer.name = QStringLiteral("Jansen");
        customer.isActive = true;
        customer.createdAt = customer.updatedAt = venquil::testing::salesCommandTime();
        CustomerRepository(d).create(customer);
        return customer.id;
    });
    // With no sale active, assigning a customer opens an order that has no lines yet.
    QCoro::waitFor(c.assignCustomerToActiveOrder(customerId));
    const QString empty = activeOrder();
    // Stops here if no order was opened, since the id is used below to look up the stored order.
    ASSERT_FALSE(empty.isEmpty());
    QCoro::waitFor(c.clearOrder());
    EXPECT_EQ(feedback(), QStringLiteral("Geen actieve verkoop."));
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_EQ(order(empty)->status, QStringLiteral("cancelled"));
}

TEST_F(PosLinesTest, AnOrderWithACompletedPaymentIsNeitherClearedNorParked) {
    PosShellController& c = started();
    tap("prod-cola");
    const QString orderId = activeOrder();
    // The payment goes straight into the database while the order stays open. A completed attempt
    // is thus enough to block clearing and parking, without any change to the order's status.
    db.run([orderId](AppDatabase& d) {
        PaymentAttemptEntry attempt;
        attempt.id = QStringLiteral("attempt-1");
        attempt.orderId = orderId;
        attempt.amountCents = 325;
        attempt.currency = QStringLiteral("EUR");
        attempt.method = QStringLiteral("cash");
        attempt.provider = QStringLiteral("manual");
        attempt.status = QStringLiteral("completed");
        attempt.idempotencyKey = QStringLiteral("attempt-1");
        attempt.createdAt = attempt.updatedAt = venquil::testing::salesCommandTime();
        PaymentAttemptRepository(d).create(attempt);
    });
    const QString paid =
        QStringLiteral("Op deze bon is al betaald. Maak de betaling eerst ongedaan of rond de verkoop af.");
    QCoro::waitFor(c.clearOrder());
    EXPECT_EQ(error(), paid);
    QCoro::waitFor(c.parkCurrentOrder());
    EXPECT_EQ(error(), paid);
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
    // Both refusals leave the sale as it was: still active, still open and with its line.
    EXPECT_EQ(activeOrder(), orderId);
    EXPECT_EQ(order(orderId)->status, QStringLiteral("open"));
    EXPECT_EQ(storedLines(orderId).size(), 1u);
}

TEST_F(PosLinesTest, TheReturnModeCoversTheNextArticleOnly) {
    PosShellController& c = started();
    c.setPendingReturnSale();
    // The version shows whether feedback was raised again, which the text alone cannot, as it
    // would be the same.
    const qint64 version = state().feedbackVersion();
    EXPECT_EQ(feedback(), QStringLiteral("Retourmodus: tik het volgende artikel."));
    // Asking twice is no toggle: the mode stays on and no new feedback is raised.
    c.setPendingReturnSale();
    EXPECT_EQ(state().feedbackVersion(), version);
    EXPECT_TRUE(state().pendingReturnSale());
    tap("prod-cola");
    tap("prod-koffie");
    EXPECT_FALSE(state().pendingReturnSale());
    // The first article uses up the mode and is booked as -1; the second is an ordinary sale of 1.
    EXPECT_EQ(state().lines()[0].quantity, -1.0);
    EXPECT_EQ(state().lines()[1].quantity, 1.0);
}

} // namespace pos_shell_controller_lines_test
