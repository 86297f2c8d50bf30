#pragma once

// The state of the kitchen display page: start-up of the kitchen display service, the link to the main
// register, the header's pills and switches, the flashing of new tickets, and the one moment of each
// redraw that the grid and cards measure against.
//
// Start-up runs once, after the first frame (onFirstFrame), in this order: the service's start with the
// device id, the settings, the runtime info, the controller ("KdsService niet gestart" without one), the
// new-order subscription, the link to the main register, the one-second redraw; then the page is ready.
// An error ends it and shows as the start error. Closing the page ends its timers and subscriptions; the
// service and the LAN runtime live on.
//
// The header's settings button opens the settings sheet (KdsSettingsSheetModel); the page carries out what
// the sheet stores and applies: Save (with a restart of the service when the role or the main screen
// changed), the TouchPoint fetch, the idle photo, the order and colour and stations dialogs, and leaving
// the kitchen display mode.

#include "app/kds/kds_strings.h"
#include "app/kds/settings/kds_settings_photo_picker.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class Clock;
class KdsArchiveModel;
class KdsScreenController;
class KdsSettingsSheetModel;
class KdsService;
class KdsTicketGridModel;
class PosShellSession;
struct HubEventEnvelope;
struct KdsSettingsUpdate;

class KdsShellPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The register's session (a PosShellSession); the page starts once it is set.
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    // The ticket grid's model, fed by the page at every redraw.
    Q_PROPERTY(QObject* grid READ gridObject CONSTANT)
    // The archive sheet's model.
    Q_PROPERTY(QObject* archive READ archiveObject CONSTANT)
    Q_PROPERTY(bool ready READ isReady NOTIFY redrawn)
    // "startError", "grid", "empty" or "starting".
    Q_PROPERTY(QString body READ body NOTIFY redrawn)
    // The header's texts, tooltips and switches (see header()).
    Q_PROPERTY(QVariantMap header READ header NOTIFY redrawn)
    // The red band of an extra screen without its main screen; empty when none.
    Q_PROPERTY(QString bandText READ bandText NOTIFY redrawn)
    // The empty state (see emptyState()).
    Q_PROPERTY(QVariantMap emptyState READ emptyState NOTIFY redrawn)
    Q_PROPERTY(QString startErrorText READ startErrorText NOTIFY redrawn)
    // The settings sheet's model.
    Q_PROPERTY(QObject* settingsSheet READ settingsSheetObject CONSTANT)
    // The item the page's dialogs open over (the page sets itself).
    Q_PROPERTY(QQuickItem* dialogHost READ dialogHost WRITE setDialogHost NOTIFY dialogHostChanged)
    // A short notice over the page (a failed save, a restart without controller); empty when none.
    Q_PROPERTY(QString notice READ notice NOTIFY redrawn)
    Q_PROPERTY(bool darkTheme READ darkTheme NOTIFY redrawn)

