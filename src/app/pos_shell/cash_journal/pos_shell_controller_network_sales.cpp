// Sales of all registers in the cash journal: the main register's copies of every register's receipts,
// listed and reprinted on this register's printer.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/cash_journal/network_sale_views.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/domain/print_entries.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/use_cases/printing/reprint_document_command.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/print_orchestrator.h"
#include "services/runtime/task_outcome.h"

namespace venquil {

namespace pos_shell_controller_network_sales_detail {

// Bounds only the read from the local hub store; the request through the client passes no limit.
constexpr int kNetworkSalesLimit = 200;
constexpr const char* kBonNietBijHoofdkassa = "Deze bon is niet meer bij de hoofdkassa te vinden.";
constexpr const char* kNetwerkBonAfgedrukt = "Bon afgedrukt.";
constexpr const char* kNetwerkBonNietAfgedrukt = "Bon kon niet worden afgedrukt.";

// What this register itself has of a sale: the sale (then the cash journal reprints it), or the receipt
// document a reprint stored earlier.
struct LocalNetworkReceipt {
    // When this is true the document is left empty, because the search stops at the sale. False
    // with no document means the main register's copy is needed.
    bool ownSale = false;
    std::optional<PrintDocumentEntry> document;
};

// The sale is checked first, so a register's own sale takes the journal route even when a receipt
// document exists as well.
LocalNetworkReceipt findLocalNetworkReceipt(AppDatabase& database, const QString& saleId) {
    LocalNetworkReceipt found;
    if (SalesRepository(database).findById(saleId)) {
        found.ownSale = true;
        return found;
    }
    PrintDocumentRepository documents(database);
    found.document = documents.findLatestByReferenceIdAndType(PrintDocumentTypes::receipt(), saleId);
    // The return receipt is a fallback: if both types are stored for a sale, the plain receipt is
    // the one reprinted.
    if (!found.document)
        found.document =
            documents.findLatestByReferenceIdAndType(PrintDocumentTypes::retourReceipt(), saleId);
    return found;
}

// All three parts are needed, since callers use the database to run the job and the store inside
// it without further checks.
bool usableNetworkHub(const std::optional<HubStoreAccess>& access) {
    return access && access->database && access->store;
}

} // namespace pos_shell_controller_network_sales_detail

// Reads from the hub store when this register has one, otherwise through the client. No value
// means that neither is available, which differs from an empty list.
QCoro::Task<std::optional<QList<PosNetworkSaleView>>> PosShellController::loadNetworkSales() {
    using namespace pos_shell_controller_network_sales_detail;
    const QString deviceId = _deps.deviceId;
    // Taken once, so all receipts without a readable time get the same moment instead of slightly
    // different ones.
    const QDateTime now = _now();
    const std::optional<HubStoreAccess> hub =
        _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
    const std::shared_ptr<VenquilHubHttpClient> client =
        _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;

    std::vector<Json> receipts;
    if (usableNetworkHub(hub)) {
        // The job holds its own copy of the store handle, so it does not depend on the local
        // variable while it waits to run.
        auto listing = hub->database->run(
            [store = hub->store](HubDatabase&) { return store->listSaleReceipts(kNetworkSalesLimit); });
        receipts = co_await guard(this, listing);
    } else if (client) {
        // An unreachable main register answers an empty list.
        auto fetching = client->fetchSaleReceipts();
        receipts = co_await guard(this, fetching);
    } else {
        co_return std::nullopt;
    }
    QList<PosNetworkSaleView> views;
    views.reserve(qsizetype(receipts.size()));
    for (const Json& receipt : receipts)
        views.append(_netwerkBonUitMap(receipt, deviceId, now));
    co_return views;
}

// Tries three sources in turn: the register's own sale, a receipt document stored here, and the
// main register's copy. The last two end in the same journal reprint.
QCoro::Task<std::optional<ReceiptPrintOutcome>>
PosShellController::reprintNetworkSale(QString saleIdArgument) {
    using namespace pos_shell_controller_network_sales_detail;
    const QString saleId = saleIdArgument;
    auto finding =
        _deps.database.run([saleId](AppDatabase& d) { return findLocalNetworkReceipt(d, saleId); });
    const LocalNetworkReceipt local = co_await guard(this, finding);
    // An own sale is handed over entirely, including its feedback texts and an empty answer when
    // it has no receipt document.
    if (local.ownSale) {
        auto reprinting = prepareCashJournalReceiptReprint(saleId);
        const std::optional<ReceiptPrintOutcome> outcome = co_await reprinting;
        co_return outcome;
    }

    std::optional<PrintDocumentEntry> document = local.document;
    if (!document) {
        // The main register's copy, stored here once so that a later reprint finds it.
        const std::optional<HubStoreAccess> hub =
            _readers.hubStateStore ? _readers.hubStateStore() : std::nullopt;
        const std::shared_ptr<VenquilHubHttpClient> client =
            _readers.hubHttpClient ? _readers.hubHttpClient() : nullptr;
        std::optional<Json> copy;
        // The same preference as in loadNetworkSales: the local store first, the client only
        // without it. With neither, the copy stays empty and the message below is shown.
        if (usableNetworkHub(hub)) {
            auto reading = hub->database->run(
                [store = hub->store, saleId](HubDatabase&) { return store->findSaleReceipt(saleId); });
            copy = co_await guard(this, reading);
        } else if (client) {
            auto fetching = client->fetchSaleReceipt(saleId);
            copy = co_await guard(this, fetching);
        }
        // The copy is outside input: only a receipt may be printed from it.
        if (copy)
            document = networkReceiptCopyDocument(*copy, saleId, _newId(), _now());
        // One message covers both cases: no copy was found, or the copy has no payload or a type
        // that may not be reprinted.
        if (!document) {
            _setFeedback(QString::fromUtf8(kBonNietBijHoofdkassa), true);
            co_return std::nullopt;
        }
        // The job captures this copy, so the document itself remains available for the reprint
        // below.
        const PrintDocumentEntry entry = *document;
        auto storing =
            _deps.database.run([entry](AppDatabase& d) { PrintDocumentRepository(d).create(entry); });
        // The storing must have finished before the reprint starts, because the reprint command
        // refers to the document by its id.
        co_await guard(this, storing);
    }

    // A failed command is shown by _withBusy; the outcome then says not printed.
    auto reprinting = _reprintAsJournalCopy(*document, QString::fromUtf8(kNetwerkBonAfgedrukt),
                                            QString::fromUtf8(kNetwerkBonNietAfgedrukt));
    const std::optional<ReceiptPrintOutcome> outcome = co_await guard(this, reprinting);
    // An empty outcome becomes "not printed" without a printer label, so that on this path an
    // empty answer is left to mean that no receipt was found.
    co_return outcome.value_or(ReceiptPrintOutcome{false, std::nullopt});
}

} // namespace venquil
