/*
 * Takes an exclusive lock on one file without waiting and writes the holder's process id and path
 * into that same file, so that a process that is refused can read who has it. tryAcquire opens the
 * file, locks it and only then replaces the record, so a refused caller leaves the holder's text
 * alone. The open handle stays in _handle, where -1 means not held; release unlocks, closes and
 * resets it. readHolder opens the file separately and does not look at the lock, so it can also
 * return the record of a holder that has since ended.
 */
#include "platform/single_instance_lock.h"

#include <QFile>
#include <QStringList>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace venquil::platform {

namespace single_instance_lock_detail {

// The file's text: the process id on the first line, the executable path on the second.
QByteArray holderRecord(qint64 processId, const QString& executablePath) {
    return QByteArray::number(processId) + '\n' + executablePath.toUtf8() + '\n';
}

// The holder's record is small; anything larger is not ours.
constexpr qint64 kMaxRecordBytes = 8192;

} // namespace single_instance_lock_detail

SingleInstanceLock::SingleInstanceLock(QString lockFilePath) : _path(std::move(lockFilePath)) {}

SingleInstanceLock::~SingleInstanceLock() {
    release();
}

bool SingleInstanceLock::isHeld() const {
    return _handle != -1;
}

std::optional<SingleInstanceLock::Holder> SingleInstanceLock::readHolder() const {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(single_instance_lock_detail::kMaxRecordBytes);
    // "1234\n/opt/app\n" splits into "1234", "/opt/app" and an empty piece after the last newline.
    // An id that is not a positive number is left unset, and the path can still be used.
    const QList<QByteArray> lines = bytes.split('\n');
    Holder holder;
    if (!lines.isEmpty()) {
        bool ok = false;
        const qint64 pid = lines.at(0).trimmed().toLongLong(&ok);
        if (ok && pid > 0) {
            holder.processId = pid;
        }
    }
    if (lines.size() > 1) {
        holder.executablePath = QString::fromUtf8(lines.at(1)).trimmed();
    }
    // Reached for an empty file too, such as one whose holder has the lock but has not written its
    // record yet.
    if (!holder.processId && holder.executablePath.isEmpty()) {
        return std::nullopt;
    }
    return holder;
}

#ifdef _WIN32

// The locked byte lies far beyond the record, so that readers can still read the record.
static constexpr DWORD kSingleInstanceLockOffsetHigh = 1;

SingleInstanceLock::Outcome SingleInstanceLock::tryAcquire(qint64 processId, const QString& executablePath) {
    // Without this, opening the file again would run into this object's own lock and report
    // HeldByOther. The record from the first call stays as it was.
    if (isHeld()) {
        return Outcome::Acquired;
    }
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(_path.utf16()), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        _lastError = QStringLiteral("openen mislukt (fout %1)").arg(GetLastError());
        return Outcome::Unavailable;
    }
    OVERLAPPED region{};
    // OffsetHigh is the upper half of a 64-bit offset, so 1 means byte 4294967296. Windows lets a
    // lock lie past the end of the file, and it refuses reads by others of bytes that are locked.
    region.OffsetHigh = kSingleInstanceLockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region)) {
        // Read before CloseHandle, which may replace the thread's last error.
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            return Outcome::HeldByOther;
        }
        _lastError = QStringLiteral("vergrendelen mislukt (fout %1)").arg(error);
        return Outcome::Unavailable;
    }
    const QByteArray record = single_instance_lock_detail::holderRecord(processId, executablePath);
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    WriteFile(file, record.constData(), static_cast<DWORD>(record.size()), &written, nullptr);
    // The write left the file pointer just behind the new record, so this cuts off the tail of a
    // longer earlier one.
    SetEndOfFile(file);
    _handle = reinterpret_cast<qintptr>(file);
    return Outcome::Acquired;
}

void SingleInstanceLock::release() {
    if (!isHeld()) {
        return;
    }
    HANDLE file = reinterpret_cast<HANDLE>(_handle);
    OVERLAPPED region{};
    region.OffsetHigh = kSingleInstanceLockOffsetHigh;
    // The range must match the locked one exactly: same offset, one byte.
    UnlockFileEx(file, 0, 1, 0, &region);
    CloseHandle(file);
    _handle = -1;
}

#else

SingleInstanceLock::Outcome SingleInstanceLock::tryAcquire(qint64 processId, const QString& executablePath) {
    if (isHeld()) {
        return Outcome::Acquired;
    }
    // Close-on-exec: a program started from this one (a restart) must not inherit the lock.
    const int fd = ::open(QFile::encodeName(_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        _lastError = QString::fromLocal8Bit(std::strerror(errno));
        return Outcome::Unavailable;
    }
    // flock belongs to the open descriptor, not to the process, so a second object in this same
    // process is refused as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Outcome::HeldByOther;
        }
        _lastError = QString::fromLocal8Bit(std::strerror(error));
        return Outcome::Unavailable;
    }
    const QByteArray record = single_instance_lock_detail::holderRecord(processId, executablePath);
    // The record only informs a second copy; the lock holds even when writing it fails.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, record.constData(), record.size(), 0);
    }
    _handle = fd;
    return Outcome::Acquired;
}

void SingleInstanceLock::release() {
    if (!isHeld()) {
        return;
    }
    const int fd = static_cast<int>(_handle);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    _handle = -1;
}

#endif

} // namespace venquil::platform