public:
    explicit KdsShellPageState(QObject* parent = nullptr);
    ~KdsShellPageState() override;

    QObject* sessionObject() const;
    void setSessionObject(QObject* session);
    QObject* gridObject() const;
    KdsTicketGridModel& grid() const;
    QObject* archiveObject() const;
    KdsArchiveModel& archive() const;
    QObject* settingsSheetObject() const;
    KdsSettingsSheetModel& settingsSheet() const;
    QQuickItem* dialogHost() const { return _dialogHost.data(); }
    void setDialogHost(QQuickItem* host);
    // Tests answer in place of the platform's file picker.
    void setPhotoPicker(KdsPhotoPicker picker) { _photoPicker = std::move(picker); }

    // ---- What the grid, cards and sheets read ----
    // The process's kitchen display service; null until the session is set.
    KdsService* service() const;
    // The screen controller of the started service; null before start-up got that far.
    KdsScreenController* controller() const;
    const std::optional<KdsSettingsView>& settingsView() const { return _settingsView; }
    // The texts in the language of the loaded settings ("nl" without settings), built on each call.
    KdsStrings strings() const;
    // The moment of the current redraw.
    QDateTime now() const { return _now; }
    const KitchenOrderList& visibleOrders() const { return _visibleOrders; }
    // Newest first by archive time.
    const KitchenOrderList& finishedOrders() const { return _finishedOrders; }
    bool isFlashing(const QString& orderId) const { return _flashingOrders.contains(orderId); }
    // How many times the memory freed went back to the system.
    int memoryGivenBack() const { return _memoryGivenBack; }
    const QSet<QString>& flashingOrders() const { return _flashingOrders; }
    bool totalsShown() const { return _totalsShown; }
    QString totalsMode() const { return _totalsMode; }
    void setTotalsMode(const QString& mode);

    // ---- The page ----
    bool isReady() const { return _ready; }
    const std::optional<QString>& startError() const { return _startError; }
    QString body() const;
    // title, openCount, avgText ("" without visible orders), totalsShown, totalsTooltip, archiveEnabled,
    // archiveCount, archiveTooltip, languageLabel, languageTooltip, themeTooltip, settingsTooltip,
    // hubPillShown, hubPillText, hubPillOk, hubPillTooltip, connectionText, connectionOk.
    QVariantMap header() const;
    QString bandText() const;
    // connectionHelp, dimPicture, picture (a file URL, "" without), clockText, waitingText, showBox,
    // boxTitle, venquilHelp, printerHelp, addressLines, errorText.
    QVariantMap emptyState() const;
    QString startErrorText() const;
    QString notice() const { return _notice; }
    bool darkTheme() const;

    // Starts the page once (the page calls it after its first frame has been drawn).
    Q_INVOKABLE void onFirstFrame();
    // How the header lays out its parts at this width (kdsHeaderIndeling): {"rijen", "icoon", "chipsCompact",
    // "pillenCompact", "knoppenInMenu", "titelBreedte", "hoogte"}.
    Q_INVOKABLE QVariantMap headerIndeling(double breedte, double icoon, double titel, double chips,
                                           double chipsCompact, double info, double infoCompact,
                                           double knop) const;
    Q_INVOKABLE void toggleTotals();
    Q_INVOKABLE void toggleLanguage();
    Q_INVOKABLE void toggleTheme();
    Q_INVOKABLE void openArchive();
    // Opens the settings sheet (see showSettingsSheet).
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void dismissNotice();
    // Shows a short notice over the page and the sheet.
    void showNotice(const QString& text, int milliseconds = 3000);

    // The listener dropped a ticket of `address` because its source is off: told over the page, at most
    // once a minute.
    void onTicketDropped(const QString& address, bool printerTicket);
    // A new ticket: the bell (unless the sound is off), then its card flashes for 6 s.
    void onNewOrder(const KitchenOrder& order);
    // A realtime event of the main register: "kds.ticket" goes to the relayed-ticket source, if any.
    void onHubEvent(const HubEventEnvelope& envelope);
    // A redraw for a change of the orders: once the current turn of the event loop is done, unless one ran
    // within the last 100 ms; then once when those are over. A rush of tickets costs the screen ten redraws a
    // second, not one per ticket, and the lines of one bump are drawn together.
    void requestRedraw();
    // Redraws now (the header, the bodies, the grid's frame).
    void redraw();
    // The clock's second: only the cards' clocks and what measures against the moment move, unless a
    // cancellation that is still shown for a while could change which tickets show.
    void tick();
    // Tests shorten the flash.
    void setFlashMilliseconds(int milliseconds) { _flashMilliseconds = milliseconds; }
    // The last language switch or theme store ended (tests wait for it).
    bool switchBusy() const { return _switching; }
    // A flow of the settings sheet is running (tests wait for it to end).
    bool sheetBusy() const { return _sheetFlows > 0; }

    // ---- the settings sheet's flows ----
    // Takes the page's settings (or loads them when the page has none yet) and opens the sheet over them.
    QCoro::Task<void> showSettingsSheet();
    // Stops and starts the service with the device id, then subscribes to the new controller; the error
    // text ("KdsService niet gestart" without a controller) when that failed.
    QCoro::Task<std::optional<QString>> restartService();
    // Asks whether to leave the kitchen display mode and leaves it on yes.
    QCoro::Task<void> confirmExitKds();

