/*
 * Builds the soft-deleted form of an article on a full copy, so the original stays untouched and
 * newDeletedAt is stored as given, even when absent.
 */
#include "core/domain/catalogue/product_entry.h"

namespace venquil {

ProductEntry ProductEntry::copyWith(qint64 newVersion, const QDateTime& newUpdatedAt,
                                    const std::optional<QDateTime>& newDeletedAt) const {
    ProductEntry copy = *this;
    copy.isActive = false;
    copy.recordNr = 0;
    copy.version = newVersion;
    copy.source = MasterdataSource::local;
    copy.updatedAt = newUpdatedAt;
    copy.deletedAt = newDeletedAt;
    return copy;
}

} // namespace venquil
