#pragma once

// What the order and colour dialog's tests store on a kitchen display device: the registers' print
// categories, which the dialog lists as groups.

#include "core/repositories/printing/print_category_repository.h"
#include "kds_page_rig.h"

namespace venquil::kds_volgorde_fixtures {

// A print category of the device's location, printing, in `sortOrder`.
inline void printCategory(kds_page_rig::KdsDevice& device, const QString& name, int sortOrder) {
    device.db.run([name, sortOrder](AppDatabase& d) {
        PrintCategoryEntry entry;
        entry.id = QStringLiteral("pc-") + name;
        entry.tenantId = QString::fromLatin1(kds_page_rig::kKdsTenant);
        entry.locationId = QString::fromLatin1(kds_page_rig::kKdsLocation);
        entry.name = name;
        entry.sortOrder = sortOrder;
        entry.printEnabled = true;
        entry.createdAt = kds_test_orders::kdsNow();
        entry.updatedAt = entry.createdAt;
        PrintCategoryRepository(d).upsert(entry);
    });
}

} // namespace venquil::kds_volgorde_fixtures
