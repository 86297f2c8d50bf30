// The register numbers the main register of a business without a portal hands out, over a real register
// database: the lowest free one, kept per register, given up by a removed register, never its own.

#include "app/network/register_number_assigner.h"

#include "core/database/app_database.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace register_number_assigner_test {

TEST(LocalRegisterNumbers, TheLowestFreeOneAndItStaysWithItsRegister) {
    struct Case {
        std::set<int> taken;
        std::optional<int> lowest;
    };
    std::set<int> all;
    for (int n = 1; n <= 999; ++n)
        all.insert(n);
    for (const Case& c :
         {Case{{}, 1}, Case{{1}, 2}, Case{{1, 2, 4}, 3}, Case{{2, 3}, 1}, Case{all, std::nullopt}})
        EXPECT_EQ(LocalRegisterNumbers::lowestFree(c.taken), c.lowest);

    venquil::testing::TempAppDatabase db;
    const QString location = QStringLiteral("loc-1");
    const auto assign = [&](const QString& id, std::set<QString> registered) {
        return db.run([id, registered, location](AppDatabase& d) {
            return LocalRegisterNumbers::assign(d, id, registered, location);
        });
    };
    db.run([&](AppDatabase& d) { DeviceReceiptSequenceRepository(d).configureDeviceNumber(1, location); });
    EXPECT_EQ(assign(QStringLiteral("a"), {QStringLiteral("a")}), 2);
    EXPECT_EQ(assign(QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")}), 3);
    // Asked again (a new event stream, a new pairing): the same number.
    EXPECT_EQ(assign(QStringLiteral("a"), {QStringLiteral("a"), QStringLiteral("b")}), 2);
    // A register removed from the main register gives its number up.
    EXPECT_EQ(assign(QStringLiteral("c"), {QStringLiteral("b"), QStringLiteral("c")}), 2);
    EXPECT_EQ(assign(QStringLiteral("a"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
              4);
    // The main register's own number is never handed out, also when it changed to one a register held.
    db.run([&](AppDatabase& d) { DeviceReceiptSequenceRepository(d).configureDeviceNumber(3, location); });
    EXPECT_EQ(assign(QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
              1);
}

} // namespace register_number_assigner_test
