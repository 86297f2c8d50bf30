#pragma once

// Reads HTTP/1.1 requests from the bytes of one connection, under caps on the head and the body. Only
// bodies with a Content-Length are taken (the LAN peers are this system's own clients); a chunked request
// body is refused.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace venquil {

struct HttpRequestLimits {
    qsizetype headBytes = 16 * 1024;
    int headerCount = 100;
    qsizetype bodyBytes = 8 * 1024 * 1024;
};

struct ParsedHttpRequest {
    QString method;                 // "GET", "POST", ...
    QString target;                 // path and query as sent
    QString path;                   // the target without its query, not decoded
    QString query;                  // the raw text after "?", empty without one
    QMap<QString, QString> headers; // names in lower case; repeated headers joined with ", "
    QByteArray body;
    bool keepAlive = true;

    QString header(const QString& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QString& name) const { return headers.contains(name.toLower()); }
    // A query parameter, percent-decoded ("+" as a space); nothing when absent.
    std::optional<QString> queryValue(const QString& name) const;
};

// The reason phrase of a status line ("OK", "Not Found", …; "Status" for one not listed).
QByteArray httpReasonPhrase(int status);

// Why the bytes cannot be read as a request: the status to answer with and a short plain text. The
// connection is closed after that answer.
struct HttpRequestError {
    int status = 400;
    QByteArray text = "Bad Request";
};

class HttpRequestParser {
public:
    explicit HttpRequestParser(HttpRequestLimits limits = {}) : _limits(limits) {}

    void feed(const QByteArray& bytes) { _buffer += bytes; }
    qsizetype buffered() const { return _buffer.size(); }

    // The next complete request (taken out of the buffer), an error, or nothing while bytes are missing.
    using Result = std::variant<std::monostate, ParsedHttpRequest, HttpRequestError>;
    Result next();

    // The next request once its head is complete, without its body (which may still be missing) and
    // with the body's length; an error, or nothing while the head is incomplete. Takes nothing out.
    struct Head {
        ParsedHttpRequest request;
        qsizetype bodyLength = 0;
    };
    using HeadResult = std::variant<std::monostate, Head, HttpRequestError>;
    HeadResult head() const;

private:
    HttpRequestLimits _limits;
    QByteArray _buffer;
};

} // namespace venquil
