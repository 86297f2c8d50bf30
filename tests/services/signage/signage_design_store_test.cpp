/*
 * Tests how a signage design and its media are kept on disk and how a pull from the customer API
 * fills that store. The store tests write files into a temporary folder and read them back through
 * the store. The sync tests build on the same fixture and add a fake API, whose answers pass
 * through a client and the sync service into the store, after which the files on disk are
 * compared. The configuration answer can be changed between pulls, so one test can follow several
 * pulls over the same folder.
 */
#include "core/database/app_database.h"
#include "core/signage/signage_design.h"
#include "services/customer_api/customer_api_client.h"
#include "services/signage/signage_design_store.h"
#include "services/signage/signage_design_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace signage_design_store_test {

using namespace venquil;
using namespace venquil::testing;

const QString kTenant = QStringLiteral("7b1f2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

QByteArray designJson(const char* screenName) {
    return QStringLiteral(R"({"updatedAt":"2026-03-01T09:00:00.000Z","screens":[{"number":1,"name":"%1"}]})")
        .arg(QString::fromLatin1(screenName))
        .toUtf8();
}

// Creates the parent folders first, so a test can write into a media folder that does not exist
// yet. A failed ASSERT here ends only this helper; the calling test goes on.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class SignageDesignStoreTest : public ::testing::Test {
protected:
    QString root() const { return dir.filePath(QStringLiteral("signage")); }
    // For designs that are expected to load; a test that expects a failure calls runToEnd itself
    // and looks at ok().
    SignageDesign load(SignageDesignStore& store) { return runToEnd(store.load()).value(); }

    QTemporaryDir dir;
    TempAppDatabase db;
};

