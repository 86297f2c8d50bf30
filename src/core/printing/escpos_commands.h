#pragma once

// The ESC/POS command bytes that the receipt and ticket renderers share.

#include "core/printing/thermal_text.h"

#include <QByteArray>
#include <QString>

namespace venquil::escpos {

inline const QByteArray kInitialise("\x1B\x40", 2);
inline const QByteArray kAlignCentre("\x1B\x61\x01", 3);
inline const QByteArray kAlignLeft("\x1B\x61\x00", 3);
inline const QByteArray kSmallFontOn("\x1B\x4D\x01", 3);
inline const QByteArray kSmallFontOff("\x1B\x4D\x00", 3);
inline const QByteArray kNormalSize("\x1D\x21\x00", 3);
inline const QByteArray kDoubleHeight("\x1D\x21\x01", 3);
inline const QByteArray kBoldOn("\x1B\x45\x01", 3);
inline const QByteArray kBoldOff("\x1B\x45\x00", 3);
inline const QByteArray kLineFeed("\x0A", 1);
// Feeds to the cutter and cuts (GS V 66 16).
inline const QByteArray kFeedAndCut("\x1D\x56\x42\x10", 4);
// Cuts without the extra feed (GS V 66 0).
inline const QByteArray kCut("\x1D\x56\x42\x00", 4);

// One line of printer text in the printer's code page, ended by a line feed.
inline QByteArray printerLine(const QString& text) {
    return thermalTextBytes(text + QLatin1Char('\n'));
}

} // namespace venquil::escpos
