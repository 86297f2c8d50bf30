#pragma once

// Follows an online order that "Afrekenen op kassa" loaded into the register's sale: once that sale is
// finalized the online order is marked completed at the shop; when the sale is voided (or the order is
// gone) the online order stays open. It watches the controller's state and, each time the active order
// moves away from the loaded one or the checkout's result shows, reads the local order's status. A parked
// sale is followed until it is finished one way or the other. Deletes itself when done; event loop only.

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class PosShellController;

class PosOnlineSettleFollower : public QObject {
    Q_OBJECT

public:
    // The stored status of a local order ("open", "parked", "finalized", "cancelled", …); none when the
    // order is not there (or deleted).
    using OrderStatusReader = std::function<QCoro::Task<std::optional<QString>>(QString orderId)>;
    // Marks the online order completed at the shop; true when the shop took it.
    using CompleteOnline = std::function<QCoro::Task<bool>(QString onlineOrderId)>;

    // Parented to the controller, so it follows the sale also after the panel and the page went.
    PosOnlineSettleFollower(PosShellController& controller, QString localOrderId, QString onlineOrderId,
                            OrderStatusReader readStatus, CompleteOnline complete);
    ~PosOnlineSettleFollower() override;

    const QString& localOrderId() const { return _localOrderId; }
    const QString& onlineOrderId() const { return _onlineOrderId; }

Q_SIGNALS:
    // The follow ended: `completed` true when the online order was marked completed.
    void finished(bool completed);

private:
    void onState();
    QCoro::Task<void> check();

    PosShellController& _controller;
    QString _localOrderId;
    QString _onlineOrderId;
    OrderStatusReader _readStatus;
    CompleteOnline _complete;
    // The last (active order, result shown) pair seen, to check only when it changes.
    std::optional<QString> _lastActive;
    bool _lastResult = false;
    bool _checking = false;
    bool _again = false;
    bool _done = false;
};

} // namespace venquil
