// The gift-card and customer pulls pass unchanged rows over on one read of the stored versions: what is
// passed over, applied or named must be exactly what a look-up per row gives, also for stored rows the
// store cannot read and for an id listed twice.

#include "core/database/app_database.h"
#include "core/portal_sync/pulled_ar_rows.h"
#include "core/portal_sync/pulled_gift_cards.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace pulled_unchanged_rows_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kTenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
const QDateTime kAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

GiftCardEntry card(const QString& id, qint64 version, const QString& source) {
    GiftCardEntry c;
    c.id = id;
    c.tenantId = kTenant;
    c.code = QStringLiteral("CODE-") + id;
    c.initialValueCents = 2500;
    c.remainingValueCents = 2500;
    c.currencyCode = QStringLiteral("EUR");
    c.status = QStringLiteral("active");
    c.version = version;
    c.source = source;
    c.createdAt = kAt;
    c.updatedAt = kAt;
    return c;
}

CustomerEntry customer(const QString& id, qint64 version) {
    CustomerEntry c;
    c.id = id;
    c.tenantId = kTenant;
    c.name = QStringLiteral("Klant ") + id;
    c.version = version;
    c.source = MasterdataSource::cloud;
    c.createdAt = kAt;
    c.updatedAt = kAt;
    return c;
}

} // namespace

TEST(PulledUnchangedRowsTest, GiftCardsSkipOnlyWhatTheStoredCardWouldSkip) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        GiftCardRepository cards(d);
        for (const GiftCardEntry& c :
             {card("gc-same", 3, "cloud"), card("gc-older", 5, "synced"), card("gc-newer", 2, "cloud"),
              card("gc-local", 1, "local"), card("gc-twice", 1, "cloud"), card("gc-unreadable", 1, "cloud")})
            cards.create(c);
        // A stored version that is no whole number: the store does not read this card.
        d.connection().exec("UPDATE gift_cards SET version = 'drie' WHERE id = 'gc-unreadable'");
    });
    const Json pulled = Json::parse(R"([
        {"id":"gc-same","code":"CODE-gc-same","remainingValueCents":1,"version":3},
        {"id":"gc-older","code":"CODE-gc-older","remainingValueCents":1,"version":4},
        {"id":"gc-newer","code":"CODE-gc-newer","remainingValueCents":700,"version":3},
        {"id":"gc-local","code":"CODE-gc-local","remainingValueCents":1,"version":9},
        {"id":"gc-twice","code":"CODE-gc-twice","remainingValueCents":600,"version":5},
        {"id":"gc-twice","code":"CODE-gc-twice","remainingValueCents":1,"version":4},
        {"id":"gc-unreadable","code":"CODE-gc-unreadable","version":9},
        {"id":"gc-new","code":"CODE-gc-new","remainingValueCents":900,"version":2}])");
    const PulledGiftCardsOutcome outcome =
        db.run([&pulled](AppDatabase& d) { return storePulledGiftCards(d, pulled, kTenant, kAt); });

    EXPECT_EQ(outcome.updated, 2);  // gc-newer, gc-twice (its second, older row passed over)
    EXPECT_EQ(outcome.inserted, 1); // gc-new
    // The unreadable card counts as absent, as a look-up gives it: its insert fails and is named.
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_TRUE(outcome.skipped[0].startsWith("id=gc-unreadable: ")) << outcome.skipped[0].toStdString();

    const auto remaining = [&db](const char* id) {
        return db.run(
            [id](AppDatabase& d) { return GiftCardRepository(d).findById(id)->remainingValueCents; });
    };
    EXPECT_EQ(remaining("gc-same"), 2500);
    EXPECT_EQ(remaining("gc-older"), 2500);
    EXPECT_EQ(remaining("gc-local"), 2500);
    EXPECT_EQ(remaining("gc-newer"), 700);
    EXPECT_EQ(remaining("gc-twice"), 600);
    EXPECT_EQ(remaining("gc-new"), 900);
}

TEST(PulledUnchangedRowsTest, CustomersSkipOnlyWhatTheStoredCustomerWouldSkip) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        CustomerRepository customers(d);
        for (const CustomerEntry& c : {customer("c-same", 3), customer("c-older", 5), customer("c-newer", 2),
                                       customer("c-odd-source", 7)})
            customers.create(c);
        // A source that names no known value: the store refuses to read this customer.
        d.connection().exec("UPDATE customers SET source = 'elders' WHERE id = 'c-odd-source'");
    });
    const Json pulled = Json::parse(R"([
        {"id":"c-same","version":3,"name":"Anders"},
        {"id":"c-older","version":4,"name":"Anders"},
        {"id":"c-newer","version":3,"name":"Nieuwer"},
        {"id":"c-odd-source","version":1,"name":"Anders"},
        {"id":"c-new","version":1,"name":"Nieuw"}])");
    const PulledCustomersOutcome outcome =
        db.run([&pulled](AppDatabase& d) { return storePulledCustomers(d, pulled, kTenant, kAt); });

    std::vector<QString> stored;
    for (const CustomerEntry& c : outcome.stored)
        stored.push_back(c.id);
    EXPECT_EQ(stored, (std::vector<QString>{"c-newer", "c-new"}));
    ASSERT_EQ(outcome.skipped.size(), 1);
    EXPECT_TRUE(outcome.skipped[0].startsWith("id=c-odd-source: ")) << outcome.skipped[0].toStdString();
    const auto name = [&db](const char* id) {
        return db.run([id](AppDatabase& d) { return CustomerRepository(d).findById(id)->name; });
    };
    EXPECT_EQ(name("c-same"), "Klant c-same");
    EXPECT_EQ(name("c-older"), "Klant c-older");
    EXPECT_EQ(name("c-newer"), "Nieuwer");
    EXPECT_EQ(name("c-new"), "Nieuw");
}

} // namespace pulled_unchanged_rows_test
