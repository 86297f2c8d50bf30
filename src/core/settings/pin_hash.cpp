/*
 * Turns a PIN into a salted verifier text and checks typed PINs against stored ones. hashPin()
 * takes the process-wide cost and a new salt, derives a key with Argon2id and keeps an HMAC of
 * that key, not the key itself. encoded() and parse() convert the result to and from text, and a
 * check repeats the derivation with the stored salt and cost. PBKDF2 hashes are still read and
 * checked, but do not count as current. Parameters must pass parametersInRange() before they reach
 * the Argon2id derivation.
 */
#include "core/settings/pin_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <openssl/evp.h>
#include <sodium.h>

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace venquil {

namespace pin_hash_detail {

// Length of the derived key and also of the verifier, since HMAC-SHA-256 gives 32 bytes; parse()
// rejects any other verifier length.
constexpr int kDerivedBytes = 32;
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;
// Argon2id parameters a register computes: enough room to raise the cost later, bounded so a hash from
// another machine cannot ask for gigabytes or minutes.
constexpr int kMinPasses = 1;
constexpr int kMaxPasses = 10;
// Counted in KiB: from 8192 (8 MiB) up to 1048576 (1 GiB).
constexpr int kMinMemoryKiB = 8 * 1024;
constexpr int kMaxMemoryKiB = 1024 * 1024;

// When the initialisation throws, call_once leaves the flag unset and the next call tries again.
// sodium_init() returns 1 when the library was ready already, so only a negative result is a
// failure.
void ensureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
    });
}

QByteArray argon2id(const QByteArray& text, const QByteArray& salt, int passes, int memoryKiB) {
    ensureSodium();
    // crypto_pwhash takes no salt length and reads a fixed number of bytes, so a shorter salt
    // would be read past its end.
    if (salt.size() != crypto_pwhash_SALTBYTES)
        throw std::runtime_error("Argon2id salt must be 16 bytes");
    QByteArray out(kDerivedBytes, Qt::Uninitialized);
    if (crypto_pwhash(
            reinterpret_cast<unsigned char*>(out.data()), static_cast<unsigned long long>(out.size()),
            text.constData(), static_cast<unsigned long long>(text.size()),
            reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<unsigned long long>(passes),
            static_cast<size_t>(memoryKiB) * 1024u, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Argon2id failed (out of memory)");
    return out;
}

// Decoding is strict: one character outside the alphabet rejects the field. An empty result is
// rejected too, so a hash cannot come without a salt or verifier.
std::optional<QByteArray> base64Field(const QString& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

// "m=131072,t=2,p=1" of the Argon2id text form, in this order.
bool readArgon2Cost(const QString& text, int& memoryKiB, int& passes) {
    // The example gives 131072 KiB, which is 128 MiB, and 2 passes. Parallelism has to be 1
    // because libsodium's crypto_pwhash computes with a single lane. Ranges are not checked here;
    // parse() does that once all fields are read.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3 || !parts[0].startsWith(QLatin1String("m=")) ||
        !parts[1].startsWith(QLatin1String("t=")) || parts[2] != QLatin1String("p=1"))
        return false;
    bool memoryOk = false;
    bool passesOk = false;
    memoryKiB = parts[0].mid(2).toInt(&memoryOk);
    passes = parts[1].mid(2).toInt(&passesOk);
    return memoryOk && passesOk;
}

// The size has to be a multiple of four, because the generator fills whole 32-bit words between
// the two pointers.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + size));
    return bytes;
}

// Qt takes the message first and the key second, the reverse of this helper's order.
QByteArray hmac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace pin_hash_detail

// Base64 contains no "$", so parse() can split on it without ambiguity: five parts for Argon2id,
// four for PBKDF2.
QString PinHash::encoded() const {
    if (kdf == Kdf::argon2id)
        return QStringLiteral("%1$v=19$m=%2,t=%3,p=1$%4$%5")
            .arg(QLatin1String(kArgon2idScheme))
            .arg(memoryKiB)
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(verifier.toBase64()));
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(verifier.toBase64()));
}

// Looks at the scheme prefix alone; a text that passes can still fail in parse().
bool PinHash::looksEncoded(const QString& text) {
    return text.startsWith(QLatin1String(kScheme) + QLatin1Char('$')) ||
           text.startsWith(QLatin1String(kArgon2idScheme) + QLatin1Char('$'));
}

QString PinHash::kdfName() const {
    return QLatin1String(kdf == Kdf::argon2id ? kArgon2idScheme : kScheme);
}

std::optional<PinHash::Kdf> PinHash::kdfFromName(const QString& name) {
    if (name == QLatin1String(kScheme))
        return Kdf::pbkdf2Sha256;
    if (name == QLatin1String(kArgon2idScheme))
        return Kdf::argon2id;
    return std::nullopt;
}

