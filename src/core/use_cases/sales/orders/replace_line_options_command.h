#pragma once

// Changes the options of product lines already on an open order: the option and deposit lines under each
// line are taken off and the new options are put under it with the line's quantity, in one step. The product
// line itself (its unit price, open or override price included, its quantity), its notes, discounts and
// reason lines stay as they are. When any part is refused nothing is changed.

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class VoorraadBoeking;

// One option to put under each product line, as the option command takes it.
struct ReplacementLineOption {
    QString name;
    qint64 priceDeltaCents = 0;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    std::optional<QString> modifierProductId;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;

    bool operator==(const ReplacementLineOption&) const = default;
};

struct ReplaceLineOptionsCommand {
    CommandMetadata metadata;
    // The product lines of one bill line (on a table bill they may stand on several orders of the bill).
    QStringList productLineIds;
    std::vector<ReplacementLineOption> options;
};

// Succeeds with the ids of the new option lines, per product line in the order given.
class ReplaceLineOptionsCommandExecutor final
    : public RuntimeCommandExecutor<ReplaceLineOptionsCommand, QStringList> {
public:
    ReplaceLineOptionsCommandExecutor(AppDatabase& database, VoorraadBoeking& voorraad,
                                      IdSource& ids = UuidIdSource::instance())
        : _database(database), _voorraad(voorraad), _ids(ids) {}
    CommandResult<QStringList> execute(const ReplaceLineOptionsCommand& command) override;

private:
    AppDatabase& _database;
    VoorraadBoeking& _voorraad;
    IdSource& _ids;
};

} // namespace venquil
