#pragma once

// A stand-in for a serial printer: a pseudo-terminal pair whose slave side the code under test opens as its
// serial port, while the test reads the written bytes from the master side. A background thread drains the
// master all the time, so a blocking write on the test's own thread never fills the terminal's buffer.
//
// libserialport (the serial service's library) turns a bare pseudo-terminal down in two places on Linux:
// - it accepts a port name only when "/sys/class/tty/" plus the name without "/dev/" is a link, and
//   pseudo-terminal slaves have no entry there; serialPortName() gives a name that resolves to a link to
//   the slave under both /dev and /sys/class/tty;
// - opening and configuring a port reads and sets the modem lines (TIOCMGET, TIOCMBIS, ...), which a
//   pseudo-terminal does not support; while a PtyPair lives, those requests on its slave succeed here and
//   keep the line state in memory (every other ioctl is passed on unchanged);
// - a pseudo-terminal always reports an empty output queue; here its slave's queue is what the master has
//   not read yet, so a far end that stops reading looks like a serial line that does not drain.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace venquil::testing {

class PtyPair {
public:
    // The slave line's termios settings, as the last opener left them.
    struct LineSettings {
        int baudRate = 0;  // output speed; 0 for a speed without a number here
        int dataBits = 0;  // 5 to 8
        int stopBits = 0;  // 1 or 2
        char parity = 'N'; // 'N', 'E' or 'O'
        bool rtsCts = false;
        bool xonXoff = false;
        bool raw = false; // no output processing, no canonical input, no echo

        bool operator==(const LineSettings&) const = default;
    };

    // Opens the pair and puts the line in raw mode; aborts the test run when the system has no ptys.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The slave's device path ("/dev/pts/3").
    QString path() const;
    // A port name for the slave that libserialport accepts (see above).
    QString serialPortName() const;

    // Takes everything received once nothing new has arrived for `quietMs`, or when `timeoutMs` is up.
    QByteArray readAll(int timeoutMs = 3000, int quietMs = 100);
    // Takes the bytes up to and including the first `ending`; none, taking nothing, when it has not arrived
    // within `timeoutMs`.
    std::optional<QByteArray> readUntil(const QByteArray& ending, int timeoutMs = 3000);

    LineSettings lineSettings() const;

    // With false the far end stops taking bytes (a printer that stopped reading), with true it goes on.
    // The slave's output queue (TIOCOUTQ) counts the bytes the far end has not taken, as a serial port's.
    void setReading(bool reading);

private:
    struct Reader;

    int _master = -1;
    int _slave = -1; // held open so the master never sees a hang-up between jobs
    QString _path;
    QTemporaryDir _linkDir;
    std::unique_ptr<Reader> _reader;
};

} // namespace venquil::testing
