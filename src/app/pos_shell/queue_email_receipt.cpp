/*
 * Sends the stored receipt of a sale by e-mail and records the attempt in the delivery journal.
 * The order is fixed: check the input, find the receipt, check the configuration, journal a queued
 * row, submit, then update that row with the result. A refusal in one of the checks leaves no
 * journal row, while a failed submission leaves a failed row and then throws. On success the
 * caller gets the id of the journal row.
 */
#include "app/pos_shell/queue_email_receipt.h"

#include "app/pos_shell/pos_shell_error_text.h"
#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/json/qt_json.h"
#include "core/repositories/email_delivery_journal_repository.h"
#include "core/repositories/print_document_repository.h"
#include "services/email/api_core_email_delivery_provider.h"

#include <QCoroFuture>
#include <QUuid>

#include <optional>

namespace venquil {

namespace queue_email_receipt_detail {

// Never returns, so the code after a failed check can rely on it, such as the dereference of the
// found document.
[[noreturn]] void refuseEmail(const QString& code, const QString& message) {
    throw PosShellStateError(code + QStringLiteral(": ") + message);
}

// The structured receipt the server composes the e-mail from: the sale and the stored receipt document.
Json receiptEmailPayload(const QString& saleId, const PrintDocumentEntry& document) {
    Json payload = Json::object();
    payload["saleId"] = saleId;
    payload["printDocumentId"] = document.id;
    // Parsed without exceptions: a payload that is not valid JSON goes along as plain text under
    // the same key, so "receipt" can hold either structured data or a string.
    const Json receipt = Json::parse(document.payloadJson.toStdString(), nullptr, false);
    if (receipt.is_discarded())
        payload["receipt"] = document.payloadJson;
    else
        payload["receipt"] = receipt;
    return payload;
}

} // namespace queue_email_receipt_detail

// A null provider is accepted here; execute refuses it when an e-mail is actually requested.
QueueEmailReceiptCommandExecutor::QueueEmailReceiptCommandExecutor(QString tenantId, QString locationId,
                                                                   QString deviceId, AppDatabase& database,
                                                                   ApiCoreEmailConfig config,
                                                                   ApiCoreEmailDeliveryProvider* provider)
    : _tenantId(std::move(tenantId)), _locationId(std::move(locationId)), _deviceId(std::move(deviceId)),
      _database(database), _config(std::move(config)), _provider(provider) {}

QCoro::Task<QString> QueueEmailReceiptCommandExecutor::execute(QueueEmailReceiptCommand commandArgument) {
    using namespace queue_email_receipt_detail;
    const QueueEmailReceiptCommand command = commandArgument;
    const QString address = command.emailAddress.trimmed();
    if (address.isEmpty())
        refuseEmail(QStringLiteral("validation.required"), QStringLiteral("E-mailadres ontbreekt."));
    const QString saleId = command.saleId;
    // The sale id is captured by value, so the job does not depend on the locals of this
    // coroutine.
    auto finding = _database.run([saleId](AppDatabase& d) {
        return PrintDocumentRepository(d).findLatestByReferenceIdAndType(QStringLiteral("receipt"), saleId);
    });
    const std::optional<PrintDocumentEntry> document = co_await finding;
    if (!document)
        refuseEmail(QStringLiteral("validation.related_record_not_found"),
                    QStringLiteral("Geen bon gevonden voor deze verkoop."));
    // Checked before the journal is written, so a till without e-mail settings does not collect
    // queued rows that nothing will send.
    if (!_provider || !_config.canSubmit())
        refuseEmail(QStringLiteral("email.config_missing"),
                    QStringLiteral("E-mail is op deze kassa niet geconfigureerd."));

    EmailDeliveryJournalEntry row;
    // A new id for every execution; both writes of this run carry it, and it is the value
    // returned.
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.provider = QStringLiteral("api_core");
    row.purpose = QStringLiteral("receipt");
    row.referenceId = saleId;
    row.printDocumentId = document->id;
    row.toAddress = address;
    row.subject = QStringLiteral("Bon");
    row.status = QStringLiteral("queued");
    row.attempts = 0;
    row.createdAt = command.metadata.createdAt;
    row.updatedAt = command.metadata.createdAt;
    // Stored before the submission starts, so an attempt that is cut off midway still leaves a
    // trace with status "queued".
    auto journalling =
        _database.run([row](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(row); });
    co_await journalling;

    auto submitting = _provider->submitQueuedEmail(
        EmailChannel::receipt, _tenantId, _locationId, _deviceId, command.metadata.commandId,
        receiptEmailPayload(saleId, *document), address, document->id, std::nullopt);
    const EmailSendResult sent = co_await submitting;

    // Starts from the queued row, so id, receipt, address and creation time stay as they were and
    // only the result changes.
    EmailDeliveryJournalEntry done = row;
    done.attempts = 1;
    done.status = sent.ok ? QStringLiteral("sent") : QStringLiteral("failed");
    done.externalMessageId = sent.externalMessageId;
    // Without an error code "email.send_failed" is used. With the message "timeout" the stored
    // error reads "email.send_failed: timeout"; without a message it is the code alone.
    const QString code = sent.errorCode.value_or(QStringLiteral("email.send_failed"));
    const QString message = sent.message.value_or(QString());
    if (!sent.ok)
        done.lastError = message.isEmpty() ? code : code + QStringLiteral(": ") + message;
    // Takes the clock and not the time of the command, since the submission ended later than the
    // command was created.
    done.updatedAt = QDateTime::currentDateTimeUtc();
    auto recording =
        _database.run([done](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(done); });
    co_await recording;
    // Refuses only after the failed row is stored; throwing earlier would leave it at "queued".
    if (!sent.ok)
        refuseEmail(code, message);
    co_return row.id;
}

} // namespace venquil
