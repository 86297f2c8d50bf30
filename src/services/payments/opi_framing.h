#pragma once

// OPI framing on both terminal channels: every message is a 4-byte unsigned big-endian length followed by
// that many bytes of UTF-8 text.

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

class OpiFrameReader {
public:
    // No OPI message comes near this; a larger length field means a broken or hostile peer, and buffering
    // up to 4 GiB for it would exhaust memory.
    static constexpr quint32 kMaxFrameBytes = 1024 * 1024;

    // What one connection may hold unread: a frame in progress and the start of the next one.
    static constexpr qsizetype kMaxBufferedBytes = 2 * (4 + qsizetype(kMaxFrameBytes));

    // Adds received bytes; false, adding nothing, when the buffer would grow beyond kMaxBufferedBytes (a
    // peer that sends faster than frames can be taken off is broken or hostile).
    bool append(const QByteArray& bytes);
    // The next complete frame's text bytes off the front of the buffer; none while it is incomplete or
    // oversized.
    std::optional<QByteArray> takeFrame();
    // The length field at the front of the buffer exceeds kMaxFrameBytes.
    bool oversized() const;
    qsizetype bufferedBytes() const { return _buffer.size(); }

    // The length prefix and the UTF-8 bytes of the text.
    static QByteArray encode(const QString& text);
    // UTF-8 with malformed sequences replaced, trimmed.
    static QString decode(const QByteArray& frame);

private:
    std::optional<quint32> frontLength() const;

    QByteArray _buffer;
};

} // namespace venquil
