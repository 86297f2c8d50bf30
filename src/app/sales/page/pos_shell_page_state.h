#pragma once

// The state of the sales page, the home screen of every register: the page's own view state, its start-up
// chain and the page operations every part of the sales screen calls. It owns no sales rule: sales
// operations are calls of the session's PosShellController, and what the page shows is read from the
// controller's PosShellState. QML creates one per shown page (`PosShellPageState { session: … }`); its
// destruction is the page's dispose. Tests build one in C++ over a session.
//
// The operations are spread over several sources, one per area of the page (start-up, hub, background
// links, coupling, reactions, frame, sales layout, functions, navigation, search, bill, checkout, kiosk,
// tables, product tap, dialogs); each keeps its private helpers and members in its own marked block below.
//
// UI thread only. Every asynchronous flow checks `isAlive()` after each wait and stops silently otherwise.

#include "app/controls/kiosk_screensaver.h"
#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/navigation/venquil_navigation_target.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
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
class VenquilBackofficeContext;
class PosShellState;
struct PaymentAttemptEntry;
struct PosSplitResult;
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
    // What the back-office pages get of this page (a VenquilBackofficeContext); null until a session is set.
    Q_PROPERTY(QObject* backoffice READ backofficeObject NOTIFY sessionChanged)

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
    QObject* backofficeObject() const;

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
    // Takes the floating notice away when it still shows `text`.
    void _trekMeldingIn(const QString& text);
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
    // True when the key was consumed. `entryTakesKeys`: a PIN entry, code field or text field of the window
    // takes the keys now; the wedge then leaves them alone.
    bool _handleHardwareKeyForScanning(const QKeyEvent& event, bool entryTakesKeys);
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    // Runs once; the destructor calls it.
    void dispose();
    // Stand-ins for the chain's steps and outside calls (pos_shell_page_startup_hooks.h); set before
    // onFirstFrame. Empty fields keep the real calls.
    struct StartupHooks;
    void setStartupHooks(const StartupHooks& hooks);
    // Whether the application was paused since the page was created.
    bool wasPaused() const { return _wasPaused; }
    const QString& scanBuffer() const { return _scanBuffer; }
    // Whether the inactivity timer runs, and its period.
    bool kioskIdleTimerActive() const;
    int kioskIdleTimerIntervalMs() const;
    // ==== Device-local preference hydration (pos_shell_page_startup.cpp) ====
    QCoro::Task<void> _hydrateLocalPosPresentationPrefsFromDrift();
    QCoro::Task<void> _rehydratePinPrefsFromDrift();
    // The screensaver parts the hydration needs.
    void _updateKioskScreensaverConfig(const QString& json);
    // Saved screensaver settings, applied at once: the new delay restarts the idle timer, off stops it.
    void _applySavedScreensaverConfig(const QString& json);
    void _startKioskIdleTimer();
    Q_INVOKABLE void _dismissScreensaver();
    // Step 8 of the chain: settles interrupted card payments (those the program's start settled first) and
    // finalizes the orders they paid.
    QCoro::Task<void> _recoverCardTerminal();
    // Sales a stop left paid but unfinished are finalized; a notice says how many.
    QCoro::Task<void> _finishPaidSales();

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
    // The customer display sender and the LAN status reporter in use; null until started.
    KlantendisplayZender* klantendisplayZender() const { return _klantendisplayZender.get(); }
    KassaTellingMelder* kassaTellingMelder() const { return _kassaTellingMelder.get(); }

    // ==== Main-register discovery and coupling (pos_shell_page_coupling.cpp) ====
    QCoro::Task<void> _maybeOpenPendingNetworkSetup();
    // "Netwerk instellen" from the back office (Apparaten & netwerk), held by this page so that a join
    // ends whole while the session reloads and rebuilds the back-office page below it.
    void _openNetworkSetup();
    // Shows the network set-up page until it closes; after a join that took the main register's business,
    // `_herstartNaNetwerkSetup`.
    QCoro::Task<void> _toonNetwerkSetup(bool autoDiscover);
    // Signs the operator out and starts the program again; a restart that could not start is told.
    void _herstartNaNetwerkSetup();
    void _verwerkVolledigeDownload(const VolledigeDownloadUitkomst& outcome);
    QCoro::Task<void> _toonEersteSyncMislukt(VolledigeDownloadUitkomst outcome);
    QCoro::Task<void> _showKassaGekoppeldDialog();
    QCoro::Task<std::optional<HubDiscoverResult>> _zoekBestaandeHoofdkassa();
    QCoro::Task<bool> _koppelAanGevondenHoofdkassa(HubDiscoverResult hub);
    // The dialogs' models and the steps outside the page that the coupling uses; tests replace the steps
    // (pos_shell_page_coupling.h).
    struct CouplingParts;
    CouplingParts& couplingParts() const;
    // For PosCouplingDialogs: the incomplete-download, restart and first-PIN dialogs and the network
    // set-up page.
    Q_PROPERTY(QObject* eersteSyncMisluktDialoog READ eersteSyncMisluktDialoogObject CONSTANT)
    Q_PROPERTY(QObject* kassaGekoppeldDialoog READ kassaGekoppeldDialoogObject CONSTANT)
    Q_PROPERTY(QObject* eerstePincodeDialoog READ eerstePincodeDialoogObject CONSTANT)
    Q_PROPERTY(QObject* netwerkSetupPagina READ netwerkSetupPaginaObject CONSTANT)
    // The main register's pairing code ("Kassa koppelen"), read in-process from its hub.
    Q_PROPERTY(QObject* kassaKoppelenDialoog READ kassaKoppelenDialoogObject CONSTANT)
    QObject* kassaKoppelenDialoogObject() const;
    // Whether this register runs the hub (its store answers in-process).
    bool _runsHub() const;
    // Opens "Kassa koppelen" over this register's hub.
    void _openKassaKoppelen();
    QObject* eersteSyncMisluktDialoogObject() const;
    QObject* kassaGekoppeldDialoogObject() const;
    QObject* eerstePincodeDialoogObject() const;
    QObject* netwerkSetupPaginaObject() const;
    // The restart button's steps: the first PIN and the built-in printer (unless the register joins a main
    // register), then the restart; a restart that could not start is told in a notice.
    QCoro::Task<void> _herstartNaKoppelen(bool voegtZichBijHoofdkassa);

    // ==== Page reactions to shared state (pos_shell_page_reactions.cpp) ====
    // Connects the reactions once (the page frame's rebuilds do not repeat them).
    void _registerReactions();
    // The reactions' state and the steps they start; tests replace the steps (pos_shell_page_reactions.h).
    struct ReactionParts;
    ReactionParts& reactionParts() const;

    // ==== Page frame (pos_shell_page_frame.cpp) ====
    // Shows the session's feedback once per feedback version (after the current event).
    void _showFeedbackIfNeeded(const PosShellState& state);
    // Opens the exit dialog; its answer comes through _answerExitDialog.
    Q_INVOKABLE void _handleExit();
    Q_INVOKABLE void _openUserMenu();
    // Connects the frame's rebuild work once: the controller's stock check, and on every new session
    // state the customer display and the feedback notice. The frame's view model calls it.
    Q_INVOKABLE void _bindFrame();
    // The exit dialog ("Venquil afsluiten") is shown.
    bool exitDialogOpen() const { return _exitDialogOpen; }
    // The dialog's answer: true ("Afsluiten") asks the platform to close the window and end the process
    // (exitRequested); anything else only closes it.
    Q_INVOKABLE void _answerExitDialog(bool confirmed);
    // The login gate's exit button: on a kiosk only with a signed-in staff member.
    Q_INVOKABLE void _exitFromLoginGate(bool kiosk);
    // The top bar's menu button: the drawer with an operator present, else the operator notice.
    Q_INVOKABLE void _openDrawerFromMenu();
    // The drawer closed: the support tools lock again.
    Q_INVOKABLE void _onDrawerClosed();
    // The user menu's sign-out: closes the menu, lets the session prepare, then signs out or shows why not.
    QCoro::Task<void> _signOutFromUserMenu();
    // The satellite checklist's start and continue-with-existing-data (closed for the process) and retry.
    Q_INVOKABLE void _closeSatellietChecklist();
    Q_INVOKABLE void _retrySatellietChecklist();

    // ==== Layout modes and the sales layout (pos_shell_page_sales_layout.cpp) ====
    // Called by the body at every layout with the mode it resolved from its own size.
    Q_INVOKABLE void _syncLayoutMode(const QString& resolvedMode);
    Q_INVOKABLE void _toggleActionsPanel();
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
    // The dismiss layer over the product area: closes both slide-in panels.
    Q_INVOKABLE void _dismissSlidePanels();
    // The parked orders panel: its close action, and a chosen order (closes the panel, then resumes it).
    Q_INVOKABLE void _closeParkedOrdersPanel();
    Q_INVOKABLE void _resumeParkedOrderFromPanel(const QString& orderId);
    // The stock-report bar: its "Lijst" action and its "Klaar" action (ends stock-report mode).
    Q_INVOKABLE void _openVoorraadLijst();
    Q_INVOKABLE void _closeVoorraadMeldModus();

    // ==== Function bar and actions panel wiring (pos_shell_page_functions.cpp) ====
    // A bar button by its function's name ("cancelSale" … "webOrders", or "quickCheckout"); a disabled or
    // unknown function does nothing.
    Q_INVOKABLE void onFunctionAction(const QString& action);
    // A panel tile by its key ("pos-actions-…"); a tile the operator does not have, or a disabled one, does
    // nothing.
    Q_INVOKABLE void onActionsPanelTile(const QString& key);
    Q_INVOKABLE void _guardedOpenParkedOrders();
    Q_INVOKABLE void _guardedParkOrder();
    QCoro::Task<void> _guardedOpenParkedOrdersFlow();
    QCoro::Task<void> _guardedParkOrderFlow();
    // Saves the active table with the pager number where the page asks one (no operator check).
    QCoro::Task<void> _suspendTableWithPager();
    Q_INVOKABLE void _armRetourAndClosePanel();
    // The number of new online orders (0 until the first answer). The function bar and the actions panel
    // watch it while they are shown; watching keeps the online order poll running.
    int onlineNewOrdersCount() const;
    void _watchOnlineNewOrders();
    void _unwatchOnlineNewOrders();
    // Emits `countChanged()`; null before the first watch.
    QObject* onlineNewOrdersSource() const { return _onlineNewOrders; }

    // ==== Back-office rail and drawer navigation (pos_shell_page_navigation.cpp) ====
    // By target name ("kassa", "rapportage", …); an unknown name does nothing.
    Q_INVOKABLE void _handleDrawerNavigation(const QString& target);
    void _handleDrawerNavigationTo(VenquilNavigationTarget target);
    Q_INVOKABLE void _maybeCloseDrawer();
    // Escape on the physical keyboard: closes the drawer when it is open, else the sheet or panel on top (the
    // return sheet, the tables sheet, the full bill, the user menu, the actions or parked orders panel), as a
    // tap beside it would. The checkout is left alone. Whether something closed.
    bool closeTopLayerOnEscape();
    // The rail's targets for the signed-in user, in rail order.
    QList<VenquilNavigationTarget> _railTargetsForUser() const;
    // A rail entry chosen by its position.
    Q_INVOKABLE void _onRailEntryChosen(int index);
    // The rail's "Volledig menu" button.
    Q_INVOKABLE void _openFullMenu();

    // ==== Product search (pos_shell_page_search.cpp) ====
    Q_INVOKABLE void _onSearchInputChanged(const QString& text);
    Q_INVOKABLE void _onSearchResultTap(const QString& productId);
    QCoro::Task<void> _onSearchResultTapFlow(PosProductView product);

    // ==== Bill panel, full receipt view (pos_shell_page_bill.cpp) ====
    // The full receipt sheet is shown; the sheet follows it.
    Q_PROPERTY(bool volledigeBonOpen READ volledigeBonOpen NOTIFY volledigeBonChanged)
    // Runs one quick action ("note", "discountEuro", "discountPercent", "representation", "ownUse", "waste",
    // "adjust") on the bill line with that key, without waiting; the input dialogs open over `context` (an
    // item of the screen), else over the bill's dialog host.
    Q_INVOKABLE void _handleReceiptQuickAction(const QString& action, const QString& receiptLineKey,
                                               QObject* context = nullptr);
    // The same, completing when it has finished: true when the action ran (the line's action row closes).
    QCoro::Task<bool> _runReceiptQuickAction(QString action, PosReceiptLineView view,
                                             QPointer<QObject> context = nullptr);
    // Opens the line's quick-action row, closes it when it was open; refuses lines that are no product line.
    Q_INVOKABLE void _toggleReceiptLineActionsRow(const QString& receiptLineKey);
    // The order line behind an id among the state's lines; none when absent.
    std::optional<PosOrderLineView> _lineById(const QString& lineId) const;
    // Opens the full receipt sheet (once; a second call while it is open does nothing).
    Q_INVOKABLE void _toonVolledigeBon();
    // The sheet was closed (dragged down, tapped outside, or taken off the screen).
    Q_INVOKABLE void _sluitVolledigeBon();
    bool volledigeBonOpen() const { return _volledigeBonOpen; }
    // The item over which the bill's input dialogs open when the caller gives none (the bill views set it).
    Q_INVOKABLE void _setBillDialogHost(QObject* item);
    // Asks the operator for one value: kind "text", "numeric" or "price" with the options of PosInputDialogs;
    // answers the value, or an invalid QVariant when cancelled. Tests put their own answers in place.
    using BillInputAsker =
        std::function<QCoro::Task<QVariant>(QString kind, QVariantMap options, QPointer<QObject> context)>;
    void setBillInputAsker(BillInputAsker asker) { _billInputAsker = std::move(asker); }
