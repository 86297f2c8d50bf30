/*
 * Exercises the allergen repository on a temporary database: seeding the fixed catalogue, saving
 * and loading the allergen codes of products, and splitting a customer's free text into known
 * codes and a note. A fixture supplies the database and a clock that moves only when a test sets
 * it, so stored times can be checked exactly. Saving goes through the repository, while the
 * resulting rows are read from the tables directly. Some tests also alter rows with plain SQL to
 * reach states such as a deactivated allergen or a dangling link.
 */
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/runtime/clock.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace allergen_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

// Full hours on one fixed UTC day keep the expected times independent of the machine's clock and
// time zone.
QDateTime at(int hour) {
    return QDateTime(QDate(2024, 5, 1), QTime(hour, 0), Qt::UTC);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own database
// and with the clock at 10:00.
class ProductAllergenRepositoryTest : public ::testing::Test {
protected:
    // The repository is built anew per call with the fixture's clock, so a clock.set between two
    // calls shows in the rows that the second call writes.
    template <typename F> auto withRepo(F f) {
        return db.run([this, f](AppDatabase& d) {
            ProductAllergenRepository repository(d, clock);
            return f(repository);
        });
    }
    void save(const QStringList& codes, const QString& product = QStringLiteral("p1"),
              const QString& tenant = QStringLiteral("t1")) {
        withRepo([&](ProductAllergenRepository& r) {
            r.saveCodesForProduct(codes, product, tenant);
            return 0;
        });
    }
    // Ordering by rowid returns the rows in the order they were inserted, which is what lets the
    // tests check that links follow the catalogue.
    std::vector<schema::ProductAllergen> links() {
        return db.run([](AppDatabase& d) {
            return schema::productAllergensTable().select(d.connection(), "ORDER BY rowid");
        });
    }
    std::vector<schema::Allergen> allergens() {
        return db.run(
            [](AppDatabase& d) { return schema::allergensTable().select(d.connection(), "ORDER BY rowid"); });
    }
    // A customer row; other required columns of the customers table (when registered) get neutral values.
    void addCustomer(const QString& id, const std::optional<QString>& field) {
        db.run([&](AppDatabase& d) {
            auto& c = d.connection();
            // Creates a minimal table only if the database has none yet; an existing customers
            // table keeps its own columns, which the loop below then has to satisfy.
            c.exec("CREATE TABLE IF NOT EXISTS customers (id TEXT NOT NULL PRIMARY KEY, allergens TEXT)");
            std::string names = "id, allergens";
            std::string values = "?, ?";
            auto info = c.prepare("PRAGMA table_info(customers)");
            while (info.step()) {
                const std::string name = info.read<QString>(1).toStdString();
                // A column must be supplied only if it is NOT NULL, has no default and is not part
                // of the primary key. Leaving such a column out would make the insert fail.
                const bool required =
                    info.read<qint64>(3) != 0 && info.isNull(4) && info.read<qint64>(5) == 0;
                if (!required || name == "id" || name == "allergens")
                    continue;
                // Both lists have to grow together. A required TEXT column called city, for
                // example, would add "city" to the names and '' to the values; a column of another
                // type gets 0.
                names += ", \"" + name + "\"";
                values += info.read<QString>(2).contains(QLatin1String("TEXT")) ? ", ''" : ", 0";
            }
            c.execute("INSERT INTO customers (" + names + ") VALUES (" + values + ")", id, field);
        });
    }
    TempAppDatabase db;
    FixedClock clock{at(10)};
};

TEST_F(ProductAllergenRepositoryTest, SeedingInsertsTheCatalogueOnce) {
    withRepo([](ProductAllergenRepository& r) {
        r.ensureCatalogSeeded(QStringLiteral("t1"));
        return 0;
    });
    const auto rows = allergens();
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[0], (schema::Allergen{QStringLiteral("alg-gluten"), QStringLiteral("t1"),
                                         QStringLiteral("Gluten"), QStringLiteral("gluten"), true, 1,
                                         QStringLiteral("system"), at(10), at(10), std::nullopt}));
    EXPECT_EQ(rows[11].name, QStringLiteral("Sulfiet (SO\u2082)"));
    EXPECT_EQ(rows[13].id, QStringLiteral("alg-weekdieren"));

    // Existing rows stay as they are, whatever they hold; removed rows come back; a second tenant adds none.
    db.run([](AppDatabase& d) {
        // One row is altered and another removed, so the second seeding has something to leave
        // alone and something to restore.
        d.connection().execute(
            "UPDATE allergens SET name = 'Lactose', is_active = 0, deleted_at = 5 WHERE id = 'alg-melk'");
        d.connection().execute("DELETE FROM allergens WHERE id = 'alg-ei'");
    });
    clock.set(at(11));
    withRepo([](ProductAllergenRepository& r) {
        r.ensureCatalogSeeded(QStringLiteral("t2"));
        return 0;
    });
    // Seeding goes by id across tenants: 13 rows remain and only alg-ei is added, giving 14 again.
    // That row belongs to t2 and is dated 11:00, while the others stay with t1.
    const auto after = allergens();
    ASSERT_EQ(after.size(), 14u);
    for (const auto& row : after) {
        if (row.id == QStringLiteral("alg-melk")) {
            EXPECT_EQ(row.name, QStringLiteral("Lactose"));
            EXPECT_FALSE(row.isActive);
        } else if (row.id == QStringLiteral("alg-ei")) {
            EXPECT_EQ(row.name, QStringLiteral("Ei"));
            EXPECT_EQ(row.tenantId, QStringLiteral("t2"));
            EXPECT_EQ(row.createdAt, at(11));
        } else {
            EXPECT_EQ(row.tenantId, QStringLiteral("t1")) << row.id.toStdString();
        }
    }
}

