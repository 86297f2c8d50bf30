#pragma once

// The small pieces of the LAN server's wire work that its thread's classes share.

#include "services/network/http/lan_http_message.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace venquil::lan_http_wire {

// The head of an answer: with its length, else chunked; `keepAlive` false closes after it.
QByteArray responseHead(const LanHttpResponse& response, bool keepAlive, std::optional<qsizetype> length);

// Strangers' requests that may come at once after a quiet spell: a fifth of a second's worth.
double strangerBurst(int perSecond);
// Until the next token of the strangers' rate is there.
std::chrono::milliseconds strangerTokenWait(double tokens, int perSecond);

LanHttpResponse invalidJsonAnswer();

// A body read as JSON (none when it is not a JSON object) with its SHA-256.
struct DecodedLanBody {
    std::shared_ptr<const Json> json;
    QByteArray sha256;
};
DecodedLanBody decodeLanBody(const QByteArray& body, const QString& contentType);

} // namespace venquil::lan_http_wire
