#pragma once

// On the main register: the users' shared PIN verifiers (hub_shared_pins.h) derived ahead, so that the
// master-data routes hand them out without a derivation on the request path. At its start and after every
// change to the register's users it derives each plain PIN that has no cached shared form yet, one user
// after another on a pool thread (the derivation is memory-hard and takes a fifth of a second), and stores
// the result with a short register database job. A route that hands verifiers out first waits for the pass
// under way (`settled`), so it neither derives the same PIN a second time nor hands out a verifier of a PIN
// that has just changed.
//
// Runs on the event loop.

#include <QFuture>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

template <typename T> class QPromise;

namespace venquil {

class HubRegisterDatabase;
class DatabaseChangeNotifier;

class HubSharedPinDeriver : public QObject {
    Q_OBJECT
public:
    // `registerDatabase` outlives the deriver; after its cut a pass ends with a logged failure.
    HubSharedPinDeriver(HubRegisterDatabase& registerDatabase, std::function<void(const QString&)> log,
                        QObject* parent = nullptr);
    ~HubSharedPinDeriver() override;

    // Follows the users from now on and starts a pass; a second call does nothing.
    void start();
    // Follows the users no longer; a pass under way ends after the user it is deriving.
    void stop();
    // Finished once no pass is under way (at once when none is).
    QFuture<void> settled() const;
    // Verifiers derived and stored ahead since the start.
    int derivedAhead() const { return _derivedAhead; }

private:
    QCoro::Task<void> run();
    void finishPass();

    HubRegisterDatabase& _database;
    std::function<void(const QString&)> _log;
    std::unique_ptr<DatabaseChangeNotifier> _users;
    std::shared_ptr<QPromise<void>> _pass; // set while a pass runs
    bool _again = false;
    int _derivedAhead = 0;
};

} // namespace venquil
