/*
 * Checks how the support code is hashed, stored and compared, against a temporary database. One
 * test holds the key derivation to known vectors; the other drives store and matches in sequence
 * on one key-value repository, so each step starts from what the previous one left in the
 * database.
 */
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/support_code_setting.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace support_code_setting_test {

using namespace venquil::testing;

TEST(SupportCodeSetting, Pbkdf2MatchesPublishedVectors) {
    // PBKDF2-HMAC-SHA256, password "password", salt "salt".
    EXPECT_EQ(SupportCodeSetting::pbkdf2Sha256("password", "salt", 1).toHex(),
              QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
    EXPECT_EQ(SupportCodeSetting::pbkdf2Sha256("password", "salt", 4096).toHex(),
              QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"));
    // Only the first 16 hex digits, that is 8 bytes, of this longer result are compared.
    EXPECT_EQ(SupportCodeSetting::pbkdf2Sha256("password", "salt", 2, 40).toHex().left(16),
              QByteArray("ae4d0c95af6b46d3"));
}

TEST(SupportCodeSetting, StoresOnlyASaltedHashAndMatchesTheTrimmedCode) {
    TempAppDatabase db;
    db.run([](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        SupportCodeSetting setting(kv);
        EXPECT_FALSE(setting.isConfigured());
        EXPECT_FALSE(setting.matches(QStringLiteral("4321"))); // nothing configured: refused

        setting.store(QStringLiteral(" 4321 "));
        // The dereference relies on store having just written this key.
        const QString first = *kv.getString(QString::fromLatin1(SupportCodeSetting::kKey));
        EXPECT_FALSE(first.contains(QStringLiteral("4321")));
        EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$20000$")));
        EXPECT_TRUE(setting.matches(QStringLiteral("4321")));
        EXPECT_TRUE(setting.matches(QStringLiteral("  4321\t")));
        for (const char* wrong : {"4322", "", "43210", "432"})
            EXPECT_FALSE(setting.matches(QString::fromLatin1(wrong))) << wrong;

        // The same code stored twice must give different text, so equality of stored values says
        // nothing about equality of codes.
        setting.store(QStringLiteral("4321"));
        EXPECT_NE(*kv.getString(QString::fromLatin1(SupportCodeSetting::kKey)), first); // a fresh salt

        // Store accepts exactly four digits once trimmed; a refused value throws and leaves the
        // earlier code working, as the next check shows.
        for (const char* bad : {"123", "12345", "12a4", ""})
            EXPECT_THROW(setting.store(QString::fromLatin1(bad)), std::invalid_argument) << bad;
        EXPECT_TRUE(setting.matches(QStringLiteral("4321")));

        // Writes past the setting object, so matches has to read the repository again to refuse
        // it.
        kv.setString(QString::fromLatin1(SupportCodeSetting::kKey), QStringLiteral("4321"));
        EXPECT_FALSE(setting.matches(QStringLiteral("4321"))); // a plain code is never accepted
    });
}

} // namespace support_code_setting_test
