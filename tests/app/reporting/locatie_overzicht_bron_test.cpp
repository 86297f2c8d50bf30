// The location overview source of a device without a LAN role: the portal's answer through the real
// customer API client against the fake customer API on loopback, its request, and the failure texts.

#include "app/reporting/locatie_overzicht_bron.h"

#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "services/printing/print_event_publisher.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace locatie_overzicht_bron_test {

using namespace venquil;
using venquil::testing::FakeCustomerApi;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// A device is set up with its real dependencies, its customer API client pointed at a fake portal
// on loopback, and asked for today's location overview. The fake answers on kPath and records the
// requests, so the tests check both the overview read from the answer and the query and header
// sent. Answers must be registered before load(), which runs the task to its end and hands back a
// value or an error. The second test covers a failing portal, an answer of the wrong shape and a
// device without a portal address.
const QString kTenant = QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");
const QString kPath = QStringLiteral("/customer/v1/device/reporting/location-closeout");

struct Device {
    // No address becomes an empty string in the options, and the dependencies are then made
    // without a customer API client.
    explicit Device(const std::optional<QString>& baseUrl) {
        PosShellRootOptions root;
        root.customerApiBaseUrl = baseUrl.value_or(QString());
        root.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), QStringLiteral("kassa-0007-extra"),
                                          QStringLiteral("Bar"), QStringLiteral("loc-1"), kTenant, publisher,
                                          root);
    }
    // "Today" is worked out from the fixed time passed in and not from the clock, so the requested
    // period is the same on any day the test runs.
    TaskOutcome<LocatieOverzicht> load() {
        return runToEnd(laadLocatieOverzicht(
            *deps, {SalesReportPeriodPreset::today, 0, QDateTime(QDate(2026, 3, 5), QTime(14, 0))}));
    }
    // Members are destroyed in reverse order, so deps goes first and the database and publisher it
    // was built with are still there. Moving deps up would break that.
    TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
};

TEST(LocatieOverzichtBronTest, ThePortalAnswersForTheDayWithTheLocationHeader) {
    FakeCustomerApi portal;
    // The first device has a blank label, the second has neither label nor platform, and its
    // "reachable" is the text "true" instead of a boolean.
    portal.respondJson(QStringLiteral("GET"), kPath, 200,
                       R"({"totals":{"transactionCount":2,"grossCents":900},
        "devices":[{"deviceId":"kassa-0007-extra","label":" ","platform":"windows","reachable":true},
                   {"deviceId":"ab12","reachable":"true","transactionCount":1}]})");
    Device device(portal.baseUrl());
    ASSERT_NE(device.deps->customerApi, nullptr);
    EXPECT_EQ(locatieOverzichtBron(*device.deps), LocatieOverzichtBron::portal);
    const TaskOutcome<LocatieOverzicht> loaded = device.load();
    ASSERT_TRUE(loaded.ok()) << loaded.errorMessage().toStdString();
    const LocatieOverzicht& o = loaded.value();
    EXPECT_EQ(o.grossCents, 900);
    ASSERT_EQ(o.devices.size(), 2u);
    // A blank label is replaced by the platform and the first eight characters of the device id;
    // without a platform the word "Kassa" takes its place.
    EXPECT_EQ(o.devices[0].label, QStringLiteral("windows · kassa-00"));
    EXPECT_TRUE(o.devices[0].isDitApparaat);
    EXPECT_EQ(o.devices[1].label, QStringLiteral("Kassa · ab12"));
    // The text "true" does not count as reachable.
    EXPECT_FALSE(o.devices[1].reachable);
    EXPECT_TRUE(o.periodeIsVandaag);
    EXPECT_FALSE(o.vanHoofdkassa);
    // Keeps the requests for this path, so a call to another path would not disturb the count.
    std::vector<venquil::testing::RecordedRequest> asked;
    for (const auto& request : portal.requests())
        if (request.path == kPath)
            asked.push_back(request);
    ASSERT_EQ(asked.size(), 1u);
    const auto& request = asked.front();
    // Local midnight, sent in UTC: on a machine one hour ahead of UTC the query starts with
    // 2026-03-04T23. The expected text is worked out the same way, so the test holds in any time
    // zone.
    const QDateTime from(QDate(2026, 3, 5), QTime(0, 0));
    EXPECT_TRUE(request.query.startsWith(QStringLiteral("from=") +
                                         from.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH"))))
        << request.query.toStdString();
    // The colons of the time have to be percent-encoded in the query.
    EXPECT_TRUE(request.query.contains(QStringLiteral("%3A")));
    EXPECT_TRUE(request.query.contains(QStringLiteral("&to=")));
    EXPECT_EQ(request.header(QStringLiteral("x-location-id")), QStringLiteral("loc-1"));
}

TEST(LocatieOverzichtBronTest, FailuresCarryTheirTexts) {
    FakeCustomerApi portal;
    portal.respondJson(QStringLiteral("GET"), kPath, 503, "{}");
    Device failing(portal.baseUrl());
    const TaskOutcome<LocatieOverzicht> silent = failing.load();
    ASSERT_FALSE(silent.ok());
    EXPECT_EQ(silent.errorMessage(),
              QStringLiteral("De portal gaf geen antwoord. Controleer de verbinding."));

    FakeCustomerApi odd;
    // The request succeeds but "totals" is a list instead of an object. That gives a separate
    // error type, so an unreadable answer can be told from a portal that does not answer.
    odd.respondJson(QStringLiteral("GET"), kPath, 200, R"({"totals":[]})");
    Device misread(odd.baseUrl());
    const TaskOutcome<LocatieOverzicht> wrong = misread.load();
    ASSERT_FALSE(wrong.ok());
    EXPECT_TRUE(wrong.holds<LocatieOverzichtVormFout>()) << wrong.errorMessage().toStdString();

    // Without a client the load still ends in an ordinary error with its own text.
    Device offline(std::nullopt);
    EXPECT_EQ(offline.deps->customerApi, nullptr);
    const TaskOutcome<LocatieOverzicht> none = offline.load();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.errorMessage(),
              QStringLiteral("Geen verbinding met de portal ingesteld op dit apparaat."));
}

} // namespace locatie_overzicht_bron_test
