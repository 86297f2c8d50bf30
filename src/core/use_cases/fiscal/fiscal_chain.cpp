/*
 * Computes the SHA-256 hashes that chain fiscal entries. An entry's hash covers its payload hash
 * and the previous entry's hash, so a change in one entry shows in those that follow.
 */
#include "core/use_cases/fiscal/fiscal_chain.h"

#include <QCryptographicHash>
#include <QStringList>

namespace venquil {

namespace {

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QDateTime normaliseerFiscalTijdstip(const QDateTime& time) {
    // Whole-number division drops the milliseconds: 1999 becomes 1 and then 1000.
    const qint64 seconds = time.toMSecsSinceEpoch() / 1000;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

QString fiscalTijdstipTekst(const QDateTime& time) {
    const QDateTime utc = normaliseerFiscalTijdstip(time);
    const QDate date = utc.date();
    const QTime clock = utc.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.000Z", date.year(), date.month(), date.day(),
                             clock.hour(), clock.minute(), clock.second());
}

QString berekenFiscalPayloadHash(const QString& payloadJson) {
    return sha256Hex(payloadJson);
}

QString berekenFiscalEntryHash(const QDateTime& createdAt, const QString& deviceId, const QString& locationId,
                               const QString& payloadHash, const std::optional<QString>& previousHash,
                               const QString& saleId, qint64 sequenceNo, const QString& tenantId) {
    // The order of the fields and the separator are part of the hash; changing either makes stored
    // hashes impossible to recompute. Without a previous hash the field stays in place but empty.
    const QStringList parts{tenantId,    locationId,
                            deviceId,    QString::number(sequenceNo),
                            saleId,      previousHash.value_or(QString()),
                            payloadHash, fiscalTijdstipTekst(createdAt)};
    return sha256Hex(parts.join(QLatin1Char('|')));
}

} // namespace venquil
