#pragma once

// A worker's bounded wait for a job of another worker (or of the event loop). The register and hub workers
// may wait on each other, so such a wait must end on its own: past the limit the caller gives up.

#include <QFuture>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace venquil {

// True when `future` finished within `limit`; its result (or exception) can then be read without blocking.
// Never call it on the thread that must finish the future.
template <typename T> bool waitForFinishedWithin(QFuture<T> future, std::chrono::milliseconds limit) {
    struct Done {
        std::mutex mutex;
        std::condition_variable settled;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    auto noting = future.then(QtFuture::Launch::Sync, [done](QFuture<T>) {
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->settled.notify_all();
    });
    std::unique_lock lock(done->mutex);
    return done->settled.wait_for(lock, limit, [&done] { return done->done; });
}

} // namespace venquil
