#pragma once

// The online orders panel: the active online orders of the location in their sections, re-read every
// refresh interval (15 s) while the panel is open, and per order accepting with a preparation time,
// rejecting, marking ready and collected or delivered, loading it into the register's sale, adjusting the
// time, cancelling with a reason and a refund choice, and its detail. The register's own part of an
// accepted, cancelled or settled order is done by the callbacks; the panel shows what they answer. Its
// small dialogs (preparation time, cancel, detail, the failed-cancel alert) and the quick online controls
// are states of this model that the layer shows. `closed` is emitted once, when the panel closes; the
// owner then deletes the model. Event loop only; work under way when it closed ends without touching it.

#include "core/online/online_order_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace venquil {

class Clock;
class OnlineOrdersService;
class OnlineSnelbedieningService;
class PosQuickOnlineControlsModel;

struct PosOnlineOrdersPanelConfig {
    // Null: the device has no online-order connection.
    std::shared_ptr<OnlineOrdersService> service;
    // A quick-controls client made for the settings button; null (or unset) when there is none.
    std::function<std::shared_ptr<OnlineSnelbedieningService>()> makeQuickControls;
    QString deviceId;
    QString actorName;
    bool mayRefund = false;
    std::function<QCoro::Task<std::optional<QString>>(OnlineOrderDetail detail, bool wasAwaiting)> accepted;
    std::function<QCoro::Task<bool>(OnlineOrderDetail detail)> settleAtRegister;
    std::function<QCoro::Task<std::optional<QString>>(OnlineOrderDetail detail)> cancelled;
    // Asked before every action that changes an order or the shop (not for looking at a detail): false
    // stops it (the guard tells the operator why). Unset: always allowed.
    std::function<bool()> requireOperator;
    // Shows a notice to the operator (text, duration in ms).
    std::function<void(QString text, int durationMs)> notify;
    // Not owned; null for the system clock.
    const Clock* clock = nullptr;
    int refreshIntervalMs = 15000;
};

class PosOnlineOrdersPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    // "notConfigured", "loading", "empty" or "list".
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString newPillText READ newPillText NOTIFY changed)
    Q_PROPERTY(bool autoAccept READ autoAccept NOTIFY changed)
    // Each {title, orders: [card]}; a card is {id, label, chipText, isNew, ago, delivery, kindText,
    // itemsLine, payText, payTone, customerLine, busy, actions: [{key, label, style, objectName}]}.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

    // The preparation-time dialog.
    Q_PROPERTY(bool acceptDialogOpen READ acceptDialogOpen NOTIFY dialogsChanged)
    Q_PROPERTY(int acceptProposedMinutes READ acceptProposedMinutes NOTIFY dialogsChanged)
    Q_PROPERTY(QVariantList acceptChoices READ acceptChoices CONSTANT)
    // The cancel dialog.
    Q_PROPERTY(bool cancelDialogOpen READ cancelDialogOpen NOTIFY dialogsChanged)
    Q_PROPERTY(bool cancelReject READ cancelReject NOTIFY dialogsChanged)
    Q_PROPERTY(QString cancelTitle READ cancelTitle NOTIFY dialogsChanged)
    Q_PROPERTY(QString cancelInfoLine READ cancelInfoLine NOTIFY dialogsChanged)
    Q_PROPERTY(QStringList cancelReasons READ cancelReasons NOTIFY dialogsChanged)
    Q_PROPERTY(int cancelReasonIndex READ cancelReasonIndex NOTIFY dialogsChanged)
    Q_PROPERTY(bool cancelNeedsRefund READ cancelNeedsRefund NOTIFY dialogsChanged)
    Q_PROPERTY(QString cancelRefundLine READ cancelRefundLine NOTIFY dialogsChanged)
    // "multisafepay" or "zelf".
    Q_PROPERTY(QString cancelRefund READ cancelRefund NOTIFY dialogsChanged)
    Q_PROPERTY(QString cancelConfirmLabel READ cancelConfirmLabel NOTIFY dialogsChanged)
    // The detail dialog: {title, kindLine, address, note, lines: [{quantity, name, amount}],
    // totals: [{label, amount, bold}]}; empty while closed.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY dialogsChanged)
    Q_PROPERTY(bool detailOpen READ detailOpen NOTIFY dialogsChanged)
    // The alert after a failed cancel: {title, text}; empty while closed.
    Q_PROPERTY(QVariantMap alert READ alert NOTIFY dialogsChanged)
    // The quick online controls while they are open (a PosQuickOnlineControlsModel), else null.
    Q_PROPERTY(QObject* quickControls READ quickControlsObject NOTIFY dialogsChanged)

