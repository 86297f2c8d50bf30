#include "core/printing/escpos_resync.h"

#include <algorithm>

namespace venquil {

namespace {

// The byte at `at`, or 0 past the end (the zeros that would follow a cut).
unsigned byteAt(const QByteArray& job, qint64 at) {
    return at < job.size() ? static_cast<unsigned char>(job.at(at)) : 0u;
}

// The end (one past the last byte) of the command that starts at `start`.
qint64 commandEnd(const QByteArray& job, qint64 start) {
    const unsigned first = byteAt(job, start);
    const unsigned second = byteAt(job, start + 1);
    const auto word = [&](qint64 at) { return qint64(byteAt(job, at)) + 256 * qint64(byteAt(job, at + 1)); };
    if (first == 0x1B) { // ESC
        switch (second) {
        case '@':
            return start + 2;
        case 'p': // drawer pulse: m t1 t2
            return start + 5;
        case '*': { // bit image: m nL nH, then nL + 256 nH columns of 1 or 3 bytes
            const unsigned mode = byteAt(job, start + 2);
            return start + 5 + word(start + 3) * (mode <= 1 ? 1 : 3);
        }
        default: // one parameter byte (ESC a, ESC E, ESC M, ESC !, ESC d, ESC r, ESC t, ...)
            return start + 3;
        }
    }
    if (first == 0x1D) { // GS
        switch (second) {
        case 'v': // raster: '0' m xL xH yL yH, then (xL + 256 xH) * (yL + 256 yH) bytes
            return start + 8 + word(start + 4) * word(start + 6);
        case '(': // GS ( fn pL pH, then pL + 256 pH bytes
            return start + 5 + word(start + 3);
        case '8': { // GS 8 L p1 p2 p3 p4, then p1 + 256 p2 + 65536 p3 + 16777216 p4 bytes
            const qint64 length = word(start + 3) + 65536 * word(start + 5);
            return start + 7 + length;
        }
        case 'V': { // cut: m, and a feed n for the modes that take one
            const unsigned mode = byteAt(job, start + 2);
            const bool feed =
                mode == 65 || mode == 66 || mode == 97 || mode == 98 || mode == 103 || mode == 104;
            return start + 3 + (feed ? 1 : 0);
        }
        case 'k': { // barcode: m <= 6 ends at a NUL; else n, then n bytes
            const unsigned mode = byteAt(job, start + 2);
            if (mode <= 6) {
                qint64 at = start + 3;
                while (byteAt(job, at) != 0)
                    ++at;
                return at + 1;
            }
            return start + 4 + byteAt(job, start + 3);
        }
        case 'L':
        case 'W':
            return start + 4;
        default: // one parameter byte (GS !, GS B, GS h, GS w, GS H, GS f, ...)
            return start + 3;
        }
    }
    if (first == 0x1C) // FS: one parameter byte
        return start + 3;
    if (first == 0x10) // DLE: a function and one byte
        return start + 3;
    return start + 1; // text, line feed
}

} // namespace

qint64 escPosFillerToEndCutCommand(const QByteArray& job, qint64 minDelivered, qint64 maxDelivered) {
    const qint64 low = std::max<qint64>(minDelivered, 0);
    const qint64 high = std::max(low, maxDelivered);
    qint64 filler = 0;
    qint64 start = 0;
    while (start < high && start < job.size()) {
        const qint64 end = std::max(commandEnd(job, start), start + 1);
        // A cut inside this command, as early as the range allows, needs the most.
        const qint64 earliestCut = std::max(low, start + 1);
        if (earliestCut < end && earliestCut <= high)
            filler = std::max(filler, end - earliestCut);
        start = end;
    }
    return filler;
}

} // namespace venquil
