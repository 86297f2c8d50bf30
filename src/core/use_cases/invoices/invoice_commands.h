#pragma once

// The commands that bill a customer for sales finalized on account: an empty draft invoice, a sale
// attached to it (its lines copied, the totals raised, the sale marked as invoiced), the draft issued with
// its number, and money received against it (booked in the cash drawer when cash management is on). Each
// runs through the command bus in one transaction; refusals are returned before anything is written.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/money/invoice_payment_math.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class AppDatabase;
class CashDrawerLedgerRepository;
class FiscalJournalService;
class RuntimeCommandHandler;
struct CustomerEntry;
struct PaymentMethodEntry;
struct SaleEntry;

struct CreateInvoiceDraftCommand {
    CommandMetadata metadata;
    QString invoiceId; // chosen by the caller
    QString tenantId;
    QString locationId;
    QString customerId;
    QDateTime invoiceDate; // UTC
    QDateTime dueDate;     // UTC
};

struct AddSaleToInvoiceCommand {
    CommandMetadata metadata;
    QString invoiceId;
    QString saleId;
};

struct IssueInvoiceCommand {
    CommandMetadata metadata;
    QString invoiceId;
};

struct RegisterInvoicePaymentCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString deviceId;
    QString invoiceId;
    qint64 amountCents = 0;
    FactuurBetaalwijze betaalwijze = FactuurBetaalwijze::contant;
    std::optional<QString> paymentMethodId;
    bool kasbeheerAan = false; // cash management is on at this location
};

// Stores an empty "draft" invoice. Succeeds with the invoice id.
class CreateInvoiceDraftCommandExecutor final
    : public RuntimeCommandExecutor<CreateInvoiceDraftCommand, QString> {
public:
    explicit CreateInvoiceDraftCommandExecutor(AppDatabase& database,
                                               IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const CreateInvoiceDraftCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

// Attaches one finalized, unpaid sale on account to an invoice of the same customer. A cancelled or paid
// invoice takes no more sales. Succeeds with the invoice id.
class AddSaleToInvoiceCommandExecutor final
    : public RuntimeCommandExecutor<AddSaleToInvoiceCommand, QString> {
public:
    explicit AddSaleToInvoiceCommandExecutor(AppDatabase& database, IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const AddSaleToInvoiceCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

// Gives a draft its number and makes it "issued". The number is "INV-" and the first eight characters of
// the invoice id; when another invoice of the tenant carries that number already, the eight characters are
// taken from a freshly drawn id instead, until the number is free ("invoice.number_unavailable" when no
// draw gives a free one). Succeeds with the invoice id.
class IssueInvoiceCommandExecutor final : public RuntimeCommandExecutor<IssueInvoiceCommand, QString> {
public:
    explicit IssueInvoiceCommandExecutor(AppDatabase& database, IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const IssueInvoiceCommand& command) override;

    // Draws after the invoice's own number before the issue is refused.
    static constexpr int kMaxNumberDraws = 8;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

// Records money received against an issued invoice, at most once per command id. Succeeds with the command
// id, also when the payment was stored already and nothing more is written.
class RegisterInvoicePaymentCommandExecutor final
    : public RuntimeCommandExecutor<RegisterInvoicePaymentCommand, QString> {
public:
    RegisterInvoicePaymentCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                          CashDrawerLedgerRepository& cashDrawerLedger,
                                          IdSource& ids = UuidIdSource::instance())
        : _database(database), _fiscalJournal(fiscalJournal), _cashDrawerLedger(cashDrawerLedger), _ids(ids) {
    }
    CommandResult<QString> execute(const RegisterInvoicePaymentCommand& command) override;

private:
    void boekInDeKas(const RegisterInvoicePaymentCommand& command);

    AppDatabase& _database;
    FiscalJournalService& _fiscalJournal;
    CashDrawerLedgerRepository& _cashDrawerLedger;
    IdSource& _ids;
};

// "INV-" followed by the first eight characters of the id (the whole id when it is shorter).
QString invoiceNumberFor(const QString& idPart);

// The stored form of a way of payment: "cash", "card" or "bank".
QString paidViaText(FactuurBetaalwijze betaalwijze);

// The operator text of a payment refusal reason.
QString invoicePaymentRefusalText(const QString& reason);

// The payment method a payment received this way is booked under: none for a bank transfer; otherwise the
// first method (of `methods`, in name order) that is active, not deleted, of no location or of
// `locationId`, and whose behaviour is "cash" for cash or "electronic" for card.
std::optional<QString> betaalwijzeIdVoor(const std::vector<PaymentMethodEntry>& methods,
                                         FactuurBetaalwijze betaalwijze, const QString& locationId);
// The same over every stored payment method.
std::optional<QString> betaalwijzeIdVoor(AppDatabase& database, FactuurBetaalwijze betaalwijze,
                                         const QString& locationId);

// The draft that bills a sale on account: invoice date = the sale's creation time, due date = the sale's
// due date; the invoice date plus 14 days when the sale has none or its customer has no payment term; never
// before the invoice date. All times in UTC.
CreateInvoiceDraftCommand invoiceDraftForAccountSale(const SaleEntry& sale,
                                                     const std::optional<CustomerEntry>& customer,
                                                     const QString& invoiceId, CommandMetadata metadata);

// Bills a just-finalized sale: when it is settled on account, has a customer and no invoice yet, runs the
// draft, add-sale and issue commands in turn through the bus (each with fresh metadata, one new invoice id)
// and answers the last result or the first failure. None when the sale needs no invoice. Call inside a
// database job, outside any transaction.
std::optional<CommandResult<QString>> invoiceAccountSale(AppDatabase& database, RuntimeCommandHandler& bus,
                                                         const QString& saleId, const QString& deviceId,
                                                         const std::optional<QString>& actorUserId,
                                                         bool actorIsSystemOwner,
                                                         const Clock& clock = SystemClock::instance(),
                                                         IdSource& ids = UuidIdSource::instance());

} // namespace venquil
