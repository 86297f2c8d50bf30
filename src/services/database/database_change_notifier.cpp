#include "services/database/database_change_notifier.h"

#include "core/database/database.h"

#include <QMetaObject>
#include <QPointer>

namespace venquil {

DatabaseChangeNotifier::DatabaseChangeNotifier(Database& database, QObject* parent)
    : QObject(parent), _database(database) {
    QPointer<DatabaseChangeNotifier> self(this);
    _token = _database.subscribeChanges([self](const std::set<QString>& tables) {
        QStringList names(tables.begin(), tables.end());
        // Called on the worker: hop to the notifier's thread.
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
}

} // namespace venquil