Q_SIGNALS:
    void volledigeBonChanged();

public:
    // ==== Checkout flow and panel (pos_shell_page_checkout.cpp) ====
    // Operator check, the pager prompt, then the checkout with that pager number.
    Q_INVOKABLE void _guardedOpenCheckout();
    QCoro::Task<void> _guardedOpenCheckoutFlow();
    // The quick checkout with a preset payment method (the function bar's quick button, the kiosk):
    // operator check, the method's provider, then the checkout that starts paying with it.
    void _guardedQuickCheckout(const PaymentMethodEntry& method);
    // The same for the store's quick-checkout method (read first); nothing when there is none.
    void _guardedQuickCheckoutFromStore();
    // Shows the checkout panel and completes when it has closed (after telling the controller). While one
    // panel is shown a second call does nothing.
    QCoro::Task<void> _openCheckout(std::optional<QString> buzzerNumber = std::nullopt,
                                    std::optional<PaymentMethodEntry> quickPaymentMethod = std::nullopt,
                                    std::optional<QString> quickPaymentProvider = std::nullopt);
    // Asks an e-mail address and queues the last receipt to it (operator check first).
    Q_INVOKABLE void _promptEmailLastReceipt();
    QCoro::Task<void> _promptEmailLastReceiptFlow();
    // Prints the last receipt again and offers retries while it fails (no operator check).
    QCoro::Task<void> _printReceiptAndHandleFailure();
    // A sale's automatic receipt that did not print: the printer error dialog, whose retry prints that
    // receipt again (not in the kiosk, and not beside an error dialog already open).
    QCoro::Task<void> _handleAutomaticReceiptFailure(QString documentId, QString printerLabel);
    // The checkout panel is shown (PosCheckoutLayer follows it); a new number for every opened panel.
    Q_PROPERTY(bool checkoutPanelOpen READ checkoutPanelOpen NOTIFY checkoutPanelChanged)
    Q_PROPERTY(int checkoutPanelNumber READ checkoutPanelNumber NOTIFY checkoutPanelChanged)
    // Set by the kiosk: the panel shows no cash buttons, no keypad and no "Markeer als betaald".
    Q_PROPERTY(
        bool checkoutKioskMode READ checkoutKioskMode WRITE setCheckoutKioskMode NOTIFY checkoutPanelChanged)
    bool checkoutPanelOpen() const { return _checkoutPanelOpen; }
    int checkoutPanelNumber() const { return _checkoutPanelNumber; }
    bool checkoutKioskMode() const { return _checkoutKioskMode; }
    void setCheckoutKioskMode(bool on);
    // The header's close button: ends a shown result, else (not while busy or paying) closes the panel.
    Q_INVOKABLE void _onCheckoutCloseButton();
    // A tap on the dimmed area: closes the panel (and ends a shown result), not while busy or paying.
    Q_INVOKABLE void _onCheckoutOutsideTap();
    // A tap outside the panel at a point of the window: over a held result ("Print bon"), a tap on a product
    // tile under it closes the result and rings the product up for the next sale; elsewhere as above. A tap
    // while the checkout is busy (the sale being paid or finalized, no card payment running) is kept and
    // acts once the work ended, so it is not lost.
    Q_INVOKABLE void _onCheckoutOutsideTapAt(double x, double y);
    // The result view's buttons: "print", "email" (both keep the result open), "close"; "hold" when a receipt
    // action is pressed, so the result does not end before the release.
    Q_INVOKABLE void _onCheckoutResultAction(const QString& action);
    // The item over which the checkout's input dialogs open (the layer sets it).
    Q_INVOKABLE void _setCheckoutDialogHost(QObject* item);
