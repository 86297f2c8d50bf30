/*
 * Covers selling and reporting products that are sold out or nearly out, first as plain rules and
 * then through a page. The rule tests feed tables of input to free functions for the verdict, the
 * report choice and the list order. The page tests share one fixture that reports stock to the
 * session's store, then start a page coroutine, answer the dialog it opened and read the
 * coroutine's result, the store and the last notice. The last test repeats this through the QML
 * layer, where a click takes the place of the direct answer.
 */
#include "sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/voorraad_standen.h"
#include "app/sales/pos_page_dialogs.h"
#include "app/sales/pos_stock_gate.h"
#include "core/repositories/local_pos_presentation_prefs_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

namespace pos_stock_gate_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;
using S = ProductAvailabilityStatus;
using V = UitverkochtAanslaan;

// A product that is not sold out passes whatever the other two flags say. For a sold-out one the
// kiosk flag wins over the setting: kiosk with the setting on still gives weigeren, and only a
// non-kiosk with the setting on gives waarschuwen.
TEST(PosStockGateRules, TheVerdictFollowsSoldOutKioskAndTheSetting) {
    const struct {
        bool soldOut, kiosk, setting;
        V verdict;
    } cases[] = {
        {false, false, false, V::gewoon},  {false, true, true, V::gewoon},
        {true, true, true, V::weigeren},   {true, true, false, V::weigeren},
        {true, false, false, V::weigeren}, {true, false, true, V::waarschuwen},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uitverkochtAanslaan(c.soldOut, c.kiosk, c.setting), c.verdict)
            << c.soldOut << c.kiosk << c.setting;
    EXPECT_EQ(voorraadUitverkochtTekst("Cola"), "Cola is uitverkocht.");
    EXPECT_EQ(voorraadTochVerkopenVraag("Cola"), "Cola is uitverkocht. Toch verkopen?");
}

// The count arrives as typed text: " 4 " is trimmed to 4, while "0" and an empty text give no
// choice for "low". An unknown status such as "iets" gives no choice either.
TEST(PosStockGateRules, TheReportSheetsChoicesAndTheirNotices) {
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
        // Rows without a choice have a null notice, so the text is compared only when there is a
        // choice to describe.
        if (choice) {
            EXPECT_EQ(voorraadGemeldTekst(QStringLiteral("Friet"), *choice), QString::fromUtf8(c.notice));
        }
    }
    // The table above never yields "low" without a count, but the text function also accepts a
    // report in that form and words it without a number.
    EXPECT_EQ(voorraadGemeldTekst(QStringLiteral("Friet"), {S::low, std::nullopt}), "Friet is bijna op.");
}

// Sold-out rows come before low ones although the map is keyed p-a to p-x. Names compare without
// regard to case: "appel" precedes "Banaan", while plain character codes would put B (66) before a
// (97). The product p-x has no name and is shown by its id.
TEST(PosStockGateRules, TheListShowsSoldOutFirstThenByName) {
    QMap<QString, ProductAvailabilityEntry> standen;
    standen.insert("p-b",
                   ProductAvailabilityEntry{.productId = "p-b", .status = S::low, .remainingCount = 2});
    standen.insert("p-a", ProductAvailabilityEntry{.productId = "p-a", .status = S::low});
    standen.insert("p-c", ProductAvailabilityEntry{.productId = "p-c", .status = S::soldOut});
    standen.insert("p-x", ProductAvailabilityEntry{.productId = "p-x", .status = S::soldOut});
    const QMap<QString, QString> names{{"p-a", "appel"}, {"p-b", "Banaan"}, {"p-c", "Cola"}};
    const QList<VoorraadLijstRegel> rows = voorraadLijstRegels(standen, names);
    const QList<VoorraadLijstRegel> expected{{"p-c", "Cola", S::soldOut, "Uitverkocht"},
                                             {"p-x", "p-x", S::soldOut, "Uitverkocht"},
                                             {"p-a", "appel", S::low, "Bijna op"},
                                             {"p-b", "Banaan", S::low, "Nog 2"}};
    EXPECT_EQ(rows, expected);
}

