// The allergen icons, picker and the bill panel's indicator: icon faces and rows, the picker's toggles, the
// indicator's loads (once per change, late answers dropped, failures keeping the previous icons) and the
// indicator on screen over a real sales session on the example shop.

#include "app/controls/allergen_indicator.h"
#include "app/controls/allergen_views.h"
#include "app/pos_shell/pos_shell_controller_fixture.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QDir>
#include <QImage>
#include <QPromise>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace allergen_controls_test {

using venquil::pos_shell_controller_fixture::ExampleShopController;
using venquil::testing::QmlScreenHarness;

// Fills in just the line id and the product id, the two fields these tests vary. A line without a
// product is made by passing std::nullopt.
PosOrderLineView lineOf(const QString& id, const std::optional<QString>& productId) {
    PosOrderLineView line;
    line.id = id;
    line.productId = productId;
    return line;
}

// Icon images for a few codes in a folder of the test's own.
class AllergenAssets {
public:
    explicit AllergenAssets(const QStringList& codes) {
        QDir(_dir.path()).mkpath(QStringLiteral("assets/allergens"));
        for (const QString& code : codes) {
            QImage image(40, 40, QImage::Format_ARGB32);
            image.fill(QColor(0xFFE0A030));
            image.save(QDir(_dir.path()).filePath(QStringLiteral("assets/allergens/") + code + ".png"));
        }
        // The roots are shared by the whole program, so while this object lives icon lookups see
        // the generated files and nothing from the default folders. That is what lets a test treat
        // a code without a file as not delivered.
        setAllergenAssetRoots({_dir.path()});
    }
    // An empty list brings back the default roots. The destructor body runs before _dir is
    // destroyed, so the lookup no longer points at the folder when it is deleted.
    ~AllergenAssets() { setAllergenAssetRoots({}); }

private:
    QTemporaryDir _dir;
};

