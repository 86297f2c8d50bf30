#pragma once

// The device's print routing settings: one row, id "default", loaded, changed and written back as a
// whole. Synchronous; call inside a database job.

#include "core/domain/print_entries.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

// The routing part of the location settings received from the portal; absent values keep the stored ones
// (or take the defaults of a new row), except the routing mode and the category map, taken as they are.
struct PortalRoutingSettingsUpdate {
    std::optional<qint64> kpTopMarginLines;
    std::optional<QString> orderTicketArticleStyle;
    std::optional<QString> orderTicketHighlightStyle;
    std::optional<QString> printerRoleLabelsJson;
    std::optional<QString> printerRoutingMode;
    std::optional<QString> revenueGroupPrintCategoryJson;
    QDateTime updatedAt;
    std::optional<bool> werkbonToonPrijzen;
};

class PrintRoutingSettingsRepository {
public:
    explicit PrintRoutingSettingsRepository(AppDatabase& database) : _database(database) {}

    static const QString& kDefaultId() {
        static const QString value = QStringLiteral("default");
        return value;
    }

    // A new "default" row with the defaults of a register that never stored one.
    static PrintRoutingSettingEntry defaultEntry();

    // The "default" row, or none. Only the text values of the stored revenue group map are kept; JSON
    // that is no object gives an empty map, text that is not JSON throws the JSON decoder's error.
    std::optional<PrintRoutingSettingEntry> load();
    // Writes the row "default" whatever the entry's id, replacing every column of a stored one.
    void upsert(const PrintRoutingSettingEntry& entry);
    // Load, change and upsert in one savepoint of the calling job, so no other writer's change is lost.
    void updatePortalRoutingSettings(const PortalRoutingSettingsUpdate& update);

private:
    AppDatabase& _database;
};

} // namespace venquil
