#pragma once

#include <QString>

namespace venquil {

// What starting the remote-support tool came to: started, the fallback page opened instead (skipped), or
// nothing opened (failed); the message says why.
struct SupportLaunchResult {
    enum class Kind { succeeded, skipped, failed };
    Kind kind = Kind::failed;
    QString message;

    static SupportLaunchResult succeeded() { return {Kind::succeeded, {}}; }
    static SupportLaunchResult skipped(QString message) { return {Kind::skipped, std::move(message)}; }
    static SupportLaunchResult failed(QString message) { return {Kind::failed, std::move(message)}; }
    bool operator==(const SupportLaunchResult&) const = default;
};

} // namespace venquil
