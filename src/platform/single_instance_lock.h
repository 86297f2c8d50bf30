#pragma once

#include <QString>

#include <optional>

namespace venquil::platform {

// An exclusive lock on a file that the operating system releases when the holding process ends, however
// it ends (Linux: flock() on an open descriptor; Windows: a byte-range lock). The holder writes its process
// id and executable path into the file so that a second copy can say who holds it. The file itself stays
// on disk; only the lock matters.
class SingleInstanceLock {
public:
    enum class Outcome {
        Acquired,    // this object holds the lock now (or already did)
        HeldByOther, // another open of the file holds it
        Unavailable, // the file cannot be opened or locked at all (folder missing, no rights, …)
    };

    // What the holder recorded in the file.
    struct Holder {
        std::optional<qint64> processId;
        QString executablePath;
    };

    explicit SingleInstanceLock(QString lockFilePath);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Tries once, without waiting. On success records `processId` and `executablePath` in the file.
    Outcome tryAcquire(qint64 processId, const QString& executablePath);
    bool isHeld() const;
    // Gives the lock up (also done by the destructor and by the end of the process).
    void release();

    // Reads what the current holder recorded; none when the file cannot be read or holds nothing usable.
    std::optional<Holder> readHolder() const;

    // A short explanation of the last Unavailable outcome (for the log).
    QString lastError() const { return _lastError; }
    QString filePath() const { return _path; }

private:
    QString _path;
    QString _lastError;
    qintptr _handle = -1;
};

} // namespace venquil::platform
