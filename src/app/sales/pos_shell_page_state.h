#pragma once

// The state of the sales page, the home screen of every register: the page's own view state, its start-up
// chain and the page operations every part of the sales screen calls. It owns no sales rule: sales
// operations are calls of the session's PosShellController, and what the page shows is read from the
// controller's PosShellState. QML creates one per shown page (`PosShellPageState { session: … }`); its
// destruction is the page's dispose. Tests build one in C++ over a session.
//
// The operations are spread over several sources, one per area of the page (start-up, hub, background
// links, coupling, reactions, frame, sales layout, functions, navigation, search, bill); each keeps its
// private helpers and members in its own marked block below.
//
// UI thread only. Every asynchronous flow checks `isAlive()` after each wait and stops silently otherwise.

#include "app/controls/kiosk_screensaver.h"
#include "app/pos_shell/pos_shell_views.h"
#include "core/navigation/venquil_navigation_target.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QKeyEvent;

namespace venquil {

class KassaTellingMelder;
class KlantendisplayZender;
class PosShellController;
class PosShellSession;
class PosShellState;
struct PaymentAttemptEntry;
struct PosShellDependencies;
struct VolledigeDownloadUitkomst;
struct HubEventEnvelope;
struct HubDiscoverResult;

// One floating notice at the bottom of the page.
struct PosPageNotice {
    QString text;
    int durationMs = 4000;
    // "default" (the brand snack-bar background), "error" (danger colours), "warning" (dark orange).
    QString kind = QStringLiteral("default");
    // Distance above the bottom safe inset.
    int bottomMargin = 16;
    // An action button ("OK") that closes the notice; empty for none.
    QString actionLabel;
    // Stays until the action closes it.
    bool persistent = false;

    bool operator==(const PosPageNotice&) const = default;
};

class PosShellPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    Q_PROPERTY(QObject* controller READ controllerObject NOTIFY sessionChanged)

    // Page fields the screens read and write.
    Q_PROPERTY(QString navigationTarget READ navigationTargetName NOTIFY pageChanged)
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY pageChanged)
    Q_PROPERTY(bool userMenuOpen READ userMenuOpen WRITE setUserMenuOpen NOTIFY pageChanged)
    Q_PROPERTY(bool actionsPanelOpen READ actionsPanelOpen WRITE setActionsPanelOpen NOTIFY pageChanged)
    Q_PROPERTY(bool parkedOrdersPanelOpen READ parkedOrdersPanelOpen WRITE setParkedOrdersPanelOpen NOTIFY
                   pageChanged)
    Q_PROPERTY(bool voorraadMeldModus READ voorraadMeldModus WRITE setVoorraadMeldModus NOTIFY pageChanged)
    Q_PROPERTY(QString lineActionsLineId READ lineActionsLineIdText NOTIFY pageChanged)
    Q_PROPERTY(bool screensaverVisible READ screensaverVisible NOTIFY pageChanged)
    Q_PROPERTY(bool kioskBedanktZichtbaar READ kioskBedanktZichtbaar NOTIFY pageChanged)
    Q_PROPERTY(QString kioskBedanktBonnummer READ kioskBedanktBonnummerText NOTIFY pageChanged)
    Q_PROPERTY(bool toonSatellietChecklist READ toonSatellietChecklist NOTIFY pageChanged)
    // The screensaver settings in force, as the overlay reads them.
    Q_PROPERTY(QString screensaverConfigJson READ screensaverConfigJson NOTIFY pageChanged)
    // Written by the top bar: the product search field has keyboard focus.
    Q_PROPERTY(bool searchHasFocus READ searchHasFocus WRITE setSearchHasFocus NOTIFY pageChanged)
    // Dialogs, sheets and full-screen pages shown over the sales page (each pushes on open, pops on close).
    Q_PROPERTY(int modalDepth READ modalDepth NOTIFY pageChanged)

    // The floating notice last asked for; `noticeVersion` grows with each one.
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeKind READ noticeKind NOTIFY noticeChanged)
    Q_PROPERTY(int noticeDurationMs READ noticeDurationMs NOTIFY noticeChanged)
    Q_PROPERTY(int noticeBottomMargin READ noticeBottomMargin NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeActionLabel READ noticeActionLabel NOTIFY noticeChanged)
    Q_PROPERTY(bool noticePersistent READ noticePersistent NOTIFY noticeChanged)
    Q_PROPERTY(int noticeVersion READ noticeVersion NOTIFY noticeChanged)

