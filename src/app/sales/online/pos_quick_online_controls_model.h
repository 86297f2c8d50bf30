#pragma once

// The quick online controls: the online shop's switches (pickup, delivery, eating in, busy mode,
// automatic acceptance) and closing it for a while, read from the online order API and changed one at a
// time, each change sent at once and followed by a fresh read. The dialog shows while the model lives;
// "Sluiten" (or a tap beside it) emits `closed`. The owner disposes of the service afterwards. Event loop
// only; work still under way when the dialog closed finishes without touching it.

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class Clock;
class OnlineSnelbedieningService;
struct OnlineSnelbedieningStatus;

class PosQuickOnlineControlsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the online orders panel")

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
    // Under the controls (with a status), or the failure view's text (without one).
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // A note that is no failure (a pause that would already be over).
    Q_PROPERTY(QString infoText READ infoText NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool pickupEnabled READ pickupEnabled NOTIFY changed)
    Q_PROPERTY(bool deliveryEnabled READ deliveryEnabled NOTIFY changed)
    Q_PROPERTY(bool eatInEnabled READ eatInEnabled NOTIFY changed)
    Q_PROPERTY(bool busyActive READ busyActive NOTIFY changed)
    Q_PROPERTY(bool autoAcceptEnabled READ autoAcceptEnabled NOTIFY changed)
    // The switches, chips and "Nu openen" take taps.
    Q_PROPERTY(bool controlsEnabled READ controlsEnabled NOTIFY changed)

public:
    static constexpr const char* kReadFailed = "Kon de online status niet ophalen. Controleer de verbinding.";
    static constexpr const char* kSaveFailed = "Opslaan mislukt. Probeer het opnieuw.";
    static constexpr const char* kNothingPaused = "Niets gesloten: de dag is al voorbij.";

    // Starts reading at once. `clock` (not owned, may be null for the system clock) gives "now" for the
    // banner and the pause choices.
    PosQuickOnlineControlsModel(std::shared_ptr<OnlineSnelbedieningService> service, const Clock* clock,
                                QObject* parent = nullptr);
    ~PosQuickOnlineControlsModel() override;

    bool loading() const { return _loading; }
    bool busy() const { return _busy; }
    bool hasStatus() const;
    QString errorText() const { return _error.value_or(QString()); }
    QString failureText() const;
    QString infoText() const { return _info; }
    bool paused() const;
    QString bannerText() const;
    bool pickupEnabled() const;
    bool deliveryEnabled() const;
    bool eatInEnabled() const;
    bool busyActive() const;
    bool autoAcceptEnabled() const;
    bool controlsEnabled() const { return !_busy && !_closed; }
    bool isClosed() const { return _closed; }

    // The dialog's width for its 380 wide content on a window of that width (onlineDialogWidth).
    Q_INVOKABLE double dialogWidth(double windowWidth) const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void setPickup(bool on);
    Q_INVOKABLE void setDelivery(bool on);
    Q_INVOKABLE void setEatIn(bool on);
    Q_INVOKABLE void setBusyMode(bool on);
    Q_INVOKABLE void setAutoAccept(bool on);
    // "30min", "1uur", "2uur" or "rest" (until 23:59 today).
    Q_INVOKABLE void pause(const QString& choice);
    Q_INVOKABLE void reopen();
    Q_INVOKABLE void close();

    // The last read and the last change (for tests).
    QCoro::Task<void> loadFlow();
    QCoro::Task<void> applyFlow(std::function<QCoro::Task<bool>(OnlineSnelbedieningService&)> action);

Q_SIGNALS:
    void changed();
    void closed();

private:
    QDateTime now() const;
    void apply(std::function<QCoro::Task<bool>(OnlineSnelbedieningService&)> action);

    std::shared_ptr<OnlineSnelbedieningService> _service;
    const Clock* _clock = nullptr;
    std::unique_ptr<OnlineSnelbedieningStatus> _status;
    bool _loading = true;
    bool _busy = false;
    bool _closed = false;
    std::optional<QString> _error;
    QString _info;
};

} // namespace venquil
