#pragma once

// The burst rule of a keyboard-wedge barcode scanner: the scanner types its characters in a fast burst and
// ends it with Enter. A key more than 250 ms after the previous one starts a new burst (exactly 250 ms still
// continues it); an Enter that continues a burst of at least 3 characters ends a scan. Pure: the caller
// passes the time (steady microseconds) and keeps the buffer and the time of the last key.

#include <QString>

#include <optional>

namespace venquil {

struct PosBarcodeWedgeStep {
    // The Enter ended a scan: the caller consumes the key and searches `scan`.
    bool consumed = false;
    std::optional<QString> scan;
};

inline constexpr qint64 kPosBarcodeWedgeBurstGapUs = 250'000;
inline constexpr int kPosBarcodeWedgeMinLength = 3;

// One key-down. `enter` for Enter and the keypad's Enter; `text` the character the key carries (may be
// empty). Updates `buffer` and `lastKeyAtUs`.
PosBarcodeWedgeStep posBarcodeWedgeKeyDown(QString& buffer, std::optional<qint64>& lastKeyAtUs, bool enter,
                                           const QString& text, qint64 nowUs);

// Steady microseconds since the first call in this process.
qint64 posBarcodeWedgeSteadyNowUs();

} // namespace venquil
