#include "core/use_cases/printing/print_management_query.h"

#include "core/database/app_database.h"
#include "core/printing/print_document_types.h"
#include "core/repositories/printing/print_document_repository.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/print_target_repository.h"

#include <QHash>

#include <algorithm>

namespace venquil {

namespace {

enum class Payloads { read, left };

template <typename Keep>
std::vector<PrintJournalView> journalWith(AppDatabase& database, int limit, Keep keep,
                                          Payloads payloads = Payloads::read) {
    limit = std::max(limit, 0);
    const auto rows = PrintJournalRepository(database).listLatest(limit);
    QHash<QString, PrintDocumentEntry> documents;
    PrintDocumentRepository repository(database);
    for (auto& document : payloads == Payloads::read ? repository.listLatest(2 * limit)
                                                     : repository.listLatestWithoutPayloads(2 * limit))
        documents.insert(document.id, std::move(document));

    std::vector<PrintJournalView> views;
    for (const auto& row : rows) {
        const auto found = documents.constFind(row.documentId);
        if (found == documents.constEnd() || !keep(row, *found))
            continue;
        views.push_back(PrintJournalView{row.documentId, found->type, found->referenceId, row.status,
                                         row.attempts, row.lastError, row.createdAt, found->payloadJson});
    }
    return views;
}

bool isGiven(const std::optional<QString>& filter) {
    return filter && !filter->isEmpty();
}

} // namespace

std::vector<PrintTargetEntry> PrintManagementQuery::listTargets() {
    return PrintTargetRepository(_database).listAll();
}

std::optional<PrintRoutingSettingEntry> PrintManagementQuery::loadRoutingSettings() {
    return PrintRoutingSettingsRepository(_database).load();
}

std::vector<PrintJournalView> PrintManagementQuery::listJournal(const std::optional<QString>& status,
                                                                const std::optional<QString>& documentType,
                                                                int limit) {
    return journalWith(_database, limit,
                       [&](const PrintJournalEntry& row, const PrintDocumentEntry& document) {
                           return (!isGiven(status) || row.status == *status) &&
                                  (!isGiven(documentType) || document.type == *documentType);
                       });
}

std::vector<PrintJournalView> PrintManagementQuery::listJournalWithoutPayloads(int limit) {
    return journalWith(
        _database, limit, [](const PrintJournalEntry&, const PrintDocumentEntry&) { return true; },
        Payloads::left);
}

std::vector<PrintJournalView> PrintManagementQuery::listThermalReportJournal() {
    return journalWith(_database, kThermalReportJournalLimit,
                       [](const PrintJournalEntry&, const PrintDocumentEntry& document) {
                           return document.type == PrintDocumentTypes::posReport() ||
                                  document.type == PrintDocumentTypes::xReport() ||
                                  document.type == PrintDocumentTypes::zReport();
                       });
}

} // namespace venquil