Q_SIGNALS:
    void checkoutPanelChanged();
    // The shown panel closed (whichever way), after the controller was told.
    void checkoutPanelClosed();

public:
    // ==== end of checkout flow and panel ====

    // ==== Checkout parts, payment methods and gift cards (pos_shell_page_checkout_parts.cpp) ====
    // The balance check (operator guard first); does nothing while a gift-card dialog is open.
    Q_INVOKABLE void _showGiftCardBalanceDialog();
    // The redeem dialog of the checkout's "voucher" button: redeems the card's balance, at most what remains
    // to be paid at opening, through the controller. With nothing left to pay it only shows a notice.
    QCoro::Task<void> _showGiftCardRedeemDialog(QString paymentMethodId);
    Q_INVOKABLE void showGiftCardRedeemDialog(const QString& paymentMethodId);
    // While `outcome` is present and not printed and the page is shown: the printer error dialog; its retry
    // runs `retry` and repeats with the new outcome.
    using ReceiptPrintRetry = std::function<QCoro::Task<std::optional<ReceiptPrintOutcome>>()>;
    QCoro::Task<void> _showPrinterErrorDialogIfNeeded(std::optional<ReceiptPrintOutcome> outcome,
                                                      ReceiptPrintRetry retry);
    // The dialogs as the checkout-parts layer shows them (PosGiftCardDialogModel,
    // PosPrinterErrorDialogModel).
    Q_PROPERTY(QObject* giftCardDialog READ giftCardDialogObject CONSTANT)
    Q_PROPERTY(QObject* printerErrorDialog READ printerErrorDialogObject CONSTANT)
    QObject* giftCardDialogObject() const;
    QObject* printerErrorDialogObject() const;
    class PosGiftCardDialogModel& giftCardDialog() const;
    class PosPrinterErrorDialogModel& printerErrorDialog() const;
    // Tests answer the printer error dialog here (true: try again); unset: the dialog asks the operator.
    using PrinterErrorAsker = std::function<QCoro::Task<bool>(ReceiptPrintOutcome outcome, bool canRetry)>;
    void setPrinterErrorAsker(PrinterErrorAsker asker) { _printerErrorAsker = std::move(asker); }
    // ==== end of checkout parts, payment methods and gift cards ====

    // ==== Kiosk sign-in, screensaver, thank-you and checkout (pos_shell_page_kiosk.cpp) ====
    // The staff PIN dialog is open, and its entry as dots.
    Q_PROPERTY(bool kioskPinOpen READ kioskPinOpen NOTIFY pageChanged)
    Q_PROPERTY(QString kioskPinStippen READ kioskPinStippen NOTIFY pageChanged)
    Q_PROPERTY(bool kioskPinLeeg READ kioskPinLeeg NOTIFY pageChanged)
    // The kiosk checkout dialog (a KioskCheckoutDialogModel, child of the page).
    Q_PROPERTY(QObject* kioskAfrekenDialoog READ kioskAfrekenDialoogObject CONSTANT)
    // The device-local device type is "kiosk" (read at the moment of the question).
    bool _isKioskModus() const;
    // Signs the device's kiosk user in when nobody is signed in on a kiosk; a failure is only logged.
    void _zorgKioskAangemeld();
    QCoro::Task<void> _zorgKioskAangemeldFlow();
    // From a paid kiosk order to the screensaver.
    void _startAfterOrderTimer();
    // Shows the thank-you screen at once and fills in the sale's order number once it has loaded.
    QCoro::Task<void> _toonKioskBedankt(QString saleId);
    Q_INVOKABLE void _verbergKioskBedankt();
    // A touch on the thank-you screen or its "Nieuwe bestelling": activity, and the screen goes.
    Q_INVOKABLE void _kioskBedanktAangeraakt();
    // The kiosk top bar's staff button: the PIN dialog ("Openen"); a right PIN opens the side drawer.
    Q_INVOKABLE void _showKioskAdminPinDialog();
    Q_INVOKABLE void _kioskPinToets(const QString& key);
    Q_INVOKABLE void _kioskPinAnnuleren();
    Q_INVOKABLE void _kioskPinOpenen();
    // Signs in with the PIN through the sign-in service (its throttling applies), then opens the drawer
    // or tells why not.
    QCoro::Task<void> _kioskPinAanmelden(QString pin);
    bool kioskPinOpen() const { return _kioskPinOpen; }
    QString kioskPinStippen() const;
    bool kioskPinLeeg() const { return _kioskPin.isEmpty(); }
    // The kiosk order bar's "Afrekenen": the order once more, the service mode where asked, then the quick
    // checkout with the first active electronic method (refused unless an integrated provider serves it).
    Q_INVOKABLE void _openKioskCheckout();
    QCoro::Task<void> _openKioskCheckoutFlow();
    // The KioskCheckoutDialogModel, made on first use. (The elaborated type declares the class.)
    QObject* kioskAfrekenDialoogObject() const;
    class KioskCheckoutDialogModel& kioskAfrekenDialoog() const;
    // Where the kiosk checkout hands over to pay; empty uses _guardedQuickCheckout. Tests put their own.
    void setKioskSnelAfrekenen(std::function<void(const PaymentMethodEntry&)> step) {
        _kioskSnelAfrekenen = std::move(step);
    }
    // ==== end of kiosk sign-in, screensaver, thank-you and checkout ====

    // ==== Kiosk browsing and order bar (pos_shell_page_kiosk_browsing.cpp) ====
    // The kiosk's own categories and products; made on first use, when it starts loading, and kept with
    // the page. (The elaborated type declares the class in the namespace.)
    class KioskDisplayNotifier& kioskDisplay();
    // The ids of the products whose stock state is sold out.
    QSet<QString> _uitverkochtOpKiosk() const;
    // "<name> is helaas op." for 3 seconds at the bottom of the page (the kiosk's answer to a sold-out tap).
    Q_INVOKABLE void _meldKioskOp(const QString& productName);
    // Selects a kiosk category (none clears the selection) without waiting.
    void _kiesKioskCategorie(std::optional<QString> categoryId);
    // ==== end of kiosk browsing and order bar ====

    // ==== Tables sheet, floor plan and table operations (pos_shell_page_tables.cpp) ====
    // The open tables sheet (a PosTablesSheetModel, child of the page); null while it is closed.
    Q_PROPERTY(QObject* tablesSheet READ tablesSheetObject NOTIFY tablesSheetChanged)
    QObject* tablesSheetObject() const;
    class PosTablesSheetModel* tablesSheet() const;
    // The operator guard, then the tables sheet.
    Q_INVOKABLE void _guardedOpenTables();
    // Reloads the tables, then opens the sheet (in transfer mode when asked and the active order is a table
    // order); the task completes when the sheet closes.
    Q_INVOKABLE void _openTables(bool startInTransfer = false);
    QCoro::Task<void> _openTablesFlow(bool startInTransfer = false);
    // Closes the sheet (a second call does nothing).
    Q_INVOKABLE void _closeTablesSheet();
    // The sheet's callbacks; each one that acts on a table first closes the sheet.
    QCoro::Task<void> _onOpenTable(QString tableId, bool occupied);
    QCoro::Task<void> _onBookToTable(QString tableId);
    QCoro::Task<void> _onTransferToTable(QString tableId);
    // The numeric dialog (at most 6 digits) over `context`, through the bill's input asker; the digits, none
    // when cancelled.
    QCoro::Task<std::optional<QString>> _onAskTableNumber(QPointer<QObject> context = nullptr);
    QCoro::Task<void> _onPrintBill();
    // Stores the view mode (the floor plan, else the tiles) for the location and puts it in the location
    // settings in memory.
    QCoro::Task<void> _bewaarTafelWeergave(bool plattegrond);
    QCoro::Task<void> _openSplitsScherm();
    // The bill switch of the bill panel: which bill of the active table, or a new one.
    Q_INVOKABLE void _wisselRekening();
    QCoro::Task<void> _wisselRekeningFlow();
