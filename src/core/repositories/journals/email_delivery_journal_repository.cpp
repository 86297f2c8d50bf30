/*
 * Writes an e-mail journal entry as a complete row, after checking that both of its times are
 * valid. It does no merging with the stored row, so the caller supplies the full state each time.
 */
#include "core/repositories/journals/email_delivery_journal_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"

#include <QStringList>

#include <stdexcept>

namespace venquil {

void EmailDeliveryJournalRepository::upsert(const EmailDeliveryJournalEntry& entry) {
    // Both times are checked before throwing, so one error names every invalid field, for example
    // "createdAt, updatedAt".
    QStringList invalid;
    if (!entry.createdAt.isValid())
        invalid << QStringLiteral("createdAt");
    if (!entry.updatedAt.isValid())
        invalid << QStringLiteral("updatedAt");
    if (!invalid.isEmpty())
        throw std::invalid_argument("email_delivery_journal: invalid value for " +
                                    invalid.join(QStringLiteral(", ")).toStdString());
    // Filled by position, in the order of the row type's members. The attempts count and creation
    // time are also taken from the entry, so an update must carry them along.
    schema::emailDeliveryJournalTable().insertOrReplace(
        _database.connection(),
        schema::EmailDeliveryJournalData{entry.id, entry.provider, entry.purpose, entry.referenceId,
                                         entry.printDocumentId, entry.toAddress, entry.subject, entry.status,
                                         entry.attempts, entry.lastError, entry.externalMessageId,
                                         entry.createdAt, entry.updatedAt});
}

} // namespace venquil
