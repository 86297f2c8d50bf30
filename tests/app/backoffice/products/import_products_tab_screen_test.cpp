// The "Import" tab inside the real sales page of the example shop (real register database, real controller
// and service): a file with a blank line and a quoted field over two lines is read, its columns guessed,
// its rows checked against the database (an existing article far beyond the page's first 400 is found by
// barcode) and imported with overwrite; a Latin-1 file reads right; a file of more than one batch shows
// its progress; a file without content is refused.

#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/csv_file_chooser.h"
#include "app/backoffice/products/screens/import_products_tab_model.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "services/backoffice/article_management_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <string_view>

namespace import_products_tab_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The page is a required property, so creating this component fails unless the loader supplies
// `thePage`. openImport passes it under that same name.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// Hands over one file as the file dialog would.
class GivenFile : public CsvFileChooser {
public:
    explicit GivenFile(ChosenCsvFile file) : _file(std::move(file)) {}
    QCoro::Task<std::optional<ChosenCsvFile>> chooseCsvFile(QString) override {
        // The file is copied and not moved out, so the same chooser can be asked again and gives
        // the same file.
        const ChosenCsvFile file = _file;
        co_return file;
    }

private:
    ChosenCsvFile _file;
};

// Passes the choice on to the tab's own file dialog chooser and tells when its wait ended, and how.
class RelayedChoice : public CsvFileChooser {
public:
    // The wrapped chooser is held by reference and belongs to the tab, so the relay must not be
    // asked again once the page is gone.
    explicit RelayedChoice(CsvFileChooser& chooser) : _chooser(chooser) {}
    QCoro::Task<std::optional<ChosenCsvFile>> chooseCsvFile(QString startFolder) override {
        // The coroutine keeps its own share of the result, so after the wait it can write the
        // outcome without touching the relay object.
        const std::shared_ptr<std::optional<bool>> ended = _ended;
        auto asking = _chooser.chooseCsvFile(startFolder);
        const std::optional<ChosenCsvFile> chosen = co_await asking;
        *ended = chosen.has_value();
        // The outcome is noted before the file is handed back, so whoever is resumed by this
        // return already finds it filled in.
        co_return chosen;
    }
    // Empty while it waits; then whether a file came.
    std::shared_ptr<const std::optional<bool>> ended() const { return _ended; }

private:
    CsvFileChooser& _chooser;
    // Two levels on purpose: the shared pointer lets a test read the outcome after the relay has
    // been freed, and the optional inside tells "still waiting" from "ended without a file".
    std::shared_ptr<std::optional<bool>> _ended = std::make_shared<std::optional<bool>>();
};

class ImportProductsTabScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so the null `reg` and `page` are not touched
        // on a machine without a screen.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        // The page built below takes the register's session by reference, so signing in and
        // initializing come first.
        reg->signIn();
        reg->initialize();
        page = std::make_unique<PosShellPageState>(*reg->session, false);
        // The main register: the master-data authority, so the fixtures' own article saves are taken.
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = VenquilDeviceRole::hub;
        reg->deps->networkProviders->setSettings(settings);
        // The guard doesn't have to follow the new settings at once. Without this wait an article
        // save in a test could come too early and be turned down.
        ASSERT_TRUE(reg->waitUntil([&] { return reg->deps->masterdataGuard->canWrite(); }));
    }

    ArticleManagementController& controller() { return reg->session->articleManagementController(); }
    // This is the live state, not a copy. References and iterators into its lists should not be
    // kept across a load, so the tests copy the ids and names they need.
    const ArticleManagementState& state() { return controller().state(); }

    // Opens the page on the import tab and hands `file` to its chooser; without one the tab keeps its own
    // file dialog.
    ImportProductsTabModel* openImport(QmlScreenHarness& screen, std::optional<ChosenCsvFile> file) {
        EXPECT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
        // Navigating through the shell's own drawer handler brings up the page the way an operator
        // would.
        page->_handleDrawerNavigation(QStringLiteral("artikelen"));
        // Generous limits: the page's first load is slow in a sanitizer build on a busy machine.
        EXPECT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("admin-tab-import")); }, 30000));
        // The tab bar can be there before the articles are, so the end of the loading is awaited
        // separately.
        EXPECT_TRUE(screen.waitFor([&] { return !state().isLoading; }, 30000));
        EXPECT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("admin-toolbar-primary-button")); }));
        // On a narrow window the tab may lie beyond the right edge of the sideways tab bar.
        EXPECT_TRUE(screen.swipeIntoView(QStringLiteral("admin-tab-import")));
        EXPECT_TRUE(screen.click(QStringLiteral("admin-tab-import")));
        EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-choose-file")); }));
        QQuickItem* item = screen.find(QStringLiteral("import-products-tab"));
        // The tests need the model behind the tab as well as its picture. It is taken from the QML
        // item's `model` property, and a missing item gives null instead of a crash.
        auto* tab =
            item ? qobject_cast<ImportProductsTabModel*>(item->property("model").value<QObject*>()) : nullptr;
        // An ASSERT can't be used in a function that returns a value. The failure is recorded
        // here, null is returned, and the tests stop on their own ASSERT_NE.
        EXPECT_NE(tab, nullptr);
        if (!tab)
            return nullptr;
        // The chooser has to be replaced before the button is clicked, otherwise the real file
        // dialog would open.
        if (file)
            tab->setChooser(std::make_shared<GivenFile>(std::move(*file)));
        EXPECT_EQ(screen.property(QStringLiteral("import-title"), "text").toString(),
                  QStringLiteral("Artikelen importeren"));
        // The list toolbar (an empty primary button, search and the active filter) has nothing to do here.
        EXPECT_FALSE(screen.isShown(QStringLiteral("admin-toolbar-primary-button")));
        // The primary button was waited for before the tab was clicked, so the toolbar is known to
        // have been there and to have gone with the change of tab.
        EXPECT_FALSE(screen.isShown(QStringLiteral("admin-toolbar-active-filter")));
        EXPECT_FALSE(screen.isShown(QStringLiteral("admin-toolbar-search-field")));
        return tab;
    }

    QString statusOf(QmlScreenHarness& screen, int line) {
        return screen.property(QStringLiteral("import-row-status-%1").arg(line), "text").toString();
    }

    // Members are destroyed in reverse order, so the page goes before the register whose session
    // it refers to. Keep `reg` declared first.
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(ImportProductsTabScreenTest, AFileIsCheckedAgainstTheDatabaseAndImportedWithOverwrite) {
    // The controller is loaded before the page exists because the test needs a real group and real
    // tax rates to write into its file.
    ASSERT_TRUE(venquil::testing::runToEnd(controller().load(false)));
    ASSERT_FALSE(state().groups.empty());
    const QString group = state().groups.front().name;
    const QString groupId = state().groups.front().id;
    // The rates are found by their value, since the file names them by percentage too: 21 and 9
    // have to exist, and 7 is used below as one that doesn't.
    const auto high = std::find_if(state().taxes.begin(), state().taxes.end(),
                                   [](const AdminTaxRow& t) { return t.rateBps == 2100; });
    const auto low = std::find_if(state().taxes.begin(), state().taxes.end(),
                                  [](const AdminTaxRow& t) { return t.rateBps == 900; });
    ASSERT_NE(high, state().taxes.end());
    ASSERT_NE(low, state().taxes.end());
    // The id is copied because `high` points into the state, which is loaded again further down.
    const QString highId = high->id;

    // 450 articles sort before the existing one, so it is not among the page's first 400; it is inactive,
    // has a colour and a member price.
    reg->db.run([&](AppDatabase& d) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 450; ++i) {
            schema::Product p;
            p.id = QStringLiteral("p-filler-%1").arg(i);
            p.tenantId = venquil::testing::kSalesTenant;
            p.locationId = venquil::testing::kSalesLocation;
            // The number is padded to three digits, and "Aaa" puts these names before "Zzz Oude
            // Cola". With 450 of them the old article falls outside the first 400.
            p.name = QStringLiteral("Aaa vulling %1").arg(i, 3, 10, QLatin1Char('0'));
            p.taxRateId = highId;
            p.revenueGroupId = groupId;
            p.productType = QStringLiteral("normal");
            p.isActive = true;
            p.version = 1;
            p.source = QStringLiteral("local");
            p.createdAt = now;
            p.updatedAt = now;
            // The rows go straight into the table, which is enough to fill the page's list: these
            // articles get no price and no barcode.
            schema::productsTable().insert(d.connection(), p);
        }
    });
    ProductEditInput old;
    old.name = QStringLiteral("Zzz Oude Cola");
    old.priceCents = 250;
    old.revenueGroupId = groupId;
    old.taxRateId = highId;
    old.barcode = std::optional<QString>(QStringLiteral("8712000000017"));
    // The member price and the colour have no column in the file. They are set here so that the
    // test can see whether an overwrite leaves them alone.
    old.memberPriceCents = std::optional<qint64>(199);
    old.accentColorArgb = std::optional<qint64>(0xFF3366CC);
    old.isActive = false;
    // The old article is saved through the service, unlike the fillers, so that its barcode and
    // prices are stored the way the application stores them.
    const TaskOutcome<QString> savedOld =
        venquil::testing::runToEnd(reg->session->articleManagement().saveProduct(old));
    ASSERT_TRUE(savedOld) << savedOld.errorMessage().toStdString();
    const QString oldId = savedOld.value();
    ASSERT_TRUE(venquil::testing::runToEnd(controller().load(false)));
    // This is the premise of the test: the article is not in the loaded list, so the import can
    // only recognize it by looking in the database.
    ASSERT_TRUE(std::none_of(state().products.begin(), state().products.end(),
                             [&](const AdminProductRow& r) { return r.id == oldId; }));

    // The data rows cover, in order, a new article with a quoted decimal comma, a name over two
    // lines, the existing barcode, a barcode already used in the file, an unknown rate and an
    // unknown group. The group is written in upper case to show that its name is matched without
    // regard to case.
    const QByteArray csv = (QStringLiteral("naam,barcode,omzetgroep,prijs,btw\n"
                                           "Nieuwe Pils,8712000000024,%1,\"3,20\",21%\n"
                                           "\n"
                                           "\"Tosti ham\n kaas\",,%1,4.50,9\n"
                                           "Cola zero,8712000000017,%1,2.80,21\n"
                                           "Dubbele Pils,8712000000024,%1,3.00,21\n"
                                           "Wijn,,%1,5,7\n"
                                           "Koffie,,%2,2.20,21\n")
                                .arg(group.toUpper(), QStringLiteral("Onbekend")))
                               .toUtf8();
    QmlScreenHarness screen;
    ImportProductsTabModel* tab = openImport(screen, ChosenCsvFile{QStringLiteral("artikelen.csv"), csv});
    ASSERT_NE(tab, nullptr);
    screen.saveScreenshot(QStringLiteral("import-step1-wide"));

    ASSERT_TRUE(screen.click(QStringLiteral("import-choose-file")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-2")); }));
    // Eight lines follow the header but six rows are counted: the blank line is skipped, and the
    // quoted name over two lines belongs to one row.
    EXPECT_EQ(screen.property(QStringLiteral("import-file-line"), "text").toString(),
              QStringLiteral("Bestand: artikelen.csv (6 rijen, gescheiden door komma)"));
    // The entries stand in the order of the import fields, and the empty third one is the record
    // number, for which the file has no column.
    const ProductImportMapping guessed{
        QStringLiteral("naam"),       QStringLiteral("barcode"), std::nullopt,
        QStringLiteral("omzetgroep"), QStringLiteral("prijs"),   QStringLiteral("btw")};
    EXPECT_EQ(tab->mapping(), guessed);
    EXPECT_EQ(screen.property(QStringLiteral("import-mapping-recordnummer-box"), "currentText").toString(),
              QStringLiteral("— geen —"));
    EXPECT_EQ(screen.property(QStringLiteral("import-mapping-omzetgroep-box"), "currentText").toString(),
              QStringLiteral("omzetgroep"));
    EXPECT_TRUE(screen.property(QStringLiteral("import-next-check"), "enabled").toBool());
    screen.saveScreenshot(QStringLiteral("import-step2-wide"));

    ASSERT_TRUE(screen.click(QStringLiteral("import-next-check")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-3")); }));
    // The row of the last line is awaited before any status is read, so the list is complete by
    // then. It is looked up and not required to be in view, as it may lie below the edge.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("import-row-status-9")) != nullptr; }));
    EXPECT_EQ(statusOf(screen, 2), QStringLiteral("Nieuw"));
    EXPECT_EQ(statusOf(screen, 4), QStringLiteral("Nieuw"));
    EXPECT_EQ(statusOf(screen, 6), QStringLiteral("Overgeslagen (bestaat al)"));
    EXPECT_EQ(statusOf(screen, 7), QStringLiteral("Dubbel in bestand"));
    EXPECT_EQ(statusOf(screen, 8), QStringLiteral("BTW \"7\" niet herkend."));
    EXPECT_EQ(statusOf(screen, 9), QStringLiteral("Omzetgroep \"Onbekend\" bestaat niet."));
    ASSERT_TRUE(tab->checkedRows().has_value());
    EXPECT_EQ((*tab->checkedRows())[2].bestaandArtikelId, oldId);
    EXPECT_EQ((*tab->checkedRows())[1].artikelNaam, QStringLiteral("Tosti ham\n kaas"));
    EXPECT_EQ(screen.property(QStringLiteral("import-count-nieuw"), "text").toString(), QStringLiteral("2"));
    EXPECT_EQ(screen.property(QStringLiteral("import-count-fout"), "text").toString(), QStringLiteral("2"));
    EXPECT_EQ(screen.property(QStringLiteral("import-run"), "text").toString(),
              QStringLiteral("Importeer 2 artikel(en)"));
    screen.saveScreenshot(QStringLiteral("import-step3-wide"));

    ASSERT_TRUE(screen.click(QStringLiteral("import-overwrite")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("import-row-status-6"), "text",
                                       QStringLiteral("Wordt overschreven")));
    EXPECT_EQ(screen.property(QStringLiteral("import-run"), "text").toString(),
              QStringLiteral("Importeer 3 artikel(en)"));
    ASSERT_TRUE(screen.click(QStringLiteral("import-run")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-4")); }, 10000));
    EXPECT_EQ(screen.property(QStringLiteral("import-result"), "text").toString(),
              QStringLiteral("2 nieuw aangemaakt, 1 bijgewerkt."));
    EXPECT_FALSE(screen.isShown(QStringLiteral("import-failure-header")));
    screen.saveScreenshot(QStringLiteral("import-step4-wide"));

    // The overwritten article: name, price and rate from the file, active again; colour and member price
    // kept.
    const auto stored = reg->db.run([&](AppDatabase& d) {
        // The article and its prices are read within one database job and returned by value, so
        // nothing outside refers to the database.
        return std::make_pair(ProductRepository(d).findById(oldId),
                              ProductPriceRepository(d).listActiveOf(QStringList{oldId}, 10).value(oldId));
    });
    ASSERT_TRUE(stored.first.has_value());
    EXPECT_EQ(stored.first->name, QStringLiteral("Cola zero"));
    EXPECT_TRUE(stored.first->isActive);
    EXPECT_FALSE(stored.first->deletedAt.has_value());
    EXPECT_EQ(stored.first->accentColorArgb, 0xFF3366CC);
    // The barcode is also found in the article's sku field, and it is unchanged by the overwrite.
    EXPECT_EQ(stored.first->sku, QStringLiteral("8712000000017"));
    // An article's prices are separate rows. The member price is recognized by its type and the
    // standard price by the default flag, so the order of the rows doesn't matter.
    std::optional<qint64> member, standard;
    for (const ProductPriceEntry& price : stored.second) {
        if (price.priceType == QLatin1String("member"))
            member = price.priceCents;
        if (price.isDefault)
            standard = price.priceCents;
    }
    // The file has no member price and 199 is still there, while the standard price went from 250
    // to the file's 2.80.
    EXPECT_EQ(member, 199);
    EXPECT_EQ(standard, 280);
    // The new pils stored with its barcode, price and rate (it sorts after the 450 fillers, so it is not in
    // the page's first 400 rows).
    struct StoredPils {
        QString taxRateId;
        QStringList barcodes;
        std::optional<qint64> priceCents;
    };
    // The return type is written out because the lambda returns both an empty optional and a
    // StoredPils, from which it can't be deduced.
    const std::optional<StoredPils> pils = reg->db.run([](AppDatabase& d) -> std::optional<StoredPils> {
        // The import gives the new article its id, so the test can only find it by name.
        const std::optional<schema::Product> row = schema::productsTable().selectOne(
            d.connection(), "WHERE \"name\" = ?", QStringLiteral("Nieuwe Pils"));
        if (!row)
            return std::nullopt;
        StoredPils out{row->taxRateId, {}, std::nullopt};
        for (const ProductBarcodeEntry& barcode : ProductBarcodeRepository(d).listActive(row->id))
            out.barcodes << barcode.barcode;
        for (const ProductPriceEntry& price :
             ProductPriceRepository(d).listActiveOf(QStringList{row->id}, 10).value(row->id))
            if (price.isDefault)
                out.priceCents = price.priceCents;
        return out;
    });
    ASSERT_TRUE(pils.has_value());
    EXPECT_EQ(pils->barcodes, QStringList{QStringLiteral("8712000000024")});
    EXPECT_EQ(pils->priceCents, 320);
    // The file says "21%". The import takes the percent sign, unlike parseTaxPercentToBps, which
    // refuses it.
    EXPECT_EQ(pils->taxRateId, highId);

    // Starting again returns to the first step and clears the column choices, so they can't carry
    // over to a file with other columns.
    ASSERT_TRUE(screen.click(QStringLiteral("import-again")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-choose-file")); }));
    EXPECT_EQ(tab->mapping(), ProductImportMapping{});
}

TEST_F(ImportProductsTabScreenTest, ALatin1FileReadsRightOnANarrowWindow) {
    ASSERT_TRUE(venquil::testing::runToEnd(controller().load(false)));
    const QString group = state().groups.front().name;
    // The accented bytes are not valid UTF-8, so the name reads right only if the reader falls
    // back to Latin-1. The literal is split after \xe9 because the following "e" is a hex digit
    // and would be taken into the escape. The header's semicolon is part of a column name, while
    // the comma is the separator.
    const QByteArray csv = QByteArray("Artikelnaam;x,Groep,Price,VAT\r\n") +
                           "Cr\xe8me br\xfbl\xe9"
                           "e,\"" +
                           group.toLatin1() + "\",\"6,50\",9%\r\n";
    QmlScreenHarness screen(QSize(480, 900));
    ImportProductsTabModel* tab = openImport(screen, ChosenCsvFile{QStringLiteral("dessert.csv"), csv});
    ASSERT_NE(tab, nullptr);
    screen.saveScreenshot(QStringLiteral("import-step1-narrow"));
    ASSERT_TRUE(screen.click(QStringLiteral("import-choose-file")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-2")); }));
    // "Artikelnaam;x" is no guess: the name has no column and the check waits for it.
    EXPECT_FALSE(tab->mapping()[0].has_value());
    // The check can't start without a column for the name. Once that one is chosen the button is
    // enabled, so "Groep", "Price" and "VAT" were recognized on their own.
    EXPECT_FALSE(screen.property(QStringLiteral("import-next-check"), "enabled").toBool());
    tab->setMapping(QStringLiteral("naam"), QStringLiteral("Artikelnaam;x"));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("import-next-check"), "enabled", true));
    screen.saveScreenshot(QStringLiteral("import-step2-narrow"));
    // The file line wraps on a narrow window: the button may be below the edge, as an operator finds it.
    ASSERT_TRUE(screen.swipeIntoView(QStringLiteral("import-next-check")));
    ASSERT_TRUE(screen.click(QStringLiteral("import-next-check")));
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.find(QStringLiteral("import-row-status-2")) != nullptr; }));
    EXPECT_EQ(statusOf(screen, 2), QStringLiteral("Nieuw"));
    // The size is asserted before front() is used, which would be undefined on an empty list.
    ASSERT_EQ(tab->checkedRows()->size(), 1u);
    EXPECT_EQ(tab->checkedRows()->front().artikelNaam, QStringLiteral("Crème brûlée"));
    // The quoted "6,50" stays one field in spite of its comma and becomes 650 cents.
    EXPECT_EQ(tab->checkedRows()->front().prijsCents, 650);
    // No row matches an existing article, so there is nothing to overwrite and the choice is not
    // offered.
    EXPECT_FALSE(screen.isShown(QStringLiteral("import-overwrite")));
    screen.saveScreenshot(QStringLiteral("import-step3-narrow"));
    ASSERT_TRUE(screen.click(QStringLiteral("import-run")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-4")); }, 10000));
    EXPECT_EQ(screen.property(QStringLiteral("import-result"), "text").toString(),
              QStringLiteral("1 nieuw aangemaakt, 0 bijgewerkt."));
    screen.saveScreenshot(QStringLiteral("import-step4-narrow"));
    // The test does not load the list again itself, so finding the dessert shows that the import
    // refreshed it. This test has its own register without the fillers, so the article is within
    // the loaded part.
    EXPECT_TRUE(std::any_of(state().products.begin(), state().products.end(), [](const AdminProductRow& r) {
        return r.name == QStringLiteral("Crème brûlée");
    }));
}

// The thousands separator is a dot, so 20000 reads "20.000", and the numbers below a thousand stay
// as they are.
TEST(ImportProgressTextTest, CountsWithDutchThousandsSeparators) {
    EXPECT_EQ(importProgressText(0, 12), QStringLiteral("Importeren\u2026 0 van 12"));
    EXPECT_EQ(importProgressText(400, 20000), QStringLiteral("Importeren\u2026 400 van 20.000"));
}

TEST_F(ImportProductsTabScreenTest, ALargeFileImportsInBatchesWhileTheTabShowsHowFarItIs) {
    ASSERT_TRUE(venquil::testing::runToEnd(controller().load(false)));
    const QString group = state().groups.front().name;
    // One full batch and a remainder of 50 make two batches, which gives one moment half-way to
    // look at. The texts expected below have no thousands dot, so the total has to stay below
    // 1000.
    const int rows = static_cast<int>(ArticleManagementController::kImportBatchRows) + 50;
    // The price's cents run from 00 to 99 and are padded to two digits: row 7 costs 1.07 and not
    // 1.7. The rows have no barcode.
    QByteArray csv = "naam,omzetgroep,prijs,btw\n";
    for (int i = 0; i < rows; ++i)
        csv += QStringLiteral("Partij %1,%2,1.%3,21\n")
                   .arg(i)
                   .arg(group)
                   .arg(i % 100, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    // The same file is imported twice into one database. Without barcodes no row is matched to the
    // articles of the first round, so both rounds report all rows as new.
    for (const auto& [size, name] :
         {std::pair{QSize(1280, 720), "wide"}, std::pair{QSize(480, 1200), "narrow"}}) {
        SCOPED_TRACE(name);
        QmlScreenHarness screen(size);
        ImportProductsTabModel* tab = openImport(screen, ChosenCsvFile{QStringLiteral("partij.csv"), csv});
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(screen.click(QStringLiteral("import-choose-file")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-2")); }));
        ASSERT_TRUE(screen.click(QStringLiteral("import-next-check")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-3")); }, 10000));
        // Progress belongs to a running import, so the bar is still absent while the rows are
        // merely checked.
        EXPECT_FALSE(screen.isShown(QStringLiteral("import-progress")));

        // After the first batch the database worker is held, so the tab shows the import half-way while its
        // event loop runs on.
        QPromise<void> gate;
        gate.start();
        // Also on a failing check: a held worker would never let the test end.
        const auto release = qScopeGuard([&] {
            // On the normal path the gate has already been finished further down, so the guard
            // steps in only when a failed check leaves the test early.
            if (!gate.future().isFinished())
                gate.finish();
        });
        QStringList seen;
        bool held = false;
        QObject watcher; // ends the connection before the locals it uses
        QObject::connect(tab, &ImportProductsTabModel::changed, &watcher, [&] {
            // The model also reports changes outside the import, and those must not add texts to
            // the list.
            if (!tab->busy())
                return;
            // Several changes can come with the same text, so a text is noted only when it differs
            // from the last one. That keeps the exact comparison at the end possible.
            if (seen.isEmpty() || seen.back() != tab->progressText())
                seen << tab->progressText();
            // A value above 0 means that the first batch is done. The flag makes sure the worker
            // is blocked once, not again at the next change.
            if (!held && tab->progressValue() > 0) {
                held = true;
                // The waiting job occupies the database worker, so the second batch queues behind
                // it while the screen's own thread keeps running. The future is captured by value,
                // and the lambda is mutable because waitForFinished is not a const member.
                [[maybe_unused]] auto holding = reg->db.database().run(
                    [wait = gate.future()](AppDatabase&) mutable { wait.waitForFinished(); });
            }
        });
        ASSERT_TRUE(screen.click(QStringLiteral("import-run")));
        const QString halfway = QStringLiteral("Importeren\u2026 %1 van %2")
                                    .arg(ArticleManagementController::kImportBatchRows)
                                    .arg(rows);
        // When this fails, the text now shown and the texts seen so far are printed, which tells
        // whether the import stood still or ran past the half-way point.
        ASSERT_TRUE(screen.waitForProperty(QStringLiteral("import-progress-text"), "text", halfway, 30000))
            << screen.property(QStringLiteral("import-progress-text"), "text").toString().toStdString()
            << " / " << seen.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(screen.isShown(QStringLiteral("import-progress")));
        // The button is off while the import runs, so a second click can't start the same import
        // again.
        EXPECT_FALSE(screen.property(QStringLiteral("import-run"), "enabled").toBool());
        // The bar works with a fraction from 0 to 1, here the rows of one batch over the total,
        // compared with a small tolerance because it is a floating-point value.
        EXPECT_NEAR(screen.property(QStringLiteral("import-progress-bar"), "value").toDouble(),
                    static_cast<double>(ArticleManagementController::kImportBatchRows) / rows, 1e-9);
        screen.saveScreenshot(QStringLiteral("import-progress-") + QString::fromLatin1(name));
        // The worker must be let go before the last step is awaited, since the second batch can't
        // run until then.
        gate.finish();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-4")); }, 30000));
        EXPECT_EQ(screen.property(QStringLiteral("import-result"), "text").toString(),
                  QStringLiteral("%1 nieuw aangemaakt, 0 bijgewerkt.").arg(rows));
        // The list has to match exactly: the start, the half-way point and the full count, the
        // last one reported while the tab is still busy.
        EXPECT_EQ(seen, (QStringList{QStringLiteral("Importeren\u2026 0 van %1").arg(rows), halfway,
                                     QStringLiteral("Importeren\u2026 %1 van %1").arg(rows)}));
    }
}

// The platform file dialog (the screen's own chooser): a file chosen in a folder is read through it, and
// the next choice, also on a page built anew over the same database as after a restart, opens there.
TEST_F(ImportProductsTabScreenTest, TheFileDialogOpensInTheFolderOfTheLastFile) {
    ASSERT_TRUE(venquil::testing::runToEnd(controller().load(false)));
    const QString group = state().groups.front().name;
    // The folder is removed together with this object, so it lives outside the loop and serves
    // both rounds.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("leverancier"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/prijslijst.csv");
    {
        // The inner block closes the file and so writes it out before the dialog or the import
        // looks at it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("naam,omzetgroep,prijs,btw\nKoffie," + group.toUtf8() + ",2.50,9\n");
    }
    // The dialog is looked up by name on each call, because every round builds a new one. Without
    // a dialog the helper gives an empty address, which equals no real folder.
    const auto dialogFolder = [](QmlScreenHarness& screen) {
        QObject* dialog = screen.findObject(QStringLiteral("import-file-dialog"));
        return dialog ? dialog->property("currentFolder").toUrl() : QUrl();
    };
    const auto dialogShown = [](QmlScreenHarness& screen) {
        QObject* dialog = screen.findObject(QStringLiteral("import-file-dialog"));
        return dialog && dialog->property("visible").toBool();
    };
    // The order of the rounds matters: the wide one starts with nothing stored and leaves the
    // folder behind, and the narrow one expects to open there.
    for (const auto& [size, name] :
         {std::pair{QSize(1280, 720), "wide"}, std::pair{QSize(699, 720), "narrow"}}) {
        SCOPED_TRACE(name);
        // A new page each round: the folder comes from the database, not from the last page.
        page = std::make_unique<PosShellPageState>(*reg->session, false);
        QmlScreenHarness screen(size);
        ImportProductsTabModel* tab = openImport(screen, std::nullopt);
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(screen.click(QStringLiteral("import-choose-file")));
        ASSERT_TRUE(screen.waitFor([&] { return dialogShown(screen); }));
        // The name is a plain character pointer. The string_view makes this compare the text and
        // not the addresses.
        if (std::string_view(name) == "wide") {
            // Nothing stored yet: the dialog's own choice.
            EXPECT_NE(dialogFolder(screen), QUrl::fromLocalFile(folder));
        } else {
            EXPECT_EQ(dialogFolder(screen), QUrl::fromLocalFile(folder));
            screen.settle();
            screen.saveScreenshot(QStringLiteral("import-file-dialog-last-folder-narrow"));
        }
        // The operator goes to the folder and picks the file.
        QObject* dialog = screen.findObject(QStringLiteral("import-file-dialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder)));
        // The folder's listing loads on its own thread and may replace its first delegate meanwhile: a
        // click that found no delegate clicked nothing, so it is tried again.
        ASSERT_TRUE(screen.waitFor([&] { return screen.click(QStringLiteral("fileDialogDelegate0")); }));
        // Calling the dialog's accept takes the place of its open button, whose looks depend on
        // the dialog style in use.
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-step-2")); }))
            << dialog->property("selectedFile").toUrl().toString().toStdString();
        EXPECT_EQ(screen.property(QStringLiteral("import-file-line"), "text").toString(),
                  QStringLiteral("Bestand: prijslijst.csv (1 rijen, gescheiden door komma)"));
        // The folder is stored as a plain path and not as a file address, and it is read back
        // under the key the tab itself uses.
        const std::optional<QString> stored =
            reg->db.run([](AppDatabase& d) { return PosLocalKvRepository(d).getString(importFolderKey()); });
        EXPECT_EQ(stored, std::optional<QString>(folder));

        // Another file from the same tab opens in that folder.
        ASSERT_TRUE(screen.click(QStringLiteral("import-other-file")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("import-choose-file")); }));
        ASSERT_TRUE(screen.click(QStringLiteral("import-choose-file")));
        ASSERT_TRUE(screen.waitFor([&] { return dialogShown(screen); }));
        EXPECT_EQ(dialogFolder(screen), QUrl::fromLocalFile(folder));
        if (std::string_view(name) == "wide") {
            screen.settle();
            screen.saveScreenshot(QStringLiteral("import-file-dialog-last-folder-wide"));
        }
        // The same dialog object serves the second choice, so the pointer found earlier still
        // holds. Rejecting it ends the waiting choice, and the tab stays at its first step.
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "reject"));
        ASSERT_TRUE(screen.waitFor([&] { return !dialogShown(screen); }));
        EXPECT_TRUE(screen.isShown(QStringLiteral("import-choose-file")));
    }
}

// The tab waits on its open file dialog; when the dialog goes, the choice ends without a file and the tab
// stays at the choice; when the page goes, the wait ends with it and the tab's waiting work is freed.
TEST_F(ImportProductsTabScreenTest, AnOpenFileDialogsWaitEndsWhenTheDialogOrThePageGoes) {
    // Both ways of losing the dialog must end the wait, but they leave different things behind: a
    // page that still works in the first round, nothing at all in the second.
    for (const bool pageGoes : {false, true}) {
        SCOPED_TRACE(pageGoes ? "the page goes" : "the dialog goes");
        page = std::make_unique<PosShellPageState>(*reg->session, false);
        // The screen is held by pointer so that the second round can destroy it in the middle of
        // the test.
        auto screen = std::make_unique<QmlScreenHarness>();
        ImportProductsTabModel* tab = openImport(*screen, std::nullopt);
        ASSERT_NE(tab, nullptr);
        // The tab's own chooser is fetched before it is replaced, because the relay has to pass
        // the question on to it for the real dialog to open.
        auto* own = qobject_cast<QmlCsvFileChooser*>(tab->chooserObject());
        ASSERT_NE(own, nullptr);
        auto relay = std::make_shared<RelayedChoice>(*own);
        // A weak pointer watches the relay without keeping it alive. A shared one here would make
        // the check on its release fail.
        const std::weak_ptr<RelayedChoice> held = relay;
        const auto ended = relay->ended();
        // The test gives its share away, so from here the tab and its waiting choice are what keep
        // the relay alive.
        tab->setChooser(std::move(relay));
        ASSERT_TRUE(screen->click(QStringLiteral("import-choose-file")));
        QObject* dialog = screen->findObject(QStringLiteral("import-file-dialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(screen->waitFor([&] { return dialog->property("visible").toBool(); }));
        // The dialog is open and the choice has not ended, which shows that the result seen later
        // comes from the removal.
        EXPECT_FALSE(ended->has_value());
        if (pageGoes) {
            // The screen goes first because its QML items use the page, and the page is freed
            // after it.
            screen.reset();
            page.reset();
            // The tab is gone and so is its waiting choice (which held the relay).
            EXPECT_TRUE(held.expired());
        } else {
            // The dialog is deleted outright, without an accept or a reject, so the chooser has to
            // notice its disappearance by itself.
            delete dialog;
            EXPECT_TRUE(screen->waitFor([&] { return ended->has_value(); }));
            EXPECT_TRUE(screen->isShown(QStringLiteral("import-choose-file")));
            // A choice that ends without a file is treated as a cancel, so no error appears.
            EXPECT_FALSE(screen->isShown(QStringLiteral("import-error")));
        }
        // In both rounds the wait was resumed with "no file" instead of being dropped half-way,
        // which would have left this empty. The result can be read after the page is gone because
        // the test holds its own share.
        EXPECT_EQ(*ended, std::optional<bool>(false));
    }
}

TEST_F(ImportProductsTabScreenTest, FilesWithoutContentOrDataStayAtTheChoice) {
    QmlScreenHarness screen;
    // A file name without content stands for a file that was chosen but could not be read. It
    // gives an error, unlike a cancelled choice, which gives no file at all.
    ImportProductsTabModel* tab = openImport(screen, ChosenCsvFile{QStringLiteral("weg.csv"), std::nullopt});
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(screen.click(QStringLiteral("import-choose-file")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("import-error"), "text",
                                       QStringLiteral("Kon het bestand niet lezen.")));
    // A header followed by blank lines has no data rows, so it gets its own message. The new
    // chooser also shows that the tab accepts another try after an error.
    tab->setChooser(
        std::make_shared<GivenFile>(ChosenCsvFile{QStringLiteral("leeg.csv"), QByteArray("naam\n\n")}));
    ASSERT_TRUE(screen.click(QStringLiteral("import-choose-file")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("import-error"), "text",
                                       QStringLiteral("Bestand heeft geen koprij of geen gegevensrijen.")));
    // After both errors the button is still there, so the operator can choose another file
    // straight away.
    EXPECT_TRUE(screen.isShown(QStringLiteral("import-choose-file")));
    screen.saveScreenshot(QStringLiteral("import-step1-error"));
}

} // namespace import_products_tab_screen_test
