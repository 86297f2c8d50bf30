#include "services/hub/hub_loop_save_scheduler.h"

#include "core/hub/hub_database.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace venquil {

HubLoopSaveScheduler::HubLoopSaveScheduler(HubDatabase& database)
    : _database(database), _context(std::make_unique<QObject>()) {}

HubLoopSaveScheduler::~HubLoopSaveScheduler() {
    // The last holder of the hub parts may let go on the hub worker (a job that held them): the timers'
    // object then goes on its own thread.
    if (_context && _context->thread() != QThread::currentThread())
        _context.release()->deleteLater();
}

void HubLoopSaveScheduler::runAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    if (*_stopped)
        return;
    QObject* context = _context.get();
    HubDatabase* database = &_database;
    // Queued onto the event loop first: a timer may only be started on its own thread.
    QMetaObject::invokeMethod(
        context,
        [context, database, delay, stopped = _stopped, task = std::move(task)]() mutable {
            QTimer::singleShot(delay, context, [database, stopped, task = std::move(task)]() mutable {
                if (!*stopped)
                    database->run([task = std::move(task)](HubDatabase&) { task(); });
            });
        },
        Qt::QueuedConnection);
}

void HubLoopSaveScheduler::stop() {
    *_stopped = true;
}

} // namespace venquil
