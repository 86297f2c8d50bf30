// The pager-number and name prompts and the bill and target-table choosers on the example shop, through the
// real controller; the choosers are answered through the real QML of the layer by objectName.

#include "pos_table_choice_test_register.h"

#include "app/sales/page/pos_display_formats.h"
#include "support/qstring_print.h"

namespace pos_table_choice_flow_test {

using namespace venquil;
using venquil::pos_table_choice_test_register::start;
using venquil::pos_table_choice_test_register::TableChoiceRegister;
using venquil::testing::QmlScreenHarness;

// Runs the page's pager, name, bill and target-table questions against a register with real orders
// on it. The two prompts take their answer from `typed` and leave a trace in `asked` and
// `lastOptions`, so a test sets `typed` first and reads the trace afterwards. The choosers wait
// for a tap instead: a test starts the question without blocking, waits until the item is shown,
// clicks it and waits for the answer to be done. Which question appears depends on the order state
// built beforehand through the controller.
struct ChoiceRegister : TableChoiceRegister {
    void buzzer(VenquilBuzzerMode mode, VenquilBuzzerInputMode input = VenquilBuzzerInputMode::number,
                QStringList roles = {}) {
        // Starts from the current local settings, so only the buzzer fields differ. All three are
        // written on every call: leaving out the input mode or the roles puts back number entry
        // and an empty role list instead of keeping the previous ones.
        SystemLocationSettingsPatch patch = reg.session->settings().localSystemSettings();
        patch.buzzerMode = mode;
        patch.buzzerInputMode = input;
        patch.buzzerRoleKeys = roles;
        reg.session->settings().setLocalSystemSettings(patch);
    }
    // Blocks until the page has its answer, which works because the prompt is answered from
    // `typed` and needs no tap. Without an argument the page judges the order as it stands; true
    // makes it count as a table order.
    std::optional<QString> askPager(std::optional<bool> treatAsTable = std::nullopt) {
        return QCoro::waitFor(page._vraagPagernummerIndienNodig(treatAsTable));
    }
};

TEST(PagerPrompt, AsksOnlyWhereTheBuzzerSettingsWantIt) {
    ChoiceRegister r;
    // With an answer ready, a prompt that did open would return 12, so no value below means that
    // nothing was asked.
    r.typed = QStringLiteral("12");
    // An empty order never asks.
    r.buzzer(VenquilBuzzerMode::everyOrder);
    EXPECT_EQ(r.askPager(), std::nullopt);
    EXPECT_TRUE(r.asked.isEmpty());

    // From here the order has a line, so the cases differ only in their settings and in
    // `treatAsTable`.
    r.add();
    const struct {
        const char* name;
        VenquilBuzzerMode mode;
        std::optional<bool> treatAsTable;
        // An empty list restricts nothing; a list without a role that the order's lines print to
        // suppresses the question, even in the every-order mode.
        QStringList roles;
        std::optional<QString> answer;
    } cases[] = {
        {"off", VenquilBuzzerMode::off, std::nullopt, {}, std::nullopt},
        {"every order", VenquilBuzzerMode::everyOrder, std::nullopt, {}, QStringLiteral("12")},
        {"direct sale", VenquilBuzzerMode::directSalesOnly, std::nullopt, {}, QStringLiteral("12")},
        {"booked onto a table", VenquilBuzzerMode::directSalesOnly, true, {}, std::nullopt},
        {"lines print to other roles",
         VenquilBuzzerMode::everyOrder,
         std::nullopt,
         {QStringLiteral("geen-rol")},
         std::nullopt},
    };
    for (const auto& c : cases) {
        // The record grows with every prompt, so it is emptied to count this case alone.
        r.asked.clear();
        r.buzzer(c.mode, VenquilBuzzerInputMode::number, c.roles);
        EXPECT_EQ(r.askPager(c.treatAsTable), c.answer) << c.name;
        // The expected answer also fixes the count: 12 needs exactly one prompt, no value needs
        // none. A prompt that opened and whose answer was dropped would fail here.
        EXPECT_EQ(r.asked.size(), c.answer ? 1 : 0) << c.name;
    }

    // The last case left a role list that blocks the question; this call empties it again.
    r.buzzer(VenquilBuzzerMode::everyOrder);
    r.asked.clear();
    EXPECT_EQ(r.askPager(), QStringLiteral("12"));
    EXPECT_EQ(r.asked, QStringList{QStringLiteral("numeric:Pagernummer")});
    EXPECT_EQ(r.lastOptions.value(QStringLiteral("title")).toString(), QStringLiteral("Pagernummer"));
    EXPECT_EQ(r.lastOptions.value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("Bevestig"));
    EXPECT_TRUE(r.lastOptions.value(QStringLiteral("telephoneOrder")).toBool());

    // Skipped (cancelled or left empty): no pager number.
    r.typed.reset();
    EXPECT_EQ(r.askPager(), std::nullopt);
    // Unlike the reset above, this is a present but empty string. It must also come back as no
    // value, or a caller would take it for an entered pager.
    r.typed = QString();
    EXPECT_EQ(r.askPager(), std::nullopt);

    // Text mode: a name or a number as typed.
    r.buzzer(VenquilBuzzerMode::everyOrder, VenquilBuzzerInputMode::text);
    r.typed = QStringLiteral("Rood 4");
    r.asked.clear();
    EXPECT_EQ(r.askPager(), QStringLiteral("Rood 4"));
    EXPECT_EQ(r.asked, QStringList{QStringLiteral("text:Pager")});
    EXPECT_EQ(r.lastOptions.value(QStringLiteral("title")).toString(), QStringLiteral("Pager"));
    EXPECT_EQ(r.lastOptions.value(QStringLiteral("hint")).toString(), QStringLiteral("Naam of nummer"));
}

TEST(NaamPrompt, NamesTheOrderAndClosesThePanel) {
    ChoiceRegister r;
    r.add();
    r.page.setActionsPanelOpen(true);
    // The outer spaces are trimmed and the inner one stays.
    r.typed = QStringLiteral("  Familie Jansen ");
    r.page._promptNaamInvoeren();
    ASSERT_TRUE(r.reg.waitUntil(
        [&] { return r.state().activeOrderCustomerName() == QStringLiteral("Familie Jansen"); }));
    // Waited for separately, because the name can be visible in the state before the panel has
    // closed.
    ASSERT_TRUE(r.reg.waitUntil([&] { return !r.page.actionsPanelOpen(); }));
    EXPECT_EQ(r.lastOptions.value(QStringLiteral("hint")).toString(),
              QStringLiteral("Naam klant / tafel / bestelling"));
    EXPECT_EQ(r.lastOptions.value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("Opslaan"));

    // A blank answer neither clears nor replaces the name; nor does a cancel.
    for (const std::optional<QString>& answer :
         {std::optional<QString>(QStringLiteral("   ")), std::optional<QString>()}) {
        // The successful naming closed the panel, so it is opened again; that it stays open shows
        // the answer was not acted on.
        r.page.setActionsPanelOpen(true);
        r.typed = answer;
        r.page._promptNaamInvoeren();
        // The condition is never true, so this runs to its limit and gives a late change time to
        // show before the checks.
        r.reg.waitUntil([] { return false; }, 100);
        EXPECT_EQ(r.state().activeOrderCustomerName(), QStringLiteral("Familie Jansen"));
        EXPECT_TRUE(r.page.actionsPanelOpen());
    }

    r.reg.signOut();
    r.asked.clear();
    // Nothing is waited for after this call, so the refusal and its notice must be there as soon
    // as it returns.
    r.page._promptNaamInvoeren();
    EXPECT_TRUE(r.asked.isEmpty());
    ASSERT_TRUE(r.page.lastNotice());
    EXPECT_EQ(r.page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
}

// The booking question of an occupied table reads whole, also at 699 wide (on two lines there).
TEST(BillChooserScreen, TheBookingQuestionReadsWholeAtBothWidths) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        ChoiceRegister r;
        QCoro::waitFor(r.reg.controller().openTable(QStringLiteral("table-05")));
        // The line makes table 5 occupied; a free table would be answered without a question.
        r.add();
        QmlScreenHarness screen(size);
        ASSERT_TRUE(r.loadLayer(screen)) << screen.errors().toStdString();
        // Started rather than waited for: the answer needs a tap that comes further down, so
        // blocking here would never end.
        auto target = start(r.page._kiesDoelRekening(QStringLiteral("table-05")));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("rekening-kies-titel")); }));
        screen.settle();
        EXPECT_EQ(screen.property(QStringLiteral("rekening-kies-titel"), "text").toString(),
                  QStringLiteral("Tafel 5 is bezet. Waar moet het heen?"));
        // The text property holds the full string even when the display cuts it off, so the
        // comparison above cannot notice that.
        EXPECT_FALSE(screen.property(QStringLiteral("rekening-kies-titel"), "truncated").toBool());
        screen.saveScreenshot(QStringLiteral("rekening-kies-bezet-%1").arg(size.width()));
        ASSERT_TRUE(screen.click(QStringLiteral("rekening-kies-annuleren")));
        ASSERT_TRUE(screen.waitFor([&] { return target.done(); }));
    }
}

