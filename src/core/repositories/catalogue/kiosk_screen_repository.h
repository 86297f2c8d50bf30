#pragma once

// The kiosk's own menu: its categories (`kiosk_screen_categories`) and the products listed under each
// (`kiosk_screen_products`), as the back office edits them, the kiosk display reads them and the portal
// exchange replaces them. Synchronous; call inside a database job.

#include "core/database/schema/menu_screen_tables.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

enum class KioskMoveDirection { up, down };

// A category as the portal sends it; absent values take the pull's defaults.
struct KioskPortalCategory {
    QString id;
    std::optional<QString> locationId;
    QString name;
    std::optional<QString> imageUrl;
    std::optional<qint64> sortOrder; // 0 when absent
    std::optional<bool> isActive;    // active when absent
    bool operator==(const KioskPortalCategory&) const = default;
};

// A category's product as the portal sends it.
struct KioskPortalLink {
    QString id;
    QString kioskCategoryId;
    QString productId;
    std::optional<qint64> sortOrder; // 0 when absent
    bool operator==(const KioskPortalLink&) const = default;
};

class KioskScreenRepository {
public:
    explicit KioskScreenRepository(AppDatabase& database, const Clock& clock = SystemClock::instance(),
                                   IdSource& ids = UuidIdSource::instance())
        : _database(database), _clock(clock), _ids(ids) {}

    // The active categories the location shows (its own and those of every location), by sort order.
    std::vector<schema::KioskScreenCategory> listCategories(const QString& tenantId,
                                                            const std::optional<QString>& locationId);
    // The products of a category by sort order. Callers resolve the products and leave out missing ones.
    std::vector<schema::KioskScreenProduct> listProducts(const QString& categoryId);
    qint64 countProducts(const QString& categoryId);
    // Every row of both tables, for the push to the portal.
    std::vector<schema::KioskScreenCategory> listAllCategories();
    std::vector<schema::KioskScreenProduct> listAllProducts();

    // A new active category at the end of the location's list, "kc-" and a UUID as id. A blank name is
    // refused with std::invalid_argument "Naam is verplicht.".
    QString createCategory(const QString& tenantId, const std::optional<QString>& locationId,
                           const QString& name);
    // The trimmed address, or none when it is blank.
    void setImage(const QString& categoryId, const std::optional<QString>& imageUrl);
    // Swaps the sort order with the neighbouring active category; false when there is none.
    bool moveCategory(const QString& tenantId, const std::optional<QString>& locationId,
                      const QString& categoryId, KioskMoveDirection direction);
    // Removes the category's products and switches it off; the row stays.
    void deleteCategory(const QString& categoryId);

    // Lists the product at the end of the category; none (and no change) when it is listed already.
    std::optional<QString> linkProduct(const QString& categoryId, const QString& productId);
    void unlink(const QString& linkId);
    // Swaps the sort order with the neighbouring product of the category; false when there is none.
    bool moveProduct(const QString& categoryId, const QString& linkId, KioskMoveDirection direction);

    // Replaces both tables, whatever their tenant or location, with the portal's copy in one transaction.
    // An id given twice keeps its last values.
    void replaceFromPortal(const QString& tenantId, const std::vector<KioskPortalCategory>& categories,
                           const std::vector<KioskPortalLink>& links);

private:
    AppDatabase& _database;
    const Clock& _clock;
    IdSource& _ids;
};

} // namespace venquil
