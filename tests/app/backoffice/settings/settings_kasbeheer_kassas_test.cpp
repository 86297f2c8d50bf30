// The main register's "Kas & lade" section lists the location's registers and whether each counts its drawer
// at its Z: a real main register and two extra registers on loopback, built by the composition root. The one
// with a session reports its mode, and a change at once; the other reports none, as an older version, and
// reads "onbekend". The section is shown on the main register only, wide and narrow.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/settings/settings_general_panel_model.h"
#include "app/network/lan_e2e_fixture.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/settings/venquil_settings_providers.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

namespace settings_kasbeheer_kassas_test {

using namespace venquil;
using namespace venquil::testing;

const QByteArray kPanel = R"(import QtQuick
import Venquil.Backoffice
Item {
    required property var theContext
    SettingsGeneralPanel { anchors.fill: parent; context: theContext }
})";

QString rowText(const SettingsGeneralPanelModel& panel, const QString& deviceId) {
    for (const KasbeheerKassaRij& row : panel.kasbeheerKassaRijen())
        if (row.deviceId == deviceId)
            return row.tekst;
    return QString();
}

void setMode(PosShellSession& session, VenquilKasbeheerModus mode) {
    SystemLocationSettingsPatch changes;
    changes.kasbeheerModus = mode;
    session.settings().setLocalSystemSettings(session.settings().localSystemSettings().copyWith(changes));
}

TEST(SettingsKasbeheerKassasTest, TheMainRegisterShowsWhichRegistersCountTheirDrawer) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
    LanRegister hub(QStringLiteral("hub-main"));
    const quint16 port = lanE2eStartMainRegister(hub);
    ASSERT_NE(port, 0);
    LanE2eSatellite second(QStringLiteral("kassa-2"));
    ASSERT_NO_FATAL_FAILURE(lanE2ePairAndJoin(second, hub, port));
    // The third register runs no session, so it sends no mode: as a register of an older version.
    LanE2eSatellite third(QStringLiteral("kassa-3"));
    ASSERT_NO_FATAL_FAILURE(lanE2ePairAndJoin(third, hub, port));

    PosShellSessionOptions options;
    options.priceListsFile = QString();
    PosShellSession hubSession(*hub.deps, options);
    PosShellSession secondSession(*second.reg.deps, options);
    // Register 2 switches counting on: it tells the main register at once, not at its next health check.
    setMode(secondSession, VenquilKasbeheerModus::optioneel);

    VenquilBackofficeContext context(&hubSession, [](const QString&, int, const QString&) {});
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(
        screen.loadInline(kPanel, {{QStringLiteral("theContext"), QVariant::fromValue<QObject*>(&context)}}))
        << screen.errors().toStdString();
    QObject* panelItem = screen.findObject(QStringLiteral("settings-algemeen-panel"));
    ASSERT_NE(panelItem, nullptr);
    auto* panel = qobject_cast<SettingsGeneralPanelModel*>(panelItem->property("model").value<QObject*>());
    ASSERT_NE(panel, nullptr);
    const QString counts = QStringLiteral("Kas & lade aan, tellen optioneel: telt de lade bij het Z-rapport");
    ASSERT_TRUE(screen.waitFor(
        [&] {
            panel->refreshKasbeheerKassas();
            return rowText(*panel, QStringLiteral("kassa-2")) == counts;
        },
        10000))
        << rowText(*panel, QStringLiteral("kassa-2")).toStdString();
    // The main register's own mode as its section shows it; the silent register is unknown.
    EXPECT_EQ(rowText(*panel, QStringLiteral("hub-main")),
              QStringLiteral("Kas & lade uit: telt de lade niet bij het Z-rapport"));
    EXPECT_EQ(rowText(*panel, QStringLiteral("kassa-3")),
              QStringLiteral("Kas & lade onbekend: deze kassa meldt haar instelling niet"));
    ASSERT_EQ(panel->kasbeheerKassaRijen().size(), 3u);
    EXPECT_EQ(panel->kasbeheerKassaRijen()[0].deviceId, QStringLiteral("hub-main"));

    // On the screen, below the section's note, by name.
    screen.settle();
    const QString secondRow = QStringLiteral("settings-kasbeheer-kassa-kassa-2");
    ASSERT_TRUE(screen.waitFor([&] { return screen.find(secondRow + QStringLiteral("-tekst")) != nullptr; }));
    EXPECT_EQ(screen.property(secondRow + QStringLiteral("-tekst"), "text").toString(), counts);
    EXPECT_TRUE(screen.isShown(QStringLiteral("settings-kasbeheer-kassas-kop")));
    EXPECT_EQ(screen.property(QStringLiteral("settings-kasbeheer-kassas-kop"), "text").toString(),
              QStringLiteral("Kas & lade op de kassa's van deze locatie"));

    for (const auto& [size, name] : {std::pair(QSize(1280, 720), "settings-kasbeheer-kassas-breed"),
                                     std::pair(QSize(699, 720), "settings-kasbeheer-kassas-smal")}) {
        screen.view().resize(size);
        screen.settle();
        auto* flick = screen.find(QStringLiteral("settings-algemeen-panel"));
        QQuickItem* row = screen.find(QStringLiteral("settings-kasbeheer-kassa-kassa-3"));
        ASSERT_NE(flick, nullptr);
        ASSERT_NE(row, nullptr);
        auto* content = flick->property("contentItem").value<QQuickItem*>();
        const qreal y = row->mapToItem(content, QPointF(0, 0)).y();
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp<qreal>(y - 360, 0, maxY));
        screen.settle();
        // Every row fits the panel's width.
        const QRectF inWindow = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        EXPECT_LE(inWindow.right(), size.width()) << name;
        screen.saveScreenshot(QString::fromLatin1(name));
    }

    // Switched off on register 2: the main register follows.
    setMode(secondSession, VenquilKasbeheerModus::uit);
    ASSERT_TRUE(screen.waitFor(
        [&] {
            panel->refreshKasbeheerKassas();
            return screen.property(secondRow + QStringLiteral("-tekst"), "text").toString() ==
                   QStringLiteral("Kas & lade uit: telt de lade niet bij het Z-rapport");
        },
        10000));

    // An extra register shows its own setting only: it lists no registers.
    VenquilBackofficeContext secondContext(&secondSession, [](const QString&, int, const QString&) {});
    SettingsGeneralPanelModel secondPanel;
    secondPanel.setContext(&secondContext);
    lanSpin(200);
    EXPECT_FALSE(secondPanel.kasbeheerKassasShown());
    EXPECT_TRUE(secondPanel.kasbeheerKassaRijen().empty());
    lanSpin(100);
}

} // namespace settings_kasbeheer_kassas_test
