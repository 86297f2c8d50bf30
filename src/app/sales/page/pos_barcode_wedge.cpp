/*
 * Tells a scanner's burst from typing by the gap between keys, with its state in the caller's
 * buffer and last-key time.
 */
#include "app/sales/page/pos_barcode_wedge.h"

#include <QElapsedTimer>

namespace venquil {

PosBarcodeWedgeStep posBarcodeWedgeKeyDown(QString& buffer, std::optional<qint64>& lastKeyAtUs, bool enter,
                                           const QString& text, qint64 nowUs) {
    // Judged against the previous key, so before lastKeyAtUs is overwritten.
    const bool newBurst = !lastKeyAtUs || nowUs - *lastKeyAtUs > kPosBarcodeWedgeBurstGapUs;
    lastKeyAtUs = nowUs;
    if (!enter) {
        if (newBurst)
            buffer.clear();
        buffer += text;
        return {};
    }
    const QString taken = buffer;
    // Emptied on every Enter, so a rejected burst cannot leak into the next scan.
    buffer.clear();
    if (newBurst || taken.size() < kPosBarcodeWedgeMinLength)
        return {};
    return PosBarcodeWedgeStep{true, taken};
}

qint64 posBarcodeWedgeSteadyNowUs() {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.nsecsElapsed() / 1000;
}

} // namespace venquil
