#pragma once

// Replacing one fixed product grid as a whole: the layout row, all its slots and, for a screen-category
// grid, the category links of its sale products, in one transaction after every check. It is a master-data
// mutation: the layout ("screen_layout") and the written category links ("product_screen_category_link")
// are described for the other registers. Synchronous; inside a database job.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/catalogue/pos_product_grid_entry.h"
#include "core/use_cases/printing/receipt_config_save_command.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;

enum class PosProductGridLayoutScope { screenCategory, revenueGroup };

struct ReplacePosProductGridLayoutSnapshotCommand {
    CommandMetadata metadata;
    QString layoutId;
    QString tenantId;
    QString locationId;
    QString viewportProfile;
    qint64 columns = 0;
    qint64 rows = 0;
    std::optional<QString> screenCategoryId;
    std::optional<QString> revenueGroupId;
    std::vector<PosProductGridCellSnapshot> cells; // row by row, rows x columns entries
};

class ReplacePosProductGridLayoutSnapshotExecutor {
public:
    ReplacePosProductGridLayoutSnapshotExecutor(AppDatabase& database, const Clock& clock, IdSource& ids)
        : _database(database), _clock(clock), _ids(ids) {}

    // Every check first ("pos_product_grid.*" and the price-mode rules, nothing written), then the writes.
    CommandResult<MutationOutput> executeMutation(const ReplacePosProductGridLayoutSnapshotCommand& command);

    // The number of changes a save may record: the layout and one link per sale cell.
    static int changeCount(const ReplacePosProductGridLayoutSnapshotCommand& command);

private:
    AppDatabase& _database;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
