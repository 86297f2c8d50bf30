/*
 * Sends a receipt e-mail in a fixed order: read the sale's latest receipt document, write a
 * pending journal row, submit the stored payload to the provider, then write the outcome. Both
 * outcome entries are built from the same pending row, and that row's id is what the caller gets
 * back. Refusals are thrown as state errors, and once a pending row exists its failed outcome is
 * written before the throw.
 */
#include "app/pos_shell/receipts/queue_email_receipt.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_error_text.h"
#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/email/email_delivery_journal.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/email_delivery_journal_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "services/email/api_core_email_delivery_provider.h"

#include <QCoroFuture>
#include <QUuid>

#include <optional>

namespace venquil {

namespace queue_email_receipt_detail {

// Marked noreturn because the caller counts on it: after the test on `document` the code
// dereferences the optional without checking it a second time.
[[noreturn]] void refuseEmail(const QString& code, const QString& message) {
    throw PosShellStateError(code + QStringLiteral(": ") + message);
}

} // namespace queue_email_receipt_detail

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
    auto finding = _database.run([saleId](AppDatabase& d) {
        return PrintDocumentRepository(d).findLatestByReferenceIdAndType(QStringLiteral("receipt"), saleId);
    });
    const std::optional<PrintDocumentEntry> document = co_await guard(_lifetime, finding);
    if (!document || document->type != QLatin1String("receipt"))
        refuseEmail(QStringLiteral("validation.related_record_not_found"),
                    QStringLiteral("Geen kassabon-snapshot gevonden voor deze verkoop."));

    // The pending row is written and awaited before the configuration check and the network call,
    // so a program that stops while submitting still leaves a trace of the request.
    EmailDeliveryJournalEntry row = EmailDeliveryJournal::pendingRow(
        QStringLiteral("customer_receipt_email"), saleId, QStringLiteral("Venquil kassabon (queued)"),
        command.metadata.createdAt);
    row.printDocumentId = document->id;
    row.toAddress = address;
    auto journalling =
        _database.run([row](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(row); });
    co_await guard(_lifetime, journalling);

    // A null provider and an incomplete configuration take the same path. The failed outcome must
    // be stored before refuseEmail, because nothing after the throw runs; past this block
    // `_provider` can be dereferenced.
    if (!_provider || !_config.canSubmit()) {
        const EmailDeliveryJournalEntry failed = EmailDeliveryJournal::attempted(
            row, false, std::nullopt, QString::fromUtf8(EmailDeliveryJournal::kConfigMissingError));
        auto recording =
            _database.run([failed](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(failed); });
        co_await guard(_lifetime, recording);
        refuseEmail(
            QStringLiteral("email.config_missing"),
            QStringLiteral("E-mailqueue niet geconfigureerd (api_core base-url). Offline verkoop blijft "
                           "geldig."));
    }

    auto submitting = _provider->submitQueuedEmail(
        EmailChannel::receipt, _tenantId, _locationId, _deviceId, command.metadata.commandId,
        EmailDeliveryJournal::decodedPayload(document->payloadJson), address, document->id, std::nullopt);
    const EmailSendResult sent = co_await guard(_lifetime, submitting);

    // These fallbacks serve the thrown text: a refusal that carries neither code nor message
    // reaches the operator as "email.send_failed: E-mail versturen mislukt."
    const QString code = sent.errorCode.value_or(QStringLiteral("email.send_failed"));
    const QString message = sent.message.value_or(QStringLiteral("E-mail versturen mislukt."));
    const EmailDeliveryJournalEntry done = EmailDeliveryJournal::attempted(
        row, sent.ok, sent.externalMessageId,
        sent.errorCode.value_or(QString()) + QStringLiteral(": ") + sent.message.value_or(QString()));
    auto recording =
        _database.run([done](AppDatabase& d) { EmailDeliveryJournalRepository(d).upsert(done); });
    co_await guard(_lifetime, recording);
    // Tested after the journal write rather than straight after the submission, so a refused
    // e-mail is on record by the time the caller sees the error.
    if (!sent.ok)
        refuseEmail(code, message);
    co_return row.id;
}

} // namespace venquil
