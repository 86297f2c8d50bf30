#include "app/sales/sales_page_fixture.h"
#include "pos_customisation_test_catalogue.h"

#include "app/pos_shell/catalogue/voorraad_standen.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/products/pos_customisation_overlay_model.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"

using namespace venquil;

namespace pos_product_tap_flow_test {

using namespace venquil::pos_customisation_test_catalogue;
using venquil::sales_page_fixture::SalesRegister;

const QString kWeighed = QStringLiteral("prod-notenmix");
const QString kOpenPrice = QStringLiteral("prod-soep");
const QString kDip = QStringLiteral("prod-bitterballen");

// The example shop with options on the sandwich, a weighed and an open-priced product, and bitterballen
// whose required dip is the sauce product; a signed-in manager and a page that did not run its start-up.
// The product tap's questions are answered from `answers` and recorded in `asked`.
class PosProductTapFlowTest : public ::testing::Test {
protected:
    PosProductTapFlowTest()
        : reg(QStringLiteral("device-1"), [](AppDatabase& d) {
              addSandwichOptions(d);
              ProductRepository products(d);
              // Dereferenced without a check: the example shop has to contain this product, and
              // the open-priced one below.
              ProductEntry weighed = *products.findById(kWeighed);
              weighed.isWeightBased = true;
              products.update(weighed);
              ProductEntry open = *products.findById(kOpenPrice);
              open.allowOpenPrice = true;
              products.update(open);
              const QDateTime at(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
              ProductPromptGroupEntry dip;
              dip.id = QStringLiteral("g-dip");
              dip.tenantId = venquil::testing::kSalesTenant;
              dip.name = QStringLiteral("Dip");
              dip.promptType = QStringLiteral("single_choice");
              // Required, with the option below as its only one, so the bitterballen cannot be
              // completed once that option is unavailable.
              dip.isRequired = true;
              dip.isActive = true;
              dip.createdAt = dip.updatedAt = at;
              ProductPromptGroupRepository(d).create(dip);
              ProductPromptOptionEntry mayo;
              mayo.id = QStringLiteral("o-dip-mayo");
              mayo.tenantId = dip.tenantId;
              mayo.promptGroupId = dip.id;
              mayo.name = QStringLiteral("Mayonaise");
              mayo.priceMode = QStringLiteral("free");
              mayo.isActive = true;
              mayo.createdAt = at;
              // The link ties the option to the sauce product: reporting the sauce as sold out
              // makes this option sold out too.
              mayo.linkedModifierProductId = kSauce;
              ProductPromptOptionRepository(d).create(mayo);
              ProductPromptLinkRepository(d).create(
                  {QStringLiteral("l-dip"), dip.tenantId, kDip, dip.id, 1, at, std::nullopt});
          }) {
        reg.initialize();
        reg.signIn();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        // The parameters are taken by value, so the coroutine keeps its own copies, whatever the
        // caller does with its arguments.
        page->setProductTapAsker([this](QString kind, QVariantMap options) -> QCoro::Task<QVariant> {
            // Recorded as kind, colon, text. A question without a text leaves only the first part,
            // as in "price:".
            asked.append(kind + QLatin1Char(':') + options.value(QStringLiteral("text")).toString());
            // A kind without an entry in answers gives an invalid QVariant, which the page takes
            // as a cancelled question.
            co_return answers.value(kind);
        });
    }

    const PosShellState& state() { return reg.controller().state(); }

    // Returns a copy, so the product stays usable while the tap changes the state. An unknown id
    // marks the test as failed but still returns an empty product, because ASSERT cannot be used
    // in a function that returns a value.
    PosProductView product(const QString& id) {
        for (const PosProductView& p : state().products())
            if (p.id == id)
                return p;
        ADD_FAILURE() << "no product " << id.toStdString();
        return {};
    }

    // Blocks until the whole tap is done. Do not use it for a tap that opens the overlay: nothing
    // could then confirm or cancel it and the wait would not end.
    void tap(const QString& id) { QCoro::waitFor(page->_handleProductTap(product(id))); }

    void keys(const QStringList& pressed) {
        for (const QString& key : pressed)
            reg.controller().handleMultiplierKeypadKey(key);
    }

    // The only bill line's quantity, unit price and option names.
    struct Line {
        // Kilos for a weighed line: 750 grams answered gives 0.75 here.
        double quantity = 0;
        qint64 unitPriceCents = 0;
        QStringList options;
        bool weighed = false;
    };
    // Checks with EXPECT, since it returns a value, and then leaves early on an empty bill so that
    // first() is not called on an empty list.
    Line onlyLine() {
        EXPECT_EQ(state().receiptLines().size(), 1);
        if (state().receiptLines().isEmpty())
            return {};
        const PosReceiptLineView& view = state().receiptLines().first();
        Line line{view.quantity, 0, {}, view.isWeightLine};
        // The receipt line does not supply the unit price here; it comes from the order line with
        // the matching id and stays 0 if none matches.
        for (const PosOrderLineView& order : state().lines())
            if (order.id == view.mutationLineId())
                line.unitPriceCents = order.unitPriceCents;
        for (const PosOrderLineView& child : view.children)
            line.options << child.name;
        // Sorted, so the order in which options were added does not matter. Expected lists
        // therefore have to be written in sorted order.
        line.options.sort();
        return line;
    }

    // Reports the sauce as sold out and sets whether it may be sold anyway. Returns void so that
    // it can use ASSERT, and can be called again in one test to switch the setting.
    void soldOutSauce(bool tochVerkopen) {
        reg.db.run([tochVerkopen](AppDatabase& d) {
            LocalPosPresentationPrefsRepository(d).upsertUitverkochtTochVerkopen(
                venquil::testing::kSalesLocation, tochVerkopen);
        });
        VoorraadStanden& standen = reg.session->voorraadStanden();
        // Loaded after the write above, so that the session works with the new preference and not
        // the one it had before.
        QCoro::waitFor(reg.session->voorraadTochVerkopen().laad());
        ASSERT_EQ(QCoro::waitFor(standen.meld(kSauce, ProductAvailabilityStatus::soldOut)), std::nullopt);
        ASSERT_EQ(standen.tochVerkopen(), tochVerkopen);
    }

    // Declared before page, which is built on its session: members are destroyed in reverse order,
    // so the page goes first.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    QStringList asked;
    QVariantMap answers;
};

TEST_F(PosProductTapFlowTest, TypedDigitsMultiplierWeightAndOpenPrice) {
    struct Case {
        const char* name;
        QString productId;
        QStringList keys;
        QVariantMap answers;
        QStringList asked;
        double quantity;
        qint64 unitPriceCents;
        bool weighed;
    };
    // Without X the digits are a price, so "3" sells one at 3 cents and asks nothing. With X they
    // are a quantity, and the price has to be asked. For the weighed product the 5 is dropped and
    // the grams alone set the quantity, at the product's own 425.
    const std::vector<Case> cases{
        {"digits without X are the open price", kOpenPrice, {"3"}, {}, {}, 1, 3, false},
        {"3 X asks the price and sells three",
         kOpenPrice,
         {"3", "X"},
         {{"price", 450}},
         {"price:"},
         3,
         450,
         false},
        {"a weighed product drops the multiplier and asks grams",
         kWeighed,
         {"5", "X"},
         {{"weight", 750}},
         {"weight:"},
         0.75,
         425,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one register, so each begins by emptying the bill; a line left behind
        // would break the count in onlyLine().
        QCoro::waitFor(reg.controller().clearOrder());
        reg.waitUntil([&] { return state().receiptLines().isEmpty() && !state().isBusy(); });
        asked.clear();
        answers = c.answers;
        keys(c.keys);
        tap(c.productId);
        EXPECT_EQ(asked, c.asked);
        const Line line = onlyLine();
        EXPECT_DOUBLE_EQ(line.quantity, c.quantity);
        EXPECT_EQ(line.unitPriceCents, c.unitPriceCents);
        EXPECT_EQ(line.weighed, c.weighed);
        // The tap has to use up the keypad input, or the next product would inherit the quantity.
        EXPECT_TRUE(state().pendingQuantity().isEmpty());
        EXPECT_FALSE(state().isMultiplyMode());
    }
}

TEST_F(PosProductTapFlowTest, ACancelledPromptAddsNothing) {
    // No answers are set, so both questions come back as cancelled.
    for (const QString& id : {kOpenPrice, kWeighed}) {
        tap(id);
        EXPECT_TRUE(state().receiptLines().isEmpty());
    }
    EXPECT_EQ(asked, (QStringList{"price:", "weight:"}));
}

TEST_F(PosProductTapFlowTest, FixedModifiersComeAlongWithoutTheOverlay) {
    tap(kChips);
    // The tap has already run to its end here, so the sauce was added without anyone confirming.
    EXPECT_FALSE(page->customisationOverlay().isOpen());
    EXPECT_EQ(onlyLine().options, QStringList{"Mayonaise"});
}

TEST_F(PosProductTapFlowTest, TheOverlayAddsTheChosenOptionsAndACancelAddsNothing) {
    PosCustomisationOverlayModel& overlay = page->customisationOverlay();
    // Kept as a task and not awaited yet, because it cannot finish before the overlay is closed.
    auto cancelled = page->_handleProductTap(product(kSandwich));
    ASSERT_TRUE(reg.waitUntil([&] { return overlay.isOpen(); }));
    EXPECT_EQ(page->modalDepth(), 1);
    overlay.cancel();
    // Awaiting after the cancel lets the rest of the handler run, so the empty bill below is the
    // final outcome and not an early look.
    QCoro::waitFor(std::move(cancelled));
    EXPECT_TRUE(state().receiptLines().isEmpty());
    EXPECT_EQ(page->modalDepth(), 0);

    keys({"2", "X"});
    auto tapping = page->_handleProductTap(product(kSandwich));
    ASSERT_TRUE(reg.waitUntil([&] { return overlay.isOpen(); }));
    EXPECT_EQ(overlay.confirmLabel(), QStringLiteral("Toevoegen"));
    // Nothing is chosen yet, so confirming is blocked; it opens up after the choices below.
    EXPECT_FALSE(overlay.confirmEnabled());
    overlay.tapOption(kBreadGroup, QStringLiteral("o-bruin"));
    overlay.tapOption(kExtrasGroup, QStringLiteral("o-kaas"));
    overlay.setNote(kNoteGroup, QStringLiteral(" extra heet "));
    ASSERT_TRUE(overlay.confirmEnabled());
    overlay.confirm();
    QCoro::waitFor(std::move(tapping));
    const Line line = onlyLine();
    EXPECT_DOUBLE_EQ(line.quantity, 2);
    // The note arrives as an option line of its own, with its outer spaces removed and a label in
    // front.
    EXPECT_EQ(line.options, (QStringList{"Bruin", "Extra kaas", "Opmerking: extra heet"}));
}

TEST_F(PosProductTapFlowTest, ARequiredGroupOfSoldOutOptionsRefusesOrAsksPerOption) {
    soldOutSauce(false);
    tap(kDip);
    // The refusal names the tapped product, not the sauce that ran out.
    EXPECT_EQ(asked, QStringList{"soldOut:Bitterballen 8 st is helaas op."});
    EXPECT_FALSE(page->customisationOverlay().isOpen());
    EXPECT_TRUE(state().receiptLines().isEmpty());

    // Allowed after confirmation: the overlay opens and the sold-out option asks first.
    soldOutSauce(true);
    asked.clear();
    PosCustomisationOverlayModel& overlay = page->customisationOverlay();
    auto tapping = page->_handleProductTap(product(kDip));
    ASSERT_TRUE(reg.waitUntil([&] { return overlay.isOpen(); }));
    overlay.tapOption(QStringLiteral("g-dip"), QStringLiteral("o-dip-mayo"));
    // tapOption returns before the question has been put, so the test waits for it to be recorded.
    reg.waitUntil([&] { return !asked.isEmpty(); });
    EXPECT_EQ(asked, QStringList{"confirmSoldOut:Mayonaise is uitverkocht. Toch verkopen?"});
    // The question had no answer, which counts as a no: the option stays unchosen and the required
    // group unfilled.
    EXPECT_FALSE(overlay.confirmEnabled());
    answers.insert(QStringLiteral("confirmSoldOut"), true);
    overlay.tapOption(QStringLiteral("g-dip"), QStringLiteral("o-dip-mayo"));
    // The choice is only made once the question is answered, so confirming right after the tap
    // could come too early.
    ASSERT_TRUE(reg.waitUntil([&] { return overlay.confirmEnabled(); }));
    overlay.confirm();
    QCoro::waitFor(std::move(tapping));
    EXPECT_EQ(onlyLine().options, QStringList{"Mayonaise"});
}

TEST_F(PosProductTapFlowTest, ChangingALineOpensWithItsOptionsAndSwapsOnlyThem) {
    PosCustomisationOverlayModel& overlay = page->customisationOverlay();
    auto adding = page->_handleProductTap(product(kSandwich));
    ASSERT_TRUE(reg.waitUntil([&] { return overlay.isOpen(); }));
    overlay.tapOption(kBreadGroup, QStringLiteral("o-wit"));
    overlay.tapOption(kExtrasGroup, QStringLiteral("o-mayo"));
    overlay.confirm();
    QCoro::waitFor(std::move(adding));
    // A copy of the id, since the receipt lines are replaced or changed by the update and the id
    // is compared again afterwards.
    const QString key = state().receiptLines().first().id;
    // Set by hand so that the wait after confirming can see it being cleared, which marks the end
    // of the change; the call below hands back nothing to await here.
    page->setLineActionsLineId(key);

    page->_aanpassenMetOpties(key);
    ASSERT_TRUE(reg.waitUntil([&] { return overlay.isOpen(); }));
    EXPECT_EQ(overlay.confirmLabel(), QStringLiteral("Bijwerken"));
    EXPECT_EQ(overlay.selection().singleChoiceByGroup.value(kBreadGroup), QStringLiteral("o-wit"));
    EXPECT_EQ(overlay.selection().multiChoiceByGroup.value(kExtrasGroup), QSet<QString>{"o-mayo"});
    overlay.tapOption(kBreadGroup, QStringLiteral("o-bruin"));
    // The mayonnaise was already chosen, so this tap takes it off. In the single-choice bread
    // group above, a tap replaces the earlier choice.
    overlay.tapOption(kExtrasGroup, QStringLiteral("o-mayo"));
    overlay.tapOption(kExtrasGroup, QStringLiteral("o-tomaat"));
    overlay.confirm();
    ASSERT_TRUE(reg.waitUntil([&] { return !page->lineActionsLineId() && !state().isBusy(); }));

    const Line line = onlyLine();
    // The same id shows that the line was changed in place and not removed and added anew.
    EXPECT_EQ(state().receiptLines().first().id, key);
    EXPECT_EQ(line.unitPriceCents, 595);
    EXPECT_EQ(line.options, (QStringList{"Bruin", "Tomaat"}));
}

TEST_F(PosProductTapFlowTest, ChangingALineThatIsGoneTellsSo) {
    // Calls the flow itself instead of the wrapper used above, because its result can be awaited:
    // false for a line id that is not on the bill.
    EXPECT_FALSE(QCoro::waitFor(page->_aanpassenMetOptiesFlow(QStringLiteral("line-weg"))));
    ASSERT_TRUE(page->lastNotice());
    EXPECT_EQ(page->lastNotice()->text,
              QStringLiteral("Artikel niet gevonden — mogelijk gewijzigd of verwijderd."));
    EXPECT_EQ(page->lastNotice()->durationMs, 4000);
}

} // namespace pos_product_tap_flow_test
