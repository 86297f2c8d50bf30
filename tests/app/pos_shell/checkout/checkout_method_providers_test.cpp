// The payment methods the checkout offers: the live ones by name, and the quick-checkout method, which is
// never an inactive or removed one.

#include "app/pos_shell/checkout/checkout_method_providers.h"

#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace checkout_method_providers_test {

// Takes the database and the deps from the shop fixture and replaces its payment methods with
// those a test stores. The helpers reduce the results to ids, so the tests can compare plain
// values.
class CheckoutMethodProvidersTest : public venquil::pos_shell_controller_fixture::ExampleShopController {
protected:
    // Clears the table so that the listed methods are exactly the ones a test adds. GoogleTest
    // constructs a new fixture object for each test, so this runs before both of them.
    CheckoutMethodProvidersTest() {
        db.run([](AppDatabase& d) { d.connection().execute("DELETE FROM payment_methods"); });
    }

    // Removal is a deletedAt stamp on a row that stays in the table, and it is separate from
    // isActive. A method can thus be active and removed at once, and the code under test has to
    // look at both.
    void store(const QString& id, const QString& name, bool active, bool quick, bool removed = false) {
        PaymentMethodEntry method;
        method.id = id;
        method.tenantId = venquil::testing::kSalesTenant;
        method.name = name;
        method.behavior = QStringLiteral("electronic");
        method.isActive = active;
        method.isQuickCheckout = quick;
        method.version = 1;
        method.createdAt = method.updatedAt = venquil::testing::salesCommandTime();
        if (removed)
            method.deletedAt = venquil::testing::salesCommandTime();
        db.run([method](AppDatabase& d) { PaymentMethodRepository(d).create(method); });
    }

    // The check on the result is non-fatal because GoogleTest's ASSERT macros cannot be used in a
    // function that returns a value. After a store error the list is empty, but the test has
    // already been marked as failed.
    QStringList activeIds() {
        const auto listed = venquil::testing::runToEnd(activeCheckoutPaymentMethods(*deps));
        EXPECT_TRUE(listed.ok()) << listed.errorMessage().toStdString();
        QStringList ids;
        if (listed)
            for (const PaymentMethodEntry& method : listed.value())
                ids.append(method.id);
        return ids;
    }

    // There are two levels to unwrap: whether the lookup succeeded, and whether it found a method.
    // Both lead to nullopt here, and the check on ok() tells an error from "none found".
    std::optional<QString> quickId() {
        const auto found = venquil::testing::runToEnd(quickCheckoutPaymentMethod(*deps));
        EXPECT_TRUE(found.ok()) << found.errorMessage().toStdString();
        return found && found.value() ? std::optional<QString>(found.value()->id) : std::nullopt;
    }
};

TEST_F(CheckoutMethodProvidersTest, OnlyLiveMethodsAreOfferedAndTheQuickOneIsOneOfThem) {
    EXPECT_EQ(activeIds(), QStringList());
    EXPECT_EQ(quickId(), std::nullopt);

    // Flagged for quick checkout but switched off or removed, and earlier by name than the live one.
    store(QStringLiteral("pm-a-off"), QStringLiteral("A uit"), false, true);
    // Active and flagged, so deletedAt is the one thing that keeps it out.
    store(QStringLiteral("pm-b-gone"), QStringLiteral("B weg"), true, true, true);
    store(QStringLiteral("pm-pin"), QStringLiteral("Pin"), true, false);
    store(QStringLiteral("pm-contant"), QStringLiteral("Contant"), true, false);
    EXPECT_EQ(activeIds(), (QStringList{QStringLiteral("pm-contant"), QStringLiteral("pm-pin")}));
    // Two live methods exist but neither is flagged, and no ordinary method is put forward in
    // their place.
    EXPECT_EQ(quickId(), std::nullopt);

    // "Snel 2" is stored first, yet "Snel 1" is chosen: among several flagged methods the name
    // decides.
    store(QStringLiteral("pm-snel-2"), QStringLiteral("Snel 2"), true, true);
    store(QStringLiteral("pm-snel-1"), QStringLiteral("Snel 1"), true, true);
    EXPECT_EQ(quickId(), std::optional<QString>("pm-snel-1"));
}

TEST_F(CheckoutMethodProvidersTest, AStoreErrorReachesTheCaller) {
    // Without the table the queries fail. The error has to arrive as a result that is not ok, and
    // not as an empty list that would look like a shop without payment methods.
    db.run([](AppDatabase& d) { d.connection().execute("DROP TABLE payment_methods"); });
    EXPECT_FALSE(venquil::testing::runToEnd(activeCheckoutPaymentMethods(*deps)).ok());
    EXPECT_FALSE(venquil::testing::runToEnd(quickCheckoutPaymentMethod(*deps)).ok());
}

} // namespace checkout_method_providers_test
