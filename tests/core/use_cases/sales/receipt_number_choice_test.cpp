/*
 * Checks which source supplies a receipt number and an order number: the main register, the
 * device's own counters, or a fallback. Fakes stand in for the main register and the device role,
 * while the counters live in a real temporary database. Beyond the number chosen, the tests draw
 * once more from the counter afterwards, because a choice may have to raise it, leave it alone or
 * use it up. That extra draw itself moves the counter, so it comes after the choice.
 */
#include "core/database/app_database.h"
#include "core/domain/sales/bonnummer.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace receipt_number_choice_test {

using venquil::testing::TempAppDatabase;

namespace {

const QString kLoc = QStringLiteral("loc-1");

// The main register as the sale sees it: an answer, none, or a failure.
struct FakeHub : HubReceiptSequenceSource, HubOrderSequenceSource {
    std::optional<qint64> answer;
    bool fails = false;
    int asked = 0;

    // Both interfaces share this reply. The call is counted before the failure is thrown, so a
    // failed request counts as asked too.
    std::optional<qint64> reply() {
        ++asked;
        if (fails)
            throw std::runtime_error("connection refused");
        return answer;
    }
    std::optional<qint64> hubReceiptSequence(const QString&) override { return reply(); }
    std::optional<qint64> hubOrderSequence(const QString&) override { return reply(); }
};

struct FixedRole : SatelliteWithHubSource {
    explicit FixedRole(bool satellite) : satellite(satellite) {}
    bool satellite;
    bool isSatelliteWithHub() override { return satellite; }
};

// The device's own order counter from a start value, as the session controller draws it.
struct LocalOrderCounter : LokaalOrderSequenceSource {
    LocalOrderCounter(DeviceReceiptSequenceRepository& sequences, qint64 startValue)
        : sequences(sequences), startValue(startValue) {}
    DeviceReceiptSequenceRepository& sequences;
    qint64 startValue;
    // Reads and advances the stored counter in one step, so merely asking this source uses up a
    // number.
    std::optional<qint64> lokaalOrderSequence(const QString& locationId) override {
        return sequences.nextOrderSequence(locationId, startValue);
    }
};

TEST(ReceiptNumberChoiceTest, InvalidRegisterNumberGivesNoReceiptNumber) {
    // Covers a register without a number and the values just outside the valid range of 1 to 999.
    const std::vector<std::optional<qint64>> numbers = {std::nullopt, 0, 1000, -1};
    for (const auto& number : numbers) {
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            DeviceReceiptSequenceRepository sequences(d);
            // For the empty case nothing is configured, so the repository has no register number
            // to return.
            if (number)
                sequences.configureDeviceNumber(*number, kLoc);
            FakeHub hub;
            hub.answer = 5;
            FixedRole role(false);
            // The whole result must be empty, register number included. The -99 is just a label
            // for the missing number in a failure message.
            EXPECT_EQ(kiesKassaBonnummer(role, hub, kLoc, sequences), KassaBonnummer{})
                << number.value_or(-99);
            EXPECT_EQ(hub.asked, 0);
            // No counter was drawn: the first local draw is still 1.
            EXPECT_EQ(sequences.incrementAndGetSequence(kLoc), 1);
        });
    }
    EXPECT_TRUE(isGeldigKassanummer(1));
    EXPECT_TRUE(isGeldigKassanummer(999));
}

