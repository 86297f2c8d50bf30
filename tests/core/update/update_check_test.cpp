#include "core/update/update_manifest.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace update_check_test {

namespace {

QByteArray manifestText(const char* json) {
    return QByteArray(json);
}

} // namespace

TEST(AppVersion, ParsesAndOrders) {
    struct Case {
        std::optional<QString> text;
        std::optional<QString> parsed;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("1.4.2"), QStringLiteral("1.4.2")},
        {QStringLiteral("1.2"), QStringLiteral("1.2.0")},
        {QStringLiteral("1.x.3"), QStringLiteral("1.0.3")},
        {QStringLiteral("2.0.0.9"), QStringLiteral("2.0.0")},
        {QStringLiteral(" 1.4.2+17 "), QStringLiteral("1.4.2")},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("+17"), std::nullopt},
        {QStringLiteral("v1.2.3"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        const std::optional<AppVersion> version = AppVersion::tryParse(c.text);
        EXPECT_EQ(version ? std::optional<QString>(version->toString()) : std::nullopt, c.parsed);
    }
    EXPECT_EQ(AppVersion::tryParse(QStringLiteral("1.4.2+17")),
              AppVersion::tryParse(QStringLiteral("1.4.2+18")));
    EXPECT_LT(*AppVersion::tryParse(QStringLiteral("1.9.9")),
              *AppVersion::tryParse(QStringLiteral("1.10.0")));
    EXPECT_LE(*AppVersion::tryParse(QStringLiteral("2.0")), *AppVersion::tryParse(QStringLiteral("2.0.0")));
}

TEST(UpdateManifest, NotesNewSinceRunningVersion) {
    const Json root = Json::parse(R"({"latest":"2.0.0","releases":[
        {"versie":"1.3.0"},{"versie":"1.4.0","titel":"Vier","punten":["a",3,"b"]},"skip",
        {"versie":"2.0.0"},{"versie":"2.1.0"},{"versie":"  "},{"versie":"later"}]})");
    const std::optional<UpdateManifest> manifest = UpdateManifest::fromJson(root);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->releases.size(), 5u); // the blank versie and the non-object are skipped
    const std::vector<UpdateReleaseNote> notes = manifest->nieuweSinds({1, 3, 0});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].versie, QStringLiteral("1.4.0"));
    EXPECT_EQ(notes[0].titel, QStringLiteral("Vier"));
    EXPECT_EQ(notes[0].punten, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(notes[1].versie, QStringLiteral("2.0.0"));
    EXPECT_EQ(notes[1].titel, QString());
}

