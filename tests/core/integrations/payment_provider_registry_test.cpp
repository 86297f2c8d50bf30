/*
 * Checks which payment provider a registry returns for an id, and what the manual and mock
 * providers answer when a payment is started or polled. The registry cases compare addresses, so
 * they prove which object came back and not just that its id matches. The provider cases pass in
 * attempts built by a small helper and read the returned futures directly. These tests run no
 * event loop, so the futures have to be finished by the time they are returned.
 */
#include "core/integrations/payments/mock_async_payment_provider.h"
#include "core/integrations/payments/payment_provider_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace venquil;

namespace payment_provider_registry_test {

namespace {

// A provider that is only told apart by its id and its identity.
class NamedProvider final : public PaymentProvider {
public:
    explicit NamedProvider(QString id) : _id(std::move(id)) {}
    QString providerId() const override { return _id; }
    // The future is finished on return and holds a default result. The registry tests only resolve
    // providers and never start a payment on one.
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry&) override {
        return QtFuture::makeReadyFuture(PaymentProviderResult{});
    }
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry&) override {
        return QtFuture::makeReadyFuture(PaymentProviderStatus{});
    }
    QFuture<void> cancelPayment(const PaymentAttemptEntry&) override { return QtFuture::makeReadyFuture(); }

private:
    QString _id;
};

// The reference is empty by default, which is the case where the manual provider has to make up
// its own.
PaymentAttemptEntry attempt(const QString& id, std::optional<QString> reference = std::nullopt) {
    PaymentAttemptEntry entry;
    entry.id = id;
    entry.externalReference = std::move(reference);
    return entry;
}

// Leaves both optional fields empty, so comparing against this value also checks that the provider
// filled in neither of them.
PaymentProviderStatus status(PaymentProviderStatusKind kind) {
    return PaymentProviderStatus{kind, std::nullopt, std::nullopt};
}

} // namespace

// Blank ids and the words manual, none and local lead to the built-in manual provider. The other
// ids tried must match a registered one character for character, or resolve gives null, so an
// unknown provider does not silently turn into a manual payment.
TEST(PaymentProviderRegistryTest, ResolvesExactIdsAndFallsBackToManualOnlyForManualIds) {
    PaymentProviderRegistry registry;
    auto ccv = std::make_shared<NamedProvider>(QStringLiteral("ccv_its"));
    registry.registerProvider(ccv);

    // Expect::none stands for a null result. It is unrelated to the id "none", which is expected
    // to give the manual provider.
    enum class Expect { ccv, manual, none };
    struct Case {
        QString id;
        Expect expect;
    };
    // Whitespace counts as blank only when nothing else is there: three spaces give the manual
    // provider, while " ccv_its" is not trimmed into a match and gives null. "CCV_ITS" shows that
    // case matters too.
    const std::vector<Case> cases{
        {QString(), Expect::manual},
        {QStringLiteral("   "), Expect::manual},
        {QStringLiteral("manual"), Expect::manual},
        {QStringLiteral("none"), Expect::manual},
        {QStringLiteral("local"), Expect::manual},
        {QStringLiteral("ccv_its"), Expect::ccv},
        {QStringLiteral(" ccv_its"), Expect::none},
        {QStringLiteral("CCV_ITS"), Expect::none},
        {QStringLiteral("viva"), Expect::none},
        {QStringLiteral("multisafepay"), Expect::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const PaymentProvider* resolved = registry.resolve(c.id);
        const PaymentProvider* expected = nullptr;
        if (c.expect == Expect::ccv)
            expected = ccv.get();
        else if (c.expect == Expect::manual)
            expected = &registry.manual();
        EXPECT_EQ(resolved, expected);
    }
    EXPECT_EQ(registry.manual().providerId(), QStringLiteral("manual"));
}

TEST(PaymentProviderRegistryTest, ALaterRegistrationReplacesTheEarlierOne) {
    PaymentProviderRegistry registry;
    // Both objects share one id, so only the pointer can show which of them the registry kept.
    auto first = std::make_shared<NamedProvider>(QStringLiteral("viva"));
    auto second = std::make_shared<NamedProvider>(QStringLiteral("viva"));
    registry.registerProvider(first);
    registry.registerProvider(second);
    EXPECT_EQ(registry.resolve(QStringLiteral("viva")), second.get());

    // Replacing the manual id changes the lookup but not the blank-id fallback.
    auto otherManual = std::make_shared<NamedProvider>(QStringLiteral("manual"));
    registry.registerProvider(otherManual);
    EXPECT_EQ(registry.resolve(QStringLiteral("manual")), otherManual.get());
    EXPECT_EQ(registry.resolve(QString()), &registry.manual());
}

TEST(ManualPaymentProviderTest, SucceedsAtOnceWithTheAttemptsReferenceOrItsOwn) {
    struct Case {
        const char* name;
        std::optional<QString> reference;
        QString expected;
    };
    // Without a reference the expected one is "manual-" followed by the attempt id, so pa-1 gives
    // manual-pa-1. An existing reference, here a JSON text, has to come back unchanged.
    const std::vector<Case> cases{
        {"no reference", std::nullopt, QStringLiteral("manual-pa-1")},
        {"own reference kept", QStringLiteral("{\"provider\":\"x\"}"),
         QStringLiteral("{\"provider\":\"x\"}")},
    };
    ManualPaymentProvider provider;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entry = attempt(QStringLiteral("pa-1"), c.reference);
        auto started = provider.startPayment(entry);
        // An ASSERT, because result() blocks on an unfinished future and would hang the test
        // instead of failing it.
        ASSERT_TRUE(started.isFinished());
        EXPECT_EQ(started.result(), (PaymentProviderResult{PaymentProviderStartStatus::immediate_success,
                                                           c.expected, std::nullopt}));
        auto polled = provider.getStatus(entry);
        ASSERT_TRUE(polled.isFinished());
        EXPECT_EQ(polled.result(),
                  (PaymentProviderStatus{PaymentProviderStatusKind::completed, c.expected, std::nullopt}));
        auto cancelled = provider.cancelPayment(entry);
        EXPECT_TRUE(cancelled.isFinished());
    }
}

