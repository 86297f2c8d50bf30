#pragma once

// View model of the side drawer (VenquilAppDrawer.qml): the menu in three sections, the brand row's two
// switches, the device badge and the collapsible support details. While the drawer is open it reads the
// stored device registration and the LAN addresses again at once and every 45 seconds.

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/sales/page/operational_status_labels.h"
#include "app/sales/page/pos_page_watch.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace venquil {

class PosShellPageState;
class VenquilSettingsMutationService;

class VenquilAppDrawerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY changed)

    // Entries: {id, label, icon, target, objectName, enabled, selected}.
    Q_PROPERTY(QVariantList generalEntries READ generalEntries NOTIFY changed)
    Q_PROPERTY(QVariantList managementEntries READ managementEntries NOTIFY changed)
    Q_PROPERTY(QVariantList systemEntries READ systemEntries NOTIFY changed)
    Q_PROPERTY(bool reportsNoteShown READ reportsNoteShown NOTIFY changed)
    Q_PROPERTY(QString reportsNote READ reportsNote CONSTANT)

    Q_PROPERTY(bool autoReceiptPrint READ autoReceiptPrint NOTIFY changed)
    Q_PROPERTY(QString receiptToggleTooltip READ receiptToggleTooltip NOTIFY changed)
    Q_PROPERTY(bool darkTheme READ darkTheme NOTIFY changed)
    Q_PROPERTY(QString themeToggleTooltip READ themeToggleTooltip NOTIFY changed)

    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)

    Q_PROPERTY(bool supportExpanded READ supportExpanded WRITE setSupportExpanded NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString roleLine READ roleLine NOTIFY changed)
    Q_PROPERTY(QString organisationLine READ organisationLine NOTIFY changed)
    Q_PROPERTY(QString locationLine READ locationLine NOTIFY changed)
    Q_PROPERTY(QString portalSyncLine READ portalSyncLine NOTIFY changed)
    Q_PROPERTY(QString syncBadgeGlyph READ syncBadgeGlyph NOTIFY changed)
    Q_PROPERTY(bool syncBadgeOk READ syncBadgeOk NOTIFY changed)
    Q_PROPERTY(bool syncBadgeAlert READ syncBadgeAlert NOTIFY changed)
    Q_PROPERTY(QString lanLine READ lanLine NOTIFY changed)
    Q_PROPERTY(QString syncLine READ syncLine NOTIFY changed)
    // Empty when not shown.
    Q_PROPERTY(QString deviceNameLine READ deviceNameLine NOTIFY changed)
    Q_PROPERTY(QString supportIdLine READ supportIdLine NOTIFY changed)
    Q_PROPERTY(QString codeLine READ codeLine NOTIFY changed)

    Q_PROPERTY(bool toolsUnlocked READ toolsUnlocked NOTIFY changed)
    // The maintenance tools once unlocked: {id, title, subtitle, icon, objectName, danger, dividerBefore}.
    Q_PROPERTY(QVariantList toolEntries READ toolEntries CONSTANT)
    // Who may set or change the support code (the role admin, the owner login, a role with "support.access").
    Q_PROPERTY(bool mayChangeSupportCode READ mayChangeSupportCode NOTIFY changed)

    // The drawer's fixed texts and glyphs (glyphs the bundled font draws): section labels, the brand,
    // badge, support, exit and tool-section texts.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString themeGlyph READ themeGlyph NOTIFY changed)
    Q_PROPERTY(QString supportChevron READ supportChevron NOTIFY changed)

public:
    static constexpr int kReloadIntervalMs = 45000;

    explicit VenquilAppDrawerModel(QObject* parent = nullptr);
    ~VenquilAppDrawerModel() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    QVariantList generalEntries() const;
    QVariantList managementEntries() const;
    QVariantList systemEntries() const;
    bool reportsNoteShown() const;

    bool autoReceiptPrint() const;
    QString receiptToggleTooltip() const;
    bool darkTheme() const;
    QString themeToggleTooltip() const;
    Q_INVOKABLE void toggleReceipt();
    Q_INVOKABLE void toggleTheme();

    QString badgeText() const;

    bool supportExpanded() const { return _supportExpanded; }
    void setSupportExpanded(bool expanded);
    QString displayName() const;
    QString roleLine() const;
    QString organisationLine() const;
    QString locationLine() const;
    QString portalSyncLine() const;
    // "Verkoop naar portal (<environment>) — <badge>" on a register linked to a portal; empty (the line is
    // hidden, the sync line below says why) on one without.
    static QString portalSyncLineFor(CloudLink link, const QString& environment, const QString& badgeLabel);
    QString syncBadgeGlyph() const;
    bool syncBadgeOk() const;
    bool syncBadgeAlert() const;
    QString lanLine() const;
    QString syncLine() const;
    QString deviceNameLine() const;
    QString supportIdLine() const;
    QString codeLine() const;

    bool toolsUnlocked() const;
    QVariantList toolEntries() const;
    bool mayChangeSupportCode() const;
    static QVariantMap texts();
    QString themeGlyph() const;
    QString supportChevron() const;
    QString reportsNote() const { return QStringLiteral("Rapportage niet beschikbaar voor deze gebruiker."); }
    // Starts the maintenance action of a tool entry (its id).
    Q_INVOKABLE void runTool(const QString& id);

    // Reads the registration and the LAN addresses now (also what the timer does).
    Q_INVOKABLE void reloadConnectivityMeta();
    // The LAN address source; tests give fixed lists (default: the machine's interfaces).
    void setLanAddressReader(std::function<QStringList()> reader);

Q_SIGNALS:
    void changed();

private:
    bool alive() const;
    QVariantList entries(int section) const;
    StatusBadge syncBadge() const;
    // This register's hub listens: it serves the location as its main register.
    bool servesAsMainRegister() const;
    void followDrawer();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    QMetaObject::Connection _toolsConnection;
    QMetaObject::Connection _codeRightConnection;
    std::unique_ptr<VenquilSettingsMutationService> _mutations;
    std::function<QStringList()> _lanAddresses;
    std::optional<StoredDeviceRegistration> _registration;
    QStringList _addresses;
    QTimer* _timer = nullptr;
    bool _supportExpanded = false;
};

} // namespace venquil
