// Handing an e-mail to the customer API: the refusals made without a request, the request itself and how
// each answer is read.

#include "services/email/api_core_email_delivery_provider.h"
#include "support/fake_customer_api.h"
#include "support/loopback_wait.h"

#include <QCoroTask>
#include <QNetworkAccessManager>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace api_core_email_delivery_provider_test {

using venquil::testing::FakeCustomerApi;

namespace {

// Submits the same receipt e-mail through ApiCoreEmailDeliveryProvider under different conditions
// and compares the EmailSendResult. Missing configuration and a missing cloud tenant must be
// refused before anything is sent; after that, a FakeCustomerApi gives one answer per case and
// records the request; finally a closed port stands for a server that can't be reached. One helper
// supplies the arguments, so the results differ only by provider, tenant and answer.
const QString kEmailTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");

// The recipient has spaces around it on purpose: the expected body further down contains the
// trimmed address.
EmailSendResult submitReceiptEmail(ApiCoreEmailDeliveryProvider& provider,
                                   const QString& tenant = kEmailTenant) {
    return QCoro::waitFor(provider.submitQueuedEmail(
        EmailChannel::receipt, tenant, "loc-1", "device-1", "cmd-1", Json{{"bonnummer", 17}},
        QStringLiteral("  klant@example.nl "), QStringLiteral("doc-1"), std::nullopt));
}

} // namespace

// The two refusals are tested apart: first a blank address with a good tenant, then a working
// address with "tenant-1".
TEST(ApiCoreEmailDeliveryProvider, RefusesWithoutAddressOrCloudTenantWithoutARequest) {
    QNetworkAccessManager network;
    // An address of only spaces counts as missing.
    ApiCoreEmailDeliveryProvider unconfigured({QStringLiteral("  ")}, network);
    const EmailSendResult missing = submitReceiptEmail(unconfigured);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.errorCode, std::optional<QString>("email.config_missing"));

    FakeCustomerApi api;
    ApiCoreEmailDeliveryProvider provider({api.baseUrl()}, network);
    const EmailSendResult local = submitReceiptEmail(provider, QStringLiteral("tenant-1"));
    EXPECT_EQ(local.errorCode, std::optional<QString>("email.no_cloud_tenant"));
    EXPECT_EQ(local.message, std::optional<QString>(
                                 "Deze kassa is niet aan de portal gekoppeld; mailen kan hier nog niet."));
    EXPECT_TRUE(api.requests().empty());
}

TEST(ApiCoreEmailDeliveryProvider, PostsTheEmailAndReadsEachAnswer) {
    // The expected result lists, in order, success, external message id, error code and message.
    struct Case {
        int status;
        QByteArray body;
        EmailSendResult expected;
    };
    // Success follows the status: 200 with the plain text "ok" succeeds without a message id. A
    // failure takes its code and message from the JSON body if it has them; otherwise the status
    // forms the code, 500 giving email.api_http_500, and the raw body is the message.
    const std::vector<Case> cases = {
        {202, R"({"externalMessageId":"pm-1"})", {true, QStringLiteral("pm-1"), std::nullopt, std::nullopt}},
        {200, "ok", {true, std::nullopt, std::nullopt, std::nullopt}},
        {422,
         R"({"errorCode":"email.invalid_to","message":"Ongeldig adres"})",
         {false, std::nullopt, QStringLiteral("email.invalid_to"), QStringLiteral("Ongeldig adres")}},
        {500, "kapot", {false, std::nullopt, QStringLiteral("email.api_http_500"), QStringLiteral("kapot")}},
    };
    QNetworkAccessManager network;
    for (const Case& c : cases) {
        FakeCustomerApi api;
        api.respond("POST", "/customer/v1/email/receipt", {c.status, c.body});
        // The extra slash must not end up doubled in the path, or the prepared answer wouldn't
        // match.
        ApiCoreEmailDeliveryProvider provider({api.baseUrl() + "/"}, network);
        EXPECT_EQ(submitReceiptEmail(provider), c.expected) << c.status;
        ASSERT_EQ(api.requests().size(), 1u);
        const auto& request = api.requests().front();
        EXPECT_EQ(request.header("x-tenant-id"), kEmailTenant);
        EXPECT_EQ(request.header("x-location-id"), "loc-1");
        EXPECT_EQ(request.header("x-customer-actor-id"), "pos-device");
        // Comparing the dumped text checks the order of the fields as well as their values.
        EXPECT_EQ(Json::parse(request.body.toStdString()).dump(),
                  R"({"tenantId":")" + kEmailTenant.toStdString() +
                      R"(","locationId":"loc-1","deviceId":"device-1","idempotencyKey":"cmd-1",)"
                      R"("payloadJson":{"bonnummer":17},"to":"klant@example.nl","printDocumentId":"doc-1"})");
    }

    // No HTTP answer exists here, so the code names the transport and not a status.
    ApiCoreEmailDeliveryProvider unreachable({venquil::testing::closedLoopbackUrl()}, network);
    EXPECT_EQ(submitReceiptEmail(unreachable).errorCode, std::optional<QString>("email.transport_error"));
}

} // namespace api_core_email_delivery_provider_test
