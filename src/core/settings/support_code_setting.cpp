/*
 * Keeps the support code as a salted PBKDF2 record in the key/value store and checks typed codes
 * against it. store derives a hash and writes it with its salt and iteration count; matches reads
 * those back, repeats the derivation and compares the results. isSupportCode wraps that check for
 * callers that hold only a database.
 */
#include "core/settings/support_code_setting.h"

#include "core/settings/pin_hash.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/pos_local_kv_repository.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <stdexcept>

namespace venquil {

namespace {

constexpr const char* kSupportCodeScheme = "pbkdf2-sha256";

// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
QString encodeSupportCodeRecord(int iterations, const QByteArray& salt, const QByteArray& hash) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kSupportCodeScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

} // namespace

bool SupportCodeSetting::isWellFormed(const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed.size() != 4)
        return false;
    // The explicit range admits ASCII digits only; QChar::isDigit would also accept digits of
    // other scripts, which encode to different UTF-8 bytes.
    for (const QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void SupportCodeSetting::store(const QString& code) {
    if (!isWellFormed(code))
        throw std::invalid_argument("support code must be four digits");
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // Trimmed here and in matches alike, so surrounding spaces never change the derived hash.
    const QByteArray hash = pbkdf2Sha256(code.trimmed().toUtf8(), salt, kIterations);
    _kv.setString(QString::fromLatin1(kKey), encodeSupportCodeRecord(kIterations, salt, hash));
}

bool SupportCodeSetting::isConfigured() {
    return _kv.getString(QString::fromLatin1(kKey)).has_value();
}

bool SupportCodeSetting::matches(const QString& code) {
    const std::optional<QString> record = _kv.getString(QString::fromLatin1(kKey));
    if (!record)
        return false;
    const QStringList parts = record->split(QLatin1Char('$'));
    bool iterationsOk = false;
    // The count comes from the record, not from kIterations, so changing that constant leaves
    // stored codes verifiable. The size test comes before each index because a damaged text may
    // have fewer parts.
    const int iterations = parts.size() == 4 ? parts[1].toInt(&iterationsOk) : 0;
    const QByteArray salt = parts.size() == 4 ? QByteArray::fromBase64(parts[2].toLatin1()) : QByteArray();
    const QByteArray expected =
        parts.size() == 4 ? QByteArray::fromBase64(parts[3].toLatin1()) : QByteArray();
    // The upper bound keeps a damaged count from holding up the database job, and 32 bytes is the
    // default length pbkdf2Sha256 returns.
    if (parts.size() != 4 || parts[0] != QLatin1String(kSupportCodeScheme) || !iterationsOk ||
        iterations < 1 || iterations > 10'000'000 || salt.isEmpty() || expected.size() != 32) {
        vlog(QStringLiteral("[SupportCodeSetting] stored support code hash is unreadable; code refused"));
        return false;
    }
    if (!isWellFormed(code))
        return false;
    return constantTimeEquals(pbkdf2Sha256(code.trimmed().toUtf8(), salt, iterations), expected);
}

QByteArray SupportCodeSetting::pbkdf2Sha256(const QByteArray& password, const QByteArray& salt,
                                            int iterations, int length) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    // Each block adds 32 bytes and the last one is cut to size: a length of 40 takes two blocks.
    // Numbering starts at 1 and enters the MAC as four big-endian bytes, as PBKDF2 requires;
    // another order would give different keys.
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray blockIndex(4, '\0');
        blockIndex[0] = char((block >> 24) & 0xff);
        blockIndex[1] = char((block >> 16) & 0xff);
        blockIndex[2] = char((block >> 8) & 0xff);
        blockIndex[3] = char(block & 0xff);
        // reset drops the message but keeps the key, so the password is set only once.
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex);
        QByteArray u = mac.result();
        QByteArray t = u;
        // The MAC over salt and block number was the first iteration, so the loop starts at 1.
        // Each further round hashes the previous result and XORs it into the block.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        derived += t;
    }
    return derived.left(length);
}

bool SupportCodeSetting::constantTimeEquals(const QByteArray& left, const QByteArray& right) {
    return equalBytesConstantTime(left, right);
}

bool isSupportCode(AppDatabase& database, const QString& pin) {
    // Turns away text of the wrong form before any database read or slow derivation.
    if (!SupportCodeSetting::isWellFormed(pin))
        return false;
    PosLocalKvRepository kv(database);
    return SupportCodeSetting(kv).matches(pin);
}

} // namespace venquil
