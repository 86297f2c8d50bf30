#pragma once

// Per master-data entity type, the rows of its table against the distinct entities its changelog knows.
// Fewer rows than entities, or an entity without its row (equal counts of different sets), means changes
// arrived that are missing from the table.

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

struct MasterdataParityCounts {
    QString entityType;
    qint64 runtime = 0;   // rows of the type's table, inactive and soft-deleted ones included
    qint64 changelog = 0; // distinct entity ids of the type in the changelog
    qint64 missing = 0;   // entity ids of the changelog without their row in the table

    // The same set: as many rows as entities, and every entity's row there.
    bool inSync() const { return runtime == changelog && missing == 0; }
    // A change arrived whose row is not in the table.
    bool hasGap() const { return runtime < changelog || missing > 0; }
    // MasterdataParityCounts(tax_rate: runtime=4 changelog=4 inSync=true)
    QString toString() const;

    bool operator==(const MasterdataParityCounts&) const = default;
};

class MasterdataParitySnapshot {
public:
    MasterdataParitySnapshot() = default;
    // The counts in the order they were computed; a later count of the same type replaces the earlier.
    explicit MasterdataParitySnapshot(std::vector<MasterdataParityCounts> counts);

    // The types whose gap fails the join of an extra register.
    static const QStringList& criticalTypes();
    static bool isCriticalType(const QString& entityType);

    const std::vector<MasterdataParityCounts>& counts() const { return _counts; }
    const MasterdataParityCounts* find(const QString& entityType) const;

    // Counts whose two numbers differ, in snapshot order.
    std::vector<MasterdataParityCounts> unsynced() const;
    // Counts of critical types with a gap (fewer rows than changelog entities, or an entity without its
    // row), in snapshot order.
    std::vector<MasterdataParityCounts> criticalUnsynced() const;
    bool isFullyInSync() const { return unsynced().empty(); }
    bool isCriticalInSync() const { return criticalUnsynced().empty(); }

    // "product=5/6, user=1/2"; the empty text when no critical type has a gap.
    QString formatCriticalGap() const;
    // "product=5/6⚠ tax_rate=4/4 …"; "no entries" for a snapshot without counts.
    QString formatPilotSummary() const;
    // The support form: "isFullyInSync", "isCriticalInSync", "criticalGap", "pilotSummary" and "entries"
    // (per type in order: "entityType", "runtimeCount", "changelogCount", "inSync").
    Json toSupportJson() const;

    bool operator==(const MasterdataParitySnapshot&) const = default;

private:
    std::vector<MasterdataParityCounts> _counts;
};

} // namespace venquil
