/*
 * Checks the functions that turn sync state into badges, labels and chip colours by running tables
 * of rows through them. Each row sets a pending count, an optional error summary and an optional
 * last success, and the rows with several conditions at once show which rule wins. Ages are
 * counted back from one fixed moment that the tests also pass in as the current time, so the
 * limits hold to the second. Inputs are in UTC, while the expected timestamps are Amsterdam time.
 */
#include "app/branding/venquil_app_theme.h"
#include "app/sales/page/operational_status_labels.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace operational_status_labels_test {

// Noon UTC in winter is 13:00 in Amsterdam, which explains the one-hour shift in the expected
// labels below. Moving this date into summer time would change those texts.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// For example, ago(3 * kDay) is 13 December 12:00 UTC, shown as "13-12 2026 13:00".
QDateTime ago(qint64 seconds) {
    return kNow.addSecs(-seconds);
}

// In seconds, the unit that addSecs takes.
constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;

// One row for the drawer's badge. In the expected badge the first flag is true where the register
// warns and the last flag where the sync is in order; no row sets both, and a business without a
// portal sets neither.
struct BadgeCase {
    const char* name;
    SyncOutboxStatus outbox;
    CloudLink link;
    StatusBadge expected;
    // Last and with a default, so that just the rows about a main register need to spell it out.
    bool servesAsMainRegister = false;
};

// The rows pin down the order of the rules: a build without the cloud API comes first, then a
// business without a portal, then pending sales, then a failure without any success, then the age
// of the last success. The "boom" row has both pending sales and an error, and the pending sales
// win.
TEST(OperationalStatusLabelsTest, CloudSyncBadgeTakesTheFirstRuleThatApplies) {
    // The age limit is three full days. At exactly 72 hours the success counts as old; at 71
    // hours, 13 December 13:00 UTC, it is still recent and shows as 14:00 local time.
    const BadgeCase cases[] = {
        {"no customer API",
         {5, std::nullopt, ago(kHour)},
         CloudLink::notInBuild,
         {true, "cloud_off", "Geen cloud-API in deze build", false}},
        {"business without a portal: no warning, even with pending sales",
         {5, std::nullopt, ago(kHour)},
         CloudLink::localBusiness,
         {false, "cloud_off", "Lokale kassa, niet gekoppeld aan een portal", false}},
        {"the main register of a business without a portal says so, as its top bar does",
         {5, std::nullopt, ago(kHour)},
         CloudLink::localBusiness,
         {false, "hub", "Hoofdkassa, niet gekoppeld aan een portal", false},
         true},
        {"being the main register changes nothing for a register with a portal",
         {0, std::nullopt, ago(2 * kDay + 23 * kHour)},
         CloudLink::portal,
         {false, "cloud_done", "Verkopensync naar cloud: recent OK (13-12 2026 14:00)", true},
         true},
        {"five pending, success 3 hours ago",
         {5, std::nullopt, ago(3 * kHour)},
         CloudLink::portal,
         {true, "cloud_upload", "5 verkopen/regels nog niet naar cloud (3 u geleden)", false}},
        {"pending without any success",
         {2, QStringLiteral("boom"), std::nullopt},
         CloudLink::portal,
         {true, "cloud_upload", "2 verkopen/regels nog niet naar cloud (geen succes)", false}},
        {"failure without success keeps the summary untrimmed",
         {0, QStringLiteral(" time-out "), std::nullopt},
         CloudLink::portal,
         {true, "warning_amber", "Cloud-sync mislukt:  time-out ", false}},
        {"blank summary counts as none",
         {0, QStringLiteral("   "), std::nullopt},
         CloudLink::portal,
         {false, "cloud_off",
          "Nog geen cloud-sync geregistreerd — werk verkopen af en/of controleer internet", false}},
        {"exactly three days ago",
         {0, std::nullopt, ago(3 * kDay)},
         CloudLink::portal,
         {true, "cloud_queue",
          "Laatste gelukte cloud-sync: 13-12 2026 13:00 — controleer netwerk bij twijfel", false}},
        {"two days and 23 hours ago",
         {0, std::nullopt, ago(2 * kDay + 23 * kHour)},
         CloudLink::portal,
         {false, "cloud_done", "Verkopensync naar cloud: recent OK (13-12 2026 14:00)", true}},
    };
    for (const BadgeCase& c : cases) {
        // Names the row in a failure message, since the comparisons below share the same lines for
        // the whole table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OperationalStatusLabels::cloudSyncBadge(c.outbox, c.link, kNow, c.servesAsMainRegister),
                  c.expected);
        // The drawer's line is always the badge's label.
        EXPECT_EQ(OperationalStatusLabels::drawerSyncLine(c.outbox, c.link, kNow, c.servesAsMainRegister),
                  c.expected.label);
    }
}

// As BadgeCase, with the state of the link to the main register added. Whether the register is
// itself the main one travels inside lan here.
struct TopBarCase {
    const char* name;
    SyncOutboxStatus outbox;
    TopBarSyncInputs lan;
    CloudLink link;
    StatusBadge expected;
};

