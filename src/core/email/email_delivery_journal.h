#pragma once

// The delivery journal rows of e-mails handed to the customer API: one id per attempt, "pending" with no
// attempt first, then "sent" or "failed" after the one attempt. Every write replaces the whole row and
// carries the queuing command's time as both creation and update time.

#include "core/domain/journal_entries.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class EmailDeliveryJournal {
public:
    static constexpr const char* kConfigMissingError =
        "email.config_missing: zet VENQUIL_API_CORE_BASE_URL; Postmark alleen op server.";

    // A new id, provider "api_core", status "pending", 0 attempts.
    static EmailDeliveryJournalEntry pendingRow(const QString& purpose, const QString& referenceId,
                                                const QString& subject, const QDateTime& commandTime);
    // The row after its attempt: "sent" with the message id, or "failed" with `error`.
    static EmailDeliveryJournalEntry attempted(const EmailDeliveryJournalEntry& pending, bool sent,
                                               const std::optional<QString>& externalMessageId,
                                               const QString& error);
    // The stored text decoded as JSON, or the text itself (a JSON string) when it is not JSON.
    static Json decodedPayload(const QString& stored);
};

} // namespace venquil
