#pragma once

// Sale finalization: turns an open order into a numbered, finalized sale in one transaction. It checks the
// order, its edit lock and its lines, totals them, settles the payments, draws the receipt and order
// numbers, and writes the sale with its lines and payments, the cash drawer movements, the receipt and
// order-number documents, the order tickets, the finalized order, the fiscal journal entry, the audit
// event and the "sale.finalized" outbox event; last it releases the edit lock. Nothing is printed inside
// the transaction: onCommitted publishes the order tickets and the order-number ticket afterwards.

#include "core/audit/audit_repository.h"
#include "core/commands/runtime_command_executor.h"
#include "core/printing/order_ticket_service.h"
#include "core/printing/receipt_printer_target.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class FiscalJournalService;
class PrintRequestPublisher;
class VoorraadBoeking;

struct FinalizeSaleCommand {
    CommandMetadata metadata;
    QString saleId; // fresh UUID made by the caller
    QString orderId;
    std::optional<QString> tableName; // only from the close-table command
    std::optional<QString> cashierUserId;
    std::optional<QString> cashierDisplayName;
    std::optional<QString> deviceLabel;
    std::optional<QString> buzzerNumber;
    // Used only when the order has no completed payment attempt (the online booking's payments).
    std::vector<FinalizeSalePaymentInput> payments;
    std::optional<QString> settlementIntent;          // "immediate", "account" or none
    QString lockDeviceId;                             // the device expected to hold the edit lock
    std::optional<QString> lockUserId;                // the user expected to hold it
    bool allowTableOrder = false;                     // only the close-table command finalizes table orders
    std::optional<QString> cashOverpaymentResolution; // "change" or "tip"
    std::optional<QString> electronicOverpaymentResolution; // "cashback" or "tip"
    bool tipAllowed = false;
    bool cashbackAllowed = false;
    bool recordCashMovements = false; // cash management is on
};

// The payment a completed attempt stands for: its payment method id (its method when it has none),
// amount, currency, method, provider and reference.
FinalizeSalePaymentInput finalizeSalePaymentFromAttempt(const PaymentAttemptEntry& attempt);

// A print request kept for the caller of execute: the document and whether it is a journal copy.
struct FinalizeSalePrintRequest {
    QString documentId;
    bool isJournalCopy = false;

    bool operator==(const FinalizeSalePrintRequest&) const = default;
};

// The numbering sources handed over by the sales session. The order-number sources are optional.
struct FinalizeSaleNumberSources {
    SatelliteWithHubSource& isSatelliteWithHub;
    HubReceiptSequenceSource& hubReceiptSequence;
    HubOrderSequenceSource* hubOrderSequence = nullptr;
    LokaalOrderSequenceSource* lokaalOrderSequence = nullptr;
};

// The order-ticket settings; without a service no order tickets are made.
struct FinalizeSaleOrderTicketSettings {
    OrderTicketService* service = nullptr;
    OrderTicketPrintPolicy policy{};
    std::optional<QString> operatorDisplayName;
};

// A quantity as written in messages: a whole number when it lies within 1e-9 of one, else three decimals.
QString formatFinalizeQuantity(double quantity);

// The lines with every parent (when among them) before its children, each line once, otherwise in the
// given order. Ends on cyclic parent links too.
std::vector<OrderLineEntry> orderLinesParentsBeforeChildren(const std::vector<OrderLineEntry>& lines);

// One executor serves one command at a time: the pending print state belongs to its last execute.
class FinalizeSaleCommandExecutor final : public RuntimeCommandExecutor<FinalizeSaleCommand, QString>,
                                          public RuntimeCommandPostCommitHook<FinalizeSaleCommand, QString> {
public:
    // `documentsFolder` holds the receipt logos. Every reference must outlive the executor.
    FinalizeSaleCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                VoorraadBoeking& voorraadBoeking, PrintRequestPublisher& printPublisher,
                                FinalizeSaleNumberSources numberSources,
                                FinalizeSaleOrderTicketSettings orderTickets = {},
                                QString documentsFolder = {}, IdSource& ids = UuidIdSource::instance());

    // Success with the sale id. Rule failures are returned before anything of the sale is written; a
    // store error is thrown so that the bus rolls the whole sale back.
    CommandResult<QString> execute(const FinalizeSaleCommand& command) override;
    // Publishes the order tickets, then the order-number ticket, and clears the pending print state.
    void onCommitted(const FinalizeSaleCommand& command, const CommandResult<QString>& result) override;
    // The pending print request, cleared; execute never sets one.
    std::optional<FinalizeSalePrintRequest> takePendingPrintRequestedEvent();

    const QStringList& pendingOrderTicketDocumentIds() const { return _pendingOrderTicketDocumentIds; }
    const std::optional<QString>& pendingOrderNumberTicketDocumentId() const {
        return _pendingOrderNumberTicketDocumentId;
    }

private:
    struct Run;

    CommandResult<QString> checkAndPrepare(const FinalizeSaleCommand& command, Run& run);
    void writeSale(const FinalizeSaleCommand& command, Run& run);
    void writeCashMovements(const FinalizeSaleCommand& command, const Run& run);
    void storeReceipt(const FinalizeSaleCommand& command, const Run& run);
    void storeOrderNumberTicket(const Run& run);
    void storeOrderTickets(const FinalizeSaleCommand& command, const Run& run);
    void enqueueSaleFinalizedEvent(const FinalizeSaleCommand& command, const Run& run);
    void appendSaleFinalizedAudit(const FinalizeSaleCommand& command, const Run& run);
    void appendFailureAudit(const FinalizeSaleCommand& command, const QString& type, Json payload,
                            const QString& failureCode, const QString& error);
    // Runs a step whose errors must not fail the sale in a savepoint of its own; the error text, or none.
    template <typename Step> std::optional<QString> runSideStep(Step&& step);

    AppDatabase& _database;
    FiscalJournalService& _fiscalJournal;
    VoorraadBoeking& _voorraadBoeking;
    PrintRequestPublisher& _printPublisher;
    FinalizeSaleNumberSources _numberSources;
    FinalizeSaleOrderTicketSettings _orderTickets;
    IdSource& _ids;

    OrderFoundationRepository _orders;
    OrderLineRepository _lines;
    OrderLockRepository _locks;
    PaymentAttemptRepository _attempts;
    CustomerRepository _customers;
    SalesRepository _sales;
    DeviceReceiptSequenceRepository _sequences;
    CashDrawerLedgerRepository _ledger;
    PaymentMethodRepository _paymentMethods;
    TaxRateRepository _taxRates;
    RevenueGroupRepository _revenueGroups;
    PrintRoutingSettingsRepository _routingSettings;
    SyncEventOutboxRepository _outbox;
    AuditRepository _audit;
    ReceiptConfigRepository _receiptConfig;
    LocalPosPresentationPrefsRepository _presentationPrefs;

    bool _startedInTransaction = false;
    QStringList _pendingOrderTicketDocumentIds;
    std::optional<QString> _pendingOrderNumberTicketDocumentId;
    std::optional<FinalizeSalePrintRequest> _pendingPrintRequest;
};

} // namespace venquil
