/*
 * Builds a changed copy of a record and leaves the original as it was; id, tenantId and locationId
 * always carry over.
 */
#include "core/domain/masterdata_entry.h"

#include "core/domain/record_copy.h"

namespace venquil {

MasterdataEntry MasterdataEntry::copyWith(const MasterdataEntryChanges& changes) const {
    MasterdataEntry copy = *this;
    replaceIfGiven(copy.name, changes.name);
    replaceIfGiven(copy.isActive, changes.isActive);
    replaceIfGiven(copy.version, changes.version);
    replaceIfGiven(copy.createdAt, changes.createdAt);
    replaceIfGiven(copy.updatedAt, changes.updatedAt);
    // No flag clears this one, so a copy can gain a deletion time but not lose it.
    replaceIfGiven(copy.deletedAt, changes.deletedAt);
    replaceIfGiven(copy.source, changes.source);
    replaceIfGiven(copy.tabColorArgb, changes.tabColorArgb);
    // Must follow the replacement above, or a given colour would undo the clearing.
    if (changes.clearTabColorArgb)
        copy.tabColorArgb.reset();
    return copy;
}

} // namespace venquil
