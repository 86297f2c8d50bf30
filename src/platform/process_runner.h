#pragma once

// Small seams to the operating system for the support probes, the remote-support launcher and the update:
// child processes with an argument list and a time limit, file existence, detached starts and opening a web
// address in the browser. Each has one real implementation (`system()`); tests give their own.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace venquil::platform {

struct ProcessOutcome {
    bool started = false;  // the program could be started
    bool timedOut = false; // it was still running at the time limit (then killed)
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
    QString errorText; // why it did not start or did not end normally
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs `program` with `arguments` (never through a shell) and waits at most `timeoutMs`. Blocks: call it
    // off the event loop.
    virtual ProcessOutcome run(const QString& program, const QStringList& arguments, int timeoutMs) = 0;
    static ProcessRunner& system();
};

class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual bool exists(const QString& path) = 0;
    static FileProbe& system();
};

class DetachedStarter {
public:
    virtual ~DetachedStarter() = default;
    // Starts `program` with `arguments` as a process of its own (not through a shell); true once it started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory, QString* error) = 0;
    static DetachedStarter& system();
};

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual bool canOpen(const QUrl& url) = 0;
    // Opens the address in the default browser; false when the platform reports failure.
    virtual bool open(const QUrl& url) = 0;
    static LinkOpener& system();
};

// A variable of the process environment; none when unset.
std::optional<QString> environmentValue(const QString& name);

// The product version recorded in an executable's version information (Windows: "ProductVersion"), read
// within `timeoutMs`; none when the file has none, cannot be read, or on other systems.
std::optional<QString> readProductVersion(const QString& path, int timeoutMs);

// Windows: removes the internet-origin mark (the "Zone.Identifier" stream) of every file below `folder`.
// Nothing elsewhere. Never fails.
void clearInternetOriginMark(const QString& folder);

} // namespace venquil::platform
