#pragma once

// The frame of the sales page: which screen the device shows (kitchen display, kiosk or the sales layout),
// the role label, the compact bottom bar and its enables, which layers of the body are present, the LAN
// banner, the sign-in gate and user menu models, the exit dialog's texts and the notice colours. QML creates
// `PosPageFrame { page: root.page }`; everything it shows is read from the page, its session and the LAN
// values.

#include "app/sales/frame/pos_top_bar.h"
#include "app/sales/page/pos_page_watch.h"

#include "core/network/join/satellite_join_state.h"
#include "core/network/ui/hub_network_status_banner.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QTimer;

namespace venquil {

class PosLoginGateModel;
class PosShellPageState;
class PosShellState;
class PosUserMenuModel;
class VenquilNetworkProviders;
struct VenquilUserContext;
enum class PosLayoutMode;
enum class VenquilNavigationTarget;

// "Owner Admin" for the system-owner session; else the local role's name (trimmed, empty counts as none);
// else by role: "Admin", "Manager", "Kassier".
QString posShellRoleLabel(const VenquilUserContext& context, const std::optional<QString>& roleName);

// The compact bottom bar is shown on a register that is no kiosk, on the sales target, in the compact layout.
bool posShowsCompactBottomBar(bool kiosk, VenquilNavigationTarget target, PosLayoutMode layoutMode);

// The enables of the compact bottom bar's four buttons.
struct PosCompactBottomBarEnables {
    bool journal = false;
    bool tables = false;
    bool actions = false;
    bool checkout = false;

    bool operator==(const PosCompactBottomBarEnables&) const = default;
};
PosCompactBottomBarEnables posCompactBottomBarEnables(const PosShellState& state);

// The floating notice's colours by kind ("error", "warning", else the brand snack-bar look).
struct PosNoticeColors {
    QRgb background = 0;
    QRgb text = 0;