TEST(AllergenViews, IconFacesFollowTheCatalogueAndTheImages) {
    AllergenAssets assets({"gluten"});
    struct Case {
        const char* code;
        bool imageFailed;
        AllergenIconFace face;
    };
    // The faces depend on the catalogue first and on the files second. " Gluten " shows that
    // spaces and capitals are ignored, "ei" has a drawn face that needs no file, and "kaas" is not
    // a catalogue code and so gets an empty face rather than a warning.
    const Case cases[] = {
        {"gluten", false, AllergenIconFace::image},  {" Gluten ", false, AllergenIconFace::image},
        {"gluten", true, AllergenIconFace::warning}, // the image would not load
        {"melk", false, AllergenIconFace::warning},  // no image file delivered
        {"ei", false, AllergenIconFace::egg},        {"kaas", false, AllergenIconFace::empty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allergenIconFace(QString::fromUtf8(c.code), c.imageFailed), c.face) << c.code;
    EXPECT_TRUE(allergenIconSource("gluten").isLocalFile());
    EXPECT_TRUE(allergenIconSource("gluten").toLocalFile().endsWith("assets/allergens/gluten.png"));
    EXPECT_TRUE(allergenIconSource("melk").isEmpty());
    EXPECT_TRUE(allergenIconSource("ei").isEmpty());
}

TEST(AllergenViews, TheProgramCarriesAnImageForEveryAllergenThatHasOne) {
    // No folder of the test's own: the default roots, of which the program's built-in icons are the last.
    setAllergenAssetRoots({});
    for (const AllergenDef& def : AllergenCatalog::all()) {
        const QUrl source = allergenIconSource(def.code);
        // Catalogue entries marked as having no image must also give no source, so that the flag
        // and the delivered icons cannot drift apart unnoticed.
        if (!def.hasImage) {
            EXPECT_TRUE(source.isEmpty()) << def.code.toStdString();
            continue;
        }
        ASSERT_FALSE(source.isEmpty()) << def.code.toStdString();
        EXPECT_EQ(allergenIconFace(def.code, false), AllergenIconFace::image) << def.code.toStdString();
        // QImage reads built-in files by a path that starts with a colon, not by URL, so the URL's
        // path is put behind one. Loading the image proves that the file can be decoded, which a
        // non-empty source alone does not.
        const QImage image(QStringLiteral(":") + source.path());
        EXPECT_FALSE(image.isNull()) << source.toString().toStdString();
    }
}

TEST(AllergenViews, RowsKeepCatalogueCodesInOrderAndThePickerReportsTheNewSet) {
    // Four codes go in and two come out: the unknown one and the second melk are dropped, and
    // gluten moves ahead of melk because the catalogue decides the order.
    EXPECT_EQ(allergenRowCodes({"melk", "onbekend", "gluten", "melk"}), QStringList({"gluten", "melk"}));
    EXPECT_TRUE(allergenRowCodes({"onbekend"}).isEmpty());
    EXPECT_EQ(allergenLabel("sulfiet"), QString::fromUtf8("Sulfiet (SO\u2082)"));

    // Ticking a code appends it to the selection as it stands, without sorting. Ticking one that
    // is already there, as in the third case, must not add a duplicate.
    EXPECT_EQ(allergenPickerToggled({"melk"}, "ei", true), QStringList({"melk", "ei"}));
    EXPECT_EQ(allergenPickerToggled({"melk", "ei"}, "melk", false), QStringList({"ei"}));
    EXPECT_EQ(allergenPickerToggled({"ei"}, "ei", true), QStringList({"ei"}));

    // The chips cover the catalogue in its own order, whatever is selected. The object names
    // checked here are the ones the picker's screen test uses to find chips.
    const QVariantList chips = AllergenViews().pickerChips({"ei"});
    ASSERT_EQ(chips.size(), 14);
    EXPECT_EQ(chips[0].toMap()["objectName"].toString(), "allergen-chip-gluten");
    EXPECT_EQ(chips[2].toMap()["code"].toString(), "ei");
    EXPECT_TRUE(chips[2].toMap()["selected"].toBool());
    EXPECT_FALSE(chips[0].toMap()["selected"].toBool());
}

TEST(AllergenIndicatorRules, ProductIdsAreDistinctSortedAndCodesJoinedInCatalogueOrder) {
    // Lines b, none, a, b become a, b. Sorting and removing duplicates gives orders with the same
    // products the same list, so line order and quantity make no difference to it.
    EXPECT_EQ(allergenIndicatorProductIds(
                  {lineOf("1", "p-b"), lineOf("2", std::nullopt), lineOf("3", "p-a"), lineOf("4", "p-b")}),
              QStringList({"p-a", "p-b"}));
    // Codes of several products are merged into one row: gluten occurs in both products but
    // appears once, and the unknown code is left out.
    EXPECT_EQ(allergenIndicatorProductCodes({{"p-a", {"melk", "gluten"}}, {"p-b", {"gluten", "onbekend"}}}),
              QStringList({"gluten", "melk"}));
}

// Answers each load only when the test says so, in any order.
class ControlledSource : public AllergenIndicatorSource {
public:
    // Keeps what was asked together with the promise behind the future that the model received, so
    // a test can check the request and settle it later. The promise is held by shared pointer
    // because QPromise cannot be copied.
    struct ProductLoad {
        QStringList ids;
        std::shared_ptr<QPromise<std::map<QString, QStringList>>> promise;
    };
    struct CustomerLoad {
        QString id;
        std::shared_ptr<QPromise<AllergenCustomerField>> promise;
    };
    // Requests are stored in the order they were made, so an index names a particular request and
    // the size tells how many loads were started.
    std::vector<ProductLoad> productLoads;
    std::vector<CustomerLoad> customerLoads;

    QFuture<std::map<QString, QStringList>> loadCodesForProducts(const QStringList& ids) override {
        auto promise = std::make_shared<QPromise<std::map<QString, QStringList>>>();
        // Starting the promise without a result leaves the future running, which is how the model
        // sees a load that is still under way.
        promise->start();
        productLoads.push_back({ids, promise});
        return promise->future();
    }
    QFuture<AllergenCustomerField> loadCustomerAllergens(const QString& id) override {
        auto promise = std::make_shared<QPromise<AllergenCustomerField>>();
        promise->start();
        customerLoads.push_back({id, promise});
        return promise->future();
    }

    static void answer(ProductLoad& load, std::map<QString, QStringList> codes) {
        // The result has to be added before finish(), because a finished promise accepts no more
        // results.
        load.promise->addResult(std::move(codes));
        load.promise->finish();
    }
    static void answer(CustomerLoad& load, AllergenCustomerField field) {
        load.promise->addResult(std::move(field));
        load.promise->finish();
    }
    static void fail(ProductLoad& load) {
        // The error travels through the future, as it would from a load that fails midway, instead
        // of being thrown at the moment of the request.
        load.promise->setException(std::make_exception_ptr(std::runtime_error("schijf vol")));
        load.promise->finish();
    }
};

class AllergenIndicatorModelTest : public ::testing::Test {
protected:
    // The source is declared before the model, so it exists when it is handed over here and
    // outlives the model when the fixture is torn down.
    AllergenIndicatorModelTest() { model.setSource(source); }
    // Lets answers that are delivered through the event loop reach the model. It serves the cases
    // where nothing should change, since there is then no condition to wait for; those tests add a
    // short wait for stragglers.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<ControlledSource> source = std::make_shared<ControlledSource>();
    PosAllergenIndicatorModel model;
};

TEST_F(AllergenIndicatorModelTest, LoadsOncePerChangeOfProductsOrCustomer) {
    // Two lines of one product must lead to one request that names the product once.
    model.refreshFor({lineOf("1", "p-1"), lineOf("2", "p-1")}, std::nullopt);
    ASSERT_EQ(source->productLoads.size(), 1u);
    EXPECT_EQ(source->productLoads[0].ids, QStringList({"p-1"}));
    ControlledSource::answer(source->productLoads[0], {{"p-1", {"melk", "gluten"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.shown(); }, 2000));
    EXPECT_EQ(model.productCodes(), QStringList({"gluten", "melk"}));
    EXPECT_FALSE(model.customerChipShown());

    // The same products again (another line of p-1): nothing is loaded.
    model.refreshFor({lineOf("1", "p-1"), lineOf("2", "p-1"), lineOf("3", "p-1")}, std::nullopt);
    EXPECT_EQ(source->productLoads.size(), 1u);

    // A third product loads again; then a customer with only a note.
    model.refreshFor({lineOf("1", "p-1"), lineOf("3", "p-3")}, std::nullopt);
    ASSERT_EQ(source->productLoads.size(), 2u);
    EXPECT_EQ(source->productLoads[1].ids, QStringList({"p-1", "p-3"}));
    // p-3 is absent from the answer, which stands for a product without allergens and is not an
    // error.
    ControlledSource::answer(source->productLoads[1], {{"p-1", {"gluten"}}});
    // The products are unchanged, yet the new customer alone counts as a change and starts a fresh
    // product load, the third.
    model.refreshFor({lineOf("1", "p-1"), lineOf("3", "p-3")}, QStringLiteral("cust-1"));
    ASSERT_EQ(source->productLoads.size(), 3u);
    ControlledSource::answer(source->productLoads[2], {{"p-1", {"gluten"}}});
    // The products are answered first and the customer request is awaited afterwards, so the test
    // also suits a model that asks for the two one after the other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->customerLoads.size() == 1; }, 2000));
    EXPECT_EQ(source->customerLoads[0].id, "cust-1");
    // The field has two parts, codes and a note. With no codes at all, the note by itself is
    // enough to show the customer chip.
    ControlledSource::answer(source->customerLoads[0], {{}, QStringLiteral("geen koriander")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.customerChipShown(); }, 2000));
    EXPECT_EQ(model.customerNote(), "geen koriander");
    EXPECT_TRUE(model.customerCodes().isEmpty());
    EXPECT_EQ(model.productCodes(), QStringList({"gluten"}));

    // Another customer on the same products loads that customer's allergens.
    model.refreshFor({lineOf("1", "p-1"), lineOf("3", "p-3")}, QStringLiteral("cust-2"));
    ASSERT_EQ(source->productLoads.size(), 4u);
    ControlledSource::answer(source->productLoads[3], {{"p-1", {"gluten"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->customerLoads.size() == 2; }, 2000));
    // The unknown code is dropped for customers too, and the empty note must replace the previous
    // customer's text instead of leaving it on screen.
    ControlledSource::answer(source->customerLoads[1], {{"pinda", "onbekend"}, QString()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.customerCodes() == QStringList({"pinda"}); }, 2000));
    EXPECT_EQ(model.customerNote(), "");

    // An empty order without customer shows nothing and asks nothing.
    model.refreshFor({}, std::nullopt);
    // The count stays at four: with no products and no customer the model hides itself without
    // asking the source.
    EXPECT_EQ(source->productLoads.size(), 4u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.shown(); }, 2000));
}

