#pragma once

// The pure functions of the fiscal hash chain: the normalised moment, its text form and the two hashes.
// Peers verify entries with exactly these formulas, so they never change.

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// The moment in UTC, cut to whole seconds (milliseconds divided by 1000 toward zero).
QDateTime normaliseerFiscalTijdstip(const QDateTime& time);

// The normalised moment as "YYYY-MM-DDTHH:MM:SS.000Z".
QString fiscalTijdstipTekst(const QDateTime& time);

// SHA-256 of the UTF-8 bytes of the text, 64 lowercase hexadecimal characters.
QString berekenFiscalPayloadHash(const QString& payloadJson);

// SHA-256 hex of "tenantId|locationId|deviceId|sequenceNo|saleId|previousHash|payloadHash|createdAt", an
// absent previous hash written as the empty text and the moment normalised in its text form.
QString berekenFiscalEntryHash(const QDateTime& createdAt, const QString& deviceId, const QString& locationId,
                               const QString& payloadHash, const std::optional<QString>& previousHash,
                               const QString& saleId, qint64 sequenceNo, const QString& tenantId);

} // namespace venquil
