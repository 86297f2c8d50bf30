#pragma once

// The installation reset: empties this device's 22 runtime tables (orders, sales, invoices, payment
// attempts, print documents and journal, reports, fiscal journal, cash drawer, outbox, runtime writes,
// e-mail journal) in one transaction, together with the audit event
// "operator.installation_reset_completed", so a failure leaves every row in place. Configuration, master
// data, users, customers, gift cards and receipt counters stay. Run through the bus without a
// transaction; it opens its own.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/commands/runtime_command_executor.h"
#include "core/export/export_checkpoint_manifest.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class AppDatabase;
class IdSource;

struct GoLiveResetCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString deviceId;
    std::optional<QString> deviceCode;
    ExportCheckpointManifest checkpoint;
    std::optional<QString> installationNote;
};

struct GoLiveResetResult {
    std::vector<std::pair<QString, qint64>> rowsRemovedPerTable;
    qint64 priorZReportCount = 0;

    qint64 totalRowsRemoved() const;
    bool operator==(const GoLiveResetResult&) const = default;
};

class GoLiveResetCommandExecutor final
    : public RuntimeCommandExecutor<GoLiveResetCommand, GoLiveResetResult> {
public:
    static constexpr std::array<const char*, 22> kTables{"print_journal",
                                                         "print_documents",
                                                         "fiscal_journal_entries",
                                                         "invoice_lines",
                                                         "invoice_sales",
                                                         "sale_lines",
                                                         "sale_payments",
                                                         "payment_attempts",
                                                         "sales",
                                                         "invoices",
                                                         "order_lines",
                                                         "order_locks",
                                                         "order_totals",
                                                         "open_table_states",
                                                         "orders",
                                                         "report_journal",
                                                         "cash_drawer_transactions",
                                                         "cash_drawer_sessions",
                                                         "cash_drawer_states",
                                                         "sync_event_outbox",
                                                         "runtime_writes",
                                                         "email_delivery_journal"};
    static constexpr const char* kFailedCode = "go_live_reset.failed";
    static constexpr const char* kFailedMessage =
        "Installatie reset mislukt. Geen data is gewist. Neem contact op met support.";

    GoLiveResetCommandExecutor(AppDatabase& database, IdSource& ids) : _database(database), _ids(ids) {}

    // Inside a job of the database.
    CommandResult<GoLiveResetResult> execute(const GoLiveResetCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
