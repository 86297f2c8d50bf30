/*
 * Checks how fiscal journal entries are linked into a hash chain for one device, location and
 * tenant. The appends go through FiscalJournalService inside db.run on a temporary database, and
 * the results are compared with fixed digests, with the fiscal_chain functions and with what the
 * repository reads back. A new entry takes its sequence number, previous hash and chain id from
 * the latest entry of the chain, so the tests append in order and compare neighbours. An optional
 * id translation decides which tenant and location the chain belongs to, and must be loaded before
 * an append is accepted.
 */
#include "core/database/app_database.h"
#include "core/database/sql/sql_error.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_chain.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/fiscal/satellite_id_translation.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace fiscal_journal_service_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kT = QStringLiteral("tenant-1");
const QString kL = QStringLiteral("loc-1");
const QString kD = QStringLiteral("dev-1");

// 1 March 2025, 10:00:00.987 in Amsterdam (UTC+1): 09:00:00 UTC once normalised.
QDateTime saleMoment() {
    // Qt::LocalTime takes the time zone of the running process. Under another offset createdAt
    // would change, and with it the fixed entry digests further down. The 987 ms are there to be
    // cut off, not rounded up to 09:00:01.
    return QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 987), Qt::LocalTime);
}

// Stand-alone translation whose state a test can switch between two appends. The tenant and the
// location are matched separately, and an id that is not the register's own passes through
// unchanged.
class FakeTranslation : public SatelliteIdTranslation {
public:
    bool loaded = true;
    QString ownTenant = kT;
    QString ownLocation = kL;
    QString businessTenant = QStringLiteral("zaak-tenant");
    QString businessLocation = QStringLiteral("zaak-loc");

    bool isLoaded() const override { return loaded; }
    // Does not look at loaded: it would translate even when isLoaded() is false. A refusal seen in
    // a test therefore comes from the service asking isLoaded(), not from this method.
    TranslatedIds vertaal(const QString& tenantId, const QString& locationId) const override {
        return {tenantId == ownTenant ? businessTenant : tenantId,
                locationId == ownLocation ? businessLocation : locationId};
    }
};

// Always the same id: a second append collides with the first.
class ConstantIds : public IdSource {
public:
    QString newId() override { return QStringLiteral("same"); }
};

// The order of the keys and the accented letter matter: the payload is stored as text in insertion
// order with é unescaped, and the payload digest in the chain test is fixed for exactly that text.
Json salePayload() {
    Json payload = Json::object();
    payload["journalFormat"] = 2;
    payload["totaalCenten"] = 1250;
    payload["naam"] = "Café";
    return payload;
}

Json orderPayload() {
    Json payload = Json::object();
    payload["orderId"] = "order-2";
    return payload;
}

// Mind the order of the ids: this helper takes tenant before location, listForDevice takes device,
// location, tenant. They are all QString, so a swap compiles and simply finds another chain.
std::vector<FiscalJournalEntry> chainOf(TempAppDatabase& db, const QString& tenant, const QString& location) {
    return db.run(
        [&](AppDatabase& d) { return FiscalJournalRepository(d).listForDevice(kD, location, tenant); });
}

// The cases cover summer time (00:30:05 on 1 July is 22:30:05 UTC on 30 June), the first moment
// after the clock jumps forward on 30 March (03:00 local is 01:00 UTC), a year that needs padding
// to four digits, and a time with a fixed offset, where 1500 ms becomes second 1.
TEST(FiscalChainTest, MomentsAreNormalisedToWholeUtcSecondsAndWrittenWithZeroMilliseconds) {
    struct Case {
        QDateTime time;
        const char* text;
    };
    const std::vector<Case> cases{
        {saleMoment(), "2025-03-01T09:00:00.000Z"},
        {QDateTime(QDate(2025, 7, 1), QTime(0, 30, 5, 1), Qt::LocalTime), "2025-06-30T22:30:05.000Z"},
        {QDateTime(QDate(2025, 3, 30), QTime(3, 0, 0, 999), Qt::LocalTime), "2025-03-30T01:00:00.000Z"},
        {QDateTime(QDate(999, 1, 2), QTime(3, 4, 5), Qt::UTC), "0999-01-02T03:04:05.000Z"},
        {QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC).toOffsetFromUtc(7200), "1970-01-01T00:00:01.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fiscalTijdstipTekst(c.time), QString::fromLatin1(c.text)) << c.text;
        const QDateTime normalised = normaliseerFiscalTijdstip(c.time);
        EXPECT_EQ(normalised.timeSpec(), Qt::UTC);
        EXPECT_EQ(normalised.toMSecsSinceEpoch() % 1000, 0) << c.text;
        // Compares whole seconds before and after, which proves that milliseconds are dropped:
        // with 999 ms, rounding would move the moment to the next second.
        EXPECT_EQ(normalised.toMSecsSinceEpoch() / 1000, c.time.toMSecsSinceEpoch() / 1000) << c.text;
    }
}