Q_SIGNALS:
    void tablesSheetChanged();

public:
    // ==== end of tables sheet, floor plan and table operations ====

    // ==== Table retrieval, bill and table choice, pager and name prompts (pos_shell_page_table_choice.cpp)
    // ====
    // The name prompt (operator guard first): a customer, table or order name for the active order.
    Q_INVOKABLE void _promptNaamInvoeren();
    QCoro::Task<void> _promptNaamInvoerenFlow();
    // Asks the pager number when the buzzer settings want one for this order; none when not asked or
    // skipped. `treatAsTableOrder` overrides whether the order counts as a table order (booking onto a table
    // sets it).
    QCoro::Task<std::optional<QString>>
    _vraagPagernummerIndienNodig(std::optional<bool> treatAsTableOrder = std::nullopt);
    // "Tafel terughalen" (operator guard first): brings a paid table receipt back onto its table.
    Q_INVOKABLE void _openTafelTerughalenModal();
    QCoro::Task<void> _openTafelTerughalenFlow();
    // A tile label of the bill dialog for one bill; empty: the table name, "-" and the bill number.
    using RekeningLabel = std::function<QString(const PosTafelRekening&)>;
    // The bill dialog: which bill of the table. Answers its bill number, 0 for the new-bill tile, none when
    // cancelled.
    QCoro::Task<std::optional<qint64>> _kiesRekeningDialog(QString tableId, QString tableName, QString title,
                                                           RekeningLabel rekeningLabel = {});
    // Where something lands on a target table: onto bill `bij`, or onto a new bill (`nieuw`); neither for a
    // free table (or one not in the list).
    struct DoelRekening {
        std::optional<qint64> bij;
        bool nieuw = false;
        bool operator==(const DoelRekening&) const = default;
    };
    // The target-bill question (the bill dialog only for an occupied target); none when cancelled.
    QCoro::Task<std::optional<DoelRekening>> _kiesDoelRekening(QString tableId);
    // The target-table sheet ("Naar welke tafel?"): a table id, none when closed or when no other table is
    // free to choose (then with the notice "Geen andere tafel beschikbaar.").
    QCoro::Task<std::optional<QString>> _kiesDoelTafel();
    // The split-bill sheet (pos_split_bill_sheet.h): the chosen lines and what to do with them, or none when
    // it was closed.
    QCoro::Task<std::optional<PosSplitResult>> _showPosSplitBillSheet();
    // The card refund notice after a refund through the payment provider; completes when it is closed (or
    // the page goes).
    QCoro::Task<void> toonPinTeruggestortMelding(qint64 amountCents);
    // The card refund notice as the table-choice layer shows it (PosCardRefundNoticeModel,
    // pos_card_refund_notice.h).
    Q_PROPERTY(QObject* cardRefundNotice READ cardRefundNoticeObject CONSTANT)
    QObject* cardRefundNoticeObject() const;
    class PosCardRefundNoticeModel& cardRefundNotice() const;
    // The dialogs of this area as the layer shows them (PosTableChoiceDialogs, pos_table_choice_dialogs.h).
    Q_PROPERTY(QObject* tableChoice READ tableChoiceObject CONSTANT)
    QObject* tableChoiceObject() const;
    class PosTableChoiceDialogs& tableChoiceDialogs() const;
    // Tests answer the split-bill sheet here (the lines and the table-order flag it would show).
    using SplitBillAsker = std::function<QCoro::Task<std::optional<PosSplitResult>>(
        QList<PosReceiptLineView> receiptLines, bool tableOrder, QList<PosOrderLineView> orderLines)>;
    void setSplitBillAsker(SplitBillAsker asker) { _splitBillAsker = std::move(asker); }
    // ==== end of table retrieval, bill and table choice, pager and name prompts ====

    // ==== Product tap and customisation (pos_shell_page_product_tap.cpp) ====
    // A tap on a product (grid tile, manual grid cell, search result, kiosk card): the stock gate, the weight
    // and open-price prompts, the multiplier and the options, then one controller call.
    QCoro::Task<void> _handleProductTap(PosProductView product,
                                        std::optional<PosProductGridCellView> manualGridCell = std::nullopt);
    // "Aanpassen" on a bill line: its options are changed in the overlay; the line's action row closes once
    // they were.
    Q_INVOKABLE void _aanpassenMetOpties(const QString& receiptLineKey);
    // The same, completing with true when the line's options were replaced.
    QCoro::Task<bool> _aanpassenMetOptiesFlow(QString receiptLineKey);
    // The customisation overlay's model (PosCustomisationOverlayModel), which the customisation layer shows.
    Q_PROPERTY(QObject* customisationOverlay READ customisationOverlayObject CONSTANT)
    QObject* customisationOverlayObject() const;
    class PosCustomisationOverlayModel& customisationOverlay() const;
    // The product tap's questions: kind "weight" (answers grams), "price" (cents), "soldOut" (the
    // "Uitverkocht" notice with options.text; completes when closed) or "confirmSoldOut" (answers true for
    // "Toch verkopen"); an invalid QVariant when cancelled. Tests put their own answers in place.
    using ProductTapAsker = std::function<QCoro::Task<QVariant>(QString kind, QVariantMap options)>;
    void setProductTapAsker(ProductTapAsker asker) { _productTapAsker = std::move(asker); }
    QCoro::Task<QVariant> _askProductTap(QString kind, QVariantMap options);
    // The item over which the weight and price dialogs open (the customisation layer sets it).
    Q_INVOKABLE void _setProductTapDialogHost(QObject* item);
    // ==== end of product tap and customisation ====

    // ==== Print management, side dialogs and the stock gate (pos_shell_page_dialogs.cpp) ====
    // The dialogs of this area as the dialogs layer shows them (a PosPageDialogs, child of the page).
    Q_PROPERTY(QObject* pageDialogs READ pageDialogsObject CONSTANT)
    QObject* pageDialogsObject();
    class PosPageDialogs& pageDialogs();
    // Print management (operator guard): reloads the print state, then shows the sheet until it is closed.
    Q_INVOKABLE void _openPrintManagement();
    QCoro::Task<void> _openPrintManagementFlow();
    // The sheet's row buttons: print again (failed) or reprint (printed), and remove from the list (needs
    // the device-management permission, as emptying the buffer does).
    Q_INVOKABLE void _reprintPrintDocument(const QString& documentId);
    Q_INVOKABLE void _deletePrintJournalEntry(const QString& documentId);
    // "Buffer legen" (device-management permission): asks first, then empties the buffer.
    Q_INVOKABLE void _clearPrintBuffer();
    QCoro::Task<void> _clearPrintBufferFlow();
    // The confirmation "Afdrukbuffer legen?": true for "Buffer legen".
    QCoro::Task<bool> _bevestigBufferLegen();
    // The signed-in user may manage devices.
    bool _canManageDevices() const;
    // The side dialogs; each waits for its dialog. Context: the item the dialog opens over (may be null).
    Q_INVOKABLE void _openJournalThenClosePanel();
    Q_INVOKABLE void _openCustomerPicker(QObject* context = nullptr);
    Q_INVOKABLE void _openGiftCardIssueDialog(QObject* context = nullptr);
    Q_INVOKABLE void _openLinkedRetourModal();
    Q_INVOKABLE void _openOnlineOrders();
    Q_INVOKABLE void _confirmAndVoidSaleOrder();
    QCoro::Task<void> _openJournalThenClosePanelFlow();
    QCoro::Task<void> _openCustomerPickerFlow(QPointer<QObject> context);
    QCoro::Task<void> _openGiftCardIssueFlow(QPointer<QObject> context);
    QCoro::Task<void> _openLinkedRetourFlow();
    QCoro::Task<void> _openOnlineOrdersFlow();
    QCoro::Task<void> _confirmAndVoidSaleOrderFlow();
    // "Verkoop annuleren?": true only for "Annuleer verkoop".
    QCoro::Task<bool> showPosCancelSaleConfirmDialog();
    // The side dialogs' steps (pos_side_dialog_hooks.h); the program installs every one. A missing step is
    // logged and the operator told the window did not open (nothing else changes).
    void setSideDialogHooks(const struct PosSideDialogHooks& hooks);
    // The stock gate before a product is rung up: true to sell.
    QCoro::Task<bool> _voorraadStaatAanslaanToe(PosProductView product);
    // Stock-report mode: the product tap calls this instead of selling while voorraadMeldModus is on.
    QCoro::Task<void> _meldVoorraadVoor(PosProductView product);
    // The stock list of the stock-report bar ("Lijst"); completes when it is closed.
    QCoro::Task<void> _openVoorraadLijstFlow();
    // The list's buttons: every product back in stock (then the list closes and tells how many), one row
    // back in stock, and a choice article's chip (asks the report sheet, then reports and tells it).
    QCoro::Task<void> _allesOpVoorraadFlow();
    QCoro::Task<void> _opVoorraadFlow(QString productId);
    QCoro::Task<void> _meldKeuzeFlow(QString productId);
    // The choice articles of the list: the location's active products with role "condiment" or "hidden"
    // (at most 5000 read); empty when they cannot be read.
    QCoro::Task<QList<struct VoorraadKeuzeArtikel>> _laadVoorraadKeuzeArtikelen();
    // The sold-out notice with `text` (completes when closed) and the sold-out warning for `name` (true for
    // "Toch verkopen"; closing it any other way is false).
    QCoro::Task<void> meldUitverkocht(QString text);
    QCoro::Task<bool> bevestigUitverkochtVerkopen(QString name);
    // The location allows selling sold-out products after a confirmation (read once).
    bool _uitverkochtTochVerkopen() const;
    // ==== end of print management, side dialogs and the stock gate ====

    // Puts the steps of the side dialogs that exist in place (each area its own); tests replace them with
    // setSideDialogHooks (pos_shell_page_dialogs.cpp).
    void _installSideDialogSteps();

    // ==== Parked orders panel, floor plan view and gift-card issue (pos_shell_page_parked_giftcard.cpp) ====
    void _installGiftCardIssueStep(struct PosSideDialogHooks& hooks);
    // The gift-card issue dialog while it is shown (a PosGiftCardIssueDialogModel, child of the page);
    // null otherwise. PosParkedGiftCardLayer shows it.
    Q_PROPERTY(QObject* giftCardIssueDialog READ giftCardIssueDialogObject NOTIFY giftCardIssueDialogChanged)
    QObject* giftCardIssueDialogObject() const;
    class PosGiftCardIssueDialogModel* giftCardIssueDialog() const;
    // The step of the gift-card issue: shows the dialog for the request; completes when it has closed (or
    // at once while another one is shown).
    QCoro::Task<void> _showGiftCardIssueDialog(struct PosGiftCardIssueRequest request);