public:
    static constexpr const char* kNotConfigured = "Online bestellen is niet geconfigureerd op dit apparaat.";
    static constexpr const char* kReadFailed = "Kon de bestellingen niet ophalen.";
    static constexpr const char* kUpdateFailed = "Bijwerken mislukt. Probeer opnieuw.";
    static constexpr const char* kAlreadyAccepted = "Deze bestelling is al geaccepteerd op een andere kassa.";
    static constexpr const char* kDetailFailed = "Kon de order niet laden.";
    static constexpr const char* kSettleFailed = "Laden op de kassa mislukt.";
    static constexpr const char* kRejectReason = "Geweigerd op kassa";

    // Starts at once: the first read, and the refresh timer (not without a service).
    explicit PosOnlineOrdersPanelModel(PosOnlineOrdersPanelConfig config, QObject* parent = nullptr);
    ~PosOnlineOrdersPanelModel() override;

    QString bodyState() const;
    QString emptyText() const;
    QString newPillText() const;
    bool autoAccept() const { return _autoAccept; }
    QVariantList sections() const;
    const std::vector<OnlineOrderSummary>& orders() const { return _orders; }
    bool isLoading() const { return _loading; }
    bool isBusy(const QString& orderId) const { return _busy.contains(orderId); }
    bool isClosed() const { return _closed; }
    bool isRefreshing() const;

    bool acceptDialogOpen() const { return _acceptOrder.has_value(); }
    int acceptProposedMinutes() const { return _acceptProposed; }
    QVariantList acceptChoices() const;
    bool cancelDialogOpen() const { return _cancelOrder.has_value(); }
    bool cancelReject() const { return _cancelReject; }
    QString cancelTitle() const;
    QString cancelInfoLine() const;
    QStringList cancelReasons() const;
    int cancelReasonIndex() const { return _cancelReasonIndex; }
    bool cancelNeedsRefund() const;
    QString cancelRefundLine() const;
    QString cancelRefund() const;
    QString cancelConfirmLabel() const;
    QVariantMap detail() const { return _detail; }
    bool detailOpen() const { return !_detail.isEmpty(); }
    bool alertOpen() const { return !_alertTitle.isEmpty(); }
    QVariantMap alert() const;
    QObject* quickControlsObject() const;
    PosQuickOnlineControlsModel* quickControls() const;

    // The panel's and its dialogs' sizes on a window of that size (onlinePanelSize, onlineDialogWidth).
    Q_INVOKABLE double panelWidth(double windowWidth, double windowHeight) const;
    Q_INVOKABLE double panelHeight(double windowWidth, double windowHeight) const;
    Q_INVOKABLE double dialogWidth(double preferred, double windowWidth) const;

    // The refresh button (the operator waits for it).
    Q_INVOKABLE void reload();
    // A card's button by its action key (see onlineOrderActions).
    Q_INVOKABLE void tapAction(const QString& orderId, const QString& actionKey);
    Q_INVOKABLE void chooseAcceptMinutes(int minutes);
    Q_INVOKABLE void dismissAcceptDialog();
    Q_INVOKABLE void selectCancelReason(int index);
    Q_INVOKABLE void selectRefund(const QString& choice);
    Q_INVOKABLE void confirmCancel();
    Q_INVOKABLE void dismissCancelDialog();
    Q_INVOKABLE void closeDetail();
    Q_INVOKABLE void closeAlert();
    // "Instellingen": the quick online controls, when a connection for them exists.
    Q_INVOKABLE void openSettings();
    // The close button or a tap beside the panel.
    Q_INVOKABLE void close();

    // The flows behind the buttons, for tests that wait for them.
    QCoro::Task<void> loadFlow(bool silent);
    QCoro::Task<void> runFlow(QString orderId, QString status);
    QCoro::Task<void> acceptFlow(OnlineOrderSummary order, int minutes);
    QCoro::Task<void> settleFlow(QString orderId);
    QCoro::Task<void> cancelFlow(OnlineOrderSummary order, bool reject, QString reason,
                                 OnlineTerugstorten refund);
    QCoro::Task<void> detailFlow(QString orderId);
    QCoro::Task<void> settingsFlow();

Q_SIGNALS:
    void changed();
    void dialogsChanged();
    void closed();

private:
    std::optional<OnlineOrderSummary> orderById(const QString& id) const;
    void notify(const QString& text, int durationMs = 4000) const;
    QDateTime now() const;
    void setBusy(const QString& id, bool busy);

    PosOnlineOrdersPanelConfig _config;
    std::vector<OnlineOrderSummary> _orders;
    bool _autoAccept = false;
    bool _loading = true;
    bool _closed = false;
    std::optional<QString> _error;
    QSet<QString> _busy;
    QTimer* _timer = nullptr;

    std::optional<OnlineOrderSummary> _acceptOrder;
    int _acceptProposed = 20;
    std::optional<OnlineOrderSummary> _cancelOrder;
    bool _cancelReject = false;
    int _cancelReasonIndex = 0;
    OnlineTerugstorten _cancelRefund = OnlineTerugstorten::multisafepay;
    QVariantMap _detail;
    QString _alertTitle;
    QString _alertText;
    QPointer<PosQuickOnlineControlsModel> _quick;
};

} // namespace venquil
