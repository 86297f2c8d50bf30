// After a sale: the last-receipt memory and the sale receipt reported to the main register (straight into
// the hub state on the main register; through the hub receipt outbox and one push on an extra register).

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/cash_journal/cash_journal_loaders.h"
#include "app/pos_shell/receipts/sale_receipt_report.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session_ports.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/print_entries.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/journals/hub_receipt_outbox_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

namespace pos_shell_controller_receipt_report_detail {

constexpr const char* kNoClientFailure = "push_returned_false_or_no_client";

// Inside a job: the report of the sale with its receipt document; none when the sale is not stored.
std::optional<Json> saleReceiptReportFor(AppDatabase& database, const QString& saleId,
                                         const PrintDocumentEntry& document, const QString& deviceId,
                                         const std::optional<QString>& deviceLabel) {
    const std::optional<SaleEntry> sale = SalesRepository(database).findById(saleId);
    if (!sale)
        return std::nullopt;
    const QHash<QString, QString> paymentNames =
        loadCashJournalPaymentNames(database, sale->tenantId, sale->locationId);
    const QHash<QString, QString> sellerNames =
        loadCashJournalSellerNames(database, sale->tenantId, sale->locationId);
    SaleReceiptReportInput input;
    input.sale = *sale;
    input.sourceDeviceId = deviceId;
    input.deviceLabel = deviceLabel;
    if (sale->createdByUserId && sellerNames.contains(*sale->createdByUserId))
        input.sellerName = sellerNames.value(*sale->createdByUserId);
    input.payments = loadCashJournalPayments(database, saleId, paymentNames);
    input.tableName = loadCashJournalSaleTableNames(database, {*sale}).value(sale->id).trimmed();
    if (input.tableName->isEmpty())
        input.tableName.reset();
    input.receiptDocumentType = document.type;
    input.receiptPayloadJson = document.payloadJson;
    return buildSaleReceiptReport(input);
}

// Starts the push; a client that throws before its first suspension ends up in the outcome as well.
QCoro::Task<bool> pushSaleReceiptReport(HubSaleReceiptPusher& client, const Json& report) {
    return client.pushSaleReceipt(report);
}

} // namespace pos_shell_controller_receipt_report_detail

QCoro::Task<void> PosShellController::_rememberLastReceiptForSale(QString saleIdArgument) {
    const QPointer<PosShellController> self(this);
    const QString saleId = saleIdArgument;
    auto finding = _deps.database.run([saleId](AppDatabase& d) {
        return PrintDocumentRepository(d).findLatestByReferenceIdAndType(QStringLiteral("receipt"), saleId);
    });
    const std::optional<PrintDocumentEntry> document = co_await guard(this, finding);
    if (!self)
        co_return;
    // The state has no way to empty the document id; an empty id stands for "no receipt document".
    if (document)
        update({.lastReceiptSaleId = saleId, .lastReceiptPrintDocumentId = document->id});
    else
        update({.lastReceiptSaleId = saleId, .clearLastReceiptPrintDocumentId = true});
    if (document) {
        [[maybe_unused]] auto reporting = _meldBonAanBijHoofdkassa(saleId, *document);
    }
}

QCoro::Task<void> PosShellController::_meldRetourAanBijHoofdkassa(QString retourSaleIdArgument) {
    const QPointer<PosShellController> self(this);
    const QString retourSaleId = retourSaleIdArgument;
    auto finding = asOutcome(_deps.database.run([retourSaleId](AppDatabase& d) {
        return PrintDocumentRepository(d).findLatestByReferenceIdAndType(PrintDocumentTypes::retourReceipt(),
                                                                         retourSaleId);
    }));
    const TaskOutcome<std::optional<PrintDocumentEntry>> document = co_await guard(this, finding);
    if (!self)
        co_return;
    if (!document) {
        vlog(QStringLiteral("[PosShellController] retourbon niet gevonden voor de hoofdkassa: ") +
             document.errorMessage());
        co_return;
    }
    if (!document.value())
        co_return;
    // On the main register the report is local work (its own hub's store) and ends before the return's
    // flow does; an extra register's push to the main register is not waited for.
    const bool opHoofdkassa = _readers.hubStateStore && _readers.hubStateStore().has_value();
    if (!opHoofdkassa) {
        [[maybe_unused]] auto reporting = _meldBonAanBijHoofdkassa(retourSaleId, *document.value());
        co_return;
    }
    auto storing = _meldBonAanBijHoofdkassa(retourSaleId, *document.value());
    co_await guard(this, storing);
}

