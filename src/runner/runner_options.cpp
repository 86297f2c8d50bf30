/*
 * Turns the raw program arguments into text and picks the start-up options out of them. Numbers go
 * through two readers of different strictness: readLeadingInteger ignores what follows the digits
 * of a window size, while readProcessId refuses a text with anything but digits. An option with an
 * unusable value is skipped without a message, so the default or an earlier valid value stays.
 */
#include "runner/runner_options.h"

#include "platform/program_restart.h"

#include <QStringDecoder>

#include <limits>

namespace venquil::runner {

namespace runner_options_detail {

bool isCSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The process id of the wait option: a positive decimal number and nothing else.
std::optional<qint64> readProcessId(QStringView text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Checked by hand because toLongLong alone would also accept a sign or surrounding white
    // space.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 pid = text.toLongLong(&ok);
    // Catches zero and numbers too large for 64 bits.
    if (!ok || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

} // namespace runner_options_detail

std::optional<int> readLeadingInteger(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && runner_options_detail::isCSpace(text.at(i))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= text.size() || text.at(i) < u'0' || text.at(i) > u'9') {
        return std::nullopt;
    }
    // Accumulate as a negative number so that the 32-bit minimum fits too.
    constexpr qint64 minimum = std::numeric_limits<int>::min();
    constexpr qint64 maximum = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 - (text.at(i).unicode() - u'0');
        // Tested after each digit, so value never grows far enough to overflow 64 bits however
        // long the text is.
        if (value < minimum) {
            return std::nullopt;
        }
    }
    if (!negative) {
        value = -value;
        // "2147483648" passes the loop as -2147483648 but is one too large once its sign is
        // turned; "-2147483648" skips this branch and is accepted.
        if (value > maximum) {
            return std::nullopt;
        }
    }
    return static_cast<int>(value);
}

RunnerOptions parseRunnerOptions(const QStringList& arguments) {
    static const QString windowed = QStringLiteral("--windowed");
    static const QString allowMultiple = QStringLiteral("--meerdere-toestaan");
    static const QString sizePrefix = QStringLiteral("--size=");
    static const QString waitPrefix = QString::fromLatin1(platform::kWaitForProcessOption);

    RunnerOptions options;
    for (const QString& argument : arguments) {
        if (argument == windowed) {
            options.windowed = true;
        } else if (argument == allowMultiple) {
            options.allowMultiple = true;
        } else if (argument.startsWith(sizePrefix)) {
            const QStringView rest = QStringView(argument).mid(sizePrefix.size());
            // For "--size=1024x768" the rest is "1024x768" and x is 4, which leaves "1024" and
            // "768". "1024x768abc" gives the same size.
            const qsizetype x = rest.indexOf(u'x');
            if (x < 0) {
                continue;
            }
            const std::optional<int> width = readLeadingInteger(rest.left(x));
            const std::optional<int> height = readLeadingInteger(rest.mid(x + 1));
            // Both sides must be at least 201. Otherwise neither the size nor windowed changes.
            if (width && height && *width > 200 && *height > 200) {
                options.windowSize = QSize(*width, *height);
                options.windowed = true;
            }
        } else if (argument.startsWith(waitPrefix)) {
            if (const auto pid =
                    runner_options_detail::readProcessId(QStringView(argument).mid(waitPrefix.size()))) {
                options.waitForProcessId = pid;
            }
        }
    }
    return options;
}

QString toUtf8Text(const char* bytes) {
    if (bytes == nullptr || *bytes == '\0') {
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes));
    // One bad sequence discards the whole text, so no argument arrives with replacement characters
    // in it.
    if (decoder.hasError()) {
        return {};
    }
    return text;
}

QStringList readCommandLineArguments(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(toUtf8Text(argv[i]));
    }
    return arguments;
}

} // namespace venquil::runner