TEST_F(SignageDesignStoreTest, LoadsTheStoredDesignOrTheAutomaticOneAndRoundTripsASave) {
    SignageDesignStore store(root(), db.database(), kTenant, QStringLiteral("loc-1"));
    EXPECT_EQ(store.designFile(), QDir(root()).filePath(QStringLiteral("design.json")));

    // No file, a syntax error, no screens: the automatic design, not written.
    EXPECT_TRUE(load(store).generated);
    // The second case is valid JSON but no object, and the third has the right shape with nothing
    // in it. All three count as having no design.
    for (const QByteArray& bad : {QByteArray("{kapot"), QByteArray("[1]"), QByteArray(R"({"screens":[]})")}) {
        write(store.designFile(), bad);
        EXPECT_TRUE(load(store).generated) << bad.toStdString();
    }
    // Here "screens" is an object where a list belongs. That is reported as an error and not
    // covered up with the automatic design.
    write(store.designFile(), R"({"screens":{}})");
    EXPECT_FALSE(runToEnd(store.load()).ok()); // a value of the wrong kind fails

    SignageDesign design = SignageDesign::fromJson(Json::parse(designJson("Bar").toStdString()));
    store.save(design);
    QFile saved(store.designFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // Pins the two-space indent and the key order: sorted by name, "screens" would come before
    // "updatedAt".
    EXPECT_TRUE(text.startsWith("{\n  \"updatedAt\"")) << text.toStdString();
    EXPECT_EQ(SignageDesign::fromJson(Json::parse(text.toStdString())), design);
    EXPECT_EQ(load(store), design);
}

TEST_F(SignageDesignStoreTest, FindsMediaByWholeNameOrWithoutItsExtensionAndRefusesUnsafeIds) {
    SignageDesignStore store(root(), db.database(), kTenant, QStringLiteral("loc-1"));
    EXPECT_EQ(store.findMedia(QStringLiteral("abc")), std::nullopt); // no media folder
    write(QDir(store.mediaDirectory()).filePath(QStringLiteral("abc.png")), "png");
    write(QDir(store.mediaDirectory()).filePath(QStringLiteral("raw")), "raw");
    // This file really exists, in the temporary folder above the signage root, and no id may reach
    // it.
    write(dir.filePath(QStringLiteral("geheim.txt")), "x");
    EXPECT_EQ(store.findMedia(QStringLiteral("abc")),
              QDir(store.mediaDirectory()).filePath(QStringLiteral("abc.png")));
    EXPECT_EQ(store.findMedia(QStringLiteral("abc.png")),
              QDir(store.mediaDirectory()).filePath(QStringLiteral("abc.png")));
    EXPECT_EQ(store.findMedia(QStringLiteral("raw")),
              QDir(store.mediaDirectory()).filePath(QStringLiteral("raw")));
    // Path separators of both kinds and parent folders are refused. "ab" is only the beginning of
    // "abc.png", and a beginning is not a match; the empty id finds nothing either.
    for (const char* id : {"../../geheim.txt", "..", "a/b", "a\\b", "ab", ""})
        EXPECT_EQ(store.findMedia(QString::fromLatin1(id)), std::nullopt) << id;
}

class SignageDesignSyncTest : public SignageDesignStoreTest {
protected:
    void SetUp() override {
        client = std::make_unique<CustomerApiClient>(api.baseUrl(), QStringLiteral("dev-1"), kTenant);
        // designJson gives a complete object, so the last brace closes the outer one.
        config = R"({"configured":true,"design":)" + designJson("Cloud") + "}";
        // The handler reads config at the time of the request, so a test changes the next answer
        // by assigning the member.
        api.respondWith("GET", SignageDesignSyncService::kConfigPath, [this](const RecordedRequest&) {
            return CannedResponse{200, config};
        });
        // One good entry with spaces around its id, then a query string, a missing extension, an
        // id with a path in it, an address that is not http, a download that fails and an entry
        // that is no object. The bad ones must not stop the others.
        api.respondJson("GET", SignageDesignSyncService::kMediaPath, 200,
                        QStringLiteral(R"({"media":[{"mediaId":" m1 ","url":"%1/files/a.JPEG"},)"
                                       R"({"mediaId":"m2","url":"%1/files/script.php?x=1"},)"
                                       R"({"mediaId":"m3","url":"%1/files/plain"},)"
                                       R"({"mediaId":"../x","url":"%1/files/a.JPEG"},)"
                                       R"({"mediaId":"m4","url":"file:///etc/passwd"},)"
                                       R"({"mediaId":"m5","url":"%1/files/missing.png"},"x"]})")
                            .arg(api.baseUrl())
                            .toUtf8());
        // Registered without the query, although the media list asks for script.php with "?x=1".
        for (const char* path : {"/files/a.JPEG", "/files/script.php", "/files/plain"})
            api.respond("GET", QString::fromLatin1(path), CannedResponse{200, "bytes", "image/jpeg"});
        api.respond("GET", QStringLiteral("/files/missing.png"), CannedResponse{404, {}, "text/plain"});
    }

    QStringList mediaFiles(const SignageDesignStore& store) const {
        QStringList names = QDir(store.mediaDirectory()).entryList(QDir::Files);
        // Sorted by name, so the comparison does not hang on the order the folder gives.
        names.sort();
        return names;
    }

    FakeCustomerApi api;
    QByteArray config;
    std::unique_ptr<CustomerApiClient> client;
};

TEST_F(SignageDesignSyncTest, APullStoresDesignAndMediaAndCleansUpOnlyAfterAGoodList) {
    SignageDesignStore store(root(), db.database(), kTenant, QStringLiteral("loc-1"));
    // A file that the media list does not name, to show that a good list removes it.
    write(QDir(store.mediaDirectory()).filePath(QStringLiteral("oud.png")), "old");
    SignageDesignSyncService sync(client.get(), QStringLiteral("loc-1"), store);
    EXPECT_TRUE(runToEnd(sync.pullOnce()).value());
    EXPECT_EQ(load(store).screens[0].name, QStringLiteral("Cloud"));
    // " m1 " is trimmed and its extension lowered, giving m1.jpeg. The type in m2.php comes from
    // the path, not from the query or the content type. The failed m5 leaves only its ".deel"
    // file, oud.png is gone, and "../x" and m4 wrote nothing.
    EXPECT_EQ(mediaFiles(store), (QStringList{"m1.jpeg", "m2.php", "m3", "m5.png.deel"}));
    // Only calls to the API itself must carry the location; the downloads under "/files/" are
    // passed over.
    for (const RecordedRequest& request : api.requests())
        if (request.path.startsWith(QStringLiteral("/customer/"))) {
            EXPECT_EQ(request.header(QStringLiteral("x-location-id")), QStringLiteral("loc-1"));
        }

    // A file already there is not fetched again; without a media list nothing is deleted.
    api.clearRequests();
    api.respondJson("GET", SignageDesignSyncService::kMediaPath, 500, "{}");
    // The pull still counts as successful, since the design came through and only the media list
    // failed.
    EXPECT_TRUE(runToEnd(sync.pullOnce()).value());
    // The same four as before, the ".deel" file included.
    EXPECT_EQ(mediaFiles(store).size(), 4);

    // "configured" false, or a design without screens: nothing changes on disk.
    config = R"({"configured":false,"design":)" + designJson("Anders") + "}";
    EXPECT_FALSE(runToEnd(sync.pullOnce()).value());
    config = R"({"configured":true,"design":{"screens":[]}})";
    EXPECT_FALSE(runToEnd(sync.pullOnce()).value());
    EXPECT_EQ(load(store).screens[0].name, QStringLiteral("Cloud"));
}

TEST_F(SignageDesignSyncTest, MediaExtensionsAndNoCallsWithoutAClient) {
    // The extension comes from the path, in lower case and without the query. An empty one, a
    // single letter and "toolong" all give nothing, while text that is no address still yields its
    // ending.
    const std::pair<const char*, const char*> cases[] = {{"https://cdn.test/a/b.JPEG", "jpeg"},
                                                         {"https://cdn.test/s.php?x=1.png", "php"},
                                                         {"https://cdn.test/plain", ""},
                                                         {"https://cdn.test/a.", ""},
                                                         {"https://cdn.test/a.toolong", ""},
                                                         {"https://cdn.test/a.b", ""},
                                                         {"geen adres.webp", "webp"}};
    for (const auto& [url, extension] : cases)
        EXPECT_EQ(SignageDesignSyncService::mediaExtension(QString::fromLatin1(url)),
                  QString::fromLatin1(extension))
            << url;

    SignageDesignStore store(root(), db.database(), kTenant, QStringLiteral("loc-1"));
    // Without a client, start() does not set the service running and a pull reports false instead
    // of failing.
    SignageDesignSyncService offline(nullptr, QStringLiteral("loc-1"), store);
    offline.start();
    EXPECT_FALSE(offline.running());
    EXPECT_FALSE(runToEnd(offline.pullOnce()).value());
    EXPECT_TRUE(api.requests().empty());
}

} // namespace signage_design_store_test
