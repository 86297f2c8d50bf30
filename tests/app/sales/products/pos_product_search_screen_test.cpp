// The product search on the sales page, typed on a physical keyboard: a space between two words stays in
// the field while the first word is searched, and the results show whole names with the code under them.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "core/domain/catalogue/product_barcode_entry.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "support/qml_screen_harness.h"
#include "support/sales_fixtures.h"

#include <QQuickItem>
#include <QQuickView>

#include <utility>

namespace pos_product_search_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The page is a required property, so this wrapper only loads when loadInline passes it in under
// the name thePage; renaming one side means renaming the other.
const QByteArray kPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                               "    required property PosShellPageState thePage\n"
                               "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";

// Five sizes of spareribs that differ only at the end of their names, each with a barcode, and a water.
const std::pair<const char*, const char*> kArticles[] = {
    {"p-ribs-250", "Spareribs 250 gram"},  {"p-ribs-400", "Spareribs 400 gram"},
    {"p-ribs-600", "Spareribs 600 gram"},  {"p-ribs-half", "Spareribs half rek"},
    {"p-ribs-heel", "Spareribs heel rek"}, {"p-spa-rood", "Spa rood"}};

// The counter n feeds both the price and the barcode, so no two articles share either: the first
// gets 1250 and 8712345671000, the sixth 1750 and 8712345671005.
void seedArticles(AppDatabase& d) {
    int n = 0;
    for (const auto& [id, name] : kArticles) {
        ProductEntry product =
            venquil::testing::sampleProduct(QString::fromLatin1(id), QString::fromLatin1(name));
        product.taxRateId = QStringLiteral("tax-low");
        product.revenueGroupId = QStringLiteral("rev-food");
        product.showOnMainGrid = true;
        venquil::testing::seedProduct(d, product);
        ProductPriceEntry price =
            venquil::testing::samplePrice(QStringLiteral("price-") + product.id, product.id,
                                          QStringLiteral("default"), 1250 + 100 * n, true);
        price.locationId = venquil::testing::kSalesLocation;
        venquil::testing::seedPrice(d, price);
        ProductBarcodeEntry code;
        code.id = QStringLiteral("bc-") + product.id;
        code.productId = product.id;
        code.tenantId = venquil::testing::kSalesTenant;
        // Nine fixed digits and the four of 1000 + n make the thirteen of an ean13. The fixed part
        // is the prefix that the check on the code text looks for.
        code.barcode = QStringLiteral("871234567%1").arg(1000 + n);
        code.barcodeType = QStringLiteral("ean13");
        code.createdAt = code.updatedAt = QDateTime::currentDateTimeUtc();
        ProductBarcodeRepository(d).create(code);
        ++n;
    }
}

// Returns void because a failing ASSERT leaves the function with a plain return. That ends only
// this helper, which is why it is the last call in both tests.
void typeTheSearchOnAPhysicalKeyboard(QSize size) {
    SalesRegister reg(QStringLiteral("device-1"), seedArticles);
    reg.initialize();
    reg.signIn();
    PosShellPageState page(*reg.session, true);
    // The waits on the query read through this reference, so it has to follow the controller's
    // state as it changes; a snapshot would keep the old query and they would time out.
    const PosShellState& state = reg.controller().state();
    QmlScreenHarness screen(size);
    ASSERT_TRUE(screen.loadInline(kPageSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();
    ASSERT_TRUE(reg.waitUntilPageShows(screen, "pos-sales-layout"));
    const QString field = QStringLiteral("product-search-field");
    const QString shot = QString::number(size.width());

    // "spa" and a space: the first word is searched, the space stays in the field.
    ASSERT_TRUE(screen.typeText(field, QStringLiteral("spa ")));
    ASSERT_TRUE(screen.waitFor([&] { return state.searchQuery() == QStringLiteral("spa"); }));
    // All six names begin with "spa", so all six are expected as results. The state can be ahead
    // of the rows on screen, hence a second wait. On failure the message lists the ids found,
    // which tells a wrong search from a row that was not drawn.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("search-result-p-ribs-heel")); }))
        << [&] {
               QStringList names;
               for (const PosProductView& product : state.searchResults())
                   names << product.id;
               return names.join(QLatin1Char(' ')).toStdString();
           }();
    screen.settle();
    // Read after settling, so a trimmed query written back into the field would show here as "spa"
    // without its space.
    EXPECT_EQ(screen.property(field, "text").toString(), QStringLiteral("spa "));

    // Each size reads in full, its barcode under it.
    for (const auto& [id, name] : kArticles) {
        const QString row = QStringLiteral("search-result-") + QString::fromLatin1(id);
        ASSERT_TRUE(screen.isShown(row)) << id;
        EXPECT_EQ(screen.property(row + QStringLiteral("-name"), "text").toString(),
                  QString::fromLatin1(name));
        // An elided Text still reports its full string in text, so the comparison above cannot
        // notice a name that is cut off; truncated can.
        EXPECT_FALSE(screen.property(row + QStringLiteral("-name"), "truncated").toBool()) << id;
        EXPECT_FALSE(screen.property(row + QStringLiteral("-code"), "truncated").toBool()) << id;
        EXPECT_TRUE(
            screen.property(row + QStringLiteral("-code"), "text").toString().startsWith("871234567"));
    }
    screen.saveScreenshot(QStringLiteral("product_search_results_") + shot);

    // The second word follows the space: "spa rood" finds the water alone.
    screen.typeKeys(QStringLiteral("rood"));
    ASSERT_TRUE(screen.waitFor([&] { return state.searchQuery() == QStringLiteral("spa rood"); }))
        << state.searchQuery().toStdString();
    // The keys were sent without naming a field, so this also shows that the field still took
    // input with the results open. A lost space would read "sparood".
    EXPECT_EQ(screen.property(field, "text").toString(), QStringLiteral("spa rood"));
    // An ASSERT, because first() on the next line needs a list that is not empty.
    ASSERT_EQ(state.searchResults().size(), 1);
    EXPECT_EQ(state.searchResults().first().id, QStringLiteral("p-spa-rood"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("search-result-p-spa-rood")); }));
    screen.saveScreenshot(QStringLiteral("product_search_two_words_") + shot);
    // Only messages that name one of these two components fail the test; other QML warnings do
    // not.
    EXPECT_FALSE(screen.errors().contains(QStringLiteral("PosSearchResultsDropdown")) ||
                 screen.errors().contains(QStringLiteral("PosTopBar")))
        << screen.errors().toStdString();
}

TEST(PosProductSearchScreen, ASpaceTypedBetweenWordsStaysAndWholeNamesShowWide) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    typeTheSearchOnAPhysicalKeyboard(QSize(1280, 720));
}

// The height stays 720, so the two tests differ in width alone, and the width in the screenshot
// names keeps one run from overwriting the other's pictures.
TEST(PosProductSearchScreen, ASpaceTypedBetweenWordsStaysAndWholeNamesShowNarrow) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    typeTheSearchOnAPhysicalKeyboard(QSize(699, 720));
}

} // namespace pos_product_search_screen_test