// The example shop with a page over its session (no start-up chain) and the stock store.
class PosStockGatePage : public ::testing::Test {
protected:
    // Leaves three known products for the tests: index 0 sold out, index 1 low with 2 left, index
    // 2 untouched and in stock. A fatal failure here keeps the test body from running, so the
    // tests can use these indexes without checking.
    void SetUp() override {
        reg.initialize();
        reg.signIn();
        ASSERT_GE(state().products().size(), 3);
        soldOut = state().products().at(0);
        low = state().products().at(1);
        ASSERT_EQ(report(soldOut.id, S::soldOut), std::nullopt);
        ASSERT_EQ(report(low.id, S::low, 2), std::nullopt);
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }

    const PosShellState& state() { return reg.controller().state(); }
    VoorraadStanden& standen() { return reg.session->voorraadStanden(); }
    PosPageDialogs& dialogs() { return page->pageDialogs(); }
    // Gives nullopt when the store took the report, so the callers compare with nullopt to make
    // sure that their starting state is really there.
    std::optional<QString> report(const QString& id, S status, std::optional<qint64> count = std::nullopt) {
        return QCoro::waitFor(standen().meld(id, status, count));
    }
    // The preference is written straight to the database, past the store, so the store has to load
    // it again before a gate can see it. The final assert ends only this helper, not the test that
    // calls it.
    void setTochVerkopen(bool on) {
        reg.db.run([on](AppDatabase& d) {
            LocalPosPresentationPrefsRepository(d).upsertUitverkochtTochVerkopen(
                venquil::testing::kSalesLocation, on);
        });
        QCoro::waitFor(standen().laadTochVerkopen());
        ASSERT_EQ(standen().tochVerkopen(), on);
    }
    QString noticeText() const { return page->lastNotice() ? page->lastNotice()->text : QString(); }

    // The page is built on this register's session. Members are destroyed in reverse order, so
    // with the page declared last it goes before the session it refers to.
    SalesRegister reg;
    PosProductView soldOut;
    PosProductView low;
    std::unique_ptr<PosShellPageState> page;
};

// Low is still sellable: the product with 2 left passes just like the in-stock one, and no dialog
// is left on the modal stack.
TEST_F(PosStockGatePage, InStockAndLowProductsPassWithoutAQuestion) {
    for (const PosProductView& product : {state().products().at(2), low}) {
        EXPECT_TRUE(QCoro::waitFor(page->_voorraadStaatAanslaanToe(product))) << product.name.toStdString();
        EXPECT_FALSE(dialogs().questionOpen());
    }
    EXPECT_EQ(page->modalDepth(), 0);
}

// The setting is not touched here, so this also shows that a location without a stored choice
// allows selling after a question.
TEST_F(PosStockGatePage, ASoldOutProductAsksFirstWhenTheLocationAllowsSellingIt) {
    for (const bool tochVerkopen : {true, false}) {
        SCOPED_TRACE(tochVerkopen);
        // A QCoro task starts running at the call, so the question is already open on the next
        // line, while the gate stays suspended until answerQuestion.
        auto gate = page->_voorraadStaatAanslaanToe(soldOut);
        ASSERT_TRUE(dialogs().questionOpen());
        EXPECT_EQ(dialogs().questionKey(), "pos-uitverkocht-vraag");
        EXPECT_EQ(dialogs().questionTitle(), "Uitverkocht");
        EXPECT_EQ(dialogs().questionText(), soldOut.name + " is uitverkocht. Toch verkopen?");
        EXPECT_EQ(dialogs().questionCancelLabel(), "Annuleren");
        EXPECT_EQ(dialogs().questionConfirmLabel(), "Toch verkopen");
        EXPECT_EQ(page->modalDepth(), 1);
        // A stock change while the question is open does not change the answer.
        ASSERT_EQ(report(soldOut.id, S::inStock), std::nullopt);
        dialogs().answerQuestion(tochVerkopen);
        EXPECT_EQ(QCoro::waitFor(std::move(gate)), tochVerkopen);
        EXPECT_EQ(page->modalDepth(), 0);
        // Puts back the sold-out state that the report above changed; without it the second pass
        // would find the product in stock and no question would open.
        ASSERT_EQ(report(soldOut.id, S::soldOut), std::nullopt);
    }
}