public:
    // For QML: the session is set once through the property; start-up begins when the component is complete.
    explicit PosShellPageState(QObject* parent = nullptr);
    // For tests: over `session`, which must outlive the page; `startAtOnce` runs creation (initState) now.
    explicit PosShellPageState(PosShellSession& session, bool startAtOnce = true, QObject* parent = nullptr);
    // The page's dispose.
    ~PosShellPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    QObject* sessionObject() const;
    void setSessionObject(QObject* session);
    QObject* controllerObject() const;

    // Null until a session is set.
    PosShellSession* session() const { return _session; }
    // Valid only with a session.
    PosShellController& controller() const;
    PosShellDependencies& dependencies() const;
    const PosShellState& shellState() const;

    // The page is shown and not disposed.
    bool isAlive() const { return _session != nullptr && !_disposed; }

    // ---- Page fields ----
    VenquilNavigationTarget navigationTarget() const { return _navigationTarget; }
    QString navigationTargetName() const;
    void setNavigationTarget(VenquilNavigationTarget target);
    bool drawerOpen() const { return _drawerOpen; }
    void setDrawerOpen(bool open);
    bool userMenuOpen() const { return _userMenuOpen; }
    void setUserMenuOpen(bool open);
    bool actionsPanelOpen() const { return _actionsPanelOpen; }
    void setActionsPanelOpen(bool open);
    bool parkedOrdersPanelOpen() const { return _parkedOrdersPanelOpen; }
    void setParkedOrdersPanelOpen(bool open);
    bool voorraadMeldModus() const { return _voorraadMeldModus; }
    void setVoorraadMeldModus(bool on);
    const std::optional<QString>& lineActionsLineId() const { return _lineActionsLineId; }
    QString lineActionsLineIdText() const { return _lineActionsLineId.value_or(QString()); }
    void setLineActionsLineId(std::optional<QString> lineId);
    bool screensaverVisible() const { return _screensaverVisible; }
    void setScreensaverVisible(bool visible);
    bool kioskBedanktZichtbaar() const { return _kioskBedanktZichtbaar; }
    QString kioskBedanktBonnummerText() const { return _kioskBedanktBonnummer.value_or(QString()); }
    bool toonSatellietChecklist() const { return _toonSatellietChecklist; }
    const KioskScreensaverConfig& screensaverConfig() const { return _screensaverConfig; }
    QString screensaverConfigJson() const;
    bool searchHasFocus() const { return _searchHasFocus; }
    void setSearchHasFocus(bool focused);
    int modalDepth() const { return _modalDepth; }
    Q_INVOKABLE void pushModal();
    Q_INVOKABLE void popModal();

    // ---- Notices ----
    // Shows a floating notice (replacing the one shown); nothing once the page is disposed.
    void _toonMelding(PosPageNotice notice);
    const std::optional<PosPageNotice>& lastNotice() const { return _lastNotice; }
    QString noticeText() const { return _lastNotice ? _lastNotice->text : QString(); }
    QString noticeKind() const { return _lastNotice ? _lastNotice->kind : QString(); }
    int noticeDurationMs() const { return _lastNotice ? _lastNotice->durationMs : 0; }
    int noticeBottomMargin() const { return _lastNotice ? _lastNotice->bottomMargin : 0; }
    QString noticeActionLabel() const { return _lastNotice ? _lastNotice->actionLabel : QString(); }
    bool noticePersistent() const { return _lastNotice && _lastNotice->persistent; }
    int noticeVersion() const { return _noticeVersion; }

    // ---- Operator guard (pos_shell_page_state.cpp) ----
    // True when an operator is signed in (a user id, or the system-owner session); otherwise shows the
    // operator-required notice and answers false.
    Q_INVOKABLE bool _requirePosOperatorSession();
    Q_INVOKABLE void _showPosOperatorRequiredSnack();
    // The same test without the notice.
    bool operatorPresent() const;

    // ==== Start-up, lifecycle and barcode wedge (pos_shell_page_startup.cpp) ====
    // Creation: lifecycle observer, the hardware-key handler, the first-frame work.
    void initState();
    // The first-frame work; runs once (QML calls it after the first frame, tests call it directly).
    Q_INVOKABLE void onFirstFrame();
    QCoro::Task<void> _bootstrapPriceContextAndShell();
    QCoro::Task<void> _applyPriceList(QString priceListId);
    Q_INVOKABLE void applyPriceList(const QString& priceListId);
    // True when the key was consumed.
    bool _handleHardwareKeyForScanning(const QKeyEvent& event);
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    // Runs once; the destructor calls it.
    void dispose();
    // ==== Device-local preference hydration (pos_shell_page_startup.cpp) ====
    QCoro::Task<void> _hydrateLocalPosPresentationPrefsFromDrift();
    QCoro::Task<void> _rehydratePinPrefsFromDrift();
    // The screensaver parts the hydration needs.
    void _updateKioskScreensaverConfig(const QString& json);
    void _startKioskIdleTimer();
    Q_INVOKABLE void _dismissScreensaver();

    // ==== Hub runtime and realtime reactions (pos_shell_page_hub.cpp) ====
    QCoro::Task<void> _startHubNetworkRuntime();
    void onRealtimeEvent(const HubEventEnvelope& envelope);
    QCoro::Task<void> onHubConnected();
    void onSessionRevoked(const QString& revokedUserId, const QString& sourceDeviceId,
                          const std::optional<QString>& revokedDeviceId);

    // ==== Background links (pos_shell_page_background.cpp) ====
    void _koppelKdsPostbus();
    void _volgKeukenbonnenDieWachten();
    void _startKassaTelling();
    static QString _bedrijfsdagSleutel(const QDateTime& time);
    // The counts of the card-terminal recovery's completed, failed and reconciled results, and how many
    // orders were finalized automatically.
    void _showCcvRecoveryNotification(int completed, int failed, int reconciled, int finalized);
    void _werkKlantendisplayBij(const PosShellState& state);

    // ==== Main-register discovery and coupling (pos_shell_page_coupling.cpp) ====
    QCoro::Task<void> _maybeOpenPendingNetworkSetup();
    void _verwerkVolledigeDownload(const VolledigeDownloadUitkomst& outcome);
    QCoro::Task<void> _toonEersteSyncMislukt(VolledigeDownloadUitkomst outcome);
    QCoro::Task<void> _showKassaGekoppeldDialog();
    QCoro::Task<std::optional<HubDiscoverResult>> _zoekBestaandeHoofdkassa();
    QCoro::Task<bool> _koppelAanGevondenHoofdkassa(HubDiscoverResult hub);

    // ==== Page reactions to shared state (pos_shell_page_reactions.cpp) ====
    // Connects the reactions once (the page frame's rebuilds do not repeat them).
    void _registerReactions();

    // ==== Page frame (pos_shell_page_frame.cpp) ====
    // Shows the session's feedback once per feedback version.
    void _showFeedbackIfNeeded(const PosShellState& state);
    Q_INVOKABLE void _handleExit();
    Q_INVOKABLE void _openUserMenu();

    // ==== Layout modes and the sales layout (pos_shell_page_sales_layout.cpp) ====
    // Called by the body at every layout with the mode it resolved from its own size.
    Q_INVOKABLE void _syncLayoutMode(const QString& resolvedMode);
    Q_INVOKABLE void _toggleActionsPanel();
    // The product tap (its full form, with prompts and options, comes with the customisation screens).
    QCoro::Task<void> _handleProductTap(PosProductView product,
                                        std::optional<PosProductGridCellView> manualGridCell = std::nullopt);
    // Bill panel callbacks.
    Q_INVOKABLE void onSelectLine(const QString& lineId);
    Q_INVOKABLE void onIncrement(const QString& receiptLineKey);
    Q_INVOKABLE void onDecrement(const QString& receiptLineKey);
    Q_INVOKABLE void onRemove(const QString& receiptLineKey);
    Q_INVOKABLE void onMultiplierKey(const QString& key);
    Q_INVOKABLE void onToggleLineActions(const QString& receiptLineKey);
    Q_INVOKABLE void onQuickAction(const QString& action, const QString& receiptLineKey);
    // Called after a build of the sales layout with the number of bill lines shown; true when the bill
    // should scroll to its end after this frame.
    Q_INVOKABLE bool noteReceiptLineCount(int count);

    // ==== Function bar and actions panel wiring (pos_shell_page_functions.cpp) ====
    Q_INVOKABLE void onFunctionAction(const QString& action);
    Q_INVOKABLE void onActionsPanelTile(const QString& key);
    Q_INVOKABLE void _guardedOpenParkedOrders();
    Q_INVOKABLE void _guardedParkOrder();

    // ==== Back-office rail and drawer navigation (pos_shell_page_navigation.cpp) ====
    Q_INVOKABLE void _handleDrawerNavigation(const QString& target);

    // ==== Product search (pos_shell_page_search.cpp) ====
    Q_INVOKABLE void _onSearchInputChanged(const QString& text);
    Q_INVOKABLE void _onSearchResultTap(const QString& productId);

    // ==== Bill panel, full receipt view (pos_shell_page_bill.cpp) ====
    Q_INVOKABLE void _handleReceiptQuickAction(const QString& action, const QString& receiptLineKey);
    Q_INVOKABLE void _toggleReceiptLineActionsRow(const QString& receiptLineKey);
    // The order line behind an id among the state's lines; none when absent.
    std::optional<PosOrderLineView> _lineById(const QString& lineId) const;
    Q_INVOKABLE void _toonVolledigeBon();

    // ==== Sheets and dialogs of the later sales screens (pos_shell_page_later.cpp) ====
    // Until those screens exist these show "Nog niet beschikbaar." and change nothing.
    Q_INVOKABLE void _guardedOpenCheckout();
    Q_INVOKABLE void _guardedQuickCheckout();
    Q_INVOKABLE void _guardedOpenTables();
    Q_INVOKABLE void _openTables(bool startInTransfer = false);
    Q_INVOKABLE void _wisselRekening();
    Q_INVOKABLE void _promptNaamInvoeren();
    QCoro::Task<std::optional<int>> _vraagPagernummerIndienNodig();
    Q_INVOKABLE void _openPrintManagement();
    Q_INVOKABLE void _openJournalThenClosePanel();
    Q_INVOKABLE void _openCustomerPicker();
    Q_INVOKABLE void _openGiftCardIssueDialog();
    Q_INVOKABLE void _showGiftCardBalanceDialog();
    Q_INVOKABLE void _openLinkedRetourModal();
    Q_INVOKABLE void _openTafelTerughalenModal();
    Q_INVOKABLE void _openOnlineOrders();
    Q_INVOKABLE void _promptEmailLastReceipt();
    Q_INVOKABLE void _confirmAndVoidSaleOrder();
    Q_INVOKABLE void _showKioskAdminPinDialog();
    Q_INVOKABLE void _verbergKioskBedankt();
    Q_INVOKABLE void _aanpassenMetOpties(const QString& receiptLineKey);
    void _zorgKioskAangemeld();
    // The stock gate before a product is rung up: true to sell.
    QCoro::Task<bool> _voorraadStaatAanslaanToe(PosProductView product);
    // The shared "not yet available" notice.
    void _nogNietBeschikbaar();

