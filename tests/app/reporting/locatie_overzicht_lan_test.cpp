// The location overview source on a LAN: the main register answers from its own hub route's handler, and an
// extra register paired with it over loopback asks that main register; both see the same registers.

#include "app/network/lan_e2e_fixture.h"
#include "app/reporting/locatie_overzicht_bron.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace locatie_overzicht_lan_test {

using namespace venquil;
using venquil::testing::lanE2ePairAndJoin;
using venquil::testing::lanE2ePinHubPort;
using venquil::testing::LanE2eSatellite;
using venquil::testing::lanE2eStartMainRegister;
using venquil::testing::LanRegister;
using venquil::testing::lanWaitUntil;
using venquil::testing::runToEnd;

TaskOutcome<LocatieOverzicht> loadToday(PosShellDependencies& deps) {
    return runToEnd(laadLocatieOverzicht(deps, {SalesReportPeriodPreset::today, 0, QDateTime()}));
}

bool lists(const LocatieOverzicht& overview, const QString& deviceId) {
    return std::any_of(overview.devices.begin(), overview.devices.end(),
                       [&deviceId](const KassaBijdrage& device) { return device.deviceId == deviceId; });
}

TEST(LocatieOverzichtLanTest, TheMainRegisterAnswersItselfAndAnExtraRegisterAsksIt) {
    LanRegister hub(QStringLiteral("kassa-1"));
    const quint16 port = lanE2eStartMainRegister(hub);
    ASSERT_NE(port, 0);
    lanE2ePinHubPort(hub, port);

    LanE2eSatellite extra(QStringLiteral("kassa-2"));
    EXPECT_EQ(locatieOverzichtBron(*extra.reg.deps), LocatieOverzichtBron::portal);
    lanE2ePairAndJoin(extra, hub, port);
    ASSERT_TRUE(lanWaitUntil([&] { return extra.join().state == SatelliteJoinState::runtimeReady; }, 10000));

    // The main register: its own route's handler, no request.
    ASSERT_EQ(locatieOverzichtBron(*hub.deps), LocatieOverzichtBron::hoofdkassa);
    const TaskOutcome<LocatieOverzicht> own = loadToday(*hub.deps);
    ASSERT_TRUE(own.ok()) << own.errorMessage().toStdString();
    EXPECT_TRUE(own->vanHoofdkassa);
    EXPECT_TRUE(own->periodeIsVandaag);
    EXPECT_TRUE(lists(own.value(), QStringLiteral("kassa-1")));
    EXPECT_TRUE(lists(own.value(), QStringLiteral("kassa-2")));

    // The extra register: through the main register over loopback, the same registers.
    ASSERT_EQ(locatieOverzichtBron(*extra.reg.deps), LocatieOverzichtBron::viaHoofdkassa);
    const TaskOutcome<LocatieOverzicht> asked = loadToday(*extra.reg.deps);
    ASSERT_TRUE(asked.ok()) << asked.errorMessage().toStdString();
    EXPECT_TRUE(asked->vanHoofdkassa);
    EXPECT_TRUE(lists(asked.value(), QStringLiteral("kassa-1")));
    EXPECT_TRUE(lists(asked.value(), QStringLiteral("kassa-2")));
    EXPECT_EQ(asked->devices.size(), own->devices.size());

    // With the main register gone, the extra register says so instead of showing zeros.
    runToEnd(hub.notifier().stop());
    const TaskOutcome<LocatieOverzicht> gone = loadToday(*extra.reg.deps);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.errorMessage(),
              QStringLiteral("De hoofdkassa gaf geen antwoord. Controleer of die aan staat."));
}

} // namespace locatie_overzicht_lan_test
