#include "core/support/support_configuration.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace support_configuration_test {

namespace {

const QString kMustBeText = QStringLiteral("idServerHost moet een string zijn.");
const QString kOneHost = QStringLiteral("Minstens één van idServerHost of relayHost is verplicht.");

} // namespace

TEST(SupportConfigurationParser, EnvelopesGiveTheirMessagesAndHosts) {
    struct Case {
        const char* input;
        QStringList errors;
        bool hasConfig;
        std::optional<QString> id;
        std::optional<QString> relay;
        bool acceptable;
    };
    const QString none;
    const std::vector<Case> cases = {
        {"   ", {QStringLiteral("Lege invoer.")}, false, {}, {}, false},
        {R"({"idServerHost":"myPassword.example.nl"})",
         {QStringLiteral("Invoer bevat mogelijk geheime velden en wordt geweigerd.")},
         false,
         {},
         {},
         false},
        {"not json at all {", {}, false, {}, {}, false}, // parse fault: checked below
        {R"([1,2])", {QStringLiteral("Root moet een JSON-object zijn.")}, false, {}, {}, false},
        {R"({"schemaVersion":2,"idServerHost":"id.example.nl"})",
         {QStringLiteral("Nieuwere schemaVersion dan deze build ondersteunt.")},
         true,
         QStringLiteral("id.example.nl"),
         {},
         false},
        {R"({"idServerHost":"id.example.nl"})", {}, true, QStringLiteral("id.example.nl"), {}, true},
        {R"({"schemaVersion":"1","idServerHost":"id.example.nl"})",
         {},
         true,
         QStringLiteral("id.example.nl"),
         {},
         true},
        {R"({"schemaVersion":0,"idServerHost":"id.example.nl"})",
         {},
         true,
         QStringLiteral("id.example.nl"),
         {},
         true},
        {R"({"schemaVersion":2.0,"idServerHost":"id.example.nl"})",
         {},
         true,
         QStringLiteral("id.example.nl"),
         {},
         true},
        {R"({"schemaVersion":"twee","idServerHost":"id.example.nl"})",
         {},
         true,
         QStringLiteral("id.example.nl"),
         {},
         true},
        {R"({"idServerHost":42})", {kMustBeText, kOneHost}, true, {}, {}, false},
        {R"({"idServerHost":" https://id.example.nl:21116/pad/x "})",
         {},
         true,
         QStringLiteral("id.example.nl"),
         {},
         true},
        {R"({"idServerHost":":21116"})",
         {QStringLiteral("idServerHost is leeg na normalisatie."), kOneHost},
         true,
         {},
         {},
         false},
        {R"({"idServerHost":"id.example.nl","relayHost":"relay_1.example.nl"})",
         {QStringLiteral("relayHost heeft een ongeldig formaat.")},
         true,
         QStringLiteral("id.example.nl"),
         {},
         false},
        {R"({"relayHost":"999.1.2"})", {}, true, {}, QStringLiteral("999.1.2"), true},
        {R"({"idServerHost":null,"relayHost":"relay.example.nl"})",
         {},
         true,
         {},
         QStringLiteral("relay.example.nl"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const ImportedSupportConfiguration result =
            SupportConfigurationParser::parseJsonEnvelope(QString::fromUtf8(c.input));
        EXPECT_EQ(result.config.has_value(), c.hasConfig);
        if (QString::fromUtf8(c.input).startsWith(QLatin1String("not json"))) {
            ASSERT_EQ(result.errors.size(), 1);
            EXPECT_TRUE(result.errors.first().startsWith(QLatin1String("JSON parse-fout: ")));
        } else {
            EXPECT_EQ(result.errors, c.errors);
        }
        if (result.config) {
            EXPECT_EQ(result.config->idServerHost, c.id);
            EXPECT_EQ(result.config->relayHost, c.relay);
        }
        EXPECT_EQ(result.isAcceptable(), c.acceptable);
    }
}

TEST(SupportConfigurationParser, OnlyRelayHostCountsAsAnyHost) {
    const ImportedSupportConfiguration result =
        SupportConfigurationParser::parseJsonEnvelope(QStringLiteral(R"({"relayHost":"relay.example.nl"})"));
    ASSERT_TRUE(result.config);
    EXPECT_FALSE(result.config->hasIdServer());
    EXPECT_TRUE(result.config->hasRelay());
    EXPECT_TRUE(result.config->hasAnyHost());
}

TEST(SupportConfigurationParser, HostNormalisationAndPlausibility) {
    struct Case {
        const char* input;
        const char* normalized;
        bool plausible;
    };
    const std::vector<Case> cases = {
        {"  http://relay.example.nl/x  ", "relay.example.nl", true},
        {"HTTPS://id.example.nl", "HTTPS", true}, // the prefix test is case-sensitive: cut before ":"
        {"id.example.nl:21116", "id.example.nl", true},
        {"10.0.0.5", "10.0.0.5", true},
        {"1..2", "1..2", true},
        {"-bad.example.nl", "-bad.example.nl", false},
        {"bad-.example.nl", "bad-.example.nl", false},
        {"a..b", "a..b", false},
        {"host.example.nl.", "host.example.nl.", false},
        {"with space.nl", "with space.nl", false},
        {"under_score.nl", "under_score.nl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const QString normalized = SupportConfigurationParser::normalizeHost(QString::fromUtf8(c.input));
        EXPECT_EQ(normalized, QString::fromUtf8(c.normalized));
        EXPECT_EQ(SupportConfigurationParser::isPlausibleHost(normalized), c.plausible);
    }
    EXPECT_FALSE(SupportConfigurationParser::isPlausibleHost(QString(254, QLatin1Char('1'))));
    EXPECT_TRUE(SupportConfigurationParser::isPlausibleHost(QString(63, QLatin1Char('a'))));
    EXPECT_FALSE(SupportConfigurationParser::isPlausibleHost(QString(64, QLatin1Char('a'))));
}

TEST(SupportConfigurationParser, AcceptedImportStoresCompactEnvelope) {
    const ImportedSupportConfiguration parsed = SupportConfigurationParser::parseJsonEnvelope(
        QStringLiteral(R"({"idServerHost":" id.example.nl "})"));
    const std::optional<SupportLocalDeploymentRecord> record = supportDeploymentRecordFromImport(parsed);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->idServerHost, QStringLiteral("id.example.nl"));
    EXPECT_FALSE(record->relayHost);
    EXPECT_EQ(record->source, SupportConfigurationSource::importedValidatedBundle);
    EXPECT_EQ(record->importedEnvelopeJson,
              QStringLiteral(R"({"schemaVersion":1,"idServerHost":"id.example.nl","relayHost":null})"));

    EXPECT_FALSE(supportDeploymentRecordFromImport(
        SupportConfigurationParser::parseJsonEnvelope(QStringLiteral(R"({"idServerHost":42})"))));
}

} // namespace support_configuration_test