Q_SIGNALS:
    void sessionChanged();
    void dialogHostChanged();
    // Emitted after every redraw (each second, on new orders and after the switches).
    void redrawn();

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> verbindMetHoofdkassa();
    QCoro::Task<void> switchLanguage();
    QCoro::Task<void> saveSheet();
    QCoro::Task<void> fetchIcr();
    QCoro::Task<void> pickIdlePhoto();
    QCoro::Task<void> storeIdlePhoto(std::optional<QString> path);
    QCoro::Task<void> openOrderColours();
    QCoro::Task<void> openStations();
    QCoro::Task<void> leaveKitchenMode();
    QCoro::Task<void> reloadSettingsView();
    // One store of kitchen settings on the database worker (the session must be set).
    QFuture<void> storeSettings(const KdsSettingsUpdate& update);
    // Runs one flow of the sheet, counted in sheetBusy().
    void runSheetFlow(QCoro::Task<void> task, const QString& label);
    void subscribe(KdsScreenController* screen);
    KdsService* ensureService();
    // Takes the process's service and hears of the tickets its listener drops.
    void watchService(KdsService* service);
    void startIfPossible();
    void fail(const QString& error);
    void endSubscriptions();
    void watchSession();
    const Clock& clock() const;
    KitchenOrderList currentOrders() const;
    int listenerPort() const;

    QPointer<PosShellSession> _session;
    KdsTicketGridModel* _grid = nullptr;
    KdsArchiveModel* _archive = nullptr;
    KdsSettingsSheetModel* _sheet = nullptr;
    QPointer<QQuickItem> _dialogHost;
    KdsPhotoPicker _photoPicker;
    int _sheetFlows = 0;
    QPointer<KdsService> _service;
    std::optional<KdsSettingsView> _settingsView;
    // Bumped at each new settings view, so that the grid knows when its cards must be built again.
    quint64 _settingsRevision = 0;
    std::optional<QStringList> _runtimeAddresses;
    bool _ready = false;
    std::optional<QString> _startError;
    bool _firstFrameSeen = false;
    bool _bootstrapStarted = false;
    bool _switching = false;

    // The subscriptions and the controller they belong to.
    KdsScreenController* _subscribed = nullptr;
    int _newOrderToken = 0;
    int _ordersToken = 0;
    // The latest value of the open-orders stream; none until it delivered one.
    std::optional<KitchenOrderList> _streamOrders;

    QTimer _clockTimer;
    QTimer _redrawThrottle;
    bool _redrawPending = false;
    // A redraw waits for the end of the current turn of the event loop.
    bool _redrawQueued = false;
    // Whether the tickets shown may change with the moment alone (a cancellation still shown for a while).
    bool _zichtbaarNaarTijd = true;
    // Once a wave of bumps, of arrivals or of finished tickets let go is over (the open tickets at least
    // kTrimDrop below their peak or above their count since the last time, or the finished ones kTrimDrop
    // below their peak), the freed memory goes back to the system.
    static constexpr int kTrimDrop = 50;
    QTimer _trimTimer;
    int _openPeak = 0;
    int _openAtTrim = 0;
    int _openBefore = 0;
    int _finishedPeak = 0;
    int _finishedBefore = 0;
    int _memoryGivenBack = 0;
    QTimer _noticeTimer;
    int _flashMilliseconds = 6000;
    QString _notice;
    // When a dropped ticket was last told.
    std::optional<QDateTime> _droppedToldAt;
    QList<QMetaObject::Connection> _sessionConnections;

    QDateTime _now;
    KitchenOrderList _visibleOrders;
    KitchenOrderList _finishedOrders;
    QSet<QString> _flashingOrders;
    // When each flashing order last arrived (a later arrival restarts its flash).
    QHash<QString, qint64> _flashTimes;
    qint64 _flashSerial = 0;
    bool _totalsShown = false;
    QString _totalsMode = QStringLiteral("all");
};

} // namespace venquil
