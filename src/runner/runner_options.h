#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil::runner {

// The runner's own start-up options. Every argument, these included, also reaches the application.
struct RunnerOptions {
    bool windowed = false;                  // `--windowed`, or a valid `--size=`
    QSize windowSize{1280, 720};            // logical (96 DPI) pixels
    bool allowMultiple = false;             // `--meerdere-toestaan`: no single-instance check
    std::optional<qint64> waitForProcessId; // `--wacht-op-pid=<pid>`: a restart waits for its predecessor

    bool operator==(const RunnerOptions&) const = default;
};

// Walks the arguments in order; each is compared exactly and case-sensitively, later ones override earlier
// ones of the same kind, anything else is ignored here.
RunnerOptions parseRunnerOptions(const QStringList& arguments);

// Reads a decimal 32-bit integer the way the C library's strtol does: leading white space, an optional sign,
// then digits up to the first non-digit. None when no digit comes first or the value does not fit in 32 bits.
std::optional<int> readLeadingInteger(QStringView text);

// The program's arguments without the program name, each decoded strictly as UTF-8; an argument that is not
// valid UTF-8 becomes an empty text (it keeps its place in the list).
QStringList readCommandLineArguments(int argc, const char* const* argv);

// Strict UTF-8 decoding: invalid input (including an encoded lone surrogate) gives an empty text.
QString toUtf8Text(const char* bytes);

} // namespace venquil::runner
