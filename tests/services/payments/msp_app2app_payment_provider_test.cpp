/*
 * Drives MspApp2AppPaymentProvider against a scripted channel, so the test decides when and how
 * the payment app answers. startPayment passes the attempt to the channel and reports started; the
 * outcome is picked up later through getStatus, once the event loop has delivered it. A pending
 * attempt reads as in progress, a finished one gives its outcome a single time, and after that the
 * attempt is unknown. The last test swaps in the desktop channel, whose call fails by itself.
 */
#include "services/payments/msp_app2app_payment_provider.h"

#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "support/loopback_wait.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace msp_app2app_payment_provider_test {

using venquil::testing::settled;
using venquil::testing::TempAppDatabase;

namespace {

const QString kLocation = QStringLiteral("loc-7");

// Attempts differ by id alone: order, amount and idempotency key stay the same, so tests with two
// attempts show that the id keeps them apart.
PaymentAttemptEntry attempt(const QString& id = QStringLiteral("attempt-0001")) {
    PaymentAttemptEntry a;
    a.id = id;
    a.orderId = QStringLiteral("order-1");
    a.amountCents = 1250;
    a.currency = QStringLiteral("EUR");
    a.provider = QStringLiteral("msp_app2app");
    a.idempotencyKey = QStringLiteral("idem-1");
    return a;
}

// Lets queued answers reach the provider.
void drainEvents() {
    // Turns the event loop for at least 50 ms in slices of up to 10 ms. The tests have no signal
    // to wait on for the moment the provider has taken the answer, hence a fixed period.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A native side the test answers by hand; it records every call.
class ScriptedChannel : public MspApp2AppChannel {
public:
    // The promise is kept here after invokeMethod has returned, because a QPromise destroyed
    // before finish() cancels its future.
    struct Call {
        QString method;
        Json arguments;
        std::shared_ptr<QPromise<Json>> answer;
    };

    // Returns a future that is started but unfinished; it stays so until answer() or fail() is
    // called, which is how a test holds the app open.
    QFuture<Json> invokeMethod(const QString& method, const Json& arguments) override {
        auto promise = std::make_shared<QPromise<Json>>();
        promise->start();
        calls.push_back({method, arguments, promise});
        return promise->future();
    }

    // Answers the most recent call, so an earlier call has to be answered before the next one is
    // made. Needs at least one recorded call, as back() on an empty vector is undefined.
    void answer(const Json& answer) {
        calls.back().answer->addResult(answer);
        calls.back().answer->finish();
    }
    void fail(const char* message) {
        calls.back().answer->setException(std::make_exception_ptr(std::runtime_error(message)));
        calls.back().answer->finish();
    }

    std::vector<Call> calls;
};

class MspApp2AppPaymentProviderTest : public ::testing::Test {
protected:
    // Writes the package name to the stored preferences of kLocation, the same location the
    // providers are built with. The two display modes are arguments of the upsert and play no part
    // in these tests.
    void setPackage(std::optional<QString> package) {
        db.run([package](AppDatabase& d) {
            PinColumnWrites pin;
            pin.mspApp2AppPackage = ColumnWrite<QString>::store(package);
            LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
                kLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                VenquilPosProductTileVisualMode::colorOnly, pin);
        });
    }

    PaymentProviderResult start(MspApp2AppPaymentProvider& provider,
                                const PaymentAttemptEntry& a = attempt()) {
        return settled(provider.startPayment(a)).result();
    }
    PaymentProviderStatus status(MspApp2AppPaymentProvider& provider,
                                 const PaymentAttemptEntry& a = attempt()) {
        return settled(provider.getStatus(a)).result();
    }

    TempAppDatabase db;
    // Shared with the provider, so the test can still reach the recorded calls and answer them
    // while a payment is pending.
    std::shared_ptr<ScriptedChannel> channel = std::make_shared<ScriptedChannel>();
};

// Results are compared as a whole, so an unexpected reference or error code fails a test just as a
// wrong status does.
const PaymentProviderResult kStarted{PaymentProviderStartStatus::started, std::nullopt, std::nullopt};
const PaymentProviderStatus kInProgress{PaymentProviderStatusKind::in_progress, std::nullopt, std::nullopt};
const PaymentProviderStatus kUnknown{PaymentProviderStatusKind::unknown, std::nullopt, std::nullopt};

PaymentProviderStatus failedWith(const char* reason) {
    return {PaymentProviderStatusKind::failed, std::nullopt, QString::fromLatin1(reason)};
}

} // namespace

TEST_F(MspApp2AppPaymentProviderTest, StartHandsThePaymentToTheAppOnce) {
    struct Case {
        std::optional<QString> stored;
        QString package;
    };
    // A missing or blank package name falls back to the default one, and a stored name is used
    // without its surrounding spaces.
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("com.multisafepay.pos.sunmi")},
        {QStringLiteral("   "), QStringLiteral("com.multisafepay.pos.sunmi")},
        {QStringLiteral(" com.example.pay "), QStringLiteral("com.example.pay")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package.toStdString());
        setPackage(c.stored);
        channel->calls.clear();
        // The cases share one attempt id, and the previous case left it pending; a new provider
        // starts without that pending attempt.
        MspApp2AppPaymentProvider provider(db.database(), kLocation, channel);

        EXPECT_EQ(start(provider), kStarted);
        EXPECT_EQ(status(provider), kInProgress);
        // A second start while the app is open opens it no second time.
        EXPECT_EQ(start(provider), kStarted);
        ASSERT_EQ(channel->calls.size(), 1u);
        EXPECT_EQ(channel->calls[0].method, QStringLiteral("startPayment"));
        // The app gets the idempotency key as its orderId, while the real order id appears just in
        // the description. Comparing the dumped text also fixes the order of the keys.
        EXPECT_EQ(
            QString::fromStdString(channel->calls[0].arguments.dump()),
            QStringLiteral(R"({"packageName":"%1","orderId":"idem-1","amountCents":1250,"currency":"EUR",)"
                           R"("description":"Bestelling order-1"})")
                .arg(c.package));
    }
}

