#pragma once

#include "core/domain/catalogue/pos_product_grid_entry.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The stored viewport_profile keys to try for a screen format, best first: the current key and then its
// older spelling ("phone", "compact"); an unknown word trimmed as it stands; nothing for a blank text.
QStringList posProductGridViewportProfileStorageKeysOrdered(const QString& viewportProfile);

// Finds the fixed product grid of a tab and lists its cells. Synchronous; call inside a database job.
class PosProductGridLayoutRepository {
public:
    explicit PosProductGridLayoutRepository(AppDatabase& database) : _database(database) {}

    // The active grid of the tab: the device's location before the empty location (every location), and
    // within a location the profile's keys in order. A revenue group id, when given, decides the scope;
    // otherwise the screen category id. Neither given: std::invalid_argument.
    std::optional<PosProductGridLayoutEntry>
    findActiveLayout(const QString& tenantId, const QString& locationId, const QString& viewportProfile,
                     const std::optional<QString>& categoryId, const std::optional<QString>& revenueGroupId);

    // The cells of a grid by row, then column.
    std::vector<PosProductGridSlotEntry> listSlotsForLayout(const QString& layoutId);

private:
    AppDatabase& _database;
};

} // namespace venquil