TEST(MockAsyncPaymentProviderTest, PlaysItsScriptAndCountsCalls) {
    MockAsyncPaymentProvider provider;
    const auto scripted = attempt(QStringLiteral("pa-1"));
    const auto unscripted = attempt(QStringLiteral("pa-2"));
    // Two scripted answers serve three polls: the last one is expected to repeat once the script
    // runs out.
    provider.statusScripts[scripted.id] = {status(PaymentProviderStatusKind::in_progress),
                                           status(PaymentProviderStatusKind::completed)};
    provider.startResults[scripted.id] =
        PaymentProviderResult{PaymentProviderStartStatus::immediate_failure, QStringLiteral("ref"),
                              QStringLiteral("provider.timeout")};

    // A scripted start result is not used up, so the second call gets the same failure as the
    // first.
    EXPECT_EQ(provider.startPayment(scripted).result(), provider.startResults[scripted.id]);
    EXPECT_EQ(provider.startPayment(scripted).result(), provider.startResults[scripted.id]);
    EXPECT_EQ(provider.startPayment(unscripted).result(), PaymentProviderResult{});

    const std::vector<PaymentProviderStatusKind> expected{PaymentProviderStatusKind::in_progress,
                                                          PaymentProviderStatusKind::completed,
                                                          PaymentProviderStatusKind::completed};
    for (const auto kind : expected)
        EXPECT_EQ(provider.getStatus(scripted).result().kind, kind);
    EXPECT_EQ(provider.getStatus(unscripted).result(), status(PaymentProviderStatusKind::unknown));

    // Counts are kept per attempt id: two starts and three polls for pa-1, one of each for pa-2.
    // An id that was never used reads as 0.
    EXPECT_EQ(provider.startCallCount(scripted.id), 2);
    EXPECT_EQ(provider.statusCallCount(scripted.id), 3);
    EXPECT_EQ(provider.startCallCount(unscripted.id), 1);
    EXPECT_EQ(provider.statusCallCount(unscripted.id), 1);
    EXPECT_EQ(provider.startCallCount(QStringLiteral("never")), 0);
    EXPECT_EQ(provider.statusCallCount(QStringLiteral("never")), 0);
}

} // namespace payment_provider_registry_test
