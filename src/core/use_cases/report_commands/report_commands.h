#pragma once

// The X report (running figures of the open period, closes nothing) and the Z report (closes this
// register's open period: stores and journals the figures, closes the cash drawer session with the counted
// cash, queues the cash close for the portal and restarts the receipt numbering). Both run through the
// command bus in one transaction; the report's print request is published only after the commit.

#include "core/commands/runtime_command_executor.h"
#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class AppDatabase;
class AuditRepository;
class CashDrawerLedgerRepository;
class FiscalJournalService;
class PrintRequestPublisher;
class ReceiptConfigRepository;
class ReportJournalRepository;
class SyncEventOutboxRepository;

struct GenerateXReportCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QDateTime periodStart;
    QDateTime periodEnd;
    std::optional<QString> locationName;
    bool cashDrawerManagementEnabled = false;
    std::optional<QString> boekTenantId;
    std::optional<QString> boekLocationId;
};

// The cash counted at a Z, in cents: safe drop plus retained must equal counted.
struct CashDrawerZCloseInput {
    qint64 countedBalanceCents = 0;
    qint64 safeDropCents = 0;
    qint64 retainedForNextPeriodCents = 0;
    bool operator==(const CashDrawerZCloseInput&) const = default;
};

struct GenerateZReportCommand {
    std::optional<QString> boekTenantId;
    std::optional<QString> boekLocationId;
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QDateTime periodStart;
    QDateTime periodEnd;
    std::optional<QString> locationName;
    bool cashDrawerManagementEnabled = false;
    bool cashCountRequiredAtClose = false;
    std::optional<QString> extraVoetnoot;
    std::optional<CashDrawerZCloseInput> cashDrawerZClose;
};

// What both executors write to. `receiptConfig` may be null (an empty receipt configuration).
struct ReportCommandStores {
    AppDatabase& database;
    ReportJournalRepository& reportJournal;
    AuditRepository& audit;
    FiscalJournalService& fiscalJournal;
    PrintRequestPublisher& printEvents;
    ReceiptConfigRepository* receiptConfig = nullptr;
    IdSource& ids = UuidIdSource::instance();
};

QString _reportPeriodKey(const QDateTime& start, const QDateTime& end);
std::optional<QString> _trimToNull(const std::optional<QString>& text);
QString _zVoetnoot(const std::optional<QString>& extra);
// Sets "geparkeerdeBonnen" from the parked-orders summary of the location.
void mergeParkedOrdersReportSection(AppDatabase& database, const QString& locationId, Json& payload,
                                    const QString& tenantId);
// The location's own name, as the register knows it, for a report command's `locationName`: the name
// stored for the location (from the portal, the first start or the join with a main register), else
// `registeredName` (the device registration's); none when both are blank. Without it a report would name
// the location by the receipt's first header line, which is the business's name.
std::optional<QString> reportLocationName(AppDatabase& database, const QString& locationId,
                                          const std::optional<QString>& registeredName);
// Sets "locationName", "deviceName", "format", "header" and "footer".
void mergeReportEntityNames(AppDatabase& database, ReceiptConfigRepository* receiptConfig,
                            const std::optional<QString>& locationName, const QString& locationId,
                            Json& payload, const QString& tenantId);

class GenerateXReportCommandExecutor final
    : public RuntimeCommandExecutor<GenerateXReportCommand, QString>,
      public RuntimeCommandPostCommitHook<GenerateXReportCommand, QString> {
public:
    explicit GenerateXReportCommandExecutor(ReportCommandStores stores) : _stores(stores) {}
    CommandResult<QString> execute(const GenerateXReportCommand& command) override;
    void onCommitted(const GenerateXReportCommand& command, const CommandResult<QString>& result) override;

private:
    ReportCommandStores _stores;
    std::optional<QString> _printDocumentId;
};

class GenerateZReportCommandExecutor final
    : public RuntimeCommandExecutor<GenerateZReportCommand, QString>,
      public RuntimeCommandPostCommitHook<GenerateZReportCommand, QString> {
public:
    // `onSequencesReset` gets the location id after the Z has committed (order and hub counters); its
    // errors are dropped.
    GenerateZReportCommandExecutor(std::function<void(const QString&)> onSequencesReset,
                                   ReportCommandStores stores, CashDrawerLedgerRepository& cashDrawerLedger,
                                   SyncEventOutboxRepository& syncOutbox)
        : _onSequencesReset(std::move(onSequencesReset)), _stores(stores),
          _cashDrawerLedger(cashDrawerLedger), _syncOutbox(syncOutbox) {}
    CommandResult<QString> execute(const GenerateZReportCommand& command) override;
    void onCommitted(const GenerateZReportCommand& command, const CommandResult<QString>& result) override;

    static constexpr const char* kAlreadyExistsMessage = "Z report already exists for this period.";

private:
    CommandResult<QString> _persistZReport(const GenerateZReportCommand& command, Json payload,
                                           const QString& periodKey);
    void _meldKastellingAanPortal(const GenerateZReportCommand& command, const Json& payload,
                                  const QString& reportId);

    std::function<void(const QString&)> _onSequencesReset;
    ReportCommandStores _stores;
    CashDrawerLedgerRepository& _cashDrawerLedger;
    SyncEventOutboxRepository& _syncOutbox;
    std::optional<QString> _printDocumentId;
};

} // namespace venquil
