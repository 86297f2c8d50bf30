#include "support/pty_pair.h"

#include <QFile>

#include <atomic>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <map>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The modem lines of every live pair's slave, by device number.
std::mutex modemMutex;
std::map<dev_t, int> modemLines;
// The far end of every live pair's slave, by the slave's device number: its master and whether it reads.
struct FarEnd {
    int master = -1;
    const std::atomic<bool>* paused = nullptr;
};
std::map<dev_t, FarEnd> farEndOfSlave;

std::optional<dev_t> deviceOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode))
        return std::nullopt;
    return info.st_rdev;
}

// Answers a modem-line request on a pair's slave; false for every other descriptor.
bool emulateModemLines(int fd, unsigned long request, int* bits) {
    if (request != TIOCMGET && request != TIOCMSET && request != TIOCMBIS && request != TIOCMBIC)
        return false;
    const auto device = deviceOf(fd);
    if (!device || !bits)
        return false;
    std::lock_guard lock(modemMutex);
    const auto line = modemLines.find(*device);
    if (line == modemLines.end())
        return false;
    switch (request) {
    case TIOCMGET:
        *bits = line->second;
        break;
    case TIOCMSET:
        line->second = *bits;
        break;
    case TIOCMBIS:
        line->second |= *bits;
        break;
    default:
        line->second &= ~*bits;
        break;
    }
    return true;
}

using IoctlFunction = int (*)(int, unsigned long, ...);

IoctlFunction systemIoctl() {
    static const auto function = reinterpret_cast<IoctlFunction>(::dlsym(RTLD_NEXT, "ioctl"));
    return function;
}

// The output queue of a pair's slave, as a serial port's would be: the bytes its far end (the master) has
// not read yet. A pseudo-terminal itself always reports 0. False for every other descriptor.
bool emulateOutputQueue(int fd, unsigned long request, int* count) {
    if (request != TIOCOUTQ || !count)
        return false;
    const auto device = deviceOf(fd);
    if (!device)
        return false;
    FarEnd end;
    {
        std::lock_guard lock(modemMutex);
        const auto found = farEndOfSlave.find(*device);
        if (found == farEndOfSlave.end())
            return false;
        end = found->second;
    }
    // Bytes just written reach the master a moment later (the terminal layer hands them on by itself): a
    // far end that does not read gets that moment before its queue counts as empty.
    for (int attempt = 0;; ++attempt) {
        if (systemIoctl()(end.master, FIONREAD, count) != 0)
            return false;
        if (*count > 0 || !end.paused->load() || attempt == 200)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// Takes the place of the C library's ioctl in the test binary; see the header for why.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (emulateModemLines(fd, request, static_cast<int*>(argument)) ||
        emulateOutputQueue(fd, request, static_cast<int*>(argument)))
        return 0;
    return systemIoctl()(fd, request, argument);
}