// A register that works under a main register. The last two arguments default to a good
// connection, so a row passes them just to break something: satellite(true, false, false) has the
// LAN down, satellite(true, false, true, false) has incomplete master data.
TopBarSyncInputs satellite(bool ready, bool degraded, bool healthy = true, bool inSync = true) {
    TopBarSyncInputs lan;
    lan.satelliteReady = ready;
    lan.satelliteDegraded = degraded;
    lan.lanHealthy = healthy;
    lan.masterdataInSync = inSync;
    return lan;
}

// A register on its own. portalLastSync is the last contact with the portal and is separate from
// the last success in the outbox, so a row can have one without the other.
TopBarSyncInputs standalone(std::optional<QDateTime> portalLastSync = std::nullopt) {
    TopBarSyncInputs lan;
    lan.lanHealthy = true;
    lan.portalLastSync = portalLastSync;
    return lan;
}

TopBarSyncInputs mainRegister() {
    TopBarSyncInputs lan = standalone();
    lan.servesAsMainRegister = true;
    return lan;
}

// The state towards the main register is judged before the cloud link: a ready satellite reads
// "Hoofdkassa verbonden" even in a build without the cloud API. The cloud rules decide for the
// standalone and main registers.
TEST(OperationalStatusLabelsTest, TopBarBadgeCoversTheMainRegisterBeforeTheCloud) {
    // Neither ready nor degraded, so the joining flag alone decides. Its row also has three
    // pending events and no cloud API, and both must give way to it.
    TopBarSyncInputs joining = satellite(false, false);
    joining.joiningMainRegister = true;
    // Two limits are fixed here. A satellite with pending events stays calm while its last success
    // is 20 seconds old and warns at 31 seconds. Contact with the portal counts for less than six
    // minutes: 359 seconds still reads as connected, 360 no longer does. A failure without success
    // outranks even a contact of one minute ago.
    const TopBarCase cases[] = {
        {"joining",
         {3, std::nullopt, std::nullopt},
         joining,
         CloudLink::notInBuild,
         {true, "hub", "Hoofdkassa verbinden…", false}},
        {"master data incomplete",
         {0, std::nullopt, std::nullopt},
         satellite(true, false, true, false),
         CloudLink::portal,
         {true, "sync_problem", "Sync incompleet", false}},
        {"emergency mode, nothing pending",
         {0, std::nullopt, std::nullopt},
         satellite(false, true),
         CloudLink::portal,
         {true, "cloud_off", "Hoofdkassa offline", false}},
        {"emergency mode with waiting events",
         {3, std::nullopt, std::nullopt},
         satellite(false, true),
         CloudLink::portal,
         {true, "cloud_off", "Hoofdkassa offline · 3 wachten", false}},
        {"ready but LAN down",
         {0, std::nullopt, std::nullopt},
         satellite(true, false, false),
         CloudLink::portal,
         {true, "cloud_off", "Hoofdkassa offline", false}},
        {"ready, two pending, success 20 s ago",
         {2, std::nullopt, ago(20)},
         satellite(true, false),
         CloudLink::portal,
         {false, "hub", "Hoofdkassa verbonden", true}},
        {"ready, two pending, success 31 s ago",
         {2, std::nullopt, ago(31)},
         satellite(true, false),
         CloudLink::portal,
         {true, "hourglass_top", "2 nog niet verstuurd", false}},
        {"ready, pending without success",
         {1, std::nullopt, std::nullopt},
         satellite(true, false),
         CloudLink::portal,
         {true, "hourglass_top", "1 nog niet verstuurd", false}},
        {"ready",
         {0, std::nullopt, std::nullopt},
         satellite(true, false),
         CloudLink::notInBuild,
         {false, "hub", "Hoofdkassa verbonden", true}},
        {"no customer API",
         {0, std::nullopt, std::nullopt},
         standalone(),
         CloudLink::notInBuild,
         {true, "cloud_off", "Geen cloud-API in build", false}},
        {"events in the queue",
         {4, std::nullopt, ago(kHour)},
         standalone(),
         CloudLink::portal,
         {true, "cloud_upload", "4 in sync-wachtrij", false}},
        {"standalone register of a business without a portal",
         {4, QStringLiteral("fout"), std::nullopt},
         standalone(),
         CloudLink::localBusiness,
         {false, "cloud_off", "Lokale kassa, niet gekoppeld aan een portal", false}},
        {"main register of a business without a portal",
         {0, std::nullopt, std::nullopt},
         mainRegister(),
         CloudLink::localBusiness,
         {false, "hub", "Hoofdkassa, niet gekoppeld aan een portal", false}},
        {"failure without success",
         {0, QStringLiteral("fout"), std::nullopt},
         standalone(ago(kMinute)),
         CloudLink::portal,
         {true, "warning_amber", "Sync-probleem", false}},
        {"portal reached 5 minutes ago",
         {0, std::nullopt, std::nullopt},
         standalone(ago(5 * kMinute + 59)),
         CloudLink::portal,
         {false, "cloud_done", "Portal verbonden", true}},
        {"portal reached 6 minutes ago",
         {0, std::nullopt, std::nullopt},
         standalone(ago(6 * kMinute)),
         CloudLink::portal,
         {false, "cloud_off", "Nog geen sync", false}},
        {"success three days ago",
         {0, std::nullopt, ago(3 * kDay)},
         standalone(),
         CloudLink::portal,
         {true, "cloud_queue", "Sync verouderd", false}},
        {"recent success",
         {0, std::nullopt, ago(kHour)},
         standalone(),
         CloudLink::portal,
         {false, "cloud_done", "Portal-sync OK", true}},
    };
    for (const TopBarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The main register flag is read from c.lan here, whereas cloudSyncBadge takes it as an
        // argument of its own.
        EXPECT_EQ(OperationalStatusLabels::cloudSyncBadgeTopBar(c.outbox, c.lan, c.link, kNow), c.expected);
    }
}