bool PinHash::parametersInRange() const {
    using namespace pin_hash_detail;
    // iterations has two meanings: passes over memory for Argon2id (1 to 10) and rounds for PBKDF2
    // (1000 to 10000000). memoryKiB counts for Argon2id only.
    if (kdf == Kdf::argon2id)
        return iterations >= kMinPasses && iterations <= kMaxPasses && memoryKiB >= kMinMemoryKiB &&
               memoryKiB <= kMaxMemoryKiB && salt.size() == kSaltBytes;
    return iterations >= kMinIterations && iterations <= kMaxIterations && !salt.isEmpty();
}

namespace pin_hash_detail {

std::atomic<int>& processArgon2Passes() {
    static std::atomic<int> value{PinHash::kArgon2Passes};
    return value;
}

std::atomic<int>& processArgon2MemoryKiB() {
    static std::atomic<int> value{PinHash::kArgon2MemoryKiB};
    return value;
}

std::atomic<int>& processPbkdf2Iterations() {
    static std::atomic<int> value{PinHash::kIterations};
    return value;
}

} // namespace pin_hash_detail

// Sets the method and cost but no salt; hashPin() adds a fresh one before deriving.
PinHash PinHash::currentParameters() {
    PinHash parameters;
    parameters.kdf = Kdf::argon2id;
    parameters.iterations = pin_hash_detail::processArgon2Passes().load();
    parameters.memoryKiB = pin_hash_detail::processArgon2MemoryKiB().load();
    return parameters;
}

int PinHash::currentPbkdf2Iterations() {
    return pin_hash_detail::processPbkdf2Iterations().load();
}

// Values outside the limits are pulled to the nearest bound, so new hashes stay within what
// parse() accepts: 0 passes become 1 and 50 become 10.
void PinHash::setProcessCost(int argon2Passes, int argon2MemoryKiB, int pbkdf2Iterations) {
    using namespace pin_hash_detail;
    processArgon2Passes() = std::clamp(argon2Passes, kMinPasses, kMaxPasses);
    processArgon2MemoryKiB() = std::clamp(argon2MemoryKiB, kMinMemoryKiB, kMaxMemoryKiB);
    processPbkdf2Iterations() = std::clamp(pbkdf2Iterations, kMinIterations, kMaxIterations);
}

// Both costs must be reached; more of one does not make up for less of the other. With 3 passes
// and 65536 KiB as the current cost, a hash of 4 passes and 32768 KiB is not current. A costlier
// hash is.
bool PinHash::isCurrent() const {
    const PinHash current = currentParameters();
    return kdf == Kdf::argon2id && iterations >= current.iterations && memoryKiB >= current.memoryKiB;
}

std::optional<PinHash> PinHash::parse(const QString& text) {
    using namespace pin_hash_detail;
    const QStringList parts = text.trimmed().split(QLatin1Char('$'));
    PinHash hash;
    std::optional<QByteArray> salt;
    std::optional<QByteArray> verifier;
    if (parts.size() == 4 && parts[0] == QLatin1String(kScheme)) {
        bool ok = false;
        hash.kdf = Kdf::pbkdf2Sha256;
        hash.iterations = parts[1].toInt(&ok);
        if (!ok)
            return std::nullopt;
        salt = base64Field(parts[2]);
        verifier = base64Field(parts[3]);
    } else if (parts.size() == 5 && parts[0] == QLatin1String(kArgon2idScheme) &&
               parts[1] == QLatin1String("v=19")) {
        hash.kdf = Kdf::argon2id;
        if (!readArgon2Cost(parts[2], hash.memoryKiB, hash.iterations))
            return std::nullopt;
        salt = base64Field(parts[3]);
        verifier = base64Field(parts[4]);
    } else {
        return std::nullopt;
    }
    if (!salt || !verifier || verifier->size() != kDerivedBytes)
        return std::nullopt;
    hash.salt = *salt;
    hash.verifier = *verifier;
    // Checked before the hash is handed out, so a stored text cannot start a derivation with a
    // cost beyond the limits.
    if (!hash.parametersInRange())
        return std::nullopt;
    return hash;
}

