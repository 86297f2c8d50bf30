#pragma once

// Kitchen tickets for screens reached through the main register. Every ticket is first stored in the
// register's kds_hub_buffer (inside the job of the command that made it, so it commits with the ticket);
// right after, on the event loop, the buffered tickets are delivered oldest first through the deliverer
// the sales page installs, and what the main register does not take is retried every 10 seconds until the
// buffer is empty. Without a deliverer tickets wait. The number of waiting tickets is observable.

#include "core/json/qt_json.h"
#include "core/use_cases/printing/kds_forward_config.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

namespace venquil {

class AppDatabase;
class KdsHubBuffer;

class BufferedKdsHubPostbus : public QObject, public KdsHubPostbus {
    Q_OBJECT
    Q_PROPERTY(int wachtend READ wachtend NOTIFY wachtendChanged)
public:
    static constexpr std::chrono::milliseconds kRetryInterval{10'000};

    // Delivers one ticket through the main register; true when it took the ticket.
    using Bezorger = std::function<QCoro::Task<bool>(QString schermKey, QString documentId, Json ticket)>;

    // Lives on the event loop's thread; the buffer must outlive it. Nothing is read or sent here.
    BufferedKdsHubPostbus(AppDatabase& database, KdsHubBuffer& buffer,
                          std::chrono::milliseconds retryInterval = kRetryInterval,
                          QObject* parent = nullptr);

    // Stores the ticket and schedules a delivery run; answers false (stored, not yet delivered). Called by
    // the order-ticket service inside a database job; from any other thread the store runs as a job of its
    // own. Never throws: a ticket that cannot be stored is logged and lost.
    bool verstuur(const QString& documentId, const QString& screenKey, const Json& ticket) override;

    // Installed by the sales page; an empty function removes it.
    void setBezorger(Bezorger bezorger);
    bool hasBezorger() const { return static_cast<bool>(_bezorger); }

    // One delivery run over the stored tickets; does nothing while one runs or without deliverer. A ticket
    // the main register does not take ends the run: the order of storing is kept.
    QCoro::Task<void> probeerOpnieuw();
    // Reads the waiting count and starts a run when tickets wait.
    QCoro::Task<void> herstel();

    int wachtend() const { return _wachtend; }
    bool isRetryScheduled() const { return _retryTimer.isActive(); }

Q_SIGNALS:
    void wachtendChanged(int wachtend);

private:
    void setWachtend(int count);
    void afterStore();

    AppDatabase& _database;
    KdsHubBuffer& _buffer;
    Bezorger _bezorger;
    QTimer _retryTimer;
    bool _busy = false;
    int _wachtend = 0;
};

} // namespace venquil