// An address on the register gives a portal link. Without one, a build that has no address reads
// as notInBuild whichever tenant it has, and a build that has one makes the "lokaal-" tenant a
// local business.
TEST(OperationalStatusLabelsTest, CloudLinkFollowsTheRegistersAddressAndTenant) {
    const QString cloudTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
    const QString localTenant = QStringLiteral("lokaal-7d3c");
    const struct {
        std::optional<QString> registerAddress;
        bool buildHasAddress;
        QString tenantId;
        CloudLink expected;
    } cases[] = {
        {QStringLiteral("https://api.example"), true, cloudTenant, CloudLink::portal},
        {std::nullopt, true, localTenant, CloudLink::localBusiness},
        {std::nullopt, false, localTenant, CloudLink::notInBuild},
        {std::nullopt, false, cloudTenant, CloudLink::notInBuild},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tenantId.toStdString());
        EXPECT_EQ(OperationalStatusLabels::cloudLink(c.registerAddress, c.buildHasAddress, c.tenantId),
                  c.expected);
    }
}

// Ages are cut down to whole units: 49 hours is 2 days. Hours run on past a day, so 47 hours stays
// "47 u" and does not become "1 d".
TEST(OperationalStatusLabelsTest, RelativeTimesAndTimestamps) {
    const struct {
        std::optional<QDateTime> time;
        const char* expected;
    } relative[] = {
        {std::nullopt, "geen succes"},
        {ago(49 * kHour), "2 d geleden"},
        {ago(47 * kHour), "47 u geleden"},
        {ago(kHour), "1 u geleden"},
        {ago(59 * kMinute), "59 min geleden"},
        {kNow.addSecs(90), "0 min geleden"}, // a time ahead of the clock counts as now
    };
    for (const auto& c : relative)
        EXPECT_EQ(OperationalStatusLabels::_shortRelative(c.time, kNow), QString::fromUtf8(c.expected));

    // Local time (Amsterdam): day and month first, a space before the year.
    EXPECT_EQ(
        OperationalStatusLabels::shortTimestampLocal(QDateTime(QDate(2026, 7, 5), QTime(8, 7), Qt::UTC)),
        QStringLiteral("05-07 2026 10:07"));
    // 23:30 UTC plus one hour of winter time falls on the next day and in the next month, so the
    // conversion to local time has to come before the day and month are taken. The July case above
    // adds two hours for summer time.
    EXPECT_EQ(
        OperationalStatusLabels::shortTimestampLocal(QDateTime(QDate(2026, 1, 31), QTime(23, 30), Qt::UTC)),
        QStringLiteral("01-02 2026 00:30"));
}

// The first flag picks the colour for a healthy state, the second the one for a warning, each in a
// light and a dark variant.
TEST(OperationalStatusLabelsTest, ChipBackgroundByHealth) {
    const VenquilThemeData light = venquilAppTheme(VenquilBrightness::light);
    const VenquilThemeData dark = venquilAppTheme(VenquilBrightness::dark);
    EXPECT_EQ(OperationalStatusLabels::chipBackground(light, true, false), 0xFFD8FAE8u);
    EXPECT_EQ(OperationalStatusLabels::chipBackground(dark, true, false), 0xFF14532Du);
    EXPECT_EQ(OperationalStatusLabels::chipBackground(light, false, true), 0xFFFEF3C7u);
    EXPECT_EQ(OperationalStatusLabels::chipBackground(dark, false, true), 0xFF4A2E05u);
    // With both flags off the chip takes the theme's own colour. It is compared with the theme and
    // not with a number, so a new palette leaves these two checks valid.
    EXPECT_EQ(OperationalStatusLabels::chipBackground(light, false, false),
              light.colorScheme.secondaryContainer);
    EXPECT_EQ(OperationalStatusLabels::chipBackground(dark, false, false),
              dark.colorScheme.secondaryContainer);
}

} // namespace operational_status_labels_test
