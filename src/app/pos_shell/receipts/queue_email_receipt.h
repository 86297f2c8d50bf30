#pragma once

// Mails the receipt of a sale: checks the address and the sale's receipt document, writes a journal row,
// checks the e-mail configuration and hands the stored receipt snapshot to the cloud provider, which
// composes and sends it. Runs on the event loop; the database steps go to the worker.

#include "core/commands/command_metadata.h"
#include "core/email/api_core_email_config.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

namespace venquil {

class AppDatabase;
class ApiCoreEmailDeliveryProvider;

struct QueueEmailReceiptCommand {
    CommandMetadata metadata; // its command id is the delivery's idempotency key
    QString saleId;
    QString emailAddress;
};

class QueueEmailReceiptCommandExecutor {
public:
    // `database` and `provider` (may be null: no configuration) must outlive the executor.
    QueueEmailReceiptCommandExecutor(QString tenantId, QString locationId, QString deviceId,
                                     AppDatabase& database, ApiCoreEmailConfig config,
                                     ApiCoreEmailDeliveryProvider* provider);

    // The id of the journal row ("customer_receipt_email": "pending", then "sent" or "failed" after its one
    // attempt). Throws PosShellStateError with "code: message": "validation.required" ("E-mailadres
    // ontbreekt.") for a blank address and "validation.related_record_not_found" without a receipt document
    // (nothing journalled for these two), "email.config_missing" without configuration, and the provider's
    // code and message when it refuses (the row then says "failed" with that error).
    QCoro::Task<QString> execute(QueueEmailReceiptCommand command);

private:
    QString _tenantId;
    QString _locationId;
    QString _deviceId;
    AppDatabase& _database;
    ApiCoreEmailConfig _config;
    ApiCoreEmailDeliveryProvider* _provider;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
