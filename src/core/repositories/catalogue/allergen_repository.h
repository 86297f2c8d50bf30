#pragma once

#include "core/domain/catalogue/allergen_catalog.h"

#include <QString>
#include <QStringList>

#include <map>

namespace venquil {

class AppDatabase;
class Clock;

// The allergens of products (`allergens`, `product_allergens`) and of customers. Callers work with
// catalogue codes ("gluten", "melk"); the `allergens` rows exist so the links have something to refer to.
// Synchronous; call inside a database job.
class ProductAllergenRepository {
public:
    explicit ProductAllergenRepository(AppDatabase& database);
    ProductAllergenRepository(AppDatabase& database, const Clock& clock)
        : _database(database), _clock(clock) {}

    // Inserts the missing catalogue rows ("alg-" + code) in one transaction; existing rows stay untouched.
    void ensureCatalogSeeded(const QString& tenantId);
    // Product id -> its codes (in the order the rows came back); products without links are absent. One
    // query per 500 distinct ids, none for an empty list.
    std::map<QString, QStringList> loadCodesForProducts(const QStringList& productIds);
    QStringList loadCodesForProduct(const QString& productId);
    // Replaces the product's links by the catalogue codes among `codes` (trimmed and lower-cased first;
    // unknown codes are dropped), in catalogue order, in one transaction after seeding the catalogue.
    void saveCodesForProduct(const QStringList& codes, const QString& productId, const QString& tenantId);
    // The customer's allergen field split into codes and the free note; empty for an unknown customer.
    AllergenCustomerField loadCustomerAllergens(const QString& customerId);

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
