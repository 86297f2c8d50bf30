/*
 * Runs the e-mail settings notifier and its HTTP client against a fake API server, checking both
 * the requests that go out and the settings held afterwards. A test sets the canned answers,
 * builds a notifier through the fixture, then drives build() or save() to its end with
 * QCoro::waitFor. Loading and saving treat failure differently: a fetch that yields nothing usable
 * gives empty settings, while a failed save throws. Saves therefore go through saveCatching(),
 * which turns the exception into a value the test can inspect.
 */
#include "services/email/location_email_settings_client.h"
#include "services/settings/location_email_settings_notifier.h"
#include "support/fake_customer_api.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace location_email_settings_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;

namespace {

// Has the full 8-4-4-4-12 shape of a UUID. The first test uses the same text one digit short and
// gets the "not linked" refusal, so shortening this constant would stop the other tests before any
// request is sent.
const QString kTenant = QStringLiteral("3f2c1a9e-8b7d-4e6f-a5c4-1d2e3f4a5b6c");

PosDeviceIdentity identity(const QString& deviceId = QStringLiteral("kassa-1")) {
    return {kTenant, QStringLiteral("loc-7"), deviceId};
}

// Leaves the remaining fields unset on purpose, so that a saved body holds real values as well as
// nulls. The é also shows how text outside ASCII travels.
LocationEmailSettings sampleSettings() {
    LocationEmailSettings s;
    s.reportFromName = QStringLiteral("Café De Poort");
    s.reportDefaultRecipients = {QStringLiteral("a@example.nl"), QStringLiteral("b@example.nl")};
    s.receiptFooterText = QStringLiteral("Tot ziens!");
    return s;
}

// A save's exception, caught on the event loop (a task that throws would never end waitFor).
struct Caught {
    std::exception_ptr error;
    explicit operator bool() const { return static_cast<bool>(error); }
};

// The settings are taken by value so the coroutine frame owns them; the notifier is only
// referenced and must live until the task ends, which holds because callers wait for it at once.
QCoro::Task<Caught> saveCatching(LocationEmailSettingsNotifier& notifier, LocationEmailSettings s) {
    try {
        co_await notifier.save(std::move(s));
    } catch (...) {
        // current_exception() keeps the exception alive after the handler ends, so a test can
        // rethrow it later, more than once, to check its type and its text.
        co_return Caught{std::current_exception()};
    }
    co_return Caught{};
}

// Call this only with a filled Caught: rethrowing a null exception_ptr is undefined behaviour.
// Hence the ASSERT_TRUE on the caught error ahead of it in the tests.
QString messageOf(const Caught& caught) {
    try {
        std::rethrow_exception(caught.error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

class LocationEmailSettingsTest : public ::testing::Test {
protected:
    // A nullopt baseUrl stands for a device without a configured address. The returned notifier
    // lives in the test body, so it is destroyed before the fixture's network manager that its
    // client was given.
    std::unique_ptr<LocationEmailSettingsNotifier>
    notifier(std::optional<QString> baseUrl, PosDeviceIdentity id = identity(), int timeoutMs = 15000) {
        auto client = std::make_shared<LocationEmailSettingsClient>(network, std::move(baseUrl), timeoutMs);
        return std::make_unique<LocationEmailSettingsNotifier>(client, std::move(id));
    }

    QNetworkAccessManager network;
    FakeCustomerApi api;
};

} // namespace

// A blank address counts the same as none, and a tenant id that isn't a complete UUID counts as
// not linked. In both situations build() quietly ends with empty settings, while save() throws a
// text that tells the user which of the two is missing.
TEST_F(LocationEmailSettingsTest, WithoutBaseUrlOrCloudTenantNothingIsRequested) {
    struct Case {
        std::optional<QString> baseUrl;
        QString tenantId;
        QString saveError;
    };
    const QString noUrl = QStringLiteral("Geen Customer API basis-URL ingesteld op dit device.");
    const QString notLinked = QStringLiteral(
        "Deze kassa is niet zelf aan de portal gekoppeld. Stel e-mail in op de hoofdkassa of in de portal.");
    const std::vector<Case> cases = {
        {std::nullopt, kTenant, noUrl},
        {QStringLiteral("   "), kTenant, noUrl},
        {api.baseUrl(), QStringLiteral("tenant-demo"), notLinked},
        {api.baseUrl(), QStringLiteral("3f2c1a9e-8b7d-4e6f-a5c4-1d2e3f4a5b6"), notLinked},
    };
    for (const auto& c : cases) {
        auto id = identity();
        id.tenantId = c.tenantId;
        auto n = notifier(c.baseUrl, id);
        EXPECT_EQ(QCoro::waitFor(n->build()), LocationEmailSettings::empty());
        EXPECT_FALSE(n->isLoading());
        const auto error = QCoro::waitFor(saveCatching(*n, sampleSettings()));
        ASSERT_TRUE(error);
        EXPECT_EQ(messageOf(error), c.saveError);
        EXPECT_EQ(n->value(), LocationEmailSettings::empty());
    }
    // The server is shared by all rows, so this one check at the end also covers the two rows that
    // do carry its address and fail on the tenant id alone.
    EXPECT_TRUE(api.requests().empty());
}

TEST_F(LocationEmailSettingsTest, BuildFetchesWithHeadersAndEncodedDeviceId) {
    api.respondJson("GET", "/customer/v1/email-settings", 200,
                    R"({"reportFromName":"Café","reportReplyTo":null,"reportDefaultRecipients":["x@y.nl",3],)"
                    R"("logoUrl":"https://cdn/logo.png"})");
    // Both trailing slashes must go, or the target would not start with a single slash. The device
    // id needs escaping: the space becomes %20 and & becomes %26, since a bare & would start a new
    // query parameter.
    auto n = notifier(api.baseUrl() + "//", identity(QStringLiteral("kassa 1&b")));
    QSignalSpy changed(n.get(), &LocationEmailSettingsNotifier::changed);
    // The notifier already counts as loading before build() is called, so a screen can't mistake
    // the initial empty value for a fetched one.
    EXPECT_TRUE(n->isLoading());
    const auto settings = QCoro::waitFor(n->build());

    ASSERT_EQ(api.requests().size(), 1u);
    const auto& request = api.requests()[0];
    EXPECT_EQ(request.method, QStringLiteral("GET"));
    EXPECT_EQ(request.target, QStringLiteral("/customer/v1/email-settings?deviceId=kassa%201%26b"));
    EXPECT_EQ(request.header("accept"), QStringLiteral("application/json"));
    EXPECT_EQ(request.header("x-tenant-id"), kTenant);
    EXPECT_EQ(request.header("x-location-id"), QStringLiteral("loc-7"));
    EXPECT_EQ(request.header("x-customer-actor-id"), QStringLiteral("pos-device"));

    LocationEmailSettings expected;
    expected.reportFromName = QStringLiteral("Café");
    expected.reportDefaultRecipients = {QStringLiteral("x@y.nl")};
    expected.logoUrl = QStringLiteral("https://cdn/logo.png");
    EXPECT_EQ(settings, expected);
    EXPECT_EQ(n->value(), expected);
    EXPECT_EQ(n->reportFromName(), QStringLiteral("Café"));
    EXPECT_FALSE(n->isLoading());
    EXPECT_GE(changed.count(), 1);
}

// A 404 is empty even though its body would parse, so the status counts. A number as
// reportFromName spoils the whole answer, unlike a number among the recipients, which is merely
// dropped.
TEST_F(LocationEmailSettingsTest, BadAnswersFetchAsEmpty) {
    const std::vector<CannedResponse> answers = {
        {404, R"({"reportFromName":"x"})"},
        {200, R"(["not", "an", "object"])"},
        {200, "niet json"},
        {200, R"({"reportFromName": 12})"},
    };
    for (const auto& answer : answers) {
        // A new server for each answer starts with no requests, so a count of one also shows that
        // a bad answer isn't tried again.
        FakeCustomerApi server;
        server.respond("GET", "/customer/v1/email-settings", answer);
        auto n = notifier(server.baseUrl());
        EXPECT_EQ(QCoro::waitFor(n->build()), LocationEmailSettings::empty()) << answer.body.toStdString();
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(LocationEmailSettingsTest, SaveSendsIdsFirstThenEverySettingAndHoldsThem) {
    api.respondJson("PUT", "/customer/v1/email-settings", 200, R"({"reportFromName":"ignored"})");
    auto n = notifier(api.baseUrl());
    const auto error = QCoro::waitFor(saveCatching(*n, sampleSettings()));
    EXPECT_FALSE(error);

    ASSERT_EQ(api.requests().size(), 1u);
    const auto& request = api.requests()[0];
    EXPECT_EQ(request.method, QStringLiteral("PUT"));
    EXPECT_EQ(request.target, QStringLiteral("/customer/v1/email-settings"));
    EXPECT_EQ(request.header("content-type"), QStringLiteral("application/json"));
    EXPECT_EQ(request.header("accept"), QStringLiteral("application/json"));
    EXPECT_EQ(request.header("x-tenant-id"), kTenant);
    EXPECT_EQ(request.header("x-location-id"), QStringLiteral("loc-7"));
    EXPECT_EQ(request.header("x-customer-actor-id"), QStringLiteral("pos-device"));
    // Compared as exact text, so key order is part of the check: the three ids, then the settings.
    // Unset fields are sent as null instead of being left out, and é goes out as plain UTF-8, not
    // as an escape.
    EXPECT_EQ(request.body.toStdString(),
              std::string(R"({"tenantId":")") + kTenant.toStdString() +
                  R"(","locationId":"loc-7","deviceId":"kassa-1","reportFromName":"Café De Poort",)"
                  R"("reportReplyTo":null,"reportDefaultRecipients":["a@example.nl","b@example.nl"],)"
                  R"("reportSubjectTemplate":null,"receiptSubjectTemplate":null,"receiptIntroText":null,)"
                  R"("receiptFooterText":"Tot ziens!","logoUrl":null})");
    // The held value is what was sent, not the reply, which said "ignored". Saving also ends the
    // loading state, although build() never ran here.
    EXPECT_EQ(n->value(), sampleSettings());
    EXPECT_FALSE(n->isLoading());
}

// The server's own message is used when it is text. An object with a null or absent message gives
// the fixed fallback, and a body that isn't an object gives the status, as in "HTTP 500".
TEST_F(LocationEmailSettingsTest, RefusedSaveThrowsTheMessageAndKeepsTheState) {
    struct Case {
        int status;
        QByteArray body;
        QString message;
    };
    const std::vector<Case> cases = {
        {422, R"({"message":"Ongeldig e-mailadres"})", QStringLiteral("Ongeldig e-mailadres")},
        {400, R"({"message":null})", QStringLiteral("Onbekende fout")},
        {409, R"({})", QStringLiteral("Onbekende fout")},
        {500, R"(["boom"])", QStringLiteral("HTTP 500")},
    };
    for (const auto& c : cases) {
        FakeCustomerApi server;
        server.respondJson("GET", "/customer/v1/email-settings", 200, R"({"logoUrl":"https://cdn/a.png"})");
        server.respondJson("PUT", "/customer/v1/email-settings", c.status, c.body);
        auto n = notifier(server.baseUrl());
        // Loading first gives a state that isn't empty (just a logo), so a save that cleared the
        // value or stored the new settings too early would show up.
        const auto before = QCoro::waitFor(n->build());
        const auto error = QCoro::waitFor(saveCatching(*n, sampleSettings()));
        ASSERT_TRUE(error) << c.status;
        EXPECT_THROW(std::rethrow_exception(error.error), LocationEmailSettingsError);
        EXPECT_EQ(messageOf(error), c.message);
        EXPECT_EQ(n->value(), before);
    }
}

// The number 42 is valid JSON of the wrong type and the HTML isn't JSON at all; in both cases the
// caller of save() receives the JSON library's exception, not a LocationEmailSettingsError.
TEST_F(LocationEmailSettingsTest, NonTextMessageOrNonJsonErrorBodyFailsWithTheDecodingError) {
    for (const QByteArray& body : {QByteArray(R"({"message": 42})"), QByteArray("<html>oops</html>")}) {
        FakeCustomerApi server;
        server.respondJson("PUT", "/customer/v1/email-settings", 502, body);
        auto n = notifier(server.baseUrl());
        const auto error = QCoro::waitFor(saveCatching(*n, sampleSettings()));
        ASSERT_TRUE(error);
        EXPECT_THROW(std::rethrow_exception(error.error), nlohmann::json::exception);
    }
}

TEST_F(LocationEmailSettingsTest, NoAnswerInTimeFetchesEmptyAndFailsTheSave) {
    api.respond("GET", "/customer/v1/email-settings", CannedResponse{.hang = true});
    api.respond("PUT", "/customer/v1/email-settings", CannedResponse{.hang = true});
    // The 200 ms limit replaces the 15 second default, as both calls below have to wait it out.
    auto n = notifier(api.baseUrl(), identity(), 200);
    EXPECT_EQ(QCoro::waitFor(n->build()), LocationEmailSettings::empty());
    const auto error = QCoro::waitFor(saveCatching(*n, sampleSettings()));
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error.error), CustomerApiTransportError);
}

TEST_F(LocationEmailSettingsTest, NewIdentityFetchesAgain) {
    api.respondJson("GET", "/customer/v1/email-settings", 200, R"({"logoUrl":"https://cdn/a.png"})");
    auto n = notifier(api.baseUrl());
    QCoro::waitFor(n->build());
    // Created after the first build so that it counts just the signals caused by the new identity.
    QSignalSpy changed(n.get(), &LocationEmailSettingsNotifier::changed);
    n->setIdentity(identity(QStringLiteral("kassa-2")));
    ASSERT_TRUE(changed.wait(5000));
    // A changed signal may come while the fetch is still running, so waiting goes on until loading
    // ends. Each wait is bounded, so a fetch that never ends fails the test instead of hanging it.
    while (n->isLoading())
        ASSERT_TRUE(changed.wait(5000));
    ASSERT_EQ(api.requests().size(), 2u);
    EXPECT_EQ(api.requests()[1].query, QStringLiteral("deviceId=kassa-2"));
}

} // namespace location_email_settings_test
