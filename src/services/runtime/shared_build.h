#pragma once

// One build of an answer on a reader, shared by the requests that wait for it: each waiting caller adds the
// "gone" flag of its connection, and the job stops at its next step once every caller has left.

#include <QFuture>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace venquil {

template <typename T> struct SharedBuild {
    std::mutex mutex;
    // The "gone" flag of each waiting caller's connection; none: a caller that cannot leave.
    std::vector<std::shared_ptr<const std::atomic<bool>>> callers;
    // Set once the job found nobody waiting: a caller that comes later starts a new build.
    bool stopped = false;
    QFuture<T> result;

    // False when the build has already stopped.
    bool join(std::shared_ptr<const std::atomic<bool>> gone) {
        const std::lock_guard lock(mutex);
        if (stopped)
            return false;
        callers.push_back(std::move(gone));
        return true;
    }
    int waiting() {
        const std::lock_guard lock(mutex);
        return static_cast<int>(callers.size());
    }
    // On the reader: whether every caller has left; the first time it finds so, the build stops and
    // `justStopped` says so.
    bool stopWhenNobodyWaits(bool& justStopped) {
        const std::lock_guard lock(mutex);
        justStopped = false;
        if (stopped)
            return true;
        const bool anyone = std::any_of(callers.begin(), callers.end(),
                                        [](const auto& gone) { return !gone || !gone->load(); });
        if (anyone)
            return false;
        stopped = true;
        justStopped = true;
        return true;
    }
    bool nobodyWaits() {
        bool justStopped = false;
        return stopWhenNobodyWaits(justStopped);
    }
};

} // namespace venquil
