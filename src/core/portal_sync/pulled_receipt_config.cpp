/*
 * Stores the receipt configuration of the run's location in two steps around the logo downloads:
 * pulledReceiptLogoAddresses reads the addresses, and applyPulledReceiptConfig later writes the
 * texts with the resulting paths.
 */
#include "core/portal_sync/pulled_receipt_config.h"

#include "core/database/app_database.h"
#include "core/database/schema/device_local_stores_tables.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace pulled_receipt_config_detail {

const QString kReceiptSection = QStringLiteral("receipt_config");

std::optional<QString> nonEmpty(std::optional<QString> text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace pulled_receipt_config_detail

using namespace pulled_receipt_config_detail;

ReceiptLogoAddresses pulledReceiptLogoAddresses(const Json& exportBody) {
    // The export itself serves as the row: the fields stand directly in it, not in a list.
    const PulledRow row(kReceiptSection, exportBody);
    return {nonEmpty(row.textOrNull("headerLogoUrl")), nonEmpty(row.textOrNull("footerLogoUrl"))};
}

void applyPulledReceiptConfig(const Json& exportBody, const PortalPullRun& run, const PulledLogoPath& header,
                              const PulledLogoPath& footer, AppDatabase& database) {
    using schema::LocalReceiptConfigData;
    const PulledRow row(kReceiptSection, exportBody);
    schema::LocalReceiptConfigCompanion values;
    // Location and tenant are those of the run and are not read from the export.
    values.set(&LocalReceiptConfigData::locationId, run.locationId)
        .set(&LocalReceiptConfigData::tenantId, run.tenantId)
        .set(&LocalReceiptConfigData::headerLinesJson, row.textOrNull("headerLinesJson"))
        .set(&LocalReceiptConfigData::footerLinesJson, row.textOrNull("footerLinesJson"))
        .set(&LocalReceiptConfigData::updatedAt, run.now)
        .set(&LocalReceiptConfigData::source, QStringLiteral("cloud"))
        .set(&LocalReceiptConfigData::syncStatus, QStringLiteral("synced"));
    // With `keep` the column is left out of `values`, so the upsert does not touch the stored
    // path. Without it the path is set even when it is none, which clears a logo.
    if (!header.keep)
        values.set(&LocalReceiptConfigData::headerLogoPath, header.path);
    if (!footer.keep)
        values.set(&LocalReceiptConfigData::footerLogoPath, footer.path);
    database.connection().transaction(
        [&] { schema::localReceiptConfigTable().upsert(database.connection(), values); });
}

} // namespace venquil