TEST(BillChooserScreen, ChoosesABillANewBillOrNothing) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    ChoiceRegister r;
    QCoro::waitFor(r.reg.controller().openTable(QStringLiteral("table-05")));
    r.add();
    // Makes a second bill the active one: bill 1 keeps its single product and the next two
    // additions go to bill 2.
    QCoro::waitFor(r.reg.controller().nieuweRekeningOpTafel());
    r.add();
    r.add();
    QmlScreenHarness screen;
    ASSERT_TRUE(r.loadLayer(screen)) << screen.errors().toStdString();

    auto chosen = start(r.page._kiesRekeningDialog(QStringLiteral("table-05"), QStringLiteral("Tafel 5"),
                                                   QStringLiteral("Welke rekening?")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("rekening-kies-nieuw")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("rekening-kies-1")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("rekening-kies-2")));
    EXPECT_EQ(r.dialogs().contentWidth(), 470);
    screen.settle();
    screen.saveScreenshot(QStringLiteral("rekening-kies"));
    ASSERT_TRUE(screen.click(QStringLiteral("rekening-kies-2")));
    ASSERT_TRUE(screen.waitFor([&] { return chosen.done(); }));
    // The number in the tile's object name is the bill number that comes back.
    EXPECT_EQ(chosen.value(), 2);
    // The dialog must be gone before the next question, which waits for a tile of the same name.
    EXPECT_FALSE(screen.isShown(QStringLiteral("rekening-kies-dialoog")));

    // The target-bill question: the new-bill tile, then a cancel.
    auto target = start(r.page._kiesDoelRekening(QStringLiteral("table-05")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("rekening-kies-nieuw")); }));
    EXPECT_EQ(r.dialogs().title(), QStringLiteral("Tafel 5 is bezet. Waar moet het heen?"));
    EXPECT_EQ(r.dialogs().tiles().first().toMap().value(QStringLiteral("label")).toString(),
              QStringLiteral("Bij Tafel 5-1"));
    ASSERT_TRUE(screen.click(QStringLiteral("rekening-kies-nieuw")));
    ASSERT_TRUE(screen.waitFor([&] { return target.done(); }));
    // A new bill is no bill number with the flag set. A free table gives no number with the flag
    // off, and a cancel gives no target at all.
    EXPECT_EQ(target.value(), (PosShellPageState::DoelRekening{std::nullopt, true}));

    auto cancelled = start(r.page._kiesDoelRekening(QStringLiteral("table-05")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("rekening-kies-annuleren")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("rekening-kies-annuleren")));
    ASSERT_TRUE(screen.waitFor([&] { return cancelled.done(); }));
    EXPECT_EQ(cancelled.value(), std::nullopt);

    // A free table needs no question.
    auto free = start(r.page._kiesDoelRekening(QStringLiteral("table-09")));
    // Table 9 was never opened here, so the answer arrives without a tap.
    ASSERT_TRUE(screen.waitFor([&] { return free.done(); }));
    EXPECT_EQ(free.value(), (PosShellPageState::DoelRekening{std::nullopt, false}));
    EXPECT_EQ(r.page.modalDepth(), 0);
}