    bool operator==(const PosNoticeColors&) const = default;
};
PosNoticeColors posNoticeColors(const QString& kind, bool dark);

// How long the session's feedback shows: 1400 ms, but an error or a warning stays long enough to be read
// (4 s at least, 2 s plus 60 ms a character, at most 15 s), unless a tap closes it before.
int posFeedbackNoticeDurationMs(const QString& text, const QString& kind);
// The notice kind of a feedback kind: "error" and "warning" stay, every other kind is "default".
QString posFeedbackNoticeKind(const QString& feedbackKind);

class PosPageFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/controls/login/pos_login_gate.h")
    Q_MOC_INCLUDE("app/controls/login/pos_user_menu.h")

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    // Written by the page: the window's logical width and device pixel ratio (the overlays' offsets).
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY changed)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY changed)

    Q_PROPERTY(bool isKds READ isKds NOTIFY changed)
    Q_PROPERTY(bool isKiosk READ isKiosk NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool commandLoadingVisible READ commandLoadingVisible NOTIFY changed)
    Q_PROPERTY(bool searchResultsVisible READ searchResultsVisible NOTIFY changed)
    Q_PROPERTY(bool operatorPresent READ operatorPresent NOTIFY changed)
    Q_PROPERTY(bool salesTarget READ salesTarget NOTIFY changed)

    Q_PROPERTY(bool showsBottomBar READ showsBottomBar NOTIFY changed)
    Q_PROPERTY(bool journalEnabled READ journalEnabled NOTIFY changed)
    Q_PROPERTY(bool tablesEnabled READ tablesEnabled NOTIFY changed)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)
    Q_PROPERTY(bool checkoutEnabled READ checkoutEnabled NOTIFY changed)
    // The bottom bar's icons (as the function bar draws them).
    Q_PROPERTY(QString journalIcon READ journalIcon CONSTANT)
    Q_PROPERTY(QString tablesIcon READ tablesIcon CONSTANT)
    Q_PROPERTY(QString actionsIcon READ actionsIcon CONSTANT)
    Q_PROPERTY(QString checkoutIcon READ checkoutIcon CONSTANT)
    Q_PROPERTY(double topBarHeight READ topBarHeight CONSTANT)
    Q_PROPERTY(double bottomBarHeight READ bottomBarHeight CONSTANT)
    Q_PROPERTY(double bottomBarSpacing READ bottomBarSpacing CONSTANT)

    Q_PROPERTY(double searchDropdownLeft READ searchDropdownLeft NOTIFY changed)
    Q_PROPERTY(double dropdownWidth READ dropdownWidth NOTIFY changed)
    Q_PROPERTY(double userMenuLeft READ userMenuLeft NOTIFY changed)

    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY changed)
    Q_PROPERTY(QString bannerLabel READ bannerLabel NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(QStringList bannerHints READ bannerHints NOTIFY changed)
    Q_PROPERTY(bool bannerShowsSpinner READ bannerShowsSpinner NOTIFY changed)
    Q_PROPERTY(QString bannerButtonText READ bannerButtonText NOTIFY changed)
    Q_PROPERTY(QColor bannerBackground READ bannerBackground NOTIFY changed)
    Q_PROPERTY(QColor bannerForeground READ bannerForeground NOTIFY changed)

    Q_PROPERTY(bool screensaverApplies READ screensaverApplies NOTIFY changed)
    Q_PROPERTY(bool screensaverShown READ screensaverShown NOTIFY changed)
    Q_PROPERTY(QString screensaverHint READ screensaverHint NOTIFY changed)

    Q_PROPERTY(PosLoginGateModel* loginGate READ loginGate NOTIFY pageChanged)
    Q_PROPERTY(PosUserMenuModel* userMenu READ userMenu NOTIFY pageChanged)
    Q_PROPERTY(QObject* networkProviders READ networkProviders NOTIFY pageChanged)

    Q_PROPERTY(bool exitDialogOpen READ exitDialogOpen NOTIFY changed)
    Q_PROPERTY(QString exitTitle READ exitTitle CONSTANT)
    Q_PROPERTY(QString exitText READ exitText CONSTANT)
    Q_PROPERTY(QString exitCancelText READ exitCancelText CONSTANT)
    Q_PROPERTY(QString exitConfirmText READ exitConfirmText CONSTANT)

    Q_PROPERTY(QColor noticeBackground READ noticeBackground NOTIFY changed)
    Q_PROPERTY(QColor noticeTextColor READ noticeTextColor NOTIFY changed)

public:
    explicit PosPageFrame(QObject* parent = nullptr);
    ~PosPageFrame() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);
    void setPage(PosShellPageState* page);

    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double width);
    double devicePixelRatio() const { return _devicePixelRatio; }
    void setDevicePixelRatio(double ratio);

    QString deviceType() const;
    bool isKds() const { return deviceType() == QLatin1String("kds"); }
    bool isKiosk() const { return deviceType() == QLatin1String("kiosk"); }
    bool isLoading() const;
    bool commandLoadingVisible() const;
    bool searchResultsVisible() const;
    bool operatorPresent() const;
    bool salesTarget() const;

    bool showsBottomBar() const;
    PosCompactBottomBarEnables bottomBarEnables() const;
    bool journalEnabled() const { return bottomBarEnables().journal; }
    bool tablesEnabled() const { return bottomBarEnables().tables; }
    bool actionsEnabled() const { return bottomBarEnables().actions; }
    bool checkoutEnabled() const { return bottomBarEnables().checkout; }
    static QString journalIcon() { return QStringLiteral("\u21BA"); }
    static QString tablesIcon() { return QStringLiteral("\u22A4"); }
    static QString actionsIcon() { return QStringLiteral("\u229E"); }
    static QString checkoutIcon() { return QStringLiteral("\u25AD"); }
    static double topBarHeight() { return TopBarMeasures::kHeight; }
    static double bottomBarHeight() { return 106; }
    static double bottomBarSpacing() { return 6; }

    TopBarLayout topBarLayout() const;
    double searchDropdownLeft() const { return topBarLayout().searchDropdownLeft; }
    double dropdownWidth() const { return topBarLayout().dropdownWidth; }
    double userMenuLeft() const { return topBarLayout().userMenuLeft; }

    const HubNetworkStatusBannerModel& banner() const { return _banner; }
    bool bannerShown() const;
    QString bannerLabel() const { return _banner.label; }
    QString bannerText() const { return _banner.text; }
    QStringList bannerHints() const { return _banner.hints; }
    bool bannerShowsSpinner() const { return _banner.showsSpinner; }
    QString bannerButtonText() const;
    QColor bannerBackground() const;
    QColor bannerForeground() const;

    bool screensaverApplies() const;
    bool screensaverShown() const;
    QString screensaverHint() const;

    PosLoginGateModel* loginGate() const { return _loginGate; }
    PosUserMenuModel* userMenu() const { return _userMenu; }
    QObject* networkProviders() const;

    bool exitDialogOpen() const;
    static QString exitTitle() { return QStringLiteral("Venquil afsluiten"); }
    static QString exitText() { return QStringLiteral("Weet u zeker dat u Venquil wilt afsluiten?"); }
    static QString exitCancelText() { return QStringLiteral("Annuleren"); }
    static QString exitConfirmText() { return QStringLiteral("Afsluiten"); }

    QColor noticeBackground() const;
    QColor noticeTextColor() const;

    // The compact bottom bar's buttons.
    Q_INVOKABLE void journalTapped();
    Q_INVOKABLE void tablesTapped();
    Q_INVOKABLE void actionsTapped();
    Q_INVOKABLE void checkoutTapped();
    // A tap on the transparent layer outside the user menu.
    Q_INVOKABLE void closeUserMenu();
    // The banner's button.
    Q_INVOKABLE void bannerButtonTapped();
    // Any pointer press, pan or wheel on the body while the screensaver applies.
    Q_INVOKABLE void pointerActivity();
    // The login gate's exit button.
    Q_INVOKABLE void loginGateExit();

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    void attach();
    void dropModels();
    void onPageChange(PosPageChange change);
    void refreshModels();
    void refreshBanner();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    QMetaObject::Connection _noticeConnection;
    bool _drawerWasOpen = false;
    bool _tablesTapKept = false; // "Tafels" tapped while a command ran
    // The sales session was starting at the last state change.
    bool _sessionLoading = false;
    // The join state at the last network change.
    std::optional<SatelliteJoinState> _joinState;
    double _screenWidth = 1280;
    double _devicePixelRatio = 1;
    PosLoginGateModel* _loginGate = nullptr; // child
    PosUserMenuModel* _userMenu = nullptr;   // child
    HubNetworkStatusBannerModel _banner;
    HubBannerDebounceState _bannerDebounce;
    QTimer* _bannerTick = nullptr;
};

} // namespace venquil
