/*
 * Derives shared PIN verifiers in the background and stores them in the register database. start()
 * puts a notifier on the database and begins a pass; each reported change to local_users calls
 * run() again. A pass lists the pending users, derives each PIN on the thread pool and hands the
 * result to a database job, awaiting one step before the next. _pass marks a running pass and
 * _again asks it for another round; both are touched outside the jobs, on the event loop.
 */
#include "services/hub/hub_shared_pin_deriver.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/hub/hub_shared_pins.h"
#include "services/database/database_change_notifier.h"
#include "services/hub/hub_register_database.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPromise>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <vector>

namespace venquil {

HubSharedPinDeriver::HubSharedPinDeriver(HubRegisterDatabase& registerDatabase,
                                         std::function<void(const QString&)> log, QObject* parent)
    : QObject(parent), _database(registerDatabase), _log(std::move(log)) {}

HubSharedPinDeriver::~HubSharedPinDeriver() {
    // Releases callers still waiting on settled() when the object goes while run() is suspended.
    finishPass();
}

void HubSharedPinDeriver::start() {
    AppDatabase* database = _database.database();
    if (_users || database == nullptr)
        return;
    _users = std::make_unique<DatabaseChangeNotifier>(*database);
    connect(_users.get(), &DatabaseChangeNotifier::tablesChanged, this, [this](const QStringList& tables) {
        if (tables.contains(QStringLiteral("local_users"))) {
            [[maybe_unused]] auto deriving = run();
        }
    });
    [[maybe_unused]] auto deriving = run();
}

void HubSharedPinDeriver::stop() {
    // An empty _users is also the stop signal that run() reads before each user and each further
    // round.
    _users.reset();
    _again = false;
}

QFuture<void> HubSharedPinDeriver::settled() const {
    if (_pass)
        return _pass->future();
    QPromise<void> done;
    done.start();
    done.finish();
    return done.future();
}

void HubSharedPinDeriver::finishPass() {
    if (!_pass)
        return;
    // _pass is emptied before finish(), so code that reacts to the finished future and calls run()
    // starts a new pass instead of only setting _again.
    const std::shared_ptr<QPromise<void>> pass = std::move(_pass);
    pass->finish();
}

QCoro::Task<void> HubSharedPinDeriver::run() {
    // One pass at a time: a change during a pass is looked at by one more round of it.
    if (_pass) {
        _again = true;
        co_return;
    }
    _pass = std::make_shared<QPromise<void>>();
    _pass->start();
    do {
        // Cleared before the listing, so a change that arrives during the listing or a derivation
        // still brings another round.
        _again = false;
        auto listing = asOutcome(_database.run([](AppDatabase& d) { return hubSharedPinsToDerive(d); }));
        const TaskOutcome<std::vector<HubSharedPinToDerive>> pending = co_await guard(this, listing);
        if (!pending) {
            _log(QStringLiteral("[hub] gebruikers voor de PIN-verifiers niet te lezen: ") +
                 pending.errorMessage());
            break;
        }
        for (const HubSharedPinToDerive& user : pending.value()) {
            if (!_users)
                break;
            const QString pin = user.pin;
            auto deriving = asOutcome(QtConcurrent::run([pin] { return deriveHubSharedPin(pin); }));
            const TaskOutcome<HubSharedPin> derived = co_await guard(this, deriving);
            if (!derived) {
                _log(QStringLiteral("[hub] PIN-verifier van %1 niet af te leiden: %2")
                         .arg(user.userId, derived.errorMessage()));
                // One failed derivation does not hold up the users after it.
                continue;
            }
            const QString userId = user.userId;
            const HubSharedPin shared = derived.value();
            auto storing = asOutcome(_database.run([userId, pin, shared](AppDatabase& d) {
                return storeDerivedHubSharedPin(d, userId, pin, shared);
            }));
            const TaskOutcome<bool> stored = co_await guard(this, storing);
            if (!stored)
                _log(QStringLiteral("[hub] PIN-verifier van %1 niet opgeslagen: %2")
                         .arg(userId, stored.errorMessage()));
            else if (stored.value())
                ++_derivedAhead;
        }
    } while (_again && _users);
    finishPass();
}

} // namespace venquil
