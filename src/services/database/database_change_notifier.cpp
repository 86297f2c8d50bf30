#include "services/database/database_change_notifier.h"

#include "core/database/database.h"

#include <QMetaObject>
#include <QPointer>

#include <mutex>

namespace venquil {

struct DatabaseChangeNotifier::Relay {
    std::mutex mutex;
    bool open = true;
};

DatabaseChangeNotifier::DatabaseChangeNotifier(Database& database, QObject* parent)
    : QObject(parent), _database(database), _relay(std::make_shared<Relay>()) {
    QPointer<DatabaseChangeNotifier> self(this);
    _token = _database.subscribeChanges([self, relay = _relay](const std::set<QString>& tables) {
        QStringList names(tables.begin(), tables.end());
        // Called on the worker: hop to the notifier's thread. The worker may already hold this listener
        // when the notifier is destroyed on its own thread; the lock keeps the object alive while the
        // notice is posted.
        const std::lock_guard lock(relay->mutex);
        if (!relay->open)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, names] {
                if (self)
                    Q_EMIT self->tablesChanged(names);
            },
            Qt::QueuedConnection);
    });
}

DatabaseChangeNotifier::~DatabaseChangeNotifier() {
    _database.unsubscribeChanges(_token);
    // Waits for a notice being posted; QObject's destructor then drops it with the other posted events.
    const std::lock_guard lock(_relay->mutex);
    _relay->open = false;
}

} // namespace venquil