// With the setting off the same dialog only informs: it has no cancel label, and even a confirmed
// answer gives false.
TEST_F(PosStockGatePage, ASoldOutProductIsRefusedWhenTheLocationDoesNotAllowIt) {
    setTochVerkopen(false);
    auto gate = page->_voorraadStaatAanslaanToe(soldOut);
    ASSERT_TRUE(dialogs().questionOpen());
    EXPECT_EQ(dialogs().questionKey(), "pos-uitverkocht-dialog");
    EXPECT_EQ(dialogs().questionText(), soldOut.name + " is uitverkocht.");
    EXPECT_EQ(dialogs().questionCancelLabel(), "");
    EXPECT_EQ(dialogs().questionConfirmLabel(), "OK");
    dialogs().answerQuestion(true);
    EXPECT_FALSE(QCoro::waitFor(std::move(gate)));
}

// The device becomes a kiosk after the page was built, so the gate has to read the device settings
// when it is called. Nobody is asked anything: the refusal is a 3000 ms notice and the result
// comes without an answer.
TEST_F(PosStockGatePage, AKioskRefusesSoldOutProductsWithItsNoticeWhateverTheSetting) {
    reg.session->settings().setLocalDeviceSettings(DeviceSettingsPatch{}.copyWith(QStringLiteral("kiosk")));
    for (const bool tochVerkopen : {true, false}) {
        setTochVerkopen(tochVerkopen);
        EXPECT_FALSE(QCoro::waitFor(page->_voorraadStaatAanslaanToe(soldOut)));
        EXPECT_FALSE(dialogs().questionOpen());
        ASSERT_TRUE(page->lastNotice());
        EXPECT_EQ(page->lastNotice()->text, soldOut.name + " is helaas op.");
        EXPECT_EQ(page->lastNotice()->durationMs, 3000);
    }
}

TEST_F(PosStockGatePage, AGateWhosePageGoesWhileAskingAnswersFalse) {
    auto gate = page->_voorraadStaatAanslaanToe(soldOut);
    ASSERT_TRUE(dialogs().questionOpen());
    // Destroys the page while the gate is suspended on its question. The coroutine must still
    // finish, with false, instead of waiting for a dialog that is gone. From here on dialogs() may
    // not be called, as it goes through the page.
    page.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(gate)));
}

// Runs three reports on one page: one that is refused twice and then accepted, one that is
// cancelled, and one that the store cannot save.
TEST_F(PosStockGatePage, StockReportModeReportsTheChosenStateAndTellsIt) {
    const PosProductView friet = state().products().at(2);
    auto reporting = page->_meldVoorraadVoor(friet);
    ASSERT_TRUE(dialogs().meldOpen());
    EXPECT_EQ(dialogs().meldProductName(), friet.name);
    EXPECT_EQ(dialogs().meldStatus(), "inStock");
    // Nearly out needs a count above 0, and an in-stock product cannot be put back in stock.
    EXPECT_FALSE(dialogs().chooseMeld("low", "0"));
    EXPECT_FALSE(dialogs().chooseMeld("inStock"));
    ASSERT_TRUE(dialogs().meldOpen());
    // The two refused choices left the sheet open and the coroutine waiting, so this valid one
    // still completes the same report.
    EXPECT_TRUE(dialogs().chooseMeld("low", "4"));
    QCoro::waitFor(std::move(reporting));
    EXPECT_EQ(standen().statusVan(friet.id), S::low);
    EXPECT_EQ(standen().aantalVan(friet.id), std::optional<qint64>(4));
    EXPECT_EQ(noticeText(), friet.name + ": nog 4.");
    EXPECT_EQ(page->lastNotice()->durationMs, 2000);

    // The report sheet shows the current state; cancelling reports nothing.
    auto cancelled = page->_meldVoorraadVoor(soldOut);
    EXPECT_EQ(dialogs().meldStatus(), "soldOut");
    EXPECT_EQ(dialogs().meldStatusLabel(), "Uitverkocht");
    dialogs().cancelMeld();
    QCoro::waitFor(std::move(cancelled));
    EXPECT_EQ(standen().statusVan(soldOut.id), S::soldOut);
    EXPECT_EQ(page->modalDepth(), 0);

    // A failed report shows the store's failure text.
    reg.deps->database.run([](AppDatabase& d) { d.connection().execute("DROP TABLE product_availability"); })
        .waitForFinished();
    // The table is gone before this report starts. Going from sold out to in stock is a valid
    // choice, so the sheet accepts it and the failure can only come from the store.
    auto failing = page->_meldVoorraadVoor(soldOut);
    ASSERT_TRUE(dialogs().chooseMeld("inStock"));
    QCoro::waitFor(std::move(failing));
    ASSERT_TRUE(page->lastNotice());
    EXPECT_EQ(page->lastNotice()->kind, "error");
    EXPECT_FALSE(noticeText().isEmpty());
    EXPECT_NE(noticeText(), soldOut.name + " is weer op voorraad.");
}

