/*
 * Cuts HTTP/1.x requests out of a growing byte buffer, one at a time. Bytes are fed in as they
 * arrive; head() reads the front of the buffer without changing it, and next() builds on head(),
 * waits for the body and then removes exactly that request. Bytes of a following request stay for
 * the next call. Each limit is checked as soon as its size is known, so an oversized body is
 * refused on its announced length, before it has arrived.
 */
#include "core/network/http_request_parser.h"

#include <QUrl>
#include <QUrlQuery>

namespace venquil {

namespace http_request_parser_detail {

bool isToken(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

// Tab is let through because header values may hold it. The cast matters where char is signed: a
// byte from 0x80 up would otherwise be negative and count as a control character.
bool hasControlCharacters(const QByteArray& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            return true;
    return false;
}

HttpRequestError badRequest() {
    return HttpRequestError{400, "Bad Request"};
}

} // namespace http_request_parser_detail

using namespace http_request_parser_detail;

QByteArray httpReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

std::optional<QString> ParsedHttpRequest::queryValue(const QString& name) const {
    QString plus = query;
    // Has to happen before percent-decoding, so that an encoded plus survives: "a+b%2Bc" gives "a
    // b+c".
    plus.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QUrlQuery items(plus);
    if (!items.hasQueryItem(name))
        return std::nullopt;
    return items.queryItemValue(name, QUrl::FullyDecoded);
}

// Parses from the start of the buffer on each call and keeps nothing between calls, so calling it
// again before more bytes arrive gives the same answer.
HttpRequestParser::HeadResult HttpRequestParser::head() const {
    const qsizetype headEnd = _buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // Without this check a peer that does not end its head could make the buffer grow without
        // bound.
        if (_buffer.size() > _limits.headBytes)
            return HttpRequestError{431, "Request Header Fields Too Large"};
        return std::monostate{};
    }
    // Needed besides the check above, because an oversized head may arrive together with its end
    // mark.
    if (headEnd > _limits.headBytes)
        return HttpRequestError{431, "Request Header Fields Too Large"};

    const QList<QByteArray> lines = _buffer.left(headEnd).split('\n');
    const auto trimmedLine = [](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    const QList<QByteArray> requestLine = trimmedLine(lines.front()).split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine[0]) || !requestLine[1].startsWith('/') ||
        hasControlCharacters(requestLine[1]) || !requestLine[2].startsWith("HTTP/1."))
        return badRequest();

    Head head;
    ParsedHttpRequest& request = head.request;
    request.method = QString::fromLatin1(requestLine[0]);
    request.target = QString::fromLatin1(requestLine[1]);
    const qsizetype question = request.target.indexOf(QLatin1Char('?'));
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QString() : request.target.mid(question + 1);
    // The request line is not a header: with the default of 100, a hundred header lines pass and
    // the next one gives 431.
    if (lines.size() - 1 > _limits.headerCount)
        return HttpRequestError{431, "Request Header Fields Too Large"};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = trimmedLine(lines[i]);
        const qsizetype colon = line.indexOf(':');
        // The token test also refuses a space before the colon and a continuation line that begins
        // with a space.
        if (colon <= 0 || !isToken(line.left(colon)) || hasControlCharacters(line.mid(colon + 1)))
            return badRequest();
        const QString name = QString::fromLatin1(line.left(colon)).toLower();
        const QString value = QString::fromLatin1(line.mid(colon + 1)).trimmed();
        // Joining also catches a repeated Content-Length: two lines of "5" become "5, 5", which
        // does not read as a number and gives 400 below.
        if (request.headers.contains(name))
            request.headers[name] += QStringLiteral(", ") + value;
        else
            request.headers.insert(name, value);
    }

    // Tested before Content-Length, so a request that carries both is refused instead of having
    // its body measured by one of them.
    if (request.hasHeader(QStringLiteral("transfer-encoding")))
        return HttpRequestError{411, "Length Required"};
    if (request.hasHeader(QStringLiteral("content-length"))) {
        bool ok = false;
        const QString text = request.header(QStringLiteral("content-length"));
        head.bodyLength = text.toLongLong(&ok);
        // toLongLong accepts a leading "+", which Content-Length does not allow, so it is refused
        // separately. An empty value fails the conversion itself.
        if (!ok || head.bodyLength < 0 || text.startsWith(QLatin1Char('+')))
            return badRequest();
        if (head.bodyLength > _limits.bodyBytes)
            return HttpRequestError{413, "Payload Too Large"};
    }

    // HTTP/1.0 closes unless keep-alive is asked for; later 1.x versions stay open unless close is
    // asked for.
    const QString connection = request.header(QStringLiteral("connection")).toLower();
    if (requestLine[2] == "HTTP/1.0")
        request.keepAlive = connection.contains(QStringLiteral("keep-alive"));
    else
        request.keepAlive = !connection.contains(QStringLiteral("close"));
    return head;
}

// On an error or a missing part the buffer is left as it was, so an error comes back on each later
// call.
HttpRequestParser::Result HttpRequestParser::next() {
    HeadResult parsed = head();
    if (std::holds_alternative<std::monostate>(parsed))
        return std::monostate{};
    if (auto* error = std::get_if<HttpRequestError>(&parsed))
        return *error;
    Head& complete = std::get<Head>(parsed);
    const qsizetype bodyStart = _buffer.indexOf("\r\n\r\n") + 4;
    if (_buffer.size() - bodyStart < complete.bodyLength)
        return std::monostate{};
    complete.request.body = _buffer.mid(bodyStart, complete.bodyLength);
    // With the head's end mark at 50 and a body of 10, the body starts at 54 and 64 bytes go.
    _buffer.remove(0, bodyStart + complete.bodyLength);
    return std::move(complete.request);
}

} // namespace venquil