// Follows two appends from an empty journal. The first draws a chain id and then an entry id
// (id-1, id-2); the second reuses the chain id and draws just an entry id (id-3). Drawing the ids
// in another order would break these expectations.
TEST(FiscalJournalServiceTest, FirstAndFollowingEntriesFormTheChain) {
    TempAppDatabase db;
    SequenceIdSource ids(QStringLiteral("id"));
    const auto [first, second] = db.run([&](AppDatabase& d) {
        FiscalJournalService service(d, nullptr, ids);
        auto a = service.appendSaleFinalizedEntry(saleMoment(), kD, kL, salePayload(),
                                                  QStringLiteral("sale-1"), kT);
        // Same second, next position; the acting user goes right after the format number.
        auto b = service.appendEventEntry(QStringLiteral("user-9"), saleMoment().addMSecs(10), kD,
                                          QStringLiteral("order_cancelled"), kL, orderPayload(),
                                          QStringLiteral("order-2"), kT);
        return std::pair{a, b};
    });

    // Digests computed independently (sha256sum) from the formula on this fixed example.
    EXPECT_EQ(first.sequenceNo, 1);
    EXPECT_FALSE(first.previousHash);
    EXPECT_EQ(first.chainId, QStringLiteral("id-1"));
    EXPECT_EQ(first.entryId, QStringLiteral("id-2"));
    EXPECT_EQ(first.entryType, QStringLiteral("sale_finalized"));
    EXPECT_EQ(first.referenceId, QStringLiteral("sale-1"));
    // The sale payload is written as the caller built it, without spaces. Any change to key order,
    // spacing or escaping gives other bytes and so another payloadHash and entryHash.
    EXPECT_EQ(first.payloadRaw,
              QStringLiteral("{\"journalFormat\":2,\"totaalCenten\":1250,\"naam\":\"Café\"}"));
    EXPECT_EQ(first.payloadHash,
              QStringLiteral("3c5b5f6ba7b5be2130d775c0b5094b9c01099ea67e27362df5dfdb2fea73bdac"));
    EXPECT_EQ(first.entryHash,
              QStringLiteral("1a8cdc91a05b1db410a0cbe186cf839f513bbb3a34a1db53f59ec71205759383"));
    EXPECT_EQ(first.createdAt, QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));

    EXPECT_EQ(second.sequenceNo, 2);
    // This is the link itself: the previous hash is part of what the second entry hash covers, so
    // a different first entry would also change the digest expected for the second.
    EXPECT_EQ(second.previousHash, first.entryHash);
    EXPECT_EQ(second.chainId, QStringLiteral("id-1"));
    EXPECT_EQ(second.entryId, QStringLiteral("id-3"));
    EXPECT_EQ(second.entryType, QStringLiteral("order_cancelled"));
    EXPECT_EQ(second.referenceId, QStringLiteral("order-2"));
    EXPECT_EQ(second.payloadRaw,
              QStringLiteral("{\"journalFormat\":2,\"actorUserId\":\"user-9\",\"orderId\":\"order-2\"}"));
    EXPECT_EQ(second.payloadHash,
              QStringLiteral("0ab773b5e504a6e27535467aa281638addf0b14d2d0e40c5822ec711f98bfb29"));
    EXPECT_EQ(second.entryHash,
              QStringLiteral("2d2fa1b9fe5181a95b2374eefb951416f8517806434ec7094e5d17f00a6ece3d"));
    // 987 ms plus 10 ms is 997 ms, still within the same second, so both entries carry an equal
    // createdAt. Their order can be told from sequenceNo but not from the time.
    EXPECT_EQ(second.createdAt, first.createdAt);

    // What is stored is what was returned.
    const auto stored = chainOf(db, kT, kL);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], first);
    EXPECT_EQ(stored[1], second);
}

