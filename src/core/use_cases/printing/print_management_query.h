#pragma once

// The read model of the printer management screens: print targets, the routing settings and the newest
// print journal rows with their documents. Synchronous; call inside a database job.

#include "core/domain/print_entries.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// One journal row with its document.
struct PrintJournalView {
    QString documentId;
    QString documentType;
    QString referenceId;
    QString status;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    QDateTime createdAt; // of the journal row
    QString payloadJson;

    bool operator==(const PrintJournalView&) const = default;
};

class PrintManagementQuery {
public:
    static constexpr int kDefaultJournalLimit = 300;
    static constexpr int kThermalReportJournalLimit = 200;

    explicit PrintManagementQuery(AppDatabase& database) : _database(database) {}

    // Every print target, by target id.
    std::vector<PrintTargetEntry> listTargets();
    std::optional<PrintRoutingSettingEntry> loadRoutingSettings();

    // The newest `limit` journal rows, newest first, each with its document when that is among the
    // newest 2 × `limit` documents (rows of older documents are left out). A non-empty `status` or
    // `documentType` keeps only the rows that match.
    std::vector<PrintJournalView> listJournal(const std::optional<QString>& status = std::nullopt,
                                              const std::optional<QString>& documentType = std::nullopt,
                                              int limit = kDefaultJournalLimit);
    // The rows of an unfiltered listJournal with an empty `payloadJson`: a list that shows no payload
    // (the sales page's, read after every sale) leaves hundreds of receipt texts unread.
    std::vector<PrintJournalView> listJournalWithoutPayloads(int limit = kDefaultJournalLimit);
    // As listJournal over 200 rows, keeping "pos_report", "x_report" and "z_report" documents.
    std::vector<PrintJournalView> listThermalReportJournal();

private:
    AppDatabase& _database;
};

} // namespace venquil