Q_SIGNALS:
    void giftCardIssueDialogChanged();

public:
    // ==== end of parked orders panel, floor plan view and gift-card issue ====

    // ==== Cash journal (pos_shell_page_cash_journal.cpp) ====
    void _installCashJournalStep(struct PosSideDialogHooks& hooks);
    // The open cash journal (a PosCashJournalModel, child of the page) as the journal layer shows it; null
    // while it is closed.
    Q_PROPERTY(QObject* cashJournal READ cashJournalObject NOTIFY cashJournalChanged)
    QObject* cashJournalObject() const;
    class PosCashJournalModel* cashJournal() const;
    // Reads the sales, the parked and cancelled orders and the network receipts, then shows the journal;
    // completes when it has closed, or at once when the page went while the lists were read.
    QCoro::Task<void> showPosCashJournalDialog(struct PosCashJournalRequest request);
Q_SIGNALS:
    void cashJournalChanged();

public:
    // ==== end of cash journal ====

    // ==== Linked return and customer picker and editor (pos_shell_page_retour_customers.cpp) ====
    void _installLinkedRetourStep(struct PosSideDialogHooks& hooks);
    void _installCustomerSteps(struct PosSideDialogHooks& hooks);
    // The return sheet (PosLinkedRetourSheetModel), the customer picker (PosCustomerPickerModel) and the
    // customer editor (PosCustomerEditorModel) while they are shown, else null; the layer shows what is set.
    Q_PROPERTY(QObject* linkedRetourSheet READ linkedRetourSheetObject NOTIFY retourCustomersChanged)
    Q_PROPERTY(QObject* customerPicker READ customerPickerObject NOTIFY retourCustomersChanged)
    Q_PROPERTY(QObject* customerEditor READ customerEditorObject NOTIFY retourCustomersChanged)
    QObject* linkedRetourSheetObject() const { return _linkedRetourSheet; }
    QObject* customerPickerObject() const { return _customerPicker; }
    QObject* customerEditorObject() const { return _customerEditor; }
    class PosLinkedRetourSheetModel* linkedRetourSheet() const;
    class PosCustomerPickerModel* customerPicker() const;
    class PosCustomerEditorModel* customerEditor() const;
    // The steps: each shows its dialog and completes once it has gone; the return sheet that refunded to
    // the card is followed by the card refund notice.
    QCoro::Task<void> _showLinkedRetourSheet(struct PosLinkedRetourRequest request);
    QCoro::Task<void> _showCustomerPicker(struct PosCustomerPickerRequest request);
    QCoro::Task<void> _showCustomerEditor(struct PosCustomerEditorRequest request);