TEST(TargetTableChooserScreen, ListsTheOtherTablesAndAnswersTheTappedOne) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    ChoiceRegister r;
    QCoro::waitFor(r.reg.controller().openTable(QStringLiteral("table-02")));
    r.add();
    // Puts table 2's order aside with its product on it, so that table stays occupied while table
    // 5 becomes the active one.
    QCoro::waitFor(r.reg.controller().suspendActiveTableOrder());
    QCoro::waitFor(r.reg.controller().openTable(QStringLiteral("table-05")));
    r.add();
    QmlScreenHarness screen;
    ASSERT_TRUE(r.loadLayer(screen)) << screen.errors().toStdString();

    auto chosen = start(r.page._kiesDoelTafel());
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("split-target-tables")); }));
    // Looks for the object itself, so an entry for the active table that exists but is not visible
    // would fail too.
    EXPECT_FALSE(screen.findObject(QStringLiteral("split-target-table-table-05")));
    // Gathers every match, so the comparison fails when table 2 is listed twice as well as when it
    // is absent.
    QStringList subtitles;
    for (const QVariant& row : r.dialogs().tables())
        if (row.toMap().value(QStringLiteral("tableId")) == QStringLiteral("table-02"))
            subtitles << row.toMap().value(QStringLiteral("ondertitel")).toString();
    // Table 2 got one product, so its amount is exactly that product's price.
    EXPECT_EQ(subtitles, QStringList{QStringLiteral("Bezet · ") + formatEuroNl(r.product.priceCents)});
    screen.settle();
    screen.saveScreenshot(QStringLiteral("doel-tafel"));
    ASSERT_TRUE(screen.click(QStringLiteral("split-target-table-table-02")));
    ASSERT_TRUE(screen.waitFor([&] { return chosen.done(); }));
    EXPECT_EQ(chosen.value(), QStringLiteral("table-02"));
    EXPECT_EQ(r.page.modalDepth(), 0);
}

} // namespace pos_table_choice_flow_test