TEST_F(AllergenIndicatorModelTest, AnAnswerForAnEarlierOrderIsNeverShown) {
    model.refreshFor({lineOf("1", "p-old")}, std::nullopt);
    // The second refresh comes while the first load is still open, so two requests are pending and
    // just the later one matches the current order.
    model.refreshFor({lineOf("2", "p-new")}, std::nullopt);
    ASSERT_EQ(source->productLoads.size(), 2u);
    // The newer answer arrives first, then the overtaken one.
    ControlledSource::answer(source->productLoads[1], {{"p-new", {"vis"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.productCodes() == QStringList({"vis"}); }, 2000));
    ControlledSource::answer(source->productLoads[0], {{"p-old", {"melk"}}});
    settle();
    QTest::qWait(20);
    EXPECT_EQ(model.productCodes(), QStringList({"vis"}));

    // In the other order the older answer is dropped as well.
    model.refreshFor({lineOf("3", "p-a")}, std::nullopt);
    model.refreshFor({lineOf("4", "p-b")}, std::nullopt);
    // Here the overtaken answer comes in while the newer one is still pending. It must be dropped
    // even though nothing newer has arrived, so what counts is which request is the latest, not
    // which answer is. Until p-b is answered the icons stay at vis.
    ControlledSource::answer(source->productLoads[2], {{"p-a", {"soja"}}});
    settle();
    QTest::qWait(20);
    EXPECT_EQ(model.productCodes(), QStringList({"vis"}));
    ControlledSource::answer(source->productLoads[3], {{"p-b", {"selderij"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.productCodes() == QStringList({"selderij"}); }, 2000));
}

TEST_F(AllergenIndicatorModelTest, AFailedLoadKeepsThePreviousIconsAndIsNotRepeated) {
    model.refreshFor({lineOf("1", "p-1")}, std::nullopt);
    ControlledSource::answer(source->productLoads[0], {{"p-1", {"ei"}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.shown(); }, 2000));

    model.refreshFor({lineOf("1", "p-1"), lineOf("2", "p-2")}, std::nullopt);
    // The order now has a product whose codes could not be read. The icons of the last successful
    // load stay, so the display does not go blank on an error.
    ControlledSource::fail(source->productLoads[1]);
    settle();
    QTest::qWait(20);
    EXPECT_EQ(model.productCodes(), QStringList({"ei"}));
    model.refreshFor({lineOf("1", "p-1"), lineOf("2", "p-2")}, std::nullopt);
    // A failed request still counts as handled for this set of products. Refreshing with the same
    // order does not try again; a change of products or customer is what starts a new load.
    EXPECT_EQ(source->productLoads.size(), 2u);
}

TEST_F(AllergenIndicatorModelTest, AModelGoneBeforeTheAnswerIsLeftAlone) {
    auto gone = std::make_unique<PosAllergenIndicatorModel>();
    gone->setSource(source);
    gone->refreshFor({lineOf("1", "p-1")}, std::nullopt);
    // The model is destroyed with its load still open. The source stays alive through the fixture
    // and holds the promise, so the answer can still be given afterwards.
    gone.reset();
    // The fixture's own model has asked for nothing, so request 0 belongs to the destroyed one.
    ControlledSource::answer(source->productLoads[0], {{"p-1", {"ei"}}});
    settle();
    QTest::qWait(20);
    // There is no state left to inspect; the test passes if handling the late answer does not
    // crash.
    SUCCEED();
}

// The sales dependencies published as the boot view does, for the span of a test.
class ProvidedDependencies {
public:
    // Only the address is handed over, so the dependencies must outlive this object. The
    // destructor withdraws it, which keeps a later test from finding a pointer to a fixture that
    // is gone.
    explicit ProvidedDependencies(PosShellDependencies& deps) {
        posShellDependenciesProvider().provide(&deps);
    }
    ~ProvidedDependencies() { posShellDependenciesProvider().provide(nullptr); }
};

class AllergenScreenTest : public ExampleShopController {
protected:
    void allergensOf(const QString& productId, const QStringList& codes) {
        db.run([productId, codes](AppDatabase& d) {
            // The repository takes the codes first and the product second, the reverse of this
            // helper. The closure holds copies of both, so it does not depend on the caller's
            // strings.
            ProductAllergenRepository(d).saveCodesForProduct(codes, productId,
                                                             venquil::testing::kSalesTenant);
        });
    }
    void addCustomer(const QString& id, const QString& allergens) {
        CustomerEntry customer;
        customer.id = id;
        customer.tenantId = venquil::testing::kSalesTenant;
        customer.name = id;
        customer.isActive = true;
        // The allergens are stored as one free text. Splitting it into codes and a note happens
        // when the indicator loads the customer.
        customer.allergens = allergens;
        customer.createdAt = customer.updatedAt = venquil::testing::salesCommandTime();
        db.run([customer](AppDatabase& d) { CustomerRepository(d).create(customer); });
    }
};

TEST_F(AllergenScreenTest, TheBillPanelShowsTheOrdersAndTheCustomersAllergens) {
    PosShellController& c = started();
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Declared before the harness, so the QML scene is torn down first and the dependencies are
    // withdrawn after it.
    ProvidedDependencies provided(*deps);
    setAllergenAssetRoots({}); // the program's own icons
    // Guards the two index accesses below; with fewer products the test stops here.
    ASSERT_GE(state().products().size(), 2);
    const QString first = state().products()[0].id;
    const QString second = state().products()[1].id;
    // Saved before the first tap, so the codes are there when the indicator loads. They are given
    // as melk, gluten on purpose, so that the position check further down proves the catalogue
    // order.
    allergensOf(first, {"melk", "gluten"});
    allergensOf(second, {"gluten"});
    // The text mixes both kinds of content: pinda and ei are recognised as codes and become icons,
    // while "geen koriander" is left over and becomes the note.
    addCustomer(QStringLiteral("cust-anna"), QStringLiteral("pinda, ei; geen koriander"));

    QmlScreenHarness harness(QSize(420, 160));
    ASSERT_TRUE(harness.loadInline(
        "import QtQuick\nimport Venquil.Controls\n"
        "Rectangle { color: \"white\"; property QtObject shell\n"
        "  Column { x: 10; y: 10; width: 400; spacing: 8\n"
        "    Text { objectName: \"above\"; text: \"Totaal\" }\n"
        "    PosAllergenIndicator { objectName: \"indicator\"; controller: shell; width: parent.width }\n"
        "    Text { objectName: \"below\"; text: \"Afrekenen\" } } }",
        {{"shell", QVariant::fromValue(static_cast<QObject*>(&c))}}))
        << harness.errors().toStdString();
    auto* indicator = harness.find("indicator");
    ASSERT_NE(indicator, nullptr);
    // An empty order takes no space.
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(indicator->height(), 0.0);

    // The first product is tapped twice, so the order repeats a product on a real session as well.
    tap(first);
    tap(second);
    tap(first);
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown("allergen-icon-melk"); }));
    EXPECT_TRUE(harness.isShown("pos-allergen-indicator"));
    // Positions are read next, so the layout has to come to rest first; icons that were only just
    // created may not be in their final place.
    harness.settle();
    EXPECT_LT(harness.find("allergen-icon-gluten")->x(), harness.find("allergen-icon-melk")->x());
    // Both conditions are needed: the face says that an image was chosen, and the visible image
    // item says that it is really drawn.
    ASSERT_TRUE(harness.waitFor([&] {
        return harness.property("allergen-icon-melk", "face").toString() == QStringLiteral("image") &&
               harness.isShown("allergen-icon-image");
    }));
    EXPECT_FALSE(harness.isShown("pos-allergen-indicator-customer"));
    harness.saveScreenshot(QStringLiteral("allergen_indicator_products"));

    // Runs the assignment to its end before going on. The indicator still has to load the
    // customer's allergens after that, which is why a wait follows.
    QCoro::waitFor(c.assignCustomerToActiveOrder(QStringLiteral("cust-anna")));
    ASSERT_TRUE(harness.waitFor([&] { return harness.isShown("pos-allergen-indicator-customer"); }));
    EXPECT_EQ(harness.property("pos-allergen-indicator-note", "text").toString(), "geen koriander");
    EXPECT_TRUE(harness.isShown("allergen-icon-pinda"));
    EXPECT_TRUE(harness.isShown("allergen-icon-ei"));
    harness.settle();
    harness.saveScreenshot(QStringLiteral("allergen_indicator_customer"));
}

