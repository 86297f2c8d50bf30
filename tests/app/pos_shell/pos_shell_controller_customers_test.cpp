// Customers on the order through the controller: linking and unlinking a registered customer, the picker's
// list, the free customer name and the open invoice summary.

#include "app/pos_shell/pos_shell_controller.h"

#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "pos_shell_controller_fixture.h"
#include "support/qstring_print.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_shell_controller_customers_test {

using venquil::testing::kSalesTenant;

// Adds two helpers to the shop fixture. Both go directly to the database, so tests can prepare
// customers and read audit events without the controller.
class PosCustomersTest : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    // Creates an active customer of the sales tenant whose name equals its id and which has no
    // location unless fill sets one. Because the name is the id, a feedback text shows which field
    // the display name came from.
    void addCustomer(const QString& id, std::function<void(CustomerEntry&)> fill) {
        CustomerEntry customer;
        customer.id = id;
        customer.tenantId = kSalesTenant;
        customer.name = id;
        customer.isActive = true;
        customer.createdAt = customer.updatedAt = venquil::testing::salesCommandTime();
        // Runs after the defaults and before the insert, so a test can override them, isActive
        // included.
        fill(customer);
        db.run([customer](AppDatabase& d) { CustomerRepository(d).create(customer); });
    }

    // Counts the stored events of one type. Tests take the count before and after an action and
    // compare the difference, which keeps them independent of earlier events.
    qsizetype auditCount(const QString& type) {
        qsizetype n = 0;
        for (const auto& event : db.run([](AppDatabase& d) { return venquil::testing::auditEventsOf(d); }))
            n += event.type == type ? 1 : 0;
        return n;
    }
};

TEST_F(PosCustomersTest, ACustomerIsLinkedUnderItsDisplayNameAndUnlinkedWithTheTypedName) {
    // The first name has spaces around it and differs from the name "cust-anna". The feedback
    // "Anna" therefore shows that the first name is preferred and trimmed.
    addCustomer(QStringLiteral("cust-anna"), [](CustomerEntry& c) {
        c.firstName = QStringLiteral("  Anna ");
        c.locationId = venquil::testing::kSalesLocation;
    });
    PosShellController& c = started();
    // An empty bill: the link opens a direct sale.
    QCoro::waitFor(c.assignCustomerToActiveOrder(QStringLiteral("cust-anna")));
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(feedback(), QStringLiteral("Klant gekoppeld: Anna"));
    const QString orderId = activeOrder();
    // Stops here without an order, because the checks below dereference the order read by this id.
    ASSERT_FALSE(orderId.isEmpty());
    EXPECT_EQ(state().activeOrderType(), std::optional<QString>("direct_sale"));
    EXPECT_EQ(state().activeOrderCustomerId(), std::optional<QString>("cust-anna"));
    EXPECT_EQ(state().activeOrderCustomerName(), std::optional<QString>("Anna"));
    // Checks the stored order next to the state above, since a link kept only on screen would be
    // lost.
    EXPECT_EQ(order(orderId)->customerName, std::optional<QString>("Anna"));

    // Taken after the link, so the later check sees just the event of the name change.
    const qsizetype audited = auditCount(QStringLiteral("order.customer_assigned"));
    // A typed name replaces the display name but leaves the link: the customer id stays
    // "cust-anna". It is recorded as one more order.customer_assigned event.
    QCoro::waitFor(c.setOrderCustomerName(QStringLiteral("  Anna (afhalen) ")));
    EXPECT_EQ(state().activeOrderCustomerName(), std::optional<QString>("Anna (afhalen)"));
    EXPECT_EQ(order(orderId)->customerName, std::optional<QString>("Anna (afhalen)"));
    EXPECT_EQ(order(orderId)->customerId, std::optional<QString>("cust-anna"));
    EXPECT_EQ(auditCount(QStringLiteral("order.customer_assigned")), audited + 1);

    // Unlinking clears the typed name together with the customer id, both in the state and in the
    // stored order. A name left behind would still suggest a customer.
    QCoro::waitFor(c.clearCustomerFromActiveOrder());
    EXPECT_EQ(feedback(), QStringLiteral("Klant ontkoppeld."));
    EXPECT_EQ(state().activeOrderCustomerId(), std::nullopt);
    EXPECT_EQ(state().activeOrderCustomerName(), std::nullopt);
    EXPECT_EQ(order(orderId)->customerId, std::nullopt);
    EXPECT_EQ(order(orderId)->customerName, std::nullopt);
}

TEST_F(PosCustomersTest, AFreeNameIsSetAndClearedOnlyOnAnOpenOrder) {
    PosShellController& c = started();
    // Selling an article opens the order, so this test starts from an order without a linked
    // customer.
    tap("prod-cola");
    const QString orderId = activeOrder();
    QCoro::waitFor(c.setOrderCustomerName(QStringLiteral(" Piet ")));
    EXPECT_EQ(state().activeOrderCustomerName(), std::optional<QString>("Piet"));
    EXPECT_EQ(order(orderId)->customerName, std::optional<QString>("Piet"));
    // A name of just spaces is empty after trimming and clears the field instead of storing
    // blanks.
    QCoro::waitFor(c.setOrderCustomerName(QStringLiteral("   ")));
    EXPECT_EQ(state().activeOrderCustomerName(), std::nullopt);
    EXPECT_EQ(order(orderId)->customerName, std::nullopt);

    // Finished elsewhere meanwhile: the name is refused and nothing changes.
    db.run([orderId](AppDatabase& d) {
        OrderFoundationRepository orders(d);
        OrderFoundationEntry o = *orders.findById(orderId);
        // Written past the controller, so its state still shows the order as it was. The refusal
        // must come from reading the stored order again.
        o.status = QStringLiteral("paid");
        orders.update(o);
    });
    QCoro::waitFor(c.setOrderCustomerName(QStringLiteral("Klaas")));
    EXPECT_EQ(error(),
              QStringLiteral("Deze bon is niet meer open; er kan geen klant meer gekoppeld worden."));
    EXPECT_EQ(state().activeOrderCustomerName(), std::nullopt);
    EXPECT_EQ(order(orderId)->customerName, std::nullopt);
}