TEST(FiscalJournalServiceTest, ChainContinuesFromTheLatestEntryWhateverItsChainId) {
    TempAppDatabase db;
    SequenceIdSource ids(QStringLiteral("new"));
    db.run([](AppDatabase& d) {
        // An entry from before chain ids existed: the empty chain id is carried on unchanged.
        FiscalJournalEntry old{QStringLiteral("old-4"),
                               kT,
                               kL,
                               kD,
                               QString(""),
                               4,
                               QStringLiteral("ref"),
                               QStringLiteral("table_opened"),
                               QStringLiteral("{}"),
                               QStringLiteral("prev"),
                               QStringLiteral("ph"),
                               QStringLiteral("old-hash"),
                               QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
        // Goes straight to the repository, which stores the given hashes as they are. That makes
        // it possible to start from position 4 with the recognisable text old-hash instead of a
        // computed digest.
        FiscalJournalRepository(d).append(old);
    });
    const auto next = db.run([&](AppDatabase& d) {
        return FiscalJournalService(d, nullptr, ids)
            .appendLinkedRetourEntry(saleMoment(), kD, kL, Json::object(), QStringLiteral("retour-1"), kT);
    });
    EXPECT_EQ(next.sequenceNo, 5);
    EXPECT_EQ(next.previousHash, QStringLiteral("old-hash"));
    EXPECT_EQ(next.chainId, QString(""));
    EXPECT_EQ(next.entryType, QStringLiteral("sale_linked_retour_issued"));
    // An empty object stays {} on this route. appendEventEntry would have put journalFormat in
    // front, as the event payload test shows.
    EXPECT_EQ(next.payloadRaw, QStringLiteral("{}"));
    // Recomputes the hash from its parts, so it shows that position 5 and old-hash went into the
    // digest as well as into the columns.
    EXPECT_EQ(next.entryHash,
              berekenFiscalEntryHash(next.createdAt, kD, kL, berekenFiscalPayloadHash("{}"),
                                     QStringLiteral("old-hash"), QStringLiteral("retour-1"), 5, kT));
}

// The format number and the actor are placed first and the caller's keys are laid over them. A key
// the caller also gives keeps the front position but takes the caller's value: x, journalFormat 3
// and actorUserId u2 come out as 3, u2, x.
TEST(FiscalJournalServiceTest, EventPayloadStartsWithFormatAndActor) {
    struct Case {
        const char* name;
        std::optional<QString> actor;
        Json payload;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"no actor", std::nullopt, Json{{"tableId", "t1"}, {"orderId", "o1"}},
         R"({"journalFormat":2,"tableId":"t1","orderId":"o1"})"},
        {"actor", QStringLiteral("u1"), Json{{"soort", "zonder_verkoop"}},
         R"({"journalFormat":2,"actorUserId":"u1","soort":"zonder_verkoop"})"},
        {"caller key keeps its place", QStringLiteral("u1"),
         Json{{"x", 1}, {"journalFormat", 3}, {"actorUserId", "u2"}},
         R"({"journalFormat":3,"actorUserId":"u2","x":1})"},
        {"no payload", std::nullopt, Json(), R"({"journalFormat":2})"},
        {"nested values", std::nullopt,
         Json{{"regels", Json::array({Json{{"geenOmzet", true}, {"bedrag", 1.5}}})}},
         R"({"journalFormat":2,"regels":[{"geenOmzet":true,"bedrag":1.5}]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonText(FiscalJournalService::eventPayload(c.actor, c.payload)),
                  QString::fromUtf8(c.expected))
            << c.name;
    // A null payload counts as an empty object, but an array has no keys to merge and is rejected.
    EXPECT_THROW(FiscalJournalService::eventPayload(std::nullopt, Json::array()), std::invalid_argument);
}

TEST(FiscalJournalServiceTest, IdTranslationDecidesTheChainAndRefusesWhileNotLoaded) {
    struct Case {
        const char* name;
        bool withTranslation;
        bool loaded;
        // The tenant and location under which the chain must be found afterwards; the append
        // itself is always given kT and kL.
        QString tenant;
        QString location;
    };
    const std::vector<Case> cases{
        {"no translation", false, false, kT, kL},
        {"loaded translation", true, true, QStringLiteral("zaak-tenant"), QStringLiteral("zaak-loc")},
    };
    for (const auto& c : cases) {
        TempAppDatabase db;
        FakeTranslation translation;
        translation.loaded = c.loaded;
        const SatelliteIdTranslation* used = c.withTranslation ? &translation : nullptr;
        // Two appends are needed to show that the lookup of the latest entry uses the same ids as
        // the booking. If it searched under kT and kL while booking under the translated ids, the
        // second entry would start again at 1.
        for (int i = 0; i < 2; ++i) {
            db.run([&](AppDatabase& d) {
                return FiscalJournalService(d, used).appendEventEntry(
                    std::nullopt, saleMoment(), kD, QStringLiteral("table_opened"), kL, Json::object(),
                    QStringLiteral("table-1"), kT);
            });
        }
        const auto chain = chainOf(db, c.tenant, c.location);
        // Has to be an ASSERT, since the lines below index both entries.
        ASSERT_EQ(chain.size(), 2u) << c.name;
        EXPECT_EQ(chain[1].sequenceNo, 2) << c.name;
        EXPECT_EQ(chain[1].previousHash, chain[0].entryHash) << c.name;
        EXPECT_EQ(chain[1].chainId, chain[0].chainId) << c.name;
        // The hash covers the ids the entry is booked under.
        EXPECT_EQ(chain[0].entryHash,
                  berekenFiscalEntryHash(chain[0].createdAt, kD, c.location, chain[0].payloadHash,
                                         std::nullopt, QStringLiteral("table-1"), 1, c.tenant))
            << c.name;
    }

    // Loaded afterwards: refused first, nothing written, then the chain starts under the business's ids.
    TempAppDatabase db;
    FakeTranslation translation;
    translation.loaded = false;
    // Builds a new service for each call but passes the same translation by pointer, so changing
    // loaded between two calls is seen by the next append.
    const auto appendOne = [&] {
        return db.run([&](AppDatabase& d) {
            return FiscalJournalService(d, &translation)
                .appendSaleFinalizedEntry(saleMoment(), kD, kL, salePayload(), QStringLiteral("sale-1"), kT);
        });
    };
    EXPECT_THROW(appendOne(), FiscalIdTranslationNotLoadedError);
    // Looks under both pairs of ids, because an entry booked under the untranslated pair would
    // split the device's chain once the translation is loaded.
    EXPECT_TRUE(chainOf(db, kT, kL).empty());
    EXPECT_TRUE(chainOf(db, QStringLiteral("zaak-tenant"), QStringLiteral("zaak-loc")).empty());
    translation.loaded = true;
    EXPECT_EQ(appendOne().tenantId, QStringLiteral("zaak-tenant"));
    EXPECT_EQ(chainOf(db, QStringLiteral("zaak-tenant"), QStringLiteral("zaak-loc")).size(), 1u);
}

TEST(FiscalJournalServiceTest, StoreFailuresReachTheCallerAndRollBackTheCommand) {
    TempAppDatabase db;
    ConstantIds ids;
    const auto appendIn = [&](AppDatabase& d) {
        FiscalJournalService(d, nullptr, ids)
            .appendSaleFinalizedEntry(saleMoment(), kD, kL, salePayload(), QStringLiteral("sale-1"), kT);
    };
    db.run(appendIn);
    // The second append continues the chain at position 2 but draws the entry id "same" again,
    // which the database refuses. The service lets that SqlError through.
    EXPECT_THROW(db.run(appendIn), sql::SqlError);
    // A command that fails after its entry was appended leaves no entry behind.
    EXPECT_THROW(db.run([&](AppDatabase& d) {
        d.connection().transaction([&] {
            // Uses the default id source, so this append succeeds by itself and it is the
            // exception after it that makes the transaction undo the entry.
            FiscalJournalService(d).appendSaleFinalizedEntry(saleMoment(), kD, kL, salePayload(),
                                                             QStringLiteral("sale-2"), kT);
            throw std::runtime_error("command failed");
        });
    }),
                 std::runtime_error);
    // The one entry left is that of the first db.run; neither the collision nor the rolled back
    // sale-2 added a row.
    EXPECT_EQ(chainOf(db, kT, kL).size(), 1u);
}

} // namespace

} // namespace fiscal_journal_service_test