namespace venquil::testing {

namespace {

using Clock = std::chrono::steady_clock;

int baudRateOf(speed_t speed) {
    static const std::map<speed_t, int> rates = {{B1200, 1200},   {B2400, 2400},     {B4800, 4800},
                                                 {B9600, 9600},   {B19200, 19200},   {B38400, 38400},
                                                 {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
    const auto rate = rates.find(speed);
    return rate == rates.end() ? 0 : rate->second;
}

} // namespace

// Drains the master into a buffer until stopped.
struct PtyPair::Reader {
    explicit Reader(int master) : _master(master) {
        if (::pipe2(_stop, O_CLOEXEC) != 0)
            qFatal("PtyPair: pipe2 failed: %s", strerror(errno));
        _lastArrival = Clock::now();
        _thread = std::thread([this] { run(); });
    }

    ~Reader() {
        const char stop = 1;
        while (::write(_stop[1], &stop, 1) < 0 && errno == EINTR) {
        }
        _thread.join();
        ::close(_stop[0]);
        ::close(_stop[1]);
    }

    void run() {
        pollfd fds[2] = {{_master, POLLIN, 0}, {_stop[0], POLLIN, 0}};
        char chunk[4096];
        for (;;) {
            if (paused) {
                // A far end that takes nothing: only the stop is watched.
                pauseSeen = true;
                if (::poll(&fds[1], 1, 5) > 0)
                    return;
                continue;
            }
            pauseSeen = false;
            if (::poll(fds, 2, 5) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if (fds[0].revents & POLLIN) {
                const ssize_t count = ::read(_master, chunk, sizeof chunk);
                if (count > 0) {
                    std::lock_guard lock(mutex);
                    buffer.append(chunk, qsizetype(count));
                    _lastArrival = Clock::now();
                    arrived.notify_all();
                }
            } else if (fds[0].revents != 0) {
                // A hang-up cannot last while the pair holds its slave; do not spin meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    Clock::time_point lastArrival() const { return _lastArrival; }

    std::mutex mutex;
    std::condition_variable arrived;
    QByteArray buffer;
    std::atomic<bool> paused{false};
    // The loop saw the pause: it reads nothing from here on.
    std::atomic<bool> pauseSeen{false};

private:
    int _master;
    int _stop[2] = {-1, -1};
    Clock::time_point _lastArrival; // guarded by mutex
    std::thread _thread;
};

PtyPair::PtyPair() {
    _master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (_master < 0 || ::grantpt(_master) != 0 || ::unlockpt(_master) != 0)
        qFatal("PtyPair: cannot open a pseudo-terminal: %s", strerror(errno));
    char name[128];
    if (::ptsname_r(_master, name, sizeof name) != 0)
        qFatal("PtyPair: ptsname failed: %s", strerror(errno));
    _path = QString::fromLocal8Bit(name);
    ::fcntl(_master, F_SETFL, ::fcntl(_master, F_GETFL) | O_NONBLOCK);

    _slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (_slave < 0)
        qFatal("PtyPair: cannot open %s: %s", name, strerror(errno));
    // Raw on the slave (the two sides share its line settings): bytes pass unchanged.
    termios settings{};
    ::tcgetattr(_slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(_slave, TCSANOW, &settings);

    _reader = std::make_unique<Reader>(_master);
    if (const auto device = deviceOf(_slave)) {
        std::lock_guard lock(modemMutex);
        modemLines[*device] = TIOCM_DTR | TIOCM_RTS;
        farEndOfSlave[*device] = FarEnd{_master, &_reader->paused};
    }
}

PtyPair::~PtyPair() {
    if (const auto device = deviceOf(_slave)) {
        std::lock_guard lock(modemMutex);
        modemLines.erase(*device);
        farEndOfSlave.erase(*device);
    }
    _reader.reset();
    ::close(_slave);
    ::close(_master);
}

QString PtyPair::path() const {
    return _path;
}

QString PtyPair::serialPortName() const {
    // "/dev/../../.." and "/sys/class/tty/../../.." are both the root, so the rest names one link for both.
    const QString link = _linkDir.filePath(QStringLiteral("ttyVQ0"));
    if (!QFile::exists(link) && !QFile::link(_path, link))
        qFatal("PtyPair: cannot link %s", qPrintable(link));
    return QStringLiteral("/dev/../../..") + link;
}

QByteArray PtyPair::readAll(int timeoutMs, int quietMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto quiet = std::chrono::milliseconds(quietMs);
    std::unique_lock lock(_reader->mutex);
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline || (!_reader->buffer.isEmpty() && now >= _reader->lastArrival() + quiet))
            break;
        const auto until =
            _reader->buffer.isEmpty() ? deadline : std::min(deadline, _reader->lastArrival() + quiet);
        _reader->arrived.wait_until(lock, until);
    }
    return std::exchange(_reader->buffer, QByteArray());
}

std::optional<QByteArray> PtyPair::readUntil(const QByteArray& ending, int timeoutMs) {
    std::unique_lock lock(_reader->mutex);
    const bool found = _reader->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                                 [&] { return _reader->buffer.contains(ending); });
    if (!found)
        return std::nullopt;
    const qsizetype end = _reader->buffer.indexOf(ending) + ending.size();
    QByteArray taken = _reader->buffer.left(end);
    _reader->buffer.remove(0, end);
    return taken;
}

void PtyPair::setReading(bool reading) {
    _reader->paused = !reading;
    // Returns once the far end stopped for good: a read already under way ends first.
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (!reading && !_reader->pauseSeen && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PtyPair::LineSettings PtyPair::lineSettings() const {
    termios settings{};
    if (::tcgetattr(_slave, &settings) != 0)
        return {};
    LineSettings line;
    line.baudRate = baudRateOf(::cfgetospeed(&settings));
    switch (settings.c_cflag & CSIZE) {
    case CS5:
        line.dataBits = 5;
        break;
    case CS6:
        line.dataBits = 6;
        break;
    case CS7:
        line.dataBits = 7;
        break;
    default:
        line.dataBits = 8;
        break;
    }
    line.stopBits = (settings.c_cflag & CSTOPB) ? 2 : 1;
    line.parity = !(settings.c_cflag & PARENB) ? 'N' : (settings.c_cflag & PARODD) ? 'O' : 'E';
    line.rtsCts = (settings.c_cflag & CRTSCTS) != 0;
    line.xonXoff = (settings.c_iflag & (IXON | IXOFF)) != 0;
    line.raw = !(settings.c_oflag & OPOST) && !(settings.c_lflag & (ICANON | ECHO));
    return line;
}

} // namespace venquil::testing