TEST_F(ProductAllergenRepositoryTest, SaveReplacesLinksInCatalogueOrder) {
    save({QStringLiteral("melk"), QStringLiteral("gluten"), QStringLiteral("chocolade")});
    auto stored = links();
    // Three codes give two links because "chocolade" is not in the catalogue and is dropped.
    // Gluten comes first although melk was passed first.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], (schema::ProductAllergen{QStringLiteral("p1"), QStringLiteral("alg-gluten"),
                                                  QStringLiteral("t1"), at(10)}));
    EXPECT_EQ(stored[1].allergenId, QStringLiteral("alg-melk"));
    // No test step seeded the catalogue here, so saving must have done it.
    EXPECT_EQ(allergens().size(), 14u);

    // Codes the catalogue accepts in another case or with spaces are linked under their catalogue form.
    clock.set(at(12));
    save({QStringLiteral(" Soja "), QStringLiteral("MELK"), QStringLiteral("melk")});
    stored = links();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].allergenId, QStringLiteral("alg-soja"));
    EXPECT_EQ(stored[1].allergenId, QStringLiteral("alg-melk"));
    // The melk link already existed from 10:00 but now carries 12:00: saving writes the product's
    // links afresh instead of keeping those that still apply.
    EXPECT_EQ(stored[1].createdAt, at(12));

    // Other products keep their links; an empty set removes the product's links of every tenant.
    save({QStringLiteral("ei")}, QStringLiteral("p2"));
    save({QStringLiteral("vis")}, QStringLiteral("p1"), QStringLiteral("t2"));
    // This call runs for t1, yet it also clears the link to vis that was saved for p1 under t2.
    // Only the link of p2 survives.
    save({});
    stored = links();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].productId, QStringLiteral("p2"));
}