TEST_F(MspApp2AppPaymentProviderTest, TheAppAnswerIsReadBackOnce) {
    struct Case {
        const char* name;
        Json answer;
        PaymentProviderStatus status;
    };
    const PaymentProviderStatus paid{PaymentProviderStatusKind::completed, QStringLiteral("idem-1"),
                                     std::nullopt};
    // The status has to be a JSON number: 471 and 471.0 both mean paid, the text "471" does not.
    // Numbers outside the table's paid, cancelled and declined codes, a missing status and a null
    // answer all end as msp_app2app.exception, and the app's message is not passed on.
    const std::vector<Case> cases = {
        {"paid", Json::parse(R"({"status":471,"message":"ok"})"), paid},
        {"paid as a float", Json::parse(R"({"status":471.0})"), paid},
        {"cancelled", Json::parse(R"({"status":17,"message":"Geannuleerd"})"),
         failedWith("msp_app2app.cancelled")},
        {"declined", Json::parse(R"({"status":88})"), failedWith("msp_app2app.declined")},
        {"other status", Json::parse(R"({"status":875})"), failedWith("msp_app2app.exception")},
        {"no status", Json::parse(R"({"message":"kapot"})"), failedWith("msp_app2app.exception")},
        {"status as text", Json::parse(R"({"status":"471"})"), failedWith("msp_app2app.exception")},
        {"no answer", Json(), failedWith("msp_app2app.exception")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MspApp2AppPaymentProvider provider(db.database(), kLocation, channel);
        start(provider);
        channel->answer(c.answer);
        // The answer reaches the provider through the event loop; without this turn the status
        // below could still be in progress.
        drainEvents();
        EXPECT_EQ(status(provider), c.status);
        // The first read took the outcome away, so the second finds nothing for this attempt.
        EXPECT_EQ(status(provider), kUnknown);
    }
}

TEST_F(MspApp2AppPaymentProviderTest, AFailedCallIsReadBackAsError) {
    MspApp2AppPaymentProvider provider(db.database(), kLocation, channel);
    start(provider);
    channel->fail("PlatformException(app_missing)");
    drainEvents();
    // A call that throws gets its own code, apart from the msp_app2app.exception given for an
    // answer that cannot be used.
    EXPECT_EQ(status(provider), failedWith("msp_app2app.error"));
    EXPECT_EQ(status(provider), kUnknown);
}

TEST_F(MspApp2AppPaymentProviderTest, EachAttemptHasItsOwnPendingAnswer) {
    MspApp2AppPaymentProvider provider(db.database(), kLocation, channel);
    EXPECT_EQ(status(provider, attempt(QStringLiteral("never-started"))), kUnknown);
    start(provider, attempt(QStringLiteral("a-1")));
    // Answered before a-2 starts, since answer() goes to the latest call. The provider sees it
    // after a-2 has begun and must still file it under a-1.
    channel->answer(Json::parse(R"({"status":88})"));
    start(provider, attempt(QStringLiteral("a-2")));
    drainEvents();
    EXPECT_EQ(channel->calls.size(), 2u);
    EXPECT_EQ(status(provider, attempt(QStringLiteral("a-2"))), kInProgress);
    EXPECT_EQ(status(provider, attempt(QStringLiteral("a-1"))), failedWith("msp_app2app.declined"));
    EXPECT_NO_THROW(settled(provider.cancelPayment(attempt(QStringLiteral("a-2")))).waitForFinished());
    // Cancelling neither throws nor drops the pending payment. It also shows that reading an
    // in-progress status does not use it up.
    EXPECT_EQ(status(provider, attempt(QStringLiteral("a-2"))), kInProgress);
}

TEST_F(MspApp2AppPaymentProviderTest, WithoutThePaymentAppTheAttemptFailsWithError) {
    auto desktop = std::make_shared<DesktopMspApp2AppChannel>();
    auto call = desktop->startPayment(1250, QStringLiteral("Bestelling order-1"), QStringLiteral("idem-1"),
                                      QString::fromLatin1(MspApp2AppPaymentProvider::kDefaultPackage));
    // The desktop channel fails right away, without an event-loop turn; waitForFinished() then
    // rethrows the stored exception.
    ASSERT_TRUE(call.isFinished());
    try {
        call.waitForFinished();
        ADD_FAILURE() << "the desktop channel answered";
    } catch (const std::exception& error) {
        EXPECT_TRUE(
            QString::fromUtf8(error.what()).startsWith(QStringLiteral("msp_app2app.not_available: ")));
    }

    MspApp2AppPaymentProvider provider(db.database(), kLocation, desktop);
    // A failing channel does not change the result of the start: the error comes out at the next
    // status read.
    EXPECT_EQ(start(provider), kStarted);
    drainEvents();
    EXPECT_EQ(status(provider), failedWith("msp_app2app.error"));
}

} // namespace msp_app2app_payment_provider_test