TEST_F(PosCustomersTest, RefusalsNameWhatIsMissing) {
    PosShellController& c = started();
    // An unknown customer is reported as feedback of kind "error", with no exception reaching the
    // caller.
    QCoro::waitFor(c.assignCustomerToActiveOrder(QStringLiteral("cust-unknown")));
    EXPECT_EQ(feedback(), QStringLiteral("Klant niet gevonden."));
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));

    // Without a signed-in user the same unknown id gives a different message, so the user is
    // checked before the customer is looked up.
    actor.reset();
    QCoro::waitFor(c.assignCustomerToActiveOrder(QStringLiteral("cust-unknown")));
    EXPECT_EQ(feedback(), QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
}

TEST_F(PosCustomersTest, ThePickerOffersThisLocationAndTheWholeTenant) {
    addCustomer(QStringLiteral("cust-here"),
                [](CustomerEntry& c) { c.locationId = venquil::testing::kSalesLocation; });
    // No location is set here, which makes it a customer of the whole tenant that each location
    // may pick.
    addCustomer(QStringLiteral("cust-company"),
                [](CustomerEntry& c) { c.companyName = QStringLiteral("Bakkerij"); });
    addCustomer(QStringLiteral("cust-elsewhere"),
                [](CustomerEntry& c) { c.locationId = QStringLiteral("loc-2"); });
    // Has no location either, so being inactive is the only thing that can keep it off the list.
    addCustomer(QStringLiteral("cust-inactive"), [](CustomerEntry& c) { c.isActive = false; });
    PosShellController& c = started();
    QStringList ids;
    for (const CustomerEntry& customer : QCoro::waitFor(c.loadSelectableCustomers()))
        ids.append(customer.id);
    // Sorted so that the test checks which customers are offered and not in what order.
    ids.sort();
    EXPECT_EQ(ids, QStringList({"cust-company", "cust-here"}));

    QCoro::waitFor(c.assignCustomerToActiveOrder(QStringLiteral("cust-company")));
    // The display name comes from the company name, not from the name field, which holds
    // "cust-company".
    EXPECT_EQ(feedback(), QStringLiteral("Klant gekoppeld: Bakkerij"));
}

TEST_F(PosCustomersTest, TheOpenInvoiceSummaryCountsWhatIsStillToBePaid) {
    // Takes just the fields that matter for the summary. The dates are all the same moment, so
    // they cannot tell the invoices apart.
    const auto invoice = [](const QString& id, const QString& customer, const QString& status, qint64 total,
                            qint64 paid) {
        InvoiceEntry entry;
        entry.id = id;
        entry.tenantId = kSalesTenant;
        entry.customerId = customer;
        entry.invoiceDate = entry.dueDate = entry.createdAt = entry.updatedAt =
            venquil::testing::salesCommandTime();
        entry.status = status;
        entry.totalCents = total;
        entry.paidCents = paid;
        entry.currencyCode = QStringLiteral("EUR");
        return entry;
    };
    db.run([&](AppDatabase& d) {
        InvoiceRepository invoices(d);
        // The first leaves 10000 - 4000 = 6000 to pay and the second 5000, together 11000 over two
        // invoices. The paid one has nothing left. The cancelled one has 9000 unpaid but does not
        // count, and the last belongs to another customer.
        invoices.create(invoice("inv-1", "cust-1", "open", 10000, 4000));
        invoices.create(invoice("inv-2", "cust-1", "open", 5000, 0));
        invoices.create(invoice("inv-3", "cust-1", "paid", 7000, 7000));
        invoices.create(invoice("inv-4", "cust-1", "cancelled", 9000, 0));
        invoices.create(invoice("inv-5", "cust-2", "open", 1234, 0));
    });
    EXPECT_EQ(db.run([](AppDatabase& d) { return posOpenInvoiceSummary(d, "cust-1", kSalesTenant); }),
              (PosOpenInvoiceSummary{11000, 2}));
    // A customer without invoices gives zeros, so callers need no separate case for it.
    EXPECT_EQ(db.run([](AppDatabase& d) { return posOpenInvoiceSummary(d, "cust-9", kSalesTenant); }),
              (PosOpenInvoiceSummary{0, 0}));

    // Linked to the order, the customer's open figures show in the state.
    addCustomer(QStringLiteral("cust-1"), [](CustomerEntry& c) {
        c.firstName = QStringLiteral("Bea");
        c.locationId = venquil::testing::kSalesLocation;
    });
    QCoro::waitFor(started().assignCustomerToActiveOrder(QStringLiteral("cust-1")));
    EXPECT_EQ(error(), QString());
    // The same 11000 and 2 as the direct query, so linking must load the figures into the state
    // without a further call.
    EXPECT_EQ(state().activeOrderCustomerOpenBalanceCents(), 11000);
    EXPECT_EQ(state().activeOrderCustomerOpenInvoiceCount(), 2);
}

} // namespace pos_shell_controller_customers_test
