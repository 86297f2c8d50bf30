#include "core/hub/hub_pin_proof.h"

#include "core/settings/pin_hash.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace venquil {

QByteArray hubPinProofMessage(const QString& nonce, const QString& method, const QString& path,
                              const QString& deviceId, const QString& userId, const Json& body) {
    Json covered = body.is_object() ? body : Json::object();
    covered.erase(kHubPinProofField);
    const QByteArray bodyHash =
        QCryptographicHash::hash(QByteArray::fromStdString(covered.dump()), QCryptographicHash::Sha256)
            .toHex();
    const QStringList parts = {
        QStringLiteral("venquil-pin-proof-1"), nonce, method.toUpper(), path, deviceId, userId};
    return parts.join(QLatin1Char('\n')).toUtf8() + '\n' + bodyHash;
}

std::optional<HubPinProof> hubPinProofIn(const Json& body) {
    if (!body.is_object())
        return std::nullopt;
    auto found = body.find(kHubPinProofField);
    if (found == body.end() || !found->is_object())
        return std::nullopt;
    auto nonce = found->find("nonce");
    auto mac = found->find("mac");
    if (nonce == found->end() || mac == found->end() || !nonce->is_string() || !mac->is_string())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(mac->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return HubPinProof{QString::fromStdString(nonce->get<std::string>()), decoded.decoded};
}

Json withHubPinProof(Json body, const QByteArray& proofKey, const QString& nonce, const QString& method,
                     const QString& path, const QString& deviceId, const QString& userId) {
    if (!body.is_object())
        body = Json::object();
    const QByteArray mac =
        pinProofMac(proofKey, hubPinProofMessage(nonce, method, path, deviceId, userId, body));
    body[kHubPinProofField] = Json{{"nonce", nonce.toStdString()}, {"mac", mac.toBase64().toStdString()}};
    return body;
}

} // namespace venquil