TEST_F(ProductAllergenRepositoryTest, LoadsCodesPerProduct) {
    save({QStringLiteral("melk"), QStringLiteral("gluten")}, QStringLiteral("p1"));
    save({QStringLiteral("ei")}, QStringLiteral("p2"));
    // A link to a deactivated allergen still counts; one to a missing allergen row yields nothing.
    db.run([](AppDatabase& d) {
        d.connection().execute("UPDATE allergens SET is_active = 0, deleted_at = 1 WHERE id = 'alg-ei'");
        d.connection().execute("INSERT INTO product_allergens VALUES ('p3', 'alg-unknown', 't1', 0)");
    });
    // Asking for p1 twice gives one entry. Products without a usable code, here p3 and "none", are
    // absent from the map instead of having an empty list, so callers must not assume that each
    // requested id is a key.
    const auto map = withRepo([](ProductAllergenRepository& r) {
        return r.loadCodesForProducts({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p1"),
                                       QStringLiteral("p3"), QStringLiteral("none")});
    });
    ASSERT_EQ(map.size(), 2u);
    QStringList p1 = map.at(QStringLiteral("p1"));
    // Sorted before comparing, so the check does not depend on the order in which the codes are
    // loaded.
    p1.sort();
    EXPECT_EQ(p1, (QStringList{"gluten", "melk"}));
    EXPECT_EQ(map.at(QStringLiteral("p2")), QStringList{QStringLiteral("ei")});

    EXPECT_TRUE(withRepo([](ProductAllergenRepository& r) { return r.loadCodesForProducts({}); }).empty());
    EXPECT_TRUE(withRepo([](ProductAllergenRepository& r) {
                    return r.loadCodesForProduct(QStringLiteral("none"));
                }).isEmpty());
    EXPECT_EQ(
        withRepo([](ProductAllergenRepository& r) { return r.loadCodesForProduct(QStringLiteral("p2")); }),
        QStringList{QStringLiteral("ei")});
}

TEST_F(ProductAllergenRepositoryTest, LoadsManyProductsBeyondOneQueryChunk) {
    QStringList ids;
    for (int i = 0; i < 1203; ++i)
        ids << QStringLiteral("p%1").arg(i);
    // The linked products sit at the far end and near the start of the 1203 ids. A load that
    // handled only its first chunk would miss p1202, and one that kept only its last would lose p3
    // and fail the size check.
    save({QStringLiteral("noten")}, QStringLiteral("p1202"));
    save({QStringLiteral("noten")}, QStringLiteral("p3"));
    const auto map = withRepo([ids](ProductAllergenRepository& r) { return r.loadCodesForProducts(ids); });
    EXPECT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.contains(QStringLiteral("p1202")));
}

// The field is optional so that a NULL column and a blank text can be tested separately. The codes
// are compared in order, and the note holds what was not recognised.
struct CustomerCase {
    const char* name;
    std::optional<QString> field;
    QStringList codes;
    QString note;
};

TEST_F(ProductAllergenRepositoryTest, CustomerAllergens) {
    // Both commas and semicolons separate the parts, and spaces around them are dropped. In the
    // first case Gluten becomes gluten, eieren becomes ei and pinda's becomes pinda, while
    // chocolade matches nothing and ends up in the note. In the second, all three words mean melk,
    // so one code remains.
    const std::vector<CustomerCase> cases = {
        {"codes, synonyms and a note",
         QStringLiteral("Gluten; eieren , pinda's ;chocolade"),
         {"gluten", "ei", "pinda"},
         QStringLiteral("chocolade")},
        {"repeats collapse", QStringLiteral("melk, lactose; Milk"), {"melk"}, QString()},
        {"null field", std::nullopt, {}, QString()},
        {"blank field", QStringLiteral("   "), {}, QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        // All cases share one database and the id is the primary key, so each customer needs its
        // own: c1 to c4.
        const QString id = QStringLiteral("c%1").arg(++n);
        addCustomer(id, c.field);
        const auto result =
            withRepo([id](ProductAllergenRepository& r) { return r.loadCustomerAllergens(id); });
        EXPECT_EQ(result.codes, c.codes) << c.name;
        EXPECT_EQ(result.note, c.note) << c.name;
    }
    // An unknown customer gives the same empty result as a customer without allergens, not an
    // error. By now the loop has made sure that the customers table exists.
    const auto unknown = withRepo(
        [](ProductAllergenRepository& r) { return r.loadCustomerAllergens(QStringLiteral("nobody")); });
    EXPECT_TRUE(unknown.codes.isEmpty());
    EXPECT_TRUE(unknown.note.isEmpty());
}

} // namespace

} // namespace allergen_repository_test
