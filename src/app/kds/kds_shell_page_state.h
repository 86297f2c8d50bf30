#pragma once

// The state of the kitchen display page: start-up of the kitchen display service, the link to the main
// register, the header's pills and switches, the flashing of new tickets, and the one moment of each
// redraw that the grid and cards measure against.

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/services/kitchen/display/kds_settings_view.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class KdsScreenController;
class KdsService;
class KdsTicketGridModel;
class PosShellSession;

class KdsShellPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The register's session (a PosShellSession); the page starts once it is set.
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    // The ticket grid's model, fed by the page at every redraw.
    Q_PROPERTY(QObject* grid READ gridObject CONSTANT)

public:
    explicit KdsShellPageState(QObject* parent = nullptr);
    ~KdsShellPageState() override;

    QObject* sessionObject() const;
    void setSessionObject(QObject* session);
    QObject* gridObject() const;
    KdsTicketGridModel& grid() const;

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
    const std::vector<KitchenOrder>& finishedOrders() const { return _finishedOrders; }
    bool isFlashing(const QString& orderId) const { return _flashingOrders.contains(orderId); }
    const QSet<QString>& flashingOrders() const { return _flashingOrders; }
    bool totalsShown() const { return _totalsShown; }
    QString totalsMode() const { return _totalsMode; }
    void setTotalsMode(const QString& mode);

Q_SIGNALS:
    void sessionChanged();
    // Emitted after every redraw (each second, on new orders and after the switches).
    void redrawn();

private:
    QPointer<PosShellSession> _session;
    KdsTicketGridModel* _grid = nullptr;
    std::optional<KdsSettingsView> _settingsView;
    QDateTime _now;
    std::vector<KitchenOrder> _visibleOrders;
    std::vector<KitchenOrder> _finishedOrders;
    QSet<QString> _flashingOrders;
    bool _totalsShown = false;
    QString _totalsMode = QStringLiteral("all");
};

} // namespace venquil
