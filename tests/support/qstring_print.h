#pragma once

// Readable GoogleTest failure output for QString: the text in quotes, control characters as \xNN.
// QString lives in the global namespace, so its printer must too.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"';
    for (const QChar c : text) {
        if (c.unicode() < 0x20)
            *os << "\\x" << std::hex << int(c.unicode()) << std::dec;
        else
            *os << QString(c).toStdString();
    }
    *os << '"';
}
