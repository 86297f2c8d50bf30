#include "services/hub/hub_loop_save_scheduler.h"

#include "core/hub/hub_database.h"

#include <QMetaObject>
#include <QTimer>

namespace venquil {

HubLoopSaveScheduler::HubLoopSaveScheduler(HubDatabase& database)
    : _database(database), _context(std::make_unique<QObject>()) {}

HubLoopSaveScheduler::~HubLoopSaveScheduler() = default;

void HubLoopSaveScheduler::runAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    QObject* context = _context.get();
    HubDatabase* database = &_database;
    // Queued onto the event loop first: a timer may only be started on its own thread.
    QMetaObject::invokeMethod(
        context,
        [context, database, delay, task = std::move(task)]() mutable {
            QTimer::singleShot(delay, context, [database, task = std::move(task)]() mutable {
                database->run([task = std::move(task)](HubDatabase&) { task(); });
            });
        },
        Qt::QueuedConnection);
}

} // namespace venquil
