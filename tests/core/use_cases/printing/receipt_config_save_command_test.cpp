/*
 * Checks the command that saves the receipt texts and logos of a location, both the row it stores
 * locally and the change record it returns. A save runs through the bus in a transaction on a
 * temporary database; the tests then inspect the result and load the configuration again through a
 * new repository. The record and the row differ on purpose in precision: the payload keeps
 * milliseconds, the row and the version work in whole seconds. The last test checks the version
 * rule by itself, without a database.
 */
#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/use_cases/printing/receipt_config_save_command.h"
#include "support/command_fixtures.h"
#include "support/temp_database.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace venquil;

namespace receipt_config_save_command_test {

using venquil::testing::Bus;
using venquil::testing::TempAppDatabase;

namespace {

// 999 ms after a whole second: the version must not round up.
const QDateTime kSaveTime = QDateTime::fromMSecsSinceEpoch(1772366400999LL, Qt::UTC);

// Passing no actor stands for a register without a signed-in seller.
CommandMetadata metadata(const QString& commandId, std::optional<QString> actor = QStringLiteral("u1"),
                         const QDateTime& at = kSaveTime) {
    return CommandMetadata{commandId, QStringLiteral("kassa-1"), at, std::move(actor), false};
}

// Starts from the empty configuration of loc-1 and t1, the same location and tenant that stored()
// loads.
ReceiptConfig config(QStringList header, QStringList footer = {}) {
    ReceiptConfig c = ReceiptConfig::empty(QStringLiteral("loc-1"), QStringLiteral("t1"));
    c.headerLines = std::move(header);
    c.footerLines = std::move(footer);
    return c;
}

QStringList repeated(int count, const QString& text = QStringLiteral("regel")) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << text;
    return lines;
}

// Returns the keys in the order the JSON holds them. The payload test compares that order, which
// is not alphabetical, so it depends on Json keeping keys as they were inserted.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (const auto& item : map.items())
        keys.push_back(item.key());
    return keys;
}

class ReceiptConfigSaveTest : public ::testing::Test {
protected:
    // The repository gets the database folder as well as the connection. Everything is built anew
    // per save, so a second save in a test can know the first one just through the database.
    CommandResult<MutationOutput> save(const SaveReceiptConfigCommand& command) {
        return db.run([&](AppDatabase& d) {
            Bus bus(d);
            ReceiptConfigRepository configs(d, db.folder());
            SaveReceiptConfigMutationExecutor executor(configs);
            return bus.handler.run(command, executor, {.runInTransaction = true});
        });
    }
    ReceiptConfig stored() {
        return db.run(
            [&](AppDatabase& d) { return ReceiptConfigRepository(d, db.folder()).load("loc-1", "t1"); });
    }
    // Gives -1 when the query yields no value, so a missing result cannot pass for an empty table
    // in the refusal test.
    qint64 rows() {
        return db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM local_receipt_config")
                .value_or(-1);
        });
    }

    TempAppDatabase db;
};

// Besides the codes and messages, this fixes which error wins when a configuration breaks more
// than one rule.
TEST_F(ReceiptConfigSaveTest, RefusalsCarryTheirCodeAndMessageAndSaveNothing) {
    // Ten filled lines and an empty one: the empty line counts, which makes eleven.
    QStringList elevenWithEmptyLast = repeated(10);
    elevenWithEmptyLast << QString();
    // One character above the limit of 200; the limit itself is accepted in the next test.
    const QString tooLong = QString(201, QLatin1Char('x'));
    struct Case {
        const char* name;
        ReceiptConfig config;
        std::optional<QString> actor;
        const char* code;
        const char* message;
    };
    // The two mixed cases are each other's mirror image. A long header line wins over eleven
    // footer lines, and a long footer line wins over eleven header lines, so line lengths are
    // checked on both sides before the numbers of lines.
    const std::vector<Case> cases{
        {"no seller", config({"Welkom"}), std::nullopt, "seller_required",
         "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden."},
        {"eleven header lines", config(elevenWithEmptyLast), QStringLiteral("u1"),
         "receipt_config.too_many_header_lines", "Bontekst boven: maximaal 10 regels."},
        {"long header line wins over footer count", config({tooLong}, repeated(11)), QStringLiteral("u1"),
         "receipt_config.header_line_too_long", "Bontekst boven: een regel is te lang (max. 200 tekens)."},
        {"long footer line wins over header count", config(repeated(11), {tooLong}), QStringLiteral("u1"),
         "receipt_config.footer_line_too_long", "Bontekst onder: een regel is te lang (max. 200 tekens)."},
        {"eleven footer lines", config({}, repeated(11)), QStringLiteral("u1"),
         "receipt_config.too_many_footer_lines", "Bontekst onder: maximaal 10 regels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = save(
            SaveReceiptConfigCommand{metadata(QStringLiteral("cmd-") + c.name, c.actor), "loc-1", c.config});
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.error(), (CommandError{c.code, c.message, Json::object()}));
    }
    EXPECT_EQ(rows(), 0);
}

// Ten lines on both sides, with header lines of exactly 200 characters, so a check that is off by
// one would refuse this.
TEST_F(ReceiptConfigSaveTest, LimitsThemselvesAreAccepted) {
    const auto result = save(SaveReceiptConfigCommand{metadata("cmd-limits"), "loc-1",
                                                      config(repeated(10, QString(200, 'x')), repeated(10))});
    EXPECT_TRUE(result.isSuccess());
}

