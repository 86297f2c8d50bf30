#include "core/settings/pin_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <stdexcept>

namespace venquil {

namespace pin_hash_detail {

constexpr int kDerivedBytes = 32;
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + size));
    return bytes;
}

QByteArray hmac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace pin_hash_detail

QString PinHash::encoded() const {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(verifier.toBase64()));
}

bool PinHash::looksEncoded(const QString& text) {
    return text.startsWith(QLatin1String(kScheme) + QLatin1Char('$'));
}

std::optional<PinHash> PinHash::parse(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < pin_hash_detail::kMinIterations || iterations > pin_hash_detail::kMaxIterations)
        return std::nullopt;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto verifier =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !verifier || salt.decoded.isEmpty() ||
        verifier.decoded.size() != pin_hash_detail::kDerivedBytes)
        return std::nullopt;
    return PinHash{iterations, salt.decoded, verifier.decoded};
}

QByteArray derivePinKey(const QString& pin, const QByteArray& salt, int iterations) {
    const QByteArray text = pin.trimmed().toUtf8();
    QByteArray out(pin_hash_detail::kDerivedBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(text.constData(), static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

QByteArray pinVerifierOf(const QByteArray& derivedKey) {
    return pin_hash_detail::hmac(derivedKey, QByteArrayLiteral("venquil pin verifier"));
}

QByteArray pinProofKeyOf(const QByteArray& derivedKey) {
    return pin_hash_detail::hmac(derivedKey, QByteArrayLiteral("venquil pin proof"));
}

PinHash hashPinWith(const QString& pin, const QByteArray& salt, int iterations) {
    return PinHash{iterations, salt, pinVerifierOf(derivePinKey(pin, salt, iterations))};
}

QByteArray newPinSalt() {
    return pin_hash_detail::randomBytes(PinHash::kSaltBytes);
}

PinHash hashPin(const QString& pin) {
    return hashPinWith(pin, newPinSalt(), PinHash::kIterations);
}

bool pinMatchesHash(const PinHash& hash, const QString& typedPin) {
    if (typedPin.trimmed().isEmpty())
        return false;
    return equalBytesConstantTime(hashPinWith(typedPin, hash.salt, hash.iterations).verifier, hash.verifier);
}

bool storedPinMatches(const QString& stored, const QString& typedPin) {
    if (stored.isEmpty() || typedPin.trimmed().isEmpty())
        return false;
    if (PinHash::looksEncoded(stored)) {
        const std::optional<PinHash> hash = PinHash::parse(stored);
        return hash && pinMatchesHash(*hash, typedPin);
    }
    return stored == typedPin.trimmed();
}

QByteArray pinProofMac(const QByteArray& proofKey, const QByteArray& message) {
    return pin_hash_detail::hmac(proofKey, message);
}

bool equalBytesConstantTime(const QByteArray& left, const QByteArray& right) {
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

} // namespace venquil
