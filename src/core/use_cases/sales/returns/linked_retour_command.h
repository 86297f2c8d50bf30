#pragma once

// A return on an earlier, finalized receipt ("Retour op bon"). The origin sale is never changed: the return
// is a sale of its own of type "linked_retour" that names the origin, with negative quantities and amounts,
// its own receipt number, one payout payment, a fiscal journal entry, an audit event, the cloud event
// "sale.finalized" version 2, a "retour_receipt" print document and a stock book-back. Every return is
// checked against what the origin sold and what earlier returns of it already took back.

#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/domain/sales/sale_entries.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/id_source.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class FiscalJournalService;
class HubReceiptSequenceSource;
class PrintRequestPublisher;
class SatelliteWithHubSource;
class VoorraadBoeking;

// One returned line of the origin sale, made from its sale line.
struct LinkedRetourLineInput {
    QString productId; // the sale line's product, or the sale line's own id when it has none
    QString name;
    double quantity = 0.0; // as sold; the return books minus its absolute value
    qint64 unitPriceCents = 0;
    qint64 lineNetTotalCents = 0; // |total| of the sale line (the net line total)
    qint64 taxRatePercentBasisPoints = 0;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    QString originSaleLineId;
    std::optional<QString> parentSaleLineId; // set on option, discount and deposit lines
    std::optional<QString> sourceOrderLineId;
    bool korting = false;    // a discount line
    bool statiegeld = false; // a deposit line

    bool operator==(const LinkedRetourLineInput&) const = default;
};

struct ExecuteLinkedRetourCommand {
    CommandMetadata metadata;
    qint64 tipCents = 0; // tip to pay back; only its absolute value counts
    QString cashierDisplayName;
    std::optional<QString> deviceLabel;
    QString retourSaleId; // id of the return sale to create, made by the caller
    QString originSaleId;
    qint64 originReceiptNumber = 0; // 0 when the origin has none
    std::optional<QString> originReceiptSeries;
    std::optional<qint64> originDeviceNumber;
    // The origin and its lines as received from the main register (a receipt of another register).
    std::optional<SaleEntry> originSale;
    std::optional<std::vector<SaleLineEntry>> soldLines;
    std::optional<QString> orderId; // the origin's order id
    QString tenantId;
    QString locationId;
    std::vector<LinkedRetourLineInput> lines; // in order; never empty
    QString paymentMethodId;
    QString paymentProvider; // "multisafepay", "manual", "online"
    QString currencyCode;
    std::optional<QString> mspMerchantOrderId;
    std::optional<QString> mspRefundTransactionId;
    std::optional<QString> retourReason;

    bool operator==(const ExecuteLinkedRetourCommand&) const = default;
};

// What the executor works with besides its stores. The sources and the stock booking must outlive it.
struct LinkedRetourCollaborators {
    FiscalJournalService& fiscalJournal;
    HubReceiptSequenceSource& hubReceiptSequence;
    SatelliteWithHubSource& isSatelliteWithHub;
    VoorraadBoeking& voorraadBoeking;
    // None: no print request is published after the commit.
    PrintRequestPublisher* printRequests = nullptr;
    // A cash payout leaves the drawer as a negative movement in this ledger (none: a plain ledger over the
    // database). Off when the register keeps no cash management, as for sales.
    CashDrawerLedgerRepository* cashDrawerLedger = nullptr;
    bool recordCashMovements = true;
};

class ExecuteLinkedRetourCommandExecutor
    : public RuntimeCommandExecutor<ExecuteLinkedRetourCommand, QString>,
      public RuntimeCommandPostCommitHook<ExecuteLinkedRetourCommand, QString> {
public:
    ExecuteLinkedRetourCommandExecutor(AppDatabase& database, LinkedRetourCollaborators collaborators,
                                       IdSource& ids = UuidIdSource::instance());

    // The return sale id on success. Refusals write nothing.
    CommandResult<QString> execute(const ExecuteLinkedRetourCommand& command) override;
    // Publishes the print request of the return receipt written by the last execute.
    void onCommitted(const ExecuteLinkedRetourCommand& command,
                     const CommandResult<QString>& result) override;

    const std::optional<QString>& printDocumentId() const { return _printDocumentId; }

private:
    struct Run;

    std::optional<CommandError> refusal(const ExecuteLinkedRetourCommand& command, const SaleEntry& origin,
                                        bool originFromCommand);
    void recordCashPayout(const Run& run);
    void tryEnqueueCloudEvent(const Run& run);
    void bookStockBack(const Run& run);
    void tryEnqueuePrint(const Run& run);

    AppDatabase& _database;
    LinkedRetourCollaborators _collaborators;
    IdSource& _ids;
    SalesRepository _sales;
    AuditRepository _audit;
    DeviceReceiptSequenceRepository _sequences;
    PaymentMethodRepository _paymentMethods;
    PrintRoutingSettingsRepository _printRouting;
    SyncEventOutboxRepository _outbox;
    CashDrawerLedgerRepository _defaultCashDrawerLedger;
    std::optional<QString> _printDocumentId;
};

} // namespace venquil
