/*
 * Builds the journal rows of an e-mail in memory and decodes stored payloads; nothing is written
 * to storage here. A row starts in pendingRow and goes through attempted once, which returns a
 * changed copy.
 */
#include "core/email/email_delivery_journal.h"

#include <nlohmann/json.hpp>

#include <QUuid>

namespace venquil {

EmailDeliveryJournalEntry EmailDeliveryJournal::pendingRow(const QString& purpose, const QString& referenceId,
                                                           const QString& subject,
                                                           const QDateTime& commandTime) {
    EmailDeliveryJournalEntry row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.provider = QStringLiteral("api_core");
    row.purpose = purpose;
    row.referenceId = referenceId;
    row.subject = subject;
    row.status = QStringLiteral("pending");
    row.attempts = 0;
    row.createdAt = commandTime;
    row.updatedAt = commandTime;
    return row;
}

EmailDeliveryJournalEntry EmailDeliveryJournal::attempted(const EmailDeliveryJournalEntry& pending, bool sent,
                                                          const std::optional<QString>& externalMessageId,
                                                          const QString& error) {
    // The copy keeps the id, creation time and update time, so the result describes the same row.
    EmailDeliveryJournalEntry row = pending;
    row.attempts = 1;
    row.status = sent ? QStringLiteral("sent") : QStringLiteral("failed");
    // The message id is kept only on success and the error only on failure, so a row never holds
    // both.
    row.externalMessageId = sent ? externalMessageId : std::nullopt;
    row.lastError = sent ? std::nullopt : std::optional<QString>(error);
    return row;
}

Json EmailDeliveryJournal::decodedPayload(const QString& stored) {
    // With exceptions turned off, a parse failure yields a discarded value instead of a throw. The
    // stored text 12 decodes to a number, while hallo comes back as a JSON string.
    Json decoded = Json::parse(stored.toStdString(), nullptr, false);
    if (decoded.is_discarded())
        return Json(stored);
    return decoded;
}

} // namespace venquil