Q_SIGNALS:
    void retourCustomersChanged();

public:
    // ==== end of linked return and customer picker and editor ====

    // ==== Online orders panel and quick online controls (pos_shell_page_online_orders.cpp) ====
    void _installOnlineOrdersStep(struct PosSideDialogHooks& hooks);
    // The open online orders panel (a PosOnlineOrdersPanelModel, child of the page); null while closed.
    Q_PROPERTY(QObject* onlineOrdersPanel READ onlineOrdersPanelObject NOTIFY onlineOrdersPanelChanged)
    QObject* onlineOrdersPanelObject() const;
    class PosOnlineOrdersPanelModel* onlineOrdersPanel() const;
    // The clock of the panel and the quick controls (not owned; null: the system clock) and the panel's
    // refresh interval; tests set them before the panel opens.
    void setOnlineOrdersClock(const class Clock* clock) { _onlineOrdersClock = clock; }
    void setOnlineOrdersRefreshIntervalMs(int ms) { _onlineOrdersRefreshMs = ms; }
    // The step behind the page operation: shows the panel until it closes.
    QCoro::Task<void> _showOnlineOrdersPanel(struct PosOnlineOrdersRequest request);
Q_SIGNALS:
    void onlineOrdersPanelChanged();

public:
    // ==== end of online orders panel and quick online controls ====

    // A side dialog whose step is not installed: logged by name, "Dit venster kon niet worden geopend.".
    void _zijvensterOntbreekt(const QString& naam);

