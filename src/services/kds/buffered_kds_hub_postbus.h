#pragma once

// Kitchen tickets for screens reached through the main register. Every ticket is first stored in the
// register's kds_hub_buffer (inside the job of the command that made it, so it commits with the ticket);
// right after, on the event loop, the buffered tickets are delivered oldest first through the deliverer
// the sales page installs, and what the main register does not take is retried every 10 seconds until the
// buffer is empty. Without a deliverer tickets wait. The number of waiting tickets is observable.
// A ticket the main register refuses for good (a status a retry cannot change) five times in a row is set
// aside so the tickets behind it go through; that, and a ticket that could not be stored, is told to the
// operator.

#include "core/json/qt_json.h"
#include "core/use_cases/printing/kds_forward_config.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

#include <map>
#include <optional>

namespace venquil {

class AppDatabase;
class KdsHubBuffer;

// How one delivery through the main register went.
struct KdsHubAflevering {
    bool bezorgd = false;
    // The main register's HTTP status when it answered without taking the ticket.
    std::optional<int> status;

    static KdsHubAflevering gelukt() { return {true, std::nullopt}; }
    static KdsHubAflevering mislukt(std::optional<int> status = std::nullopt) { return {false, status}; }
    // A refusal that trying again will not change (a client error other than time-out, conflict, too
    // early and too many requests).
    bool isBlijvendGeweigerd() const;
};

class BufferedKdsHubPostbus : public QObject, public KdsHubPostbus {
    Q_OBJECT
    Q_PROPERTY(int wachtend READ wachtend NOTIFY wachtendChanged)
public:
    static constexpr std::chrono::milliseconds kRetryInterval{10'000};

    static constexpr int kMaxWeigeringen = 5;

    // Delivers one ticket through the main register.
    using Bezorger =
        std::function<QCoro::Task<KdsHubAflevering>(QString schermKey, QString documentId, Json ticket)>;

    // Lives on the event loop's thread; the buffer must outlive it. Nothing is read or sent here.
    BufferedKdsHubPostbus(AppDatabase& database, KdsHubBuffer& buffer,
                          std::chrono::milliseconds retryInterval = kRetryInterval,
                          QObject* parent = nullptr);

    // Stores the ticket and schedules a delivery run; answers false (stored, not yet delivered). Called by
    // the order-ticket service inside a database job; from any other thread the store runs as a job of its
    // own. Never throws: a ticket that cannot be stored is logged and told to the operator.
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
    // A Dutch text for the operator: a ticket could not be stored, or was set aside.
    void meldingVoorOperator(const QString& tekst);

private:
    void setWachtend(int count);
    void afterStore();
    void storeFailed(const QString& screenKey, const QString& error);
    // Counts a lasting refusal; true when the ticket is to be set aside now.
    bool countRefusal(const QString& documentId, const KdsHubAflevering& answer);

    AppDatabase& _database;
    KdsHubBuffer& _buffer;
    Bezorger _bezorger;
    QTimer _retryTimer;
    bool _busy = false;
    int _wachtend = 0;
    // Lasting refusals in a row per document id, since this postbus was made.
    std::map<QString, int> _weigeringen;
};

} // namespace venquil
