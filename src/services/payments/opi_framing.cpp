/*
 * Cuts received bytes into length-prefixed messages and builds such messages for sending; one
 * append can complete several frames, so a caller repeats takeFrame until it yields none.
 */
#include "services/payments/opi_framing.h"

#include <QtEndian>

namespace venquil {

std::optional<quint32> OpiFrameReader::frontLength() const {
    if (_buffer.size() < 4)
        return std::nullopt;
    return qFromBigEndian<quint32>(_buffer.constData());
}

bool OpiFrameReader::append(const QByteArray& bytes) {
    if (bytes.size() > kMaxBufferedBytes - _buffer.size())
        return false;
    _buffer.append(bytes);
    return true;
}

bool OpiFrameReader::oversized() const {
    const auto length = frontLength();
    return length && *length > kMaxFrameBytes;
}

std::optional<QByteArray> OpiFrameReader::takeFrame() {
    const auto length = frontLength();
    // With a length field of 5 this needs 9 buffered bytes. An oversized length is not removed, so
    // takeFrame keeps yielding none and only oversized tells that case from an incomplete frame.
    if (!length || *length > kMaxFrameBytes || _buffer.size() - 4 < qsizetype(*length))
        return std::nullopt;
    QByteArray frame = _buffer.mid(4, qsizetype(*length));
    _buffer.remove(0, 4 + qsizetype(*length));
    return frame;
}

QByteArray OpiFrameReader::encode(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(quint32(bytes.size()), framed.data());
    return framed + bytes;
}

QString OpiFrameReader::decode(const QByteArray& frame) {
    return QString::fromUtf8(frame).trimmed();
}

} // namespace venquil
