/*
 * Stores a product's allergens as links between product ids and rows of the allergen catalogue.
 * Saving first seeds the catalogue rows and then replaces the product's links; loading joins the
 * links back to their codes, so callers work with codes and not with row ids. A row id is derived
 * from the code alone, which lets the save write a link without looking the catalogue row up.
 */
#include "core/repositories/catalogue/allergen_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/runtime/clock.h"

#include <algorithm>

namespace venquil {

namespace {

// With 1200 distinct ids the load runs three queries, of 500, 500 and 200 ids.
constexpr qsizetype kIdsPerQuery = 500; // under SQLite's bound-variable limit

QString allergenId(const QString& code) {
    // Seeding and linking both build the id here ("melk" gives "alg-melk"), so a link matches its
    // catalogue row only while both use the same form.
    return QStringLiteral("alg-") + code;
}

} // namespace

ProductAllergenRepository::ProductAllergenRepository(AppDatabase& database)
    : ProductAllergenRepository(database, SystemClock::instance()) {}

void ProductAllergenRepository::ensureCatalogSeeded(const QString& tenantId) {
    auto& db = _database.connection();
    const qint64 now = _clock.nowUtc().toSecsSinceEpoch();
    db.transaction([&] {
        // OR IGNORE passes over a row whose id exists, so this can run before each save and the
        // stored name and timestamps stay as first written.
        for (const AllergenDef& entry : AllergenCatalog::all()) {
            db.execute(
                "INSERT OR IGNORE INTO \"allergens\" (\"id\", \"tenant_id\", \"name\", \"code\", "
                "\"is_active\", \"version\", \"source\", \"created_at\", \"updated_at\", \"deleted_at\") "
                "VALUES (?, ?, ?, ?, 1, 1, 'system', ?, ?, NULL)",
                allergenId(entry.code), tenantId, entry.labelNl, entry.code, now, now);
        }
        db.noteWrite(QString::fromStdString(schema::allergensTable().sqlName()));
    });
}

std::map<QString, QStringList>
ProductAllergenRepository::loadCodesForProducts(const QStringList& productIds) {
    QStringList distinct;
    for (const QString& id : productIds) {
        // A repeated id would use up bound variables and, if it fell into two chunks, have its
        // product read twice.
        if (!distinct.contains(id))
            distinct.append(id);
    }
    std::map<QString, QStringList> codes;
    auto& db = _database.connection();
    for (qsizetype start = 0; start < distinct.size(); start += kIdsPerQuery) {
        const QStringList chunk = distinct.mid(start, kIdsPerQuery);
        std::string placeholders;
        for (qsizetype i = 0; i < chunk.size(); ++i)
            placeholders += i == 0 ? "?" : ", ?";
        auto st = db.prepare("SELECT pa.\"product_id\", a.\"code\" FROM \"product_allergens\" pa "
                             "INNER JOIN \"allergens\" a ON a.\"id\" = pa.\"allergen_id\" "
                             "WHERE pa.\"product_id\" IN (" +
                             placeholders + ")");
        // SQLite numbers bound variables from 1, while the columns read below count from 0.
        for (qsizetype i = 0; i < chunk.size(); ++i)
            st.bind(static_cast<int>(i) + 1, chunk[i]);
        while (st.step()) {
            // The map entry comes into being with the product's first row, which is why a product
            // without links has no key.
            QStringList& set = codes[st.read<QString>(0)];
            const QString code = st.read<QString>(1);
            if (!set.contains(code))
                set.append(code);
        }
    }
    return codes;
}

QStringList ProductAllergenRepository::loadCodesForProduct(const QString& productId) {
    auto codes = loadCodesForProducts({productId});
    const auto found = codes.find(productId);
    return found == codes.end() ? QStringList{} : found->second;
}

void ProductAllergenRepository::saveCodesForProduct(const QStringList& codes, const QString& productId,
                                                    const QString& tenantId) {
    // The catalogue rows must exist before the links: the loading query inner-joins them and would
    // drop a link whose row is missing.
    ensureCatalogSeeded(tenantId);
    // A code the catalogue accepts ("Melk ", "GLUTEN") is linked under its catalogue form.
    QStringList known;
    for (const QString& code : codes) {
        if (AllergenCatalog::isKnownCode(code))
            known.append(code.trimmed().toLower());
    }
    const QStringList ordered = AllergenCatalog::sortCodes(known);
    const QDateTime now = _clock.nowUtc();
    auto& db = _database.connection();
    db.transaction([&] {
        // Delete and inserts share the transaction, so a failing insert leaves the old links in
        // place. A list that is empty or holds only unknown codes clears the product's links.
        schema::productAllergensTable().deleteWhere(db, "\"product_id\" = ?", productId);
        for (const QString& code : ordered) {
            db.execute("INSERT OR IGNORE INTO \"product_allergens\" (\"product_id\", \"allergen_id\", "
                       "\"tenant_id\", "
                       "\"created_at\") VALUES (?, ?, ?, ?)",
                       productId, allergenId(code), tenantId, now.toSecsSinceEpoch());
        }
        db.noteWrite(QString::fromStdString(schema::productAllergensTable().sqlName()));
    });
}

AllergenCustomerField ProductAllergenRepository::loadCustomerAllergens(const QString& customerId) {
    const auto field = _database.connection().queryScalar<QString>(
        "SELECT \"allergens\" FROM \"customers\" WHERE \"id\" = ?", customerId);
    return AllergenCatalog::parseCustomerField(field);
}

} // namespace venquil
