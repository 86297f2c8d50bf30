/*
 * Builds response heads, works out the token numbers that limit strangers' requests and decodes a
 * body together with its hash. The functions keep no state, so the caller holds the token count
 * and passes it in.
 */
#include "services/network/http/lan_http_wire.h"

#include "core/json/qt_json.h"
#include "core/network/http_request_parser.h"

#include <QCryptographicHash>

#include <algorithm>

namespace venquil::lan_http_wire {

QByteArray responseHead(const LanHttpResponse& response, bool keepAlive, std::optional<qsizetype> length) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + httpReasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "content-type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (length)
        head += "content-length: " + QByteArray::number(*length) + "\r\n";
    else
        head += "transfer-encoding: chunked\r\n";
    if (!keepAlive)
        head += "connection: close\r\n";
    return head + "\r\n";
}

double strangerBurst(int perSecond) {
    // At 20 per second the burst is 4. At 2 it would be 0.4, which is raised to 1 because a
    // request needs a whole token.
    return perSecond <= 0 ? 0.0 : std::max(1.0, perSecond / 5.0);
}

std::chrono::milliseconds strangerTokenWait(double tokens, int perSecond) {
    if (perSecond <= 0 || tokens >= 1.0)
        return std::chrono::milliseconds(0);
    // The cast drops the fraction, so 1 ms is added against waking just short of a token: 0.5
    // tokens at 4 per second gives 125 + 1 = 126 ms.
    return std::chrono::milliseconds(static_cast<qint64>((1.0 - tokens) * 1000.0 / perSecond) + 1);
}

LanHttpResponse invalidJsonAnswer() {
    return LanHttpResponse::json(400, Json{{"error", "invalid_json"}});
}

DecodedLanBody decodeLanBody(const QByteArray& body, const QString& contentType) {
    return {decodeLanJsonBody(body, contentType),
            QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()};
}

} // namespace venquil::lan_http_wire
