#pragma once

// The ESC/POS command bytes that the receipt and ticket renderers share.

#include "core/printing/thermal_text.h"

#include <QByteArray>
#include <QString>

namespace venquil::escpos {

inline const QByteArray& kInitialise() {
    static const QByteArray value("\x1B\x40", 2);
    return value;
}
inline const QByteArray& kAlignCentre() {
    static const QByteArray value("\x1B\x61\x01", 3);
    return value;
}
inline const QByteArray& kAlignLeft() {
    static const QByteArray value("\x1B\x61\x00", 3);
    return value;
}
inline const QByteArray& kSmallFontOn() {
    static const QByteArray value("\x1B\x4D\x01", 3);
    return value;
}
inline const QByteArray& kSmallFontOff() {
    static const QByteArray value("\x1B\x4D\x00", 3);
    return value;
}
inline const QByteArray& kNormalSize() {
    static const QByteArray value("\x1D\x21\x00", 3);
    return value;
}
inline const QByteArray& kDoubleHeight() {
    static const QByteArray value("\x1D\x21\x01", 3);
    return value;
}
inline const QByteArray& kBoldOn() {
    static const QByteArray value("\x1B\x45\x01", 3);
    return value;
}
inline const QByteArray& kBoldOff() {
    static const QByteArray value("\x1B\x45\x00", 3);
    return value;
}
inline const QByteArray& kLineFeed() {
    static const QByteArray value("\x0A", 1);
    return value;
}
// Feeds to the cutter and cuts (GS V 66 16).
inline const QByteArray& kFeedAndCut() {
    static const QByteArray value("\x1D\x56\x42\x10", 4);
    return value;
}
// Cuts without the extra feed (GS V 66 0).
inline const QByteArray& kCut() {
    static const QByteArray value("\x1D\x56\x42\x00", 4);
    return value;
}

// One line of printer text in the printer's code page, ended by a line feed.
inline QByteArray printerLine(const QString& text) {
    return thermalTextBytes(text + QLatin1Char('\n'));
}

} // namespace venquil::escpos