QCoro::Task<void> PosShellController::_meldBonAanBijHoofdkassa(QString saleIdArgument,
                                                               PrintDocumentEntry documentArgument) {
    using namespace pos_shell_controller_receipt_report_detail;
    // The database belongs to the controller's dependencies: once the controller is gone it may be gone too,
    // so every step after an await checks the controller first. A report parked in the outbox is sent again
    // at the next start.
    const QPointer<PosShellController> self(this);
    const QString saleId = saleIdArgument;
    const PrintDocumentEntry document = documentArgument;
    const QString deviceId = _deps.deviceId;
    const std::optional<QString> deviceLabel = _deps.deviceLabel;
    const std::optional<HubStoreAccess> store =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    const std::shared_ptr<HubSaleReceiptPusher> client = _hubReceiptClient ? _hubReceiptClient() : nullptr;
    AppDatabase& database = _deps.database;

    auto building = asOutcome(database.run([saleId, document, deviceId, deviceLabel](AppDatabase& d) {
        return saleReceiptReportFor(d, saleId, document, deviceId, deviceLabel);
    }));
    const TaskOutcome<std::optional<Json>> built = co_await guard(this, building);
    if (!self)
        co_return;
    if (!built) {
        vlog(QStringLiteral("[PosShellController] bonrapport niet op te bouwen: ") + built.errorMessage());
        co_return;
    }
    if (!built.value())
        co_return;
    const Json report = *built.value();

    if (store && store->database && store->store) {
        std::shared_ptr<HubStateStore> hubStore = store->store;
        auto upserting = asOutcome(store->database->runFirst(
            [hubStore, report](HubDatabase&) { hubStore->upsertSaleReceipt(report); }));
        const TaskOutcome<void> upserted = co_await guard(this, upserting);
        if (!upserted)
            vlog(QStringLiteral("[PosShellController] bon niet in hub opgeslagen: ") +
                 upserted.errorMessage());
        co_return;
    }

    const QString payload = jsonText(report);
    auto parking = asOutcome(database.run([saleId, payload](AppDatabase& d) {
        const std::optional<SaleEntry> stored = SalesRepository(d).findById(saleId);
        if (stored)
            HubReceiptOutboxRepository(d).upsert(saleId, payload, stored->createdAt);
    }));
    const TaskOutcome<void> parked = co_await guard(this, parking);
    if (!self)
        co_return;
    if (!parked) {
        vlog(QStringLiteral("[PosShellController] bon niet in hub-outbox gezet: ") + parked.errorMessage());
        co_return;
    }

    bool accepted = false;
    QString failure = QString::fromLatin1(kNoClientFailure);
    if (client) {
        auto pushing = asOutcome([&client, &report] { return pushSaleReceiptReport(*client, report); });
        const TaskOutcome<bool> pushed = co_await guard(this, pushing);
        accepted = pushed && pushed.value();
        if (!pushed)
            failure = pushed.errorMessage();
    }
    if (!self)
        co_return;
    auto recording = asOutcome(database.run([saleId, accepted, failure](AppDatabase& d) {
        HubReceiptOutboxRepository outbox(d);
        if (accepted)
            outbox.remove(saleId);
        else
            outbox.recordFailure(saleId, failure);
    }));
    const TaskOutcome<void> recorded = co_await guard(this, recording);
    if (!recorded)
        vlog(QStringLiteral("[PosShellController] hub-outbox niet bijgewerkt: ") + recorded.errorMessage());
}

} // namespace venquil