// thePage is a required property, so the layer can only be created when loadInline is given a
// value for it.
const QByteArray kLayerSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                "    required property PosShellPageState thePage\n"
                                "    PosDialogsLayer { page: thePage; anchors.fill: parent }\n}\n";

TEST_F(PosStockGatePage, TheGateDialogAndTheStockSheetsOnTheScreen) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    // The harness is local to the test and holds the page by raw pointer; it is destroyed before
    // the fixture's page, so the QML never outlives the object it is bound to.
    QmlScreenHarness screen(QSize(1280, 800));
    ASSERT_TRUE(
        screen.loadInline(kLayerSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
        << screen.errors().toStdString();

    // "Toch verkopen" on the screen answers true.
    auto gate = page->_voorraadStaatAanslaanToe(soldOut);
    // The question opens at once in the page state, but the QML items need turns of the event loop
    // to appear, hence the wait before a click.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("pos-uitverkocht-toch-verkopen"); }));
    EXPECT_EQ(screen.property("pos-page-question-text", "text").toString(),
              soldOut.name + " is uitverkocht. Toch verkopen?");
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_gate_question"));
    ASSERT_TRUE(screen.click("pos-uitverkocht-toch-verkopen"));
    EXPECT_TRUE(QCoro::waitFor(std::move(gate)));
    // The next question uses the same dialog, so the test waits until the old one has left the
    // screen; otherwise a leftover button could pass for the new one.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("pos-uitverkocht-toch-verkopen"); }));

    // "Annuleren" answers false.
    auto cancelled = page->_voorraadStaatAanslaanToe(soldOut);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("pos-uitverkocht-vraag-cancel"); }));
    ASSERT_TRUE(screen.click("pos-uitverkocht-vraag-cancel"));
    EXPECT_FALSE(QCoro::waitFor(std::move(cancelled)));

    // Stock-report mode: "Uitverkocht" on the sheet reports it.
    const PosProductView friet = state().products().at(2);
    auto reporting = page->_meldVoorraadVoor(friet);
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-meld-uitverkocht"); }));
    // The product is in stock, so the button that puts it back in stock is disabled, matching the
    // refusal of chooseMeld("inStock") in the test above.
    EXPECT_FALSE(screen.property("voorraad-meld-op-voorraad", "enabled").toBool());
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_report_sheet"));
    ASSERT_TRUE(screen.click("voorraad-meld-uitverkocht"));
    QCoro::waitFor(std::move(reporting));
    EXPECT_EQ(standen().statusVan(friet.id), S::soldOut);
    EXPECT_EQ(noticeText(), friet.name + " staat op uitverkocht.");

    // The list follows the store while it is shown.
    page->_openVoorraadLijst();
    // Two rows are expected: the product just reported as sold out and the low one from SetUp.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown("voorraad-lijst-" + friet.id); }));
    EXPECT_TRUE(screen.isShown("voorraad-lijst-" + low.id));
    // Reported through the store, not through the page. The row has to disappear by itself,
    // because a product that is back in stock does not belong in the list.
    ASSERT_EQ(report(low.id, S::inStock), std::nullopt);
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown("voorraad-lijst-" + low.id); }));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("stock_list_sheet"));
    ASSERT_TRUE(screen.click("voorraad-lijst-sluiten"));
    ASSERT_TRUE(screen.waitFor([&] { return !dialogs().lijstOpen() && page->modalDepth() == 0; }));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_stock_gate_page_test
