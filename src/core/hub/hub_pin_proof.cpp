/*
 * Makes and reads the proof that a request's sender knows a PIN. The sender reads the challenge's
 * parameters, derives the key elsewhere and lets withHubPinProof() add the MAC; the receiver takes
 * it out with hubPinProofIn(). Both sides must build the same bytes with hubPinProofMessage(), or
 * the MACs differ.
 */
#include "core/hub/hub_pin_proof.h"

#include "core/settings/pin_hash.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace venquil {

QByteArray hubPinProofMessage(const QString& nonce, const QString& method, const QString& path,
                              const QString& deviceId, const QString& userId, const Json& body) {
    // A body that is no object counts as {}, just as withHubPinProof() sends it. Erasing the proof
    // field lets the receiver pass the body as it arrived.
    Json covered = body.is_object() ? body : Json::object();
    covered.erase(kHubPinProofField);
    const QByteArray bodyHash =
        QCryptographicHash::hash(QByteArray::fromStdString(covered.dump()), QCryptographicHash::Sha256)
            .toHex();
    const QStringList parts = {
        QStringLiteral("venquil-pin-proof-1"), nonce, method.toUpper(), path, deviceId, userId};
    // Seven lines: the fixed tag, five request values and the body hash. The method is
    // upper-cased, so "post" and "POST" give the same message; case counts in the path and ids.
    return parts.join(QLatin1Char('\n')).toUtf8() + '\n' + bodyHash;
}

std::optional<PinHash> hubPinChallengeParameters(const Json& challenge) {
    if (!challenge.is_object())
        return std::nullopt;
    const auto salt = challenge.find("salt");
    const auto iterations = challenge.find("iterations");
    const auto kdf = challenge.find("kdf");
    const auto memory = challenge.find("memoryKiB");
    if (salt == challenge.end() || !salt->is_string() || iterations == challenge.end() ||
        !iterations->is_number_integer())
        return std::nullopt;
    PinHash parameters;
    parameters.salt = QByteArray::fromBase64(QByteArray::fromStdString(salt->get<std::string>()));
    // Checked as 64 bits before the cast; cast first, 4294967297 would become 1 and pass.
    const qint64 count = iterations->get<qint64>();
    if (count <= 0 || count > 10'000'000)
        return std::nullopt;
    parameters.iterations = static_cast<int>(count);
    // An absent name leaves the default of PinHash, but an unknown or non-text one refuses the
    // challenge instead of falling back to it.
    if (kdf != challenge.end()) {
        const std::optional<PinHash::Kdf> named =
            kdf->is_string() ? PinHash::kdfFromName(QString::fromStdString(kdf->get<std::string>()))
                             : std::nullopt;
        if (!named)
            return std::nullopt;
        parameters.kdf = *named;
    }
    if (parameters.kdf == PinHash::Kdf::argon2id) {
        if (memory == challenge.end() || !memory->is_number_integer() || memory->get<qint64>() <= 0 ||
            memory->get<qint64>() > (qint64(1) << 30))
            return std::nullopt;
        parameters.memoryKiB = static_cast<int>(memory->get<qint64>());
    }
    if (!parameters.parametersInRange())
        return std::nullopt;
    return parameters;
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
    // Strict decoding refuses stray characters instead of skipping them. An empty text decodes
    // without error, hence the extra test for no bytes.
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
    // Replaces a proof already present. Any later change to another field of the body makes the
    // MAC invalid.
    body[kHubPinProofField] = Json{{"nonce", nonce.toStdString()}, {"mac", mac.toBase64().toStdString()}};
    return body;
}

} // namespace venquil
