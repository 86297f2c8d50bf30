/*
 * Frames the chunks of an answer that stays open, decodes request bodies into JSON objects and
 * builds the simple answers. A stream does not touch the socket itself: it calls the functions of
 * its shared Link and reads two atomic counters there to tell how much still waits. Once ended,
 * from either side, a stream stays ended.
 */
#include "services/network/http/lan_http_message.h"

#include "core/json/peer_json.h"

#include <nlohmann/json.hpp>

namespace venquil {

LanHttpStream::LanHttpStream(std::shared_ptr<Link> link, QObject* parent)
    : QObject(parent), _link(std::move(link)) {}

bool LanHttpStream::send(const QByteArray& bytes) {
    if (_closed)
        return false;
    // An empty chunk would read "0", the mark that ends a chunked body, so nothing is sent.
    if (bytes.isEmpty())
        return true;
    // The size is in hex: 26 bytes go out as "1a", CRLF, the data and CRLF, so 32 bytes are
    // counted.
    const QByteArray chunk = QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
    _link->handedOver += chunk.size();
    _link->write(chunk);
    return true;
}

qint64 LanHttpStream::backlog() const {
    return _closed ? 0 : _link->handedOver.load() + _link->unsent.load();
}

void LanHttpStream::close() {
    if (_closed)
        return;
    _link->finish();
    end();
}

void LanHttpStream::end() {
    if (_closed)
        return;
    // Set before the signal, so a slot that calls send() or close() finds the stream already
    // ended.
    _closed = true;
    Q_EMIT closed();
}

std::shared_ptr<const Json> decodeLanJsonBody(const QByteArray& body, const QString& contentType) {
    const qsizetype charsetAt = contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
    if (charsetAt >= 0) {
        // Skips the 8 characters of "charset=" and stops at the next parameter: `charset="UTF-8";
        // x=1` gives `utf-8` once the quotes are removed.
        QString charset = contentType.mid(charsetAt + 8).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        charset.remove(QLatin1Char('"'));
        if (charset != QLatin1String("utf-8") && charset != QLatin1String("utf8") &&
            charset != QLatin1String("us-ascii"))
            return nullptr;
    }
    if (body.trimmed().isEmpty())
        return std::make_shared<const Json>(Json::object());
    // The parser checks the UTF-8 of every string; text outside strings is ASCII JSON or refused.
    Json parsed = parsePeerJson(body);
    if (parsed.is_discarded() || !parsed.is_object())
        return nullptr;
    return std::make_shared<const Json>(std::move(parsed));
}

LanHttpResponse LanHttpResponse::json(int status, const Json& body) {
    LanHttpResponse response;
    response.status = status;
    response.contentType = "application/json; charset=utf-8";
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

LanHttpResponse LanHttpResponse::text(int status, const QByteArray& body) {
    LanHttpResponse response;
    response.status = status;
    response.contentType = "application/octet-stream; charset=utf-8";
    response.body = body;
    return response;
}

LanHttpResponse LanHttpResponse::plain(int status, const QByteArray& body) {
    LanHttpResponse response;
    response.status = status;
    response.contentType = "text/plain";
    response.body = body;
    return response;
}

} // namespace venquil
