#include "services/hub/hub_sse_frame.h"

#include "core/hub/hub_state_records.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace hub_sse_frame_detail {

// A header value of a frame: ASCII with \u escapes, without line breaks.
QByteArray frameLineValue(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == u'\r')
            continue;
        if (unit < 0x80) {
            out.append(static_cast<char>(unit));
        } else {
            out.append("\\u");
            out.append(QByteArray::number(unit, 16).rightJustified(4, '0'));
        }
    }
    return out;
}

} // namespace hub_sse_frame_detail

QByteArray formatHubSseFrame(const HubEventEnvelope& envelope) {
    using hub_sse_frame_detail::frameLineValue;
    // ensure_ascii escapes every non-ASCII code point, with surrogate pairs above U+FFFF.
    const std::string data = envelope.toJson().dump(-1, ' ', true, Json::error_handler_t::replace);
    QByteArray frame;
    frame.reserve(static_cast<qsizetype>(data.size()) + 64);
    frame.append("id: ").append(frameLineValue(envelope.eventId)).append('\n');
    frame.append("event: ").append(frameLineValue(envelope.eventType)).append('\n');
    frame.append("data: ").append(data.data(), static_cast<qsizetype>(data.size())).append("\n\n");
    return frame;
}

} // namespace venquil