TEST(UpdateManifest, ArtifactRules) {
    const std::optional<UpdateManifest> blankUrl =
        UpdateManifest::fromJson(Json::parse(R"({"latest":"2.0.0","windows":{"url":"   ","sha256":"ab"}})"));
    ASSERT_TRUE(blankUrl);
    EXPECT_FALSE(blankUrl->windows);
    const std::optional<UpdateManifest> full = UpdateManifest::fromJson(Json::parse(
        R"({"latest":"2.0.0","windows":{"url":" https://x/p.zip","sha256":" AB12 ","bytes":12.7}})"));
    ASSERT_TRUE(full && full->windows);
    EXPECT_EQ(full->windows->url, QStringLiteral(" https://x/p.zip"));
    EXPECT_EQ(full->windows->sha256, QStringLiteral("AB12"));
    EXPECT_EQ(full->windows->bytes, 12);
    const std::optional<UpdateManifest> textBytes = UpdateManifest::fromJson(
        Json::parse(R"({"latest":"2.0.0","windows":{"url":"https://x/p.zip","bytes":"12"}})"));
    EXPECT_FALSE(textBytes->windows->bytes);
    EXPECT_EQ(textBytes->windows->sha256, QString());
}

TEST(UpdateCheck, AnswersForManifests) {
    struct Case {
        const char* running;
        std::optional<QByteArray> manifest;
        UpdateGateStatus status;
        std::optional<QString> message;
        bool available;
    };
    const QString geenVerbinding = QString::fromUtf8(update_messages::kGeenVerbinding);
    const std::vector<Case> cases = {
        {"1.4.2+31", manifestText(R"({"latest":"1.4.2"})"), UpdateGateStatus::upToDate, std::nullopt, false},
        {"1.9.9", manifestText(R"({"latest":"1.10.0"})"), UpdateGateStatus::allowed, std::nullopt, true},
        {"1.0.0", manifestText(R"({"releases":[]})"), UpdateGateStatus::upToDate,
         QString::fromUtf8(update_messages::kOnleesbaar), false},
        {"1.0.0", manifestText(R"({"latest":"x.1"})"), UpdateGateStatus::upToDate,
         QString::fromUtf8(update_messages::kOnleesbaar), false},
        {"1.0.0", manifestText(R"({"latest":2})"), UpdateGateStatus::upToDate, geenVerbinding, false},
        {"1.0.0", manifestText(R"({"latest":"2.0.0","minCompatible":1})"), UpdateGateStatus::upToDate,
         geenVerbinding, false},
        {"1.0.0", manifestText(R"({"latest":"2.0.0","windows":"x"})"), UpdateGateStatus::upToDate,
         geenVerbinding, false},
        {"1.0.0", manifestText(R"({"latest":"2.0.0","windows":{"url":"https://x","sha256":5}})"),
         UpdateGateStatus::upToDate, geenVerbinding, false},
        {"1.0.0", manifestText(R"({"latest":"2.0.0","releases":{}})"), UpdateGateStatus::upToDate,
         geenVerbinding, false},
        {"1.0.0", manifestText(R"({"latest":"2.0.0","releases":[{"versie":"2.0.0","titel":3}]})"),
         UpdateGateStatus::upToDate, geenVerbinding, false},
        {"1.0.0", manifestText(R"({"latest":"2.0.0","releases":[{"versie":"2.0.0","datum":3}]})"),
         UpdateGateStatus::upToDate, geenVerbinding, false},
        {"1.0.0", manifestText("[1]"), UpdateGateStatus::upToDate, geenVerbinding, false},
        {"1.0.0", manifestText("{nope"), UpdateGateStatus::upToDate, geenVerbinding, false},
        {"1.0.0", std::nullopt, UpdateGateStatus::upToDate, geenVerbinding, false},
        {"", manifestText(R"({"latest":"2.0.0"})"), UpdateGateStatus::upToDate,
         QString::fromUtf8(update_messages::kOnbekendeVersie), false},
        {"1.2.0", manifestText(R"({"latest":"2.0.0","minCompatible":"1.5.0"})"),
         UpdateGateStatus::lockedIncompatible,
         QStringLiteral("Dit toestel staat op 1.2.0; updaten naar 2.0.0 kan pas vanaf 1.5.0. Neem contact op "
                        "met Venquil."),
         true},
        {"1.5.0", manifestText(R"({"latest":"2.0.0","minCompatible":"1.5.0"})"), UpdateGateStatus::allowed,
         std::nullopt, true},
        {"1.5.0", manifestText(R"({"latest":"2.0.0","minCompatible":"nope"})"), UpdateGateStatus::allowed,
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " " + c.manifest.value_or("<none>").toStdString());
        const UpdateCheckResult result = evaluateUpdateCheck(QString::fromUtf8(c.running), c.manifest);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.updateBeschikbaar(), c.available);
        if (!c.message || c.status == UpdateGateStatus::lockedIncompatible) {
            EXPECT_TRUE(result.manifest);
        } else {
            EXPECT_FALSE(result.manifest);
            EXPECT_FALSE(result.latest);
        }
    }
}

TEST(UpdateCheck, UpToDateCarriesNoNotes) {
    const UpdateCheckResult result = evaluateUpdateCheck(
        QStringLiteral("2.0.0"), QByteArray(R"({"latest":"2.0.0","releases":[{"versie":"2.0.0"}]})"));
    EXPECT_EQ(result.status, UpdateGateStatus::upToDate);
    EXPECT_TRUE(result.releases.empty());
    EXPECT_EQ(result.latest, (AppVersion{2, 0, 0}));
}

TEST(UpdateUrls, HttpsOrLoopbackOnly) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://downloads.example.nl/m.json", true},
        {"http://127.0.0.1:8080/m.json", true},
        {"http://127.8.9.1/m.json", true},
        {"http://[::1]:9/m.json", true},
        {"http://downloads.example.nl/m.json", false},
        {"http://localhost/m.json", false},
        {"http://10.0.0.1/m.json", false},
        {"ftp://127.0.0.1/m.json", false},
        {"file:///tmp/m.json", false},
        {"", false},
        {"http://127.0.0.1.evil.nl/m.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isAllowedUpdateUrl(QString::fromUtf8(c.url)), c.allowed);
    }
}

} // namespace update_check_test
