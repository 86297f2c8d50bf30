/*
 * Builds a fiscal journal chain that is correct, damages it in a known way and compares what the
 * chain check reports with a written list of findings. chainOf links entries in memory by hash; a
 * case then edits or shortens the list without recalculating the hashes, so content and hashes
 * disagree. The last test goes through the database instead: the service writes the entries, SQL
 * alters one, and the service checks the stored chain.
 */
#include "core/database/app_database.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/fiscal/fiscal_chain.h"
#include "core/use_cases/fiscal/fiscal_chain_check.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace fiscal_chain_check_test {

using venquil::testing::TempAppDatabase;
using P = FiscalKetenProbleem;

namespace {

// An empty {} in a list of steps is a plain sale with this payload. The digit 2 occurs in it once,
// so the edit that replaces 2 by 3 changes exactly one character.
struct Step {
    QString type = QStringLiteral("sale_finalized");
    QString payload = QStringLiteral("{\"journalFormat\":2}");
};

QDateTime momentOf(qint64 sequenceNo) {
    return QDateTime::fromSecsSinceEpoch(1'740'820'000 + sequenceNo * 60, Qt::UTC);
}

// A correctly chained list, sequence 1 onwards; a "%PREV%" in a payload becomes the predecessor's hash.
std::vector<FiscalJournalEntry> chainOf(const std::vector<Step>& steps) {
    std::vector<FiscalJournalEntry> chain;
    for (const auto& step : steps) {
        FiscalJournalEntry e;
        e.sequenceNo = static_cast<qint64>(chain.size()) + 1;
        e.entryId = QStringLiteral("e%1").arg(e.sequenceNo);
        e.tenantId = QStringLiteral("t");
        e.locationId = QStringLiteral("l");
        e.deviceId = QStringLiteral("d");
        e.chainId = QStringLiteral("c");
        e.referenceId = QStringLiteral("ref-%1").arg(e.sequenceNo);
        e.entryType = step.type;
        if (!chain.empty())
            e.previousHash = chain.back().entryHash;
        // The placeholder is filled in before the payload is hashed, so the hash covers the final
        // text. In the first entry, which has no predecessor, it becomes an empty string.
        e.payloadRaw =
            QString(step.payload).replace(QStringLiteral("%PREV%"), e.previousHash.value_or(QString()));
        e.payloadHash = berekenFiscalPayloadHash(e.payloadRaw);
        e.createdAt = momentOf(e.sequenceNo);
        // Has to come after the payload hash and the previous hash, which it takes as input; the
        // next entry picks it up as its previousHash.
        e.entryHash = berekenFiscalEntryHash(e.createdAt, e.deviceId, e.locationId, e.payloadHash,
                                             e.previousHash, e.referenceId, e.sequenceNo, e.tenantId);
        chain.push_back(e);
    }
    return chain;
}

TEST(FiscalChainCheckTest, FindsEachKindOfTamperingWhereItHappens) {
    using Edit = std::function<void(std::vector<FiscalJournalEntry>&)>;
    struct Case {
        const char* name;
        Edit edit;
        std::vector<FiscalKetenBevinding> expected;
        // The lowest sequence number with a finding, not the first finding listed: the last case
        // lists 7 before 4 and expects 4.
        std::optional<qint64> firstFault;
    };
    // Removing entry 2 makes 3 follow 1, which breaks both number and link. Removing entry 1
    // leaves 2 in front: its number is accepted as a start, but its previous hash has no entry to
    // match.
    const std::vector<Case> cases{
        {"intact", [](auto&) {}, {}, std::nullopt},
        {"one payload character changed",
         [](auto& c) { c[1].payloadRaw.replace(QStringLiteral("2"), QStringLiteral("3")); },
         {{2, P::payloadGewijzigd}},
         2},
        {"an entry hash changed",
         [](auto& c) { c[1].entryHash = QStringLiteral("0").repeated(64); },
         {{2, P::regelhashOnjuist}, {3, P::ketenOnderbroken}},
         2},
        {"an entry removed in the middle",
         [](auto& c) { c.erase(c.begin() + 1); },
         {{3, P::volgnummerOnjuist}, {3, P::ketenOnderbroken}},
         3},
        {"older entries removed", [](auto& c) { c.erase(c.begin()); }, {{2, P::ketenOnderbroken}}, 2},
        {"a reference changed",
         [](auto& c) { c[3].referenceId = QStringLiteral("other"); },
         {{4, P::regelhashOnjuist}},
         4},
        {"two findings in one entry and a later one",
         [](auto& c) {
             c[3].payloadRaw = QStringLiteral("{}");
             // The entry hash covers the sequence number, so entry 3 renumbered to 7 fails on
             // both, and 4 no longer follows its predecessor's number. The link of 4 still holds,
             // as the stored entry hash was not touched; its own entry hash holds because it is
             // built from the stored payload hash, not from the payload.
             c[2].sequenceNo = 7;
         },
         {{7, P::volgnummerOnjuist},
          {7, P::regelhashOnjuist},
          {4, P::volgnummerOnjuist},
          {4, P::payloadGewijzigd}},
         4},
    };
    for (const auto& c : cases) {
        auto chain = chainOf({{}, {}, {}, {}});
        c.edit(chain);
        const auto result = controleerFiscaleKeten(chain);
        EXPECT_EQ(result.bevindingen, c.expected) << c.name;
        EXPECT_EQ(result.eersteFoutVanaf(), c.firstFault) << c.name;
        EXPECT_EQ(result.sluit(), c.expected.empty()) << c.name;
        EXPECT_EQ(result.aantalBoekingen, static_cast<qint64>(chain.size())) << c.name;
        EXPECT_EQ(result.eersteTijdstip, chain.front().createdAt) << c.name;
        EXPECT_EQ(result.laatsteTijdstip, chain.back().createdAt) << c.name;
        EXPECT_TRUE(result.verklaringen.empty()) << c.name;
    }
}

TEST(FiscalChainCheckTest, ChainContinuationEntriesAreDeclared) {
    const QString continuation = QStringLiteral("chain_continuation");
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Taken off after the hashes are calculated, so the remaining entry still carries the hash
        // of a predecessor that is not in the list.
        std::size_t dropFront;
        std::vector<FiscalKetenBevinding> findings;
        // A reason that is absent, unreadable or not a string, such as the number 7, is expected
        // as "onbekend"; an absent version stays empty.
        FiscalKetenVerklaring declared;
    };
    const std::vector<Case> cases{
        {"names the real predecessor",
         {{}, {continuation, R"({"vorigeEntryHash":"%PREV%","reden":"herstel","appVersie":"2.1.0"})"}},
         0,
         {},
         {2, QStringLiteral("herstel"), momentOf(2), QStringLiteral("2.1.0")}},
        {"names another predecessor, without reason",
         {{}, {continuation, R"({"vorigeEntryHash":"elsewhere"})"}},
         0,
         {{2, P::onjuisteVerklaring}},
         {2, QStringLiteral("onbekend"), momentOf(2), std::nullopt}},
        {"unreadable payload",
         {{}, {continuation, R"([1,2)"}},
         0,
         {{2, P::onjuisteVerklaring}},
         {2, QStringLiteral("onbekend"), momentOf(2), std::nullopt}},
        {"first of the list is not compared",
         {{}, {continuation, R"({"vorigeEntryHash":"elsewhere","reden":7})"}},
         1,
         {{2, P::ketenOnderbroken}},
         {2, QStringLiteral("onbekend"), momentOf(2), std::nullopt}},
    };
    for (const auto& c : cases) {
        auto chain = chainOf(c.steps);
        chain.erase(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(c.dropFront));
        const auto result = controleerFiscaleKeten(chain);
        EXPECT_EQ(result.bevindingen, c.findings) << c.name;
        // Stops the test on a wrong size, because the next line reads element 0.
        ASSERT_EQ(result.verklaringen.size(), 1u) << c.name;
        EXPECT_EQ(result.verklaringen[0], c.declared) << c.name;
    }
}

TEST(FiscalChainCheckTest, EmptyChainIsNoError) {
    const auto result = controleerFiscaleKeten({});
    EXPECT_EQ(result.aantalBoekingen, 0);
    EXPECT_TRUE(result.sluit());
    EXPECT_FALSE(result.eersteFoutVanaf());
    EXPECT_FALSE(result.eersteTijdstip);
    EXPECT_FALSE(result.laatsteTijdstip);
}

TEST(FiscalChainCheckTest, ServiceVerifiesTheChainItWrote) {
    TempAppDatabase db;
    const QString t = QStringLiteral("t"), l = QStringLiteral("l"), d = QStringLiteral("d");
    const auto result = db.run([&](AppDatabase& database) {
        FiscalJournalService service(database);
        // Sequence numbers start at 1 while i starts at 0, so entry 1 has momentOf(0). The extra
        // 250 ms must be gone once stored, which the comparison of the first time below relies on.
        for (int i = 0; i < 3; ++i)
            service.appendEventEntry(std::nullopt, momentOf(i).addMSecs(250), d,
                                     QStringLiteral("table_opened"), l, Json{{"tableId", "t1"}},
                                     QStringLiteral("t1"), t);
        // The stored hashes stay as they were, so entry 3 fails on its payload hash alone.
        database.connection().execute(
            "UPDATE fiscal_journal_entries SET payload_json = '{\"journalFormat\":2,\"tableId\":\"t2\"}' "
            "WHERE sequence_no = 3");
        return service.controleerKetenVoorApparaat(d, l, t);
    });
    EXPECT_EQ(result.aantalBoekingen, 3);
    EXPECT_EQ(result.bevindingen, (std::vector<FiscalKetenBevinding>{{3, P::payloadGewijzigd}}));
    EXPECT_EQ(result.eersteTijdstip, momentOf(0));
}

} // namespace

} // namespace fiscal_chain_check_test