QByteArray derivePinKey(const QString& pin, const PinHash& parameters) {
    if (!parameters.parametersInRange())
        throw std::runtime_error("PIN hash parameters out of range");
    // The PIN is trimmed here and in the PBKDF2 overload, so hashing and checking agree: " 1234 "
    // gives the same key as "1234".
    if (parameters.kdf == PinHash::Kdf::argon2id)
        return pin_hash_detail::argon2id(pin.trimmed().toUtf8(), parameters.salt, parameters.iterations,
                                         parameters.memoryKiB);
    return derivePinKey(pin, parameters.salt, parameters.iterations);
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

// The verifier and the proof key come from the same derived key under different labels, so knowing
// the stored verifier does not give the proof key. Changing a label makes existing values stop
// matching.
QByteArray pinVerifierOf(const QByteArray& derivedKey) {
    return pin_hash_detail::hmac(derivedKey, QByteArrayLiteral("venquil pin verifier"));
}

QByteArray pinProofKeyOf(const QByteArray& derivedKey) {
    return pin_hash_detail::hmac(derivedKey, QByteArrayLiteral("venquil pin proof"));
}

PinHash hashPinWith(const QString& pin, const QByteArray& salt, int iterations) {
    PinHash hash;
    hash.kdf = PinHash::Kdf::pbkdf2Sha256;
    hash.iterations = iterations;
    hash.salt = salt;
    hash.verifier = pinVerifierOf(derivePinKey(pin, salt, iterations));
    return hash;
}

// Keeps the method, cost and salt of the given parameters and replaces just the verifier. Given a
// stored hash, it yields the verifier the typed PIN would have had there.
PinHash hashPinLike(const QString& pin, const PinHash& parameters) {
    PinHash hash = parameters;
    hash.verifier = pinVerifierOf(derivePinKey(pin, parameters));
    return hash;
}

QByteArray newPinSalt() {
    return pin_hash_detail::randomBytes(PinHash::kSaltBytes);
}

PinHash hashPin(const QString& pin) {
    PinHash parameters = PinHash::currentParameters();
    parameters.salt = newPinSalt();
    return hashPinLike(pin, parameters);
}

bool pinMatchesHash(const PinHash& hash, const QString& typedPin) {
    // derivePinKey() throws on parameters out of range; testing them first makes such a hash a
    // plain mismatch. A derivation that runs out of memory still throws.
    if (typedPin.trimmed().isEmpty() || !hash.parametersInRange())
        return false;
    return equalBytesConstantTime(hashPinLike(typedPin, hash).verifier, hash.verifier);
}

bool storedPinMatches(const QString& stored, const QString& typedPin) {
    if (stored.isEmpty() || typedPin.trimmed().isEmpty())
        return false;
    // An encoded text that does not parse counts as no match and does not reach the plain
    // comparison below.
    if (PinHash::looksEncoded(stored)) {
        const std::optional<PinHash> hash = PinHash::parse(stored);
        return hash && pinMatchesHash(*hash, typedPin);
    }
    return stored == typedPin.trimmed();
}

// Results keep the positions of the stored list. Plain entries are answered at once; encoded ones
// are gathered by index, because each needs its own slow derivation.
std::vector<bool> storedPinsMatch(const std::vector<QString>& stored, const QString& typedPin) {
    std::vector<bool> matches(stored.size(), false);
    QList<int> hashed;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (PinHash::looksEncoded(stored[i]))
            hashed.append(static_cast<int>(i));
        else
            matches[i] = storedPinMatches(stored[i], typedPin);
    }
    // A single derivation gains nothing from a pool, so it runs on the calling thread.
    if (hashed.size() == 1) {
        matches[static_cast<std::size_t>(hashed.front())] =
            storedPinMatches(stored[static_cast<std::size_t>(hashed.front())], typedPin);
    } else if (!hashed.isEmpty()) {
        static QThreadPool pool;
        static std::once_flag sized;
        // Each running Argon2id derivation holds its full memory, so the thread count also bounds
        // memory use: four at 131072 KiB take 512 MiB together.
        std::call_once(sized, [] { pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4)); });
        // The call blocks until all entries are done, which keeps the captured references valid.
        // Results go through a list first, because std::vector<bool> packs its elements into
        // shared bits and must not be written from several threads at once.
        const QList<bool> results =
            QtConcurrent::blockingMapped(&pool, hashed, [&stored, &typedPin](int index) {
                try {
                    return storedPinMatches(stored[static_cast<std::size_t>(index)], typedPin);
                } catch (const std::exception&) {
                    return false; // a derivation that failed (no memory) proves nothing
                }
            });
        for (qsizetype i = 0; i < hashed.size(); ++i)
            matches[static_cast<std::size_t>(hashed[i])] = results[i];
    }
    return matches;
}

QByteArray pinProofMac(const QByteArray& proofKey, const QByteArray& message) {
    return pin_hash_detail::hmac(proofKey, message);
}

// Differences are gathered over all bytes without an early exit, so the time does not show where
// the first one lies. Equal bytes XOR to 0; a single pair such as 0x12 and 0x13 leaves 1 and the
// result is false. Unequal lengths return at once.
bool equalBytesConstantTime(const QByteArray& left, const QByteArray& right) {
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

} // namespace venquil