TEST(ReceiptNumberChoiceTest, ChoosesMainRegisterOfflineOrLocalNumber) {
    struct Case {
        const char* name;
        bool satellite;
        std::optional<qint64> hubAnswer;
        bool hubFails;
        Bonnummer expected;
        qint64 nextLocalDraw; // the device's own counter afterwards
        QString shown;        // register 2
    };
    // The own counter stands at 40 before each case. An answer of 57 lifts it, so the next local
    // draw is 58; an answer of 12 is used but does not lower it, so 41 follows. A satellite
    // without a usable answer takes number 1 from the separate "kassa" series and leaves the own
    // counter alone. A standalone register draws 41 itself, which makes the next one 42.
    const std::vector<Case> cases = {
        {"main register answers above the counter", true, 57, false, {57, std::nullopt}, 58, "57"},
        {"main register answers below the counter", true, 12, false, {12, std::nullopt}, 41, "12"},
        {"satellite without answer: offline series", true, std::nullopt, false, {1, "kassa"}, 41, "2-1"},
        {"satellite whose request fails: offline series", true, std::nullopt, true, {1, "kassa"}, 41, "2-1"},
        {"answer 0 counts as none", true, 0, false, {1, "kassa"}, 41, "2-1"},
        {"answer out of range counts as none", true, 1'000'000'000'000, false, {1, "kassa"}, 41, "2-1"},
        {"standalone register: own counter", false, std::nullopt, false, {41, std::nullopt}, 42, "41"},
        {"standalone with failing source: own counter",
         false,
         std::nullopt,
         true,
         {41, std::nullopt},
         42,
         "41"},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            DeviceReceiptSequenceRepository sequences(d);
            sequences.configureDeviceNumber(2, kLoc);
            // Sets the last used number to 40, so a local draw gives 41 and cannot be confused
            // with the first number of the offline series.
            sequences.ensureAtLeast(kLoc, 40);
            FakeHub hub;
            hub.answer = c.hubAnswer;
            hub.fails = c.hubFails;
            FixedRole role(c.satellite);
            const KassaBonnummer chosen = kiesKassaBonnummer(role, hub, kLoc, sequences);
            EXPECT_EQ(chosen.deviceNumber, 2) << c.name;
            // Stops the case here if there is no number, since the lines below dereference it.
            ASSERT_TRUE(chosen.bonnummer) << c.name;
            EXPECT_EQ(*chosen.bonnummer, c.expected) << c.name;
            // The offline series is shown with the register number in front, as in "2-1". Numbers
            // of the normal series are shown bare.
            EXPECT_EQ(
                bonnummerWeergave(chosen.deviceNumber, chosen.bonnummer->nummer, chosen.bonnummer->reeks),
                c.shown)
                << c.name;
            // Proves what the choice did to the counter; it has to stay last because it draws a
            // number.
            EXPECT_EQ(sequences.incrementAndGetSequence(kLoc), c.nextLocalDraw) << c.name;
        });
    }
}

TEST(ReceiptNumberChoiceTest, OrderNumberFirstSourceThatApplies) {
    struct Case {
        const char* name;
        std::optional<qint64> ofOrder;
        bool withHub;
        std::optional<qint64> hubAnswer;
        bool withLocal;
        std::optional<qint64> storedOrderCounter;
        std::optional<qint64> receiptNumber;
        std::optional<qint64> expected;
        std::optional<qint64> nextFromOne; // the order counter's next number from start value 1
    };
    // The order of preference is the order's own number, the main register, the local counter,
    // then the receipt number. An own number of 7 leaves the counter untouched even though the
    // main register could answer 33. Without an own number that 33 also raises the counter, so 34
    // follows, but a counter already at 50 stays there and gives 51. The local source continues
    // from 120 to 121, while from 50 it jumps to its start value of 100.
    const std::vector<Case> cases = {
        {"the order's own number", 7, true, 33, true, std::nullopt, 15, 7, 1},
        {"main register number raises the counter", std::nullopt, true, 33, true, std::nullopt, 15, 33, 34},
        {"main register below the counter leaves it", std::nullopt, true, 33, false, 50, 15, 33, 51},
        {"no answer: local counter from start value 100", std::nullopt, true, std::nullopt, true,
         std::nullopt, 15, 100, 101},
        {"local counter continues after stored 120", std::nullopt, false, std::nullopt, true, 120, 15, 121,
         122},
        {"local counter below start value 100 jumps to it", std::nullopt, false, std::nullopt, true, 50, 15,
         100, 101},
        {"no sources: the receipt number", std::nullopt, false, std::nullopt, false, std::nullopt, 15, 15, 1},
        {"unreachable main register without local source: the receipt number", std::nullopt, true,
         std::nullopt, false, std::nullopt, 3, 3, 1},
        {"nothing at all", std::nullopt, false, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
         1},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        db.run([&](AppDatabase& d) {
            DeviceReceiptSequenceRepository sequences(d);
            // Skipped when no counter is given, so those cases start without a stored order
            // number.
            if (c.storedOrderCounter)
                sequences.ensureOrderAtLeast(kLoc, *c.storedOrderCounter);
            FakeHub hub;
            hub.answer = c.hubAnswer;
            LocalOrderCounter local(sequences, 100);
            // A null pointer means the source does not exist for this sale. That differs from a
            // main register that is present but gives no answer.
            EXPECT_EQ(kiesOrdernummer(c.ofOrder, c.withHub ? &hub : nullptr, c.withLocal ? &local : nullptr,
                                      kLoc, sequences, c.receiptNumber),
                      c.expected)
                << c.name;
            // Start value 1 keeps this draw from jumping ahead the way the local source does with
            // 100, so it shows the stored counter plus one, or 1 if nothing was stored.
            EXPECT_EQ(sequences.nextOrderSequence(kLoc, 1), c.nextFromOne) << c.name;
        });
    }
}

} // namespace

} // namespace receipt_number_choice_test