Q_SIGNALS:
    void sessionChanged();
    void pageChanged();
    // The operator's account signed in on another device and was signed out here; `text` says so.
    void sessionTakenElsewhere(const QString& text);
    void noticeChanged();
    // The bill should scroll to its last line (after the current frame).
    void receiptScrollToEndRequested();
    // Whatever has keyboard focus should lose it (the user menu opens, a search result was chosen).
    void focusReleaseRequested();
    // The platform should close the main window and end the process with exit code 0.
    void exitRequested();

private:
    void attachSession(PosShellSession* session);
    // A sign-in (another user, or one after a sign-out) starts on the sales page, not on the last one's page.
    void followSignedInUser();

    PosShellSession* _session = nullptr;
    std::unique_ptr<VenquilBackofficeContext> _backoffice;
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
    // The controller was busy at its last state: its work ended with the next state that is not.
    bool _controllerWasBusy = false;
    std::shared_ptr<KlantendisplayZender> _klantendisplayZender;
    VenquilNavigationTarget _navigationTarget = VenquilNavigationTarget::kassa;
    QString _signedInUserId; // the user the page last saw signed in; empty after a sign-out
    bool _userMenuOpen = false;
    bool _actionsPanelOpen = false;
    bool _voorraadMeldModus = false;
    QPointer<PosShellController> _lastController;
    bool _parkedOrdersPanelOpen = false;
    std::optional<QString> _lineActionsLineId;
    std::optional<int> _lastReceiptLineCount;
    QString _scanBuffer;
    // The search field's latest text while its search waits for the current event to end: keys typed
    // faster than the searches run are searched once, as the field shows them, never an older text.
    std::optional<QString> _pendingSearchText;
    // Steady time of the last key-down the wedge saw, in microseconds.
    std::optional<qint64> _lastScanKeyAtUs;
    // Ends a burst that no Enter closed: typed by hand, its digits (and "x") go to the multiplier keypad.
    std::shared_ptr<QTimer> _multiplierKeysTimer;
    void _typedBurstToMultiplier();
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
    const StartupHooks& _hooks() const;
    void _installPortalCallbacks();
    void _onSectionsReceived(const QStringList& sections);
    void _handOverVolledigeDownload(const VolledigeDownloadUitkomst& outcome);
    void _releaseStockCheckIfOwn();
    std::shared_ptr<StartupHooks> _startupHooks;
    // Installed on the application for key presses while the page lives.
    QObject* _hardwareKeyFilter = nullptr;
    QMetaObject::Connection _lifecycleSubscription;
    // Process-wide creation number, to tell a newer page over the same controller.
    quint64 _startupSequence = 0;
    // ==== end of start-up block ====

    // ==== Hub block (pos_shell_page_hub.cpp) ====
    // ==== end of hub block ====

    // ==== Background block (pos_shell_page_background.cpp) ====
    // ==== end of background block ====

    // ==== Coupling block (pos_shell_page_coupling.cpp) ====
    mutable std::shared_ptr<CouplingParts> _couplingParts;
    // ==== end of coupling block ====

    // ==== Reactions block (pos_shell_page_reactions.cpp) ====
    mutable std::shared_ptr<ReactionParts> _reactionParts;
    // Schedules the automatic kiosk sign-in after the current event (kiosk, nobody signed in, not within
    // 10 s of the last one).
    void _planKioskAanmelding();
    // ==== end of reactions block ====

    // ==== Frame block (pos_shell_page_frame.cpp) ====
    bool _frameBound = false;
    bool _exitDialogOpen = false;
    // ==== end of frame block ====

    // ==== Sales layout block (pos_shell_page_sales_layout.cpp) ====
    // The mode _syncLayoutMode hands the controller after the current event; set while that is scheduled.
    std::optional<PosLayoutMode> _pendingLayoutMode;
    // The bill line with this key among the state's bill lines.
    std::optional<PosReceiptLineView> _receiptLineByKey(const QString& key) const;
    // onIncrement / onDecrement: the last order line behind the bill line, its quantity plus `delta`.
    void _adjustReceiptLineBy(const QString& receiptLineKey, double delta);
    // ==== end of sales layout block ====

    // ==== Functions, navigation and search block (pos_shell_page_functions.cpp, _navigation.cpp,
    // _search.cpp)
    // The page's online order count source (an OnlineNewOrdersProvider, child of the page), and how many
    // screens watch it.
    QObject* _onlineNewOrders = nullptr;
    int _onlineNewOrdersWatchers = 0;
    // ==== end of functions, navigation and search block ====

    // ==== Bill block (pos_shell_page_bill.cpp) ====
    QCoro::Task<QVariant> _askBillInput(QString kind, QVariantMap options, QPointer<QObject> context);
    bool _volledigeBonOpen = false;
    QPointer<QObject> _billDialogHost;
    BillInputAsker _billInputAsker;
    // ==== end of bill block ====

    // ==== Checkout block (pos_shell_page_checkout.cpp) ====
    // The first-frame step of panel `number`: opens the controller's checkout, then starts the quick method.
    QCoro::Task<void> _checkoutFirstFrame(int number);
    // On every new state while a panel is shown: closes it once the controller's checkout closed.
    void _followCheckoutState();
    void _closeCheckoutPanel();
    bool _checkoutPanelOpen = false;
    int _checkoutPanelNumber = 0;
    // Set by the first state with the controller's checkout open, for the shown panel.
    bool _checkoutWasOpen = false;
    bool _checkoutKioskMode = false;
    std::optional<QString> _checkoutBuzzerNumber;
    std::optional<PaymentMethodEntry> _checkoutQuickMethod;
    std::optional<QString> _checkoutQuickProvider;
    QMetaObject::Connection _checkoutStateLink;
    QPointer<QObject> _checkoutDialogHost;
    // A tap outside the panel that came while the checkout was busy, where it fell; acted on when free.
    std::optional<QPointF> _pendingCheckoutOutsideTap;
    QPointer<QTimer> _pendingCheckoutTapWatch;
    // Acts on the kept tap once the checkout is free.
    void _actOnPendingCheckoutTap();
    // ==== end of checkout block ====

    // ==== Checkout parts block (pos_shell_page_checkout_parts.cpp) ====
    QCoro::Task<void> _giftCardBalanceFlow();
    mutable QPointer<PosGiftCardDialogModel> _giftCardDialog;
    mutable QPointer<PosPrinterErrorDialogModel> _printerErrorDialog;
    PrinterErrorAsker _printerErrorAsker;
    // ==== end of checkout parts block ====

    // ==== Kiosk block (pos_shell_page_kiosk.cpp) ====
    // Connects the kiosk's watches once: the after-order step of the reactions, the drawer (closing it
    // ends a staff session on a kiosk).
    void _kioskKoppel();
    void _kioskOpPaginaWijziging();
    // The screensaver came up: on a kiosk the order a guest left behind goes and a staff session ends.
    void _kioskScreensaverBegint();
    QCoro::Task<void> _kioskScreensaverBegintFlow();
    void _kioskBeeindigPersoneel();
    void _kioskPinSluit();
    bool _kioskGekoppeld = false;
    bool _kioskLadeWasOpen = false;
    bool _kioskPinOpen = false;
    QString _kioskPin;
    mutable QObject* _kioskAfrekenDialoog = nullptr;
    bool _kioskAfrekenenBezig = false;
    std::function<void(const PaymentMethodEntry&)> _kioskSnelAfrekenen;
    // ==== end of kiosk block ====

    // ==== Kiosk browsing block (pos_shell_page_kiosk_browsing.cpp) ====
    // Null until first used; it outlives the page until its running loads have ended.
    class KioskDisplayNotifier* _kioskDisplay = nullptr;
    // ==== end of kiosk browsing block ====

    // ==== Tables block (pos_shell_page_tables.cpp) ====
    // The PosTablesSheetModel while the sheet is open.
    QPointer<QObject> _tablesSheet;
    // ==== end of tables block ====

    // ==== Table choice block (pos_shell_page_table_choice.cpp) ====
    // The message dialog with one button "Sluiten"; completes when it closes.
    QCoro::Task<void> _meldTafelTerughalen(QString title, QString text);
    mutable QPointer<PosTableChoiceDialogs> _tableChoiceDialogs;
    mutable QPointer<PosCardRefundNoticeModel> _cardRefundNotice;
    SplitBillAsker _splitBillAsker;
    // ==== end of table choice block ====

    // ==== Product tap block (pos_shell_page_product_tap.cpp) ====
    mutable QObject* _customisationOverlay = nullptr;
    ProductTapAsker _productTapAsker;
    QPointer<QObject> _productTapDialogHost;
    // ==== end of product tap block ====

    // ==== Dialogs block (pos_shell_page_dialogs.cpp) ====
    class PosPageDialogs* _pageDialogs = nullptr;
    std::shared_ptr<struct PosSideDialogHooks> _sideDialogHooks;
    // The stock list follows the stock states while it is shown, and hands its buttons to the page.
    QMetaObject::Connection _voorraadLijstVolgen;
    QList<QMetaObject::Connection> _voorraadLijstKnoppen;
    // The choice articles the open list shows.
    std::shared_ptr<QList<struct VoorraadKeuzeArtikel>> _voorraadKeuzes;
    // ==== end of dialogs block ====

    // ==== Parked orders and gift-card issue block (pos_shell_page_parked_giftcard.cpp) ====
    QPointer<QObject> _giftCardIssueDialog;
    // ==== end of parked orders and gift-card issue block ====

    // ==== Cash journal block (pos_shell_page_cash_journal.cpp) ====
    QPointer<QObject> _cashJournal;
    // ==== end of cash journal block ====

    // ==== Linked return and customers block (pos_shell_page_retour_customers.cpp) ====
    // Clears the shown dialog's property and deletes it later.
    void _retourCustomersRelease(QPointer<QObject>& shown, QObject* dialog);
    QPointer<QObject> _linkedRetourSheet;
    QPointer<QObject> _customerPicker;
    QPointer<QObject> _customerEditor;
    // ==== end of linked return and customers block ====

    // ==== Online orders block (pos_shell_page_online_orders.cpp) ====
    QPointer<QObject> _onlineOrdersPanel;
    const class Clock* _onlineOrdersClock = nullptr;
    int _onlineOrdersRefreshMs = 15000;
    // ==== end of online orders block ====
};

} // namespace venquil
