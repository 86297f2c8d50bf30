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

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/services/kitchen/display/kds_settings_view.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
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
class KdsService;
class KdsTicketGridModel;
class PosShellSession;
struct HubEventEnvelope;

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
    // A short notice over the page (the settings stand-in); empty when none.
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
    const std::vector<KitchenOrder>& visibleOrders() const { return _visibleOrders; }
    // Newest first by archive time.
    const std::vector<KitchenOrder>& finishedOrders() const { return _finishedOrders; }
    bool isFlashing(const QString& orderId) const { return _flashingOrders.contains(orderId); }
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
    Q_INVOKABLE void toggleTotals();
    Q_INVOKABLE void toggleLanguage();
    Q_INVOKABLE void toggleTheme();
    Q_INVOKABLE void openArchive();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void dismissNotice();

    // A new ticket: the bell (unless the sound is off), then its card flashes for 6 s.
    void onNewOrder(const KitchenOrder& order);
    // A realtime event of the main register: "kds.ticket" goes to the relayed-ticket source, if any.
    void onHubEvent(const HubEventEnvelope& envelope);
    // Redraws now (the header, the bodies, the grid's frame).
    void redraw();
    // Tests shorten the flash.
    void setFlashMilliseconds(int milliseconds) { _flashMilliseconds = milliseconds; }
    // The last language switch or theme store ended (tests wait for it).
    bool switchBusy() const { return _switching; }

Q_SIGNALS:
    void sessionChanged();
    // Emitted after every redraw (each second, on new orders and after the switches).
    void redrawn();

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> verbindMetHoofdkassa();
    QCoro::Task<void> switchLanguage();
    void startIfPossible();
    void fail(const QString& error);
    void endSubscriptions();
    void watchSession();
    const Clock& clock() const;
    std::vector<KitchenOrder> currentOrders() const;
    int listenerPort() const;

    QPointer<PosShellSession> _session;
    KdsTicketGridModel* _grid = nullptr;
    KdsArchiveModel* _archive = nullptr;
    QPointer<KdsService> _service;
    std::optional<KdsSettingsView> _settingsView;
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
    std::optional<std::vector<KitchenOrder>> _streamOrders;

    QTimer _clockTimer;
    QTimer _noticeTimer;
    int _flashMilliseconds = 6000;
    QString _notice;
    QList<QMetaObject::Connection> _sessionConnections;

    QDateTime _now;
    std::vector<KitchenOrder> _visibleOrders;
    std::vector<KitchenOrder> _finishedOrders;
    QSet<QString> _flashingOrders;
    // When each flashing order last arrived (a later arrival restarts its flash).
    QHash<QString, qint64> _flashTimes;
    qint64 _flashSerial = 0;
    bool _totalsShown = false;
    QString _totalsMode = QStringLiteral("all");
};

} // namespace venquil