TEST(AllergenPickerScreen, TogglesReportTheNewSetAndADisabledPickerIgnoresTaps) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // Four codes get an image file. The loop below still expects a chip for each catalogue entry,
    // so a missing icon must not cost a chip.
    AllergenAssets assets({"gluten", "vis", "melk", "soja"});
    QmlScreenHarness harness(QSize(640, 220));
    // The handler records the reported set, counts the reports and writes the set back into
    // selected. The count shows later whether a tap was ignored.
    ASSERT_TRUE(
        harness.loadInline("import QtQuick\nimport Venquil.Controls\n"
                           "Rectangle { color: \"white\"; property var last: []; property int reports: 0\n"
                           "  AllergenPicker { objectName: \"picker\"; x: 10; y: 10; width: 620;"
                           " selected: [\"melk\"]\n"
                           "    onChanged: (codes) => { parent.last = codes; parent.reports++;"
                           " selected = codes } } }"))
        << harness.errors().toStdString();
    for (const auto& def : AllergenCatalog::all())
        EXPECT_NE(harness.find("allergen-chip-" + def.code), nullptr) << def.code.toStdString();
    EXPECT_TRUE(harness.property("allergen-chip-melk", "checked").toBool());
    EXPECT_FALSE(harness.property("allergen-chip-ei", "checked").toBool());
    // 6 pixels between neighbouring chips.
    EXPECT_DOUBLE_EQ(harness.find("allergen-chip-schaaldieren")->x(),
                     harness.find("allergen-chip-gluten")->x() +
                         harness.find("allergen-chip-gluten")->width() + 6);

    ASSERT_TRUE(harness.click("allergen-chip-ei"));
    QQuickItem* root = harness.root();
    // The report holds the complete new selection, not just the tapped code: melk was selected,
    // and ei is added behind it.
    EXPECT_EQ(root->property("last").toStringList(), QStringList({"melk", "ei"}));
    ASSERT_TRUE(harness.waitFor([&] { return harness.property("allergen-chip-ei", "checked").toBool(); }));
    harness.saveScreenshot(QStringLiteral("allergen_picker"));

    // Disabling the picker as a whole must also block the chips inside it.
    harness.find("picker")->setProperty("enabled", false);
    harness.settle();
    EXPECT_FALSE(harness.click("allergen-chip-melk"));
    // Still the one report from the tap on ei, so the tap on the disabled chip neither sent a set
    // nor cleared melk.
    EXPECT_EQ(root->property("reports").toInt(), 1);
    EXPECT_TRUE(harness.property("allergen-chip-melk", "checked").toBool());
    harness.saveScreenshot(QStringLiteral("allergen_picker_disabled"));
}

} // namespace allergen_controls_test