// Covers a first save, where no row exists yet: the previous state has to come from an empty
// configuration and the logo bytes from the file on disk.
TEST_F(ReceiptConfigSaveTest, FirstSaveDescribesTheChangeWithLogoBytes) {
    const QString headerLogo = db.folder() + QStringLiteral("/kop.png");
    {
        // The inner block closes the file before the save starts, so the bytes are on disk when
        // the logo is read.
        QFile file(headerLogo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG-logo", 9));
    }
    ReceiptConfig next = config({"Café De Poort", ""}, {"Tot ziens"});
    next.headerLogoPath = headerLogo;
    next.footerLogoPath = db.folder() + QStringLiteral("/verwijderd.png"); // no such file
    // The source and sync status given here must be ignored: a local save stores "local" and
    // "pending", as checked at the end.
    next.source = QStringLiteral("cloud");
    next.syncStatus = QStringLiteral("synced");

    const auto result = save(SaveReceiptConfigCommand{metadata("cmd-save"), "loc-1", next});
    ASSERT_TRUE(result.isSuccess()) << result.error().code.toStdString();
    const MasterdataChangeRecord& change = result.value().change;
    EXPECT_EQ(change.entityId, "loc-1");
    EXPECT_EQ(change.locationId, "loc-1");
    EXPECT_EQ(change.tenantId, "t1");
    EXPECT_EQ(change.eventType, "masterdata.receipt_config.updated");
    // The save time ends in 999 ms, so 1772366400999 divided by 1000 and rounded down gives
    // 1772366400; rounding to nearest would give one more.
    EXPECT_EQ(change.version, 1772366400);

    // There is a headerLogoData key but no footerLogoData, because the footer file does not exist.
    // The logo data comes after the other keys.
    EXPECT_EQ(keysOf(change.payload), (std::vector<std::string>{"locationId", "tenantId", "hasHeaderLogo",
                                                                "hasFooterLogo", "headerLines", "footerLines",
                                                                "updatedAt", "updatedBy", "headerLogoData"}));
    EXPECT_EQ(change.payload["hasHeaderLogo"], true);
    // Follows from the path being set, not from the file being there.
    EXPECT_EQ(change.payload["hasFooterLogo"], true);
    EXPECT_EQ(change.payload["headerLines"], Json::parse(R"(["Café De Poort",""])"));
    EXPECT_EQ(change.payload["footerLines"], Json::parse(R"(["Tot ziens"])"));
    EXPECT_EQ(change.payload["updatedAt"], "2026-03-01T12:00:00.999Z");
    EXPECT_EQ(change.payload["updatedBy"], "u1");
    EXPECT_EQ(change.payload["headerLogoData"], QByteArray("\x89PNG-logo", 9).toBase64().toStdString());
    // The previous state has no updatedAt or updatedBy keys at all, since nothing was saved
    // before.
    EXPECT_EQ(change.previous, Json::parse(R"({"locationId":"loc-1","tenantId":"t1","hasHeaderLogo":false,)"
                                           R"("hasFooterLogo":false,"headerLines":[],"footerLines":[]})"));

    const ReceiptConfig saved = stored();
    EXPECT_EQ(saved.footerLines, next.footerLines);
    EXPECT_EQ(saved.headerLogoPath, headerLogo);
    EXPECT_EQ(saved.updatedBy, QStringLiteral("u1"));
    EXPECT_EQ(saved.source, "local");
    EXPECT_EQ(saved.syncStatus, "pending");
    ASSERT_TRUE(saved.updatedAt);
    EXPECT_EQ(saved.updatedAt->toSecsSinceEpoch(), 1772366400);
}

// The second save comes from the system owner without a seller. That is accepted, whereas the same
// missing actor was refused above for an ordinary command.
TEST_F(ReceiptConfigSaveTest, LaterSaveCarriesThePreviousStateWithoutLogoBytes) {
    ASSERT_TRUE(save(SaveReceiptConfigCommand{metadata("cmd-1"), "loc-1", config({"Oud"})}).isSuccess());
    CommandMetadata owner = metadata("cmd-2", std::nullopt, kSaveTime.addSecs(60));
    owner.actorIsSystemOwner = true;
    const auto result = save(SaveReceiptConfigCommand{owner, "loc-1", config({"Nieuw"})});
    ASSERT_TRUE(result.isSuccess());
    const MasterdataChangeRecord& change = result.value().change;
    EXPECT_EQ(change.previous["headerLines"], Json::parse(R"(["Oud"])"));
    // The first save was at .999, but the previous state is read from the stored row, which keeps
    // whole seconds.
    EXPECT_EQ(change.previous["updatedAt"], "2026-03-01T12:00:00.000Z");
    // Without an actor the key is left out of the payload rather than written as null, and the
    // stored row has no actor either.
    EXPECT_FALSE(change.payload.contains("updatedBy"));
    EXPECT_EQ(stored().headerLines, QStringList{"Nieuw"});
    EXPECT_FALSE(stored().updatedBy);
    // The second save replaces the row of this location instead of adding one.
    EXPECT_EQ(rows(), 1);
}

// The value 1 applies to moments at or before the epoch, not to every result below 1: 999 ms lies
// after the epoch and rounds down to 0, while 0 and -5000 ms both give 1.
TEST(ReceiptConfigVersionTest, WholeSecondsRoundedDownAndOneAtOrBeforeTheEpoch) {
    struct Case {
        qint64 millis;
        qint64 version;
    };
    for (const Case& c :
         std::vector<Case>{{1772366400999LL, 1772366400}, {1000, 1}, {999, 0}, {0, 1}, {-5000, 1}})
        EXPECT_EQ(SaveReceiptConfigMutationExecutor::receiptConfigVersion(
                      QDateTime::fromMSecsSinceEpoch(c.millis, Qt::UTC)),
                  c.version)
            << c.millis;
}

} // namespace

} // namespace receipt_config_save_command_test