Q_SIGNALS:
    void sessionChanged();
    void pageChanged();
    void noticeChanged();
    // The bill should scroll to its last line (after the current frame).
    void receiptScrollToEndRequested();
    // Whatever has keyboard focus should lose it (the user menu opens, a search result was chosen).
    void focusReleaseRequested();
    // The platform should close the main window and end the process with exit code 0.
    void exitRequested();

private:
    void attachSession(PosShellSession* session);

    PosShellSession* _session = nullptr;
    bool _disposed = false;
    bool _started = false;
    bool _firstFrameDone = false;
    bool _drawerOpen = false;
    bool _searchHasFocus = false;
    int _modalDepth = 0;
    std::optional<PosPageNotice> _lastNotice;
    int _noticeVersion = 0;

    // ---- The page fields ----
    qint64 _lastShownFeedbackVersion = 0;
    std::shared_ptr<KlantendisplayZender> _klantendisplayZender;
    VenquilNavigationTarget _navigationTarget = VenquilNavigationTarget::kassa;
    bool _userMenuOpen = false;
    bool _actionsPanelOpen = false;
    bool _voorraadMeldModus = false;
    QPointer<PosShellController> _lastController;
    bool _parkedOrdersPanelOpen = false;
    std::optional<QString> _lineActionsLineId;
    std::optional<int> _lastReceiptLineCount;
    QString _scanBuffer;
    // Steady time of the last key-down the wedge saw, in microseconds.
    std::optional<qint64> _lastScanKeyAtUs;
    std::shared_ptr<QTimer> _masterdataReloadTimer;
    std::shared_ptr<QTimer> _kioskIdleTimer;
    QMetaObject::Connection _syncCompletedSubscription;
    QMetaObject::Connection _volledigeDownloadSubscription;
    bool _eersteSyncDialoogOpen = false;
    bool _eersteSyncLater = false;
    std::shared_ptr<QTimer> _afterOrderTimer;
    bool _screensaverVisible = false;
    bool _kioskBedanktZichtbaar = false;
    bool _kioskAanmeldingGepland = false;
    std::optional<QString> _kioskBedanktBonnummer;
    std::shared_ptr<QTimer> _kioskBedanktTimer;
    KioskScreensaverConfig _screensaverConfig;
    std::optional<QString> _laatsteKioskVerkoopId;
    bool _toonSatellietChecklist = true;
    bool _wasPaused = false;
    std::shared_ptr<KassaTellingMelder> _kassaTellingMelder;
    std::function<void()> _stopKeukenbonnenVolgen;
    // Process-wide: the satellite checklist was closed once.
    static bool _satellietChecklistGesloten;

    // ==== Start-up block (pos_shell_page_startup.cpp) ====
    // ==== end of start-up block ====

    // ==== Hub block (pos_shell_page_hub.cpp) ====
    // ==== end of hub block ====

    // ==== Background block (pos_shell_page_background.cpp) ====
    // ==== end of background block ====

    // ==== Coupling block (pos_shell_page_coupling.cpp) ====
    // ==== end of coupling block ====

    // ==== Reactions block (pos_shell_page_reactions.cpp) ====
    // ==== end of reactions block ====

    // ==== Frame block (pos_shell_page_frame.cpp) ====
    // ==== end of frame block ====

    // ==== Sales layout block (pos_shell_page_sales_layout.cpp) ====
    // ==== end of sales layout block ====

    // ==== Functions, navigation and search block (pos_shell_page_functions.cpp, _navigation.cpp,
    // _search.cpp)
    // ==== end of functions, navigation and search block ====

    // ==== Bill block (pos_shell_page_bill.cpp) ====
    // ==== end of bill block ====
};

} // namespace venquil
