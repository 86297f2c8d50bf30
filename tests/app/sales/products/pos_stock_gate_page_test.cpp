/*
 * Checks what happens when a cashier taps a sold-out product, and how stock states are reported,
 * listed and reset. The first tests cover the plain rules and Dutch texts; the fixture tests then
 * drive a page and its dialogs from C++, and the last ones click through the same dialogs in QML.
 * Page calls return QCoro tasks that start at once and suspend at a dialog, so the pattern is:
 * start the task, check the dialog, answer it, then wait for the task. Waiting before answering
 * would block. The store, the page and the screen share one session, so a report made through the
 * store also shows up in the open list.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "app/sales/products/pos_stock_gate.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QTest>

namespace pos_stock_gate_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;
using S = ProductAvailabilityStatus;
using V = UitverkochtAanslaan;

// The order of precedence is sold out, then kiosk, then the setting. A product that is not sold
// out passes whatever the rest says, and a kiosk refuses even with the setting on, since there is
// no employee choice to offer.
TEST(PosStockGateRules, TheVerdictFollowsSoldOutKioskAndTheSetting) {
    const struct {
        bool soldOut, kiosk, setting;
        V verdict;
    } cases[] = {
        {false, false, false, V::gewoon},  {false, true, true, V::gewoon},
        {true, true, true, V::weigeren},   {true, true, false, V::weigeren},
        {true, false, false, V::weigeren}, {true, false, true, V::waarschuwen},
    };
    // The streamed flags name the failing row, since the loop sets no trace.
    for (const auto& c : cases)
        EXPECT_EQ(uitverkochtAanslaan(c.soldOut, c.kiosk, c.setting), c.verdict)
            << c.soldOut << c.kiosk << c.setting;
    EXPECT_EQ(voorraadUitverkochtTekst("Cola"), "Cola is uitverkocht.");
    EXPECT_EQ(voorraadTochVerkopenVraag("Cola"), "Cola is uitverkocht. Toch verkopen?");
}

TEST(PosStockGateRules, TheReportSheetsChoicesAndTheirNotices) {
    // The status and count are the raw texts the sheet hands over; a missing choice means the
    // input is not accepted and nothing is reported.
    const struct {
        const char* status;
        const char* count;
        S current;
        std::optional<VoorraadMelding> choice;
        const char* notice;
    } cases[] = {
        {"soldOut", "", S::inStock, VoorraadMelding{S::soldOut, std::nullopt}, "Friet staat op uitverkocht."},
        {"low", " 4 ", S::inStock, VoorraadMelding{S::low, 4}, "Friet: nog 4."},
        {"low", "0", S::inStock, std::nullopt, nullptr},
        {"low", "", S::soldOut, std::nullopt, nullptr},
        {"inStock", "", S::soldOut, VoorraadMelding{S::inStock, std::nullopt}, "Friet is weer op voorraad."},
        // Already in stock: "Weer op voorraad" is not selectable.
        {"inStock", "", S::inStock, std::nullopt, nullptr},
        {"iets", "", S::low, std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + "/" + c.count);
        const std::optional<VoorraadMelding> choice =
            voorraadMeldKeuze(QString::fromLatin1(c.status), QString::fromLatin1(c.count), c.current);
        EXPECT_EQ(choice, c.choice);
        // Rows without a choice carry a null notice, so the text is compared only where a choice
        // came back.
        if (choice) {
            EXPECT_EQ(voorraadGemeldTekst(QStringLiteral("Friet"), *choice), QString::fromUtf8(c.notice));
        }
    }
    // The sheet does not accept "low" without a count, but the state itself can exist without one
    // and then needs a text of its own.
    EXPECT_EQ(voorraadGemeldTekst(QStringLiteral("Friet"), {S::low, std::nullopt}), "Friet is bijna op.");
}

TEST(PosStockGateRules, TheListShowsSoldOutFirstThenByNameWithItsSubtitles) {
    // QMap iterates by product id (p-a, p-b, p-c, p-x), not in insertion order, so the expected
    // order below can only come from sorting the rows.
    QMap<QString, ProductAvailabilityEntry> standen;
    standen.insert("p-b", ProductAvailabilityEntry{.productId = "p-b",
                                                   .status = S::low,
                                                   .remainingCount = 4,
                                                   .updatedByName = QStringLiteral(" Anna ")});
    // A reporter name of spaces alone counts as none: this row gets no "door" part, while " Anna "
    // is trimmed and shown.
    standen.insert("p-a", ProductAvailabilityEntry{
                              .productId = "p-a", .status = S::low, .updatedByName = QStringLiteral("  ")});
    standen.insert("p-c", ProductAvailabilityEntry{.productId = "p-c", .status = S::soldOut});
    // p-x has no entry in names. It sorts on the empty text and so comes before Cola; sorting on
    // the shown "Onbekend artikel" would put it after.
    standen.insert("p-x", ProductAvailabilityEntry{.productId = "p-x", .status = S::soldOut});
    const QMap<QString, QString> names{{"p-a", "Appel"}, {"p-b", "Banaan"}, {"p-c", "Cola"}};
    const QList<VoorraadLijstRegel> rows = voorraadLijstRegels(standen, names);
    // A product without a name sorts as the empty text.
    const QList<VoorraadLijstRegel> expected{{"p-x", "Onbekend artikel", S::soldOut, "Uitverkocht"},
                                             {"p-c", "Cola", S::soldOut, "Uitverkocht"},
                                             {"p-a", "Appel", S::low, "Bijna op"},
                                             {"p-b", "Banaan", S::low, "Bijna op, nog 4 \u00b7 door Anna"}};
    EXPECT_EQ(rows, expected);
    // One article is written out as a word, larger numbers as digits.
    EXPECT_EQ(voorraadAfwijkingKop(1), "E\u00e9n artikel wijkt af");
    EXPECT_EQ(voorraadAfwijkingKop(3), "3 artikelen wijken af");
    // No number means the reset failed, which is different from a reset that touched some count of
    // articles.
    EXPECT_EQ(voorraadTeruggezetTekst(std::nullopt), "Terugzetten mislukt.");
    EXPECT_EQ(voorraadTeruggezetTekst(1), "E\u00e9n artikel weer op voorraad.");
    EXPECT_EQ(voorraadTeruggezetTekst(3), "3 artikelen weer op voorraad.");
}

TEST(PosStockGateRules, ChoiceArticlesTheirChipsAndTheReportSheetTexts) {
    // The role and the active flag are what the filter looks at, together with deletedAt, which is
    // set separately below.
    const auto product = [](const char* id, const char* name, const char* role, bool active = true) {
        ProductEntry entry;
        entry.id = QString::fromLatin1(id);
        entry.name = QString::fromLatin1(name);
        entry.productRole = QString::fromLatin1(role);
        entry.isActive = active;
        return entry;
    };
    ProductEntry deleted = product("p-del", "Aioli", "condiment");
    // Being set is what matters here, not the moment: a condiment that would otherwise qualify
    // drops out.
    deleted.deletedAt = QDateTime::currentDateTimeUtc();
    // The roles condiment and hidden are kept, normal and both are not, and inactive or deleted
    // articles fall out whatever their role.
    const QList<VoorraadKeuzeArtikel> keuzes =
        keuzeArtikelenUit({product("p-mayo", "Mayo", "condiment"), product("p-ketchup", "ketchup", "hidden"),
                           product("p-friet", "Friet", "normal"), product("p-saus", "Saus", "both"),
                           product("p-uit", "Curry", "condiment", false), deleted});
    // The order ignores case: by character code the capital M of "Mayo" would come before the
    // small k of "ketchup".
    EXPECT_EQ(keuzes, (QList<VoorraadKeuzeArtikel>{{"p-ketchup", "ketchup"}, {"p-mayo", "Mayo"}}));
    // A name the sales screen gives wins over the choice article's own.
    EXPECT_EQ(
        voorraadNamen(keuzes, {{"p-mayo", "Mayonaise"}, {"p-friet", "Friet"}}),
        (QMap<QString, QString>{{"p-ketchup", "ketchup"}, {"p-mayo", "Mayonaise"}, {"p-friet", "Friet"}}));

    QMap<QString, ProductAvailabilityEntry> standen;
    standen.insert("p-mayo",
                   ProductAvailabilityEntry{.productId = "p-mayo", .status = S::low, .remainingCount = 4});
    // An article without an entry in the store counts as in stock and shows its bare name; a
    // deviation is appended after the dot.
    EXPECT_EQ(voorraadKeuzeChips(keuzes, standen),
              (QList<VoorraadKeuzeChip>{{"p-ketchup", "ketchup", S::inStock},
                                        {"p-mayo", "Mayo \u00b7 nog 4", S::low}}));
    EXPECT_EQ(voorraadKeuzeLabel("Mayo", S::low, std::nullopt), "Mayo \u00b7 bijna op");
    // A count next to sold out is ignored, so the label does not read "nog 0".
    EXPECT_EQ(voorraadKeuzeLabel("Mayo", S::soldOut, 0), "Mayo \u00b7 op");
    EXPECT_EQ(voorraadKeuzeGemeldTekst("Mayo", {S::soldOut, std::nullopt}), "Mayo is op.");
    EXPECT_EQ(voorraadKeuzeGemeldTekst("Mayo", {S::low, 4}), "Mayo: nog 4.");
    EXPECT_EQ(voorraadKeuzeGemeldTekst("Mayo", {S::low, std::nullopt}), "Mayo is bijna op.");
    EXPECT_EQ(voorraadKeuzeGemeldTekst("Mayo", {S::inStock, std::nullopt}), "Mayo is weer op voorraad.");

    EXPECT_EQ(voorraadHuidigeStandTekst(S::soldOut, std::nullopt), "Staat nu op uitverkocht");
    EXPECT_EQ(voorraadHuidigeStandTekst(S::low, std::nullopt), "Staat nu op bijna op");
    EXPECT_EQ(voorraadHuidigeStandTekst(S::low, 4), "Staat nu op bijna op, nog 4");
    EXPECT_EQ(voorraadHuidigeStandTekst(S::inStock, std::nullopt), "Staat nu gewoon te koop");
    EXPECT_EQ(voorraadTelVraag("Cola"), "Hoeveel zijn er nog van Cola?");
}

// The example shop with a page over its session (no start-up chain) and the stock store.
class PosStockGatePage : public ::testing::Test {
protected:
    // Signing in comes before the products are read, and the reports come before the page is made,
    // so the page starts on a shop with one sold-out and one low product. Three products are
    // required because the tests take the one at index 2 as the untouched, in-stock case. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        reg.initialize();
        reg.signIn();
        ASSERT_GE(state().products().size(), 3);
        // Both products are copied into members, so a later change of state does not alter what
        // the tests compare with.
        soldOut = state().products().at(0);
        low = state().products().at(1);
        ASSERT_EQ(report(soldOut.id, S::soldOut), std::nullopt);
        ASSERT_EQ(report(low.id, S::low, 2), std::nullopt);
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    const PosShellState& state() { return reg.controller().state(); }
    VoorraadStanden& standen() { return reg.session->voorraadStanden(); }
    PosPageDialogs& dialogs() { return page->pageDialogs(); }
    // Runs the event loop until the store has handled the report. No value means success;
    // otherwise the result is the failure text.
    std::optional<QString> report(const QString& id, S status, std::optional<qint64> count = std::nullopt) {
        return QCoro::waitFor(standen().meld(id, status, count));
    }
    // Writes the preference to the database first and then makes the session load it again,
    // because the gate reads the loaded value and not the table. The ASSERT leaves just this
    // helper, so a test calling it continues after a failure.
    void setTochVerkopen(bool on) {
        reg.db.run([on](AppDatabase& d) {
            LocalPosPresentationPrefsRepository(d).upsertUitverkochtTochVerkopen(
                venquil::testing::kSalesLocation, on);
        });
        QCoro::waitFor(reg.session->voorraadTochVerkopen().laad());
        ASSERT_EQ(standen().tochVerkopen(), on);
    }
    // Empty when no notice has been shown yet, so comparisons fail with a readable text instead of
    // dereferencing nothing.
    QString noticeText() const { return page->lastNotice() ? page->lastNotice()->text : QString(); }

    SalesRegister reg;
    PosProductView soldOut;
    PosProductView low;
    // Declared after reg and therefore destroyed before it, as the page is built on a reference to
    // the session.
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(PosStockGatePage, InStockAndLowProductsPassWithoutAQuestion) {
    // Low stock is a hint on the tile and not a reason to ask, so it passes exactly as the
    // in-stock product does.
    for (const PosProductView& product : {state().products().at(2), low}) {
        EXPECT_TRUE(QCoro::waitFor(page->_voorraadStaatAanslaanToe(product))) << product.name.toStdString();
        EXPECT_FALSE(dialogs().questionOpen());
    }
    // The modal depth has to return to 0 after a dialog; a leftover level would mean the page
    // still counts one as open.
    EXPECT_EQ(page->modalDepth(), 0);
}

TEST_F(PosStockGatePage, ASoldOutProductAsksFirstWhenTheLocationAllowsSellingIt) {
    for (const bool tochVerkopen : {true, false}) {
        SCOPED_TRACE(tochVerkopen);
        // The task runs up to the open question before this call returns, which is why the dialog
        // can be checked without waiting. No setting is written in this test: the question appears
        // under the shop's default.
        auto gate = page->_voorraadStaatAanslaanToe(soldOut);
        ASSERT_TRUE(dialogs().questionOpen());
        EXPECT_EQ(dialogs().questionKey(), "voorraad-uitverkocht-waarschuwing");
        EXPECT_EQ(dialogs().questionTitle(), "Uitverkocht");
        EXPECT_EQ(dialogs().questionText(), soldOut.name + " is uitverkocht. Toch verkopen?");
        EXPECT_EQ(dialogs().questionCancelLabel(), "Annuleren");
        EXPECT_EQ(dialogs().questionConfirmLabel(), "Toch verkopen");
        EXPECT_EQ(page->modalDepth(), 1);
        // A stock change while the question is open does not change the answer.
        ASSERT_EQ(report(soldOut.id, S::inStock), std::nullopt);
        dialogs().answerQuestion(tochVerkopen);
        // The task is moved into waitFor because it cannot be copied; its result is exactly the
        // answer given.
        EXPECT_EQ(QCoro::waitFor(std::move(gate)), tochVerkopen);
        EXPECT_EQ(page->modalDepth(), 0);
        // Back to sold out for the second round; otherwise the product would pass and no question
        // would open.
        ASSERT_EQ(report(soldOut.id, S::soldOut), std::nullopt);
    }
}

TEST_F(PosStockGatePage, ASoldOutProductIsRefusedWhenTheLocationDoesNotAllowIt) {
    // Has to precede the gate call, since the verdict is taken when the product is tapped.
    setTochVerkopen(false);
    auto gate = page->_voorraadStaatAanslaanToe(soldOut);
    ASSERT_TRUE(dialogs().questionOpen());
    EXPECT_EQ(dialogs().questionKey(), "voorraad-uitverkocht-melding");
    EXPECT_EQ(dialogs().questionText(), soldOut.name + " is uitverkocht.");
    // An empty cancel label goes with a dialog that has just the OK button.
    EXPECT_EQ(dialogs().questionCancelLabel(), "");
    EXPECT_EQ(dialogs().questionConfirmLabel(), "OK");
    // Even a confirming answer leaves the gate closed: here "true" means that the message was
    // read, not that selling is allowed.
    dialogs().answerQuestion(true);
    EXPECT_FALSE(QCoro::waitFor(std::move(gate)));
}

TEST_F(PosStockGatePage, AKioskRefusesSoldOutProductsWithItsNoticeWhateverTheSetting) {
    // Sets the device mode locally; the verdict is then the same for both values of the setting.
    reg.session->settings().setLocalDeviceSettings(DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
    for (const bool tochVerkopen : {true, false}) {
        setTochVerkopen(tochVerkopen);
        EXPECT_FALSE(QCoro::waitFor(page->_voorraadStaatAanslaanToe(soldOut)));
        // A kiosk customer gets a passing notice of 3 seconds instead of a dialog that has to be
        // answered.
        EXPECT_FALSE(dialogs().questionOpen());
        ASSERT_TRUE(page->lastNotice());
        EXPECT_EQ(page->lastNotice()->text, soldOut.name + " is helaas op.");
        EXPECT_EQ(page->lastNotice()->durationMs, 3000);
    }
}

TEST_F(PosStockGatePage, AGateWhosePageGoesWhileAskingAnswersFalse) {
    auto gate = page->_voorraadStaatAanslaanToe(soldOut);
    ASSERT_TRUE(dialogs().questionOpen());
    // Destroys the page while the gate is suspended on its question. The wait below returns only
    // if the pending task is still finished, with false, so that nothing is sold by a page that
    // has gone.
    page.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(gate)));
}

TEST_F(PosStockGatePage, StockReportModeReportsTheChosenStateAndTellsIt) {
    // The product at index 2 has no report from SetUp, so its sheet opens on "inStock".
    const PosProductView friet = state().products().at(2);
    auto reporting = page->_meldVoorraadVoor(friet);
    ASSERT_TRUE(dialogs().meldOpen());
    EXPECT_EQ(dialogs().meldProductName(), friet.name);
    EXPECT_EQ(dialogs().meldStatus(), "inStock");
    // Nearly out needs a count above 0, and an in-stock product cannot be put back in stock.
    EXPECT_FALSE(dialogs().chooseMeld("low", "0"));
    EXPECT_FALSE(dialogs().chooseMeld("inStock"));
    ASSERT_TRUE(dialogs().meldOpen());
    EXPECT_TRUE(dialogs().chooseMeld("low", "4"));
    // The report and its notice are done when the task ends, so the store and the notice can be
    // read right after it.
    QCoro::waitFor(std::move(reporting));
    EXPECT_EQ(standen().statusVan(friet.id), S::low);
    EXPECT_EQ(standen().aantalVan(friet.id), std::optional<qint64>(4));
    EXPECT_EQ(noticeText(), friet.name + ": nog 4.");
    EXPECT_EQ(page->lastNotice()->durationMs, 2000);

    // The report sheet shows the current state; cancelling reports nothing.
    auto cancelled = page->_meldVoorraadVoor(soldOut);
    EXPECT_EQ(dialogs().meldStatus(), "soldOut");
    EXPECT_EQ(dialogs().meldHuidig(), "Staat nu op uitverkocht");
    dialogs().cancelMeld();
    QCoro::waitFor(std::move(cancelled));
    EXPECT_EQ(standen().statusVan(soldOut.id), S::soldOut);
    EXPECT_EQ(page->modalDepth(), 0);

    // A failed report shows the store's failure text.
    reg.deps->database.run([](AppDatabase& d) { d.connection().execute("DROP TABLE product_availability"); })
        .waitForFinished();
    auto failing = page->_meldVoorraadVoor(soldOut);
    // The product is still sold out because the previous sheet was cancelled, so "inStock" is a
    // choice the sheet accepts.
    ASSERT_TRUE(dialogs().chooseMeld("inStock"));
    QCoro::waitFor(std::move(failing));
    ASSERT_TRUE(page->lastNotice());
    EXPECT_EQ(page->lastNotice()->kind, "error");
    EXPECT_FALSE(noticeText().isEmpty());
    // The exact failure text is left open; it must exist and must not be the success text.
    EXPECT_NE(noticeText(), soldOut.name + " is weer op voorraad.");
}

// The page is a required property, so it has to be among the initial properties when the item is
// loaded. Without it the item is not created.
const QByteArray kLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                "    required property PosShellPageState thePage\n"
                                "    PosDialogsLayer { page: thePage; anchors.fill: parent }\n}\n";

TEST_F(PosStockGatePage, TheGateDialogAndTheStockSheetsOnTheScreen) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // A local variable, so the view is destroyed at the end of the test body, before the fixture
    // lets go of the page it shows.
    QmlScreenHarness screen(QSize(1280, 800));
    ASSERT_TRUE(
        screen.loadInline(kLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();

    // "Toch verkopen" on the screen answers true.
    auto gate = page->_voorraadStaatAanslaanToe(soldOut);
    // The dialog state changes at once, but the QML items follow through bindings and the event
    // loop, so the screen is polled rather than read directly.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-uitverkocht-toch"); }));
    EXPECT_EQ(screen.property("pos-page-question-text", "text").toString(),
              soldOut.name + " is uitverkocht. Toch verkopen?");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_gate_question"));
    ASSERT_TRUE(screen.click("voorraad-uitverkocht-toch"));
    EXPECT_TRUE(QCoro::waitFor(std::move(gate)));
    // Waits until the first question has left the screen, so that the next wait cannot be
    // satisfied by the old dialog.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("voorraad-uitverkocht-toch"); }));

    // "Annuleren" answers false.
    auto cancelled = page->_voorraadStaatAanslaanToe(soldOut);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-uitverkocht-annuleren"); }));
    ASSERT_TRUE(screen.click("voorraad-uitverkocht-annuleren"));
    EXPECT_FALSE(QCoro::waitFor(std::move(cancelled)));

    // Stock-report mode: "Uitverkocht" on the sheet reports it.
    const PosProductView friet = state().products().at(2);
    auto reporting = page->_meldVoorraadVoor(friet);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-meld-uitverkocht"); }));
    // The product is in stock already, so the button for putting it back is shown but disabled,
    // matching the rule in voorraadMeldKeuze.
    EXPECT_FALSE(screen.property("voorraad-meld-op-voorraad", "enabled").toBool());
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_report_sheet"));
    ASSERT_TRUE(screen.click("voorraad-meld-uitverkocht"));
    QCoro::waitFor(std::move(reporting));
    EXPECT_EQ(standen().statusVan(friet.id), S::soldOut);
    EXPECT_EQ(noticeText(), friet.name + " staat op uitverkocht.");

    // The list follows the store while it is shown.
    page->_openVoorraadLijst();
    // Listed because of the report just made on the sheet; the low product is there from SetUp.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-lijst-" + friet.id); }));
    EXPECT_TRUE(screen.isShown("voorraad-lijst-" + low.id));
    // Reported straight to the store, without the page, to show that the open list drops the row
    // by itself.
    ASSERT_EQ(report(low.id, S::inStock), std::nullopt);
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("voorraad-lijst-" + low.id); }));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_list_sheet"));
    ASSERT_TRUE(screen.click("voorraad-lijst-sluiten"));
    // Both conditions are awaited, because the list has to be closed and its modal level released.
    ASSERT_TRUE(screen.waitFor([&] { return !dialogs().lijstOpen() && page->modalDepth() == 0; }));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_stock_gate_page_test

namespace pos_stock_gate_page_test {

// Three choice articles the stock sheets name, on the example shop.
void seedChoiceArticles(AppDatabase& d) {
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // other braces convert to it. The names are seeded as Bier, Appel, Cola, while the list is
    // expected in alphabetical order within a state.
    for (const auto& [id, name] : {std::pair{"p-bier", "Bier"}, {"p-appel", "Appel"}, {"p-cola", "Cola"}}) {
        ProductEntry product =
            venquil::testing::sampleProduct(QString::fromLatin1(id), QString::fromLatin1(name));
        // The hidden role is one of the two that keuzeArtikelenUit accepts, which makes these
        // products choice articles with a chip.
        product.productRole = QStringLiteral("hidden");
        // Tenant and location are set to those of the example shop, so that the products belong to
        // the register under test.
        product.tenantId = venquil::testing::kSalesTenant;
        product.locationId = venquil::testing::kSalesLocation;
        venquil::testing::seedProduct(d, product);
    }
}

// The stock sheets and the sold-out dialogs on the screen, wide and narrow.
void runStockSheets(QSize size, const char* suffix) {
    // Register, page and screen are declared in this order so that they are destroyed in reverse:
    // the view first, then the page, then the session under it.
    SalesRegister reg(QStringLiteral("device-1"), seedChoiceArticles);
    reg.initialize();
    reg.signIn();
    PosShellPageState page(*reg.session, false);
    VoorraadStanden& standen = reg.session->voorraadStanden();
    // Two sold out and one low make exactly the three deviations that the heading and the reset
    // notice count further on.
    ASSERT_EQ(QCoro::waitFor(standen.meld("p-bier", S::soldOut)), std::nullopt);
    ASSERT_EQ(QCoro::waitFor(standen.meld("p-appel", S::soldOut)), std::nullopt);
    ASSERT_EQ(QCoro::waitFor(standen.meld("p-cola", S::low, 4)), std::nullopt);
    // Added to the screenshot names so that the narrow run does not write over the pictures of the
    // wide one.
    const QString shot = QString::fromLatin1(suffix);

    QmlScreenHarness screen(size);
    ASSERT_TRUE(screen.loadInline(kLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();

    page._openVoorraadLijst();
    // Waiting for a chip shows that the choice articles have been loaded, not just that the sheet
    // is open.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-keuze-p-cola"); }));
    EXPECT_EQ(screen.property("voorraad-lijst-kop", "text").toString(), "3 artikelen wijken af");
    // Gives the vertical position in scene coordinates, so rows with different parents can be
    // compared. The item has to exist already, as the result of find is used directly.
    const auto top = [&](const char* key) {
        return screen.find(QString::fromLatin1(key))->mapToScene({0, 0}).y();
    };
    // The rows are laid out after they are shown: wait for the order rather than read it at once.
    EXPECT_TRUE(screen.waitFor([&] {
        // Sold out comes first, by name (Appel, Bier), then low (Cola), although Bier was reported
        // first.
        return top("voorraad-lijst-p-appel") < top("voorraad-lijst-p-bier") &&
               top("voorraad-lijst-p-bier") < top("voorraad-lijst-p-cola");
    })) << top("voorraad-lijst-p-appel")
        << " " << top("voorraad-lijst-p-bier") << " " << top("voorraad-lijst-p-cola");
    // Compares just the beginning, since the name of the reporter depends on the signed-in
    // employee.
    EXPECT_TRUE(screen.property("voorraad-lijst-ondertitel-p-cola", "text")
                    .toString()
                    .startsWith(QString::fromUtf8("Bijna op, nog 4 \u00b7 door ")));
    EXPECT_EQ(
        screen.property("voorraad-lijst-ondertitel-p-bier", "text").toString().section(QChar(0xb7), 0, 0),
        "Uitverkocht ");
    EXPECT_TRUE(screen.isShown("voorraad-keuze-artikelen"));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_list_sheet_") + shot);

    // A chip opens the report sheet; 0 keeps it open, 12 reports nearly out with 12.
    ASSERT_TRUE(screen.click("voorraad-keuze-p-cola"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-meld-bijna-op"); }));
    EXPECT_EQ(screen.property("voorraad-meld-status", "text").toString(), "Staat nu op bijna op, nog 4");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_report_sheet_") + shot);
    // Low stock needs a number, so this button opens the number input on top of the sheet instead
    // of reporting at once.
    ASSERT_TRUE(screen.click("voorraad-meld-bijna-op"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("num-input-confirm"); }));
    EXPECT_EQ(screen.property("num-input-title", "text").toString(), "Hoeveel zijn er nog van Cola?");
    EXPECT_EQ(screen.property("num-input-confirm", "text").toString(), "Melden");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_count_question_") + shot);
    // The input starts with the count already reported, which is why it is cleared before other
    // digits are entered.
    EXPECT_EQ(screen.property("num-input-display", "text").toString(), "4");
    ASSERT_TRUE(screen.click("num-input-clear"));
    ASSERT_TRUE(screen.click("num-input-0"));
    ASSERT_TRUE(screen.click("num-input-confirm"));
    // The number input closes on 0 as well, but nothing is reported: the sheet under it stays open
    // for another try.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("num-input-confirm"); }));
    EXPECT_TRUE(page.pageDialogs().meldOpen());
    ASSERT_TRUE(screen.click("voorraad-meld-bijna-op"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("num-input-confirm"); }));
    ASSERT_TRUE(screen.click("num-input-clear"));
    ASSERT_TRUE(screen.click("num-input-1"));
    ASSERT_TRUE(screen.click("num-input-2"));
    ASSERT_TRUE(screen.click("num-input-confirm"));
    // The store, the notice and the row in the list are updated one after another while events
    // run, so each is awaited separately.
    ASSERT_TRUE(screen.waitFor([&] { return standen.aantalVan("p-cola") == std::optional<qint64>(12); }));
    ASSERT_TRUE(
        screen.waitFor([&] { return page.lastNotice() && page.lastNotice()->text == "Cola: nog 12."; }));
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property("voorraad-lijst-ondertitel-p-cola", "text")
            .toString()
            .startsWith("Bijna op, nog 12");
    }));

    // "Alles weer op voorraad" puts all three back, closes the list and tells how many.
    ASSERT_TRUE(screen.click("voorraad-lijst-alles-op-voorraad"));
    // The reset is not held as a task here, so the closed list and the released modal level are
    // the sign that it has finished.
    ASSERT_TRUE(screen.waitFor([&] { return !page.pageDialogs().lijstOpen() && page.modalDepth() == 0; }));
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text, "3 artikelen weer op voorraad.");
    // Articles back in stock have no entry at all; the map holds deviations only.
    EXPECT_TRUE(standen.standen().isEmpty());

    // The sold-out warning answers false when dismissed beside it; the notice closes with "OK".
    auto asking = page.bevestigUitverkochtVerkopen(QStringLiteral("Cola"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-uitverkocht-toch"); }));
    EXPECT_TRUE(screen.isShown("voorraad-uitverkocht-annuleren"));
    EXPECT_EQ(screen.property("pos-page-question-text", "text").toString(),
              "Cola is uitverkocht. Toch verkopen?");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_sold_out_warning_") + shot);
    // A point in the corner of the window lies beside the dialog in both sizes. Dismissing it this
    // way must count as "no" and must finish the waiting task.
    QTest::mouseClick(&screen.view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(QCoro::waitFor(std::move(asking)));
    auto telling = page.meldUitverkocht(QStringLiteral("Cola is uitverkocht."));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-uitverkocht-ok"); }));
    // The notice has a key of its own, different from the warning, so the two dialogs can be told
    // apart on the screen.
    EXPECT_TRUE(screen.isShown("voorraad-uitverkocht-melding"));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_sold_out_notice_") + shot);
    ASSERT_TRUE(screen.click("voorraad-uitverkocht-ok"));
    // Waits for the task to end before the page goes out of scope; this one only tells something
    // and has no answer to check.
    QCoro::waitFor(std::move(telling));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

TEST(PosStockSheetsScreen, ListReportAndSoldOutDialogsWideAndNarrow) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // An ASSERT that fails in the helper returns from the helper alone, so the narrow run still
    // takes place after a failed wide one.
    runStockSheets(QSize(1280, 800), "wide");
    runStockSheets(QSize(400, 760), "narrow");
}

} // namespace pos_stock_gate_page_test
