/*
 * Runs update checks over HTTP against a local fake server and compares the status and message
 * they end with. The first test walks a table of manifests and HTTP statuses; the second covers
 * addresses that give no answer and a running version that cannot be compared. A failed check
 * still ends as a successful task: the failure shows only in the message of its result.
 */
#include "services/update/app_update_service.h"
#include "support/fake_update_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <gtest/gtest.h>

using namespace venquil;
using namespace venquil::testing;

namespace update_check_service_test {

TEST(AppUpdateServiceCheck, AgainstTheUpdateServer) {
    FakeUpdateServer server;
    struct Case {
        const char* running;
        QByteArray manifest;
        int status;
        UpdateGateStatus expected;
        // No value means the check must give no message; an empty string would not match.
        std::optional<QString> message;
    };
    const QString geenVerbinding = QString::fromUtf8(update_messages::kGeenVerbinding);
    // Running 1.2.0 lies below minCompatible 1.5.0 and is locked, while 1.4.2 meets no such bound
    // and is allowed. The 404 row carries a readable manifest that would offer 2.0.0 to 1.0.0, so
    // its upToDate shows that the status code counts before the body.
    const std::vector<Case> cases = {
        {"2.0.0", R"({"latest":"2.0.0"})", 200, UpdateGateStatus::upToDate, std::nullopt},
        {"1.4.2", R"({"latest":"2.0.0","releases":[{"versie":"2.0.0","punten":["Nieuw"]}]})", 200,
         UpdateGateStatus::allowed, std::nullopt},
        {"1.2.0", R"({"latest":"2.0.0","minCompatible":"1.5.0"})", 200, UpdateGateStatus::lockedIncompatible,
         QStringLiteral("Dit toestel staat op 1.2.0; updaten naar 2.0.0 kan pas vanaf 1.5.0. Neem contact op "
                        "met Venquil.")},
        {"1.0.0", R"({"nothing":true})", 200, UpdateGateStatus::upToDate,
         QString::fromUtf8(update_messages::kOnleesbaar)},
        {"1.0.0", R"({"latest":"2.0.0"})", 404, UpdateGateStatus::upToDate, geenVerbinding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest.toStdString());
        // The request log starts empty for each case, so the count of one below belongs to this
        // check alone.
        FakeUpdateServer fresh;
        fresh.publishManifest(c.manifest, c.status);
        const AppUpdateService service(httpUpdateManifestLoader(fresh.manifestUrl()),
                                       QString::fromUtf8(c.running));
        const TaskOutcome<UpdateCheckResult> result = runToEnd(service.check());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.expected);
        EXPECT_EQ(result->message, c.message);
        // One request also after a 404 or an unreadable manifest: a failed check is not retried.
        ASSERT_EQ(fresh.requests().size(), 1u);
        EXPECT_EQ(fresh.requests().front().method, QStringLiteral("GET"));
    }
    (void)server;
}

TEST(AppUpdateServiceCheck, UnreachableAndRefusedAddresses) {
    FakeUpdateServer server;
    server.publishManifest(R"({"latest":"9.0.0"})");
    const QString geenVerbinding = QString::fromUtf8(update_messages::kGeenVerbinding);
    // Plain http to a host that is not loopback: refused without a request.
    const AppUpdateService plain(
        httpUpdateManifestLoader(QStringLiteral("http://downloads.example.nl/m.json")),
        QStringLiteral("1.0.0"));
    const TaskOutcome<UpdateCheckResult> refused = runToEnd(plain.check());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, geenVerbinding);
    EXPECT_TRUE(server.requests().empty());

    // A server that never answers ends at the time limit.
    server.respond(QStringLiteral("GET"), QStringLiteral("/hang.json"),
                   CannedResponse{200, {}, "application/json", true});
    const AppUpdateService hanging(
        httpUpdateManifestLoader(server.baseUrl() + QStringLiteral("/hang.json"), nullptr, 300),
        QStringLiteral("1.0.0"));
    const TaskOutcome<UpdateCheckResult> timedOut = runToEnd(hanging.check());
    ASSERT_TRUE(timedOut);
    EXPECT_EQ(timedOut->message, geenVerbinding);

    // An unknown running version does not even load the manifest.
    server.clearRequests();
    // This address does serve a manifest, so an empty log afterwards means that the version was
    // turned down before any loading.
    const AppUpdateService unknown(httpUpdateManifestLoader(server.manifestUrl()), QStringLiteral("dev"));
    const TaskOutcome<UpdateCheckResult> noVersion = runToEnd(unknown.check());
    EXPECT_EQ(noVersion->message, QString::fromUtf8(update_messages::kOnbekendeVersie));
    EXPECT_TRUE(server.requests().empty());
}

} // namespace update_check_service_test
