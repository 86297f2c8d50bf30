// The rules of the article management page without a window: the tabs per permission, the primary button,
// the amount and percentage texts, the list tables' cells, the pickers' chips and the pop-up group defaults.

#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/products/screens/article_price_levels_tab_model.h"
#include "app/backoffice/products/screens/article_product_dialog_model.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace article_management_rules_test {

using T = ArticleManagementTab;
using Mode = VenquilPosProductScreenCategoryMode;

// Turning tabs into their keys makes a failed comparison print readable words, and comparing two
// QStringLists checks the order of the tabs as well as which ones are there.
QStringList keysOf(const std::vector<ArticleManagementTab>& tabs) {
    QStringList keys;
    for (ArticleManagementTab tab : tabs)
        keys << articleManagementTabKey(tab);
    return keys;
}

// articleManagementAllowedTabs asks the given predicate about permissions and returns the tabs in
// bar order. articleManagementResolveTab then keeps the wanted tab if it is in that list and
// otherwise picks one that is.
TEST(ArticleManagementRulesTest, TabsFollowThePermissionsInTheOrderOfTheBar) {
    const auto onlyTax =
        articleManagementAllowedTabs([](VenquilPermission p) { return p == VenquilPermission::manageTax; });
    EXPECT_EQ(keysOf(onlyTax), QStringList{"btw"});
    // With tax as the sole permission the list holds just btw, so asking for artikelen lands on
    // btw instead of on a tab the user may not open.
    EXPECT_EQ(articleManagementResolveTab(onlyTax, T::artikelen), T::btw);
    EXPECT_EQ(articleManagementResolveTab(onlyTax, T::btw), T::btw);
    // With no tab allowed there is nothing to fall back on, so the result is empty even though a
    // tab was asked for. Callers have to handle that case.
    EXPECT_EQ(articleManagementResolveTab({}, T::btw), std::nullopt);

    const auto all = articleManagementAllowedTabs([](VenquilPermission) { return true; });
    // The comparison is order-sensitive, so a new tab has to be added here at the place it takes
    // in the bar.
    EXPECT_EQ(keysOf(all), (QStringList{"artikelen", "groepen", "condimenten", "statiegeld", "popup-opties",
                                        "print-categorieen", "schermkoppeling", "kiosk-scherm", "tafels",
                                        "btw", "prijs-niveaus", "import"}));

    // Screen layout without groups: "Schermkoppeling".
    const auto layout = articleManagementAllowedTabs(
        [](VenquilPermission p) { return p == VenquilPermission::manageScreenLayout; });
    EXPECT_EQ(articleManagementResolveTab(layout, T::groepen), T::schermkoppeling);
    // Keys turn back into tabs, but an unknown key gives no tab at all. Choosing a fallback is
    // left to articleManagementResolveTab.
    EXPECT_EQ(articleManagementTabFromKey(QStringLiteral("popup-opties")), T::popupOpties);
    EXPECT_EQ(articleManagementTabFromKey(QStringLiteral("onbekend")), std::nullopt);
}

// Each row gives a tab and page condition with the label, enabled state and toolbar state expected
// for them. The layout mode makes a difference in the two schermkoppeling rows and the kiosk flag
// in the two kioskScherm rows; the others show one combination per tab.
TEST(ArticleManagementRulesTest, PrimaryButtonPerTab) {
    struct Case {
        ArticleManagementTab tab;
        Mode mode;
        bool kiosk;
        QString label;
        bool enabled;
        // Rows that stop after `enabled` keep this default. Just the import row overrides it,
        // because that tab hides the whole toolbar and not merely its button.
        bool toolbar = true;
    };
    const std::vector<Case> cases{
        {T::artikelen, Mode::omzetgroepen, false, "Nieuw artikel", true},
        {T::statiegeld, Mode::omzetgroepen, false, "Nieuw statiegeld artikel", true},
        {T::popupOpties, Mode::omzetgroepen, false, "Nieuwe optie", true},
        {T::schermkoppeling, Mode::manualGridLayout, false, "Gebruik editor hieronder", false},
        {T::schermkoppeling, Mode::eigenSchermcategorieen, false, "Nieuwe schermcategorie", true},
        {T::kioskScherm, Mode::omzetgroepen, false, "Nieuwe categorie", true},
        {T::kioskScherm, Mode::omzetgroepen, true, "Artikel koppelen", true},
        {T::tafels, Mode::omzetgroepen, false, "Nieuwe tafel", true},
        {T::btw, Mode::omzetgroepen, false, "Nieuw tarief", true},
        {T::prijsNiveaus, Mode::omzetgroepen, false, "", false},
        {T::import, Mode::omzetgroepen, false, "", false, false},
    };
    // The tab's key is streamed into the checks, since a failing row would otherwise be hard to
    // find in a loop over a table.
    for (const Case& c : cases) {
        EXPECT_EQ(articleManagementPrimaryLabel(c.tab, c.mode, c.kiosk), c.label)
            << articleManagementTabKey(c.tab).toStdString();
        // The kiosk flag is no argument here: it changes the button's label, not whether the
        // button can be pressed.
        EXPECT_EQ(articleManagementPrimaryEnabled(c.tab, c.mode), c.enabled)
            << articleManagementTabKey(c.tab).toStdString();
        EXPECT_EQ(articleManagementToolbarShown(c.tab), c.toolbar)
            << articleManagementTabKey(c.tab).toStdString();
    }
}

// Amounts are whole cents and rates are basis points, 100 to a percent, so 1250 cents is 12.50 and
// 2100 basis points is 21%.
TEST(ArticleManagementRulesTest, AmountAndPercentageTexts) {
    EXPECT_EQ(articleEuroText(1250), "EUR 12.50");
    EXPECT_EQ(articleEuroText(0), "EUR 0.00");
    EXPECT_EQ(formatSignedEuro(150), "+1.50 EUR");
    // Zero carries a plus sign, so a surcharge of nothing still reads as a surcharge.
    EXPECT_EQ(formatSignedEuro(0), "+0.00 EUR");
    // The sign has to be written apart from the whole euros: -50 / 100 is 0 in integer arithmetic,
    // and the minus would be lost.
    EXPECT_EQ(formatSignedEuro(-50), "-0.50 EUR");
    EXPECT_EQ(euroTekstOfLeeg(150), "1.50");
    EXPECT_EQ(euroTekstOfLeeg(-25), "-0.25");
    // No amount gives an empty field and not "0.00", so that "not set" and "free" stay different
    // for the operator.
    EXPECT_EQ(euroTekstOfLeeg(std::nullopt), "");
    // Halves round up on the decimal value. In binary floating point 1.005 * 100 comes out just
    // under 100.5 and would round to 100, so the expected 101 guards against a plain double
    // calculation.
    EXPECT_EQ(centenOfNull(QStringLiteral("1,005")), 101);
    EXPECT_EQ(centenOfNull(QStringLiteral("0,125")), 13);
    // Outer spaces are ignored and a dot is taken as well as a comma.
    EXPECT_EQ(centenOfNull(QStringLiteral(" 2.50 ")), 250);
    // Empty or unreadable text is "no amount", not 0 cents, so a typing error can't turn into a
    // price of nothing.
    EXPECT_EQ(centenOfNull(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(centenOfNull(QStringLiteral("x")), std::nullopt);

    // Rounding is to the nearest basis point: 0,004% is 0.4 and becomes 0, 0,005% is 0.5 and
    // becomes 1. The range ends at 100% inclusive, so 100 gives 10000 and 100,01 gives nothing. A
    // percent sign or a thousands separator makes the text unreadable.
    for (const auto& [text, bps] :
         std::vector<std::pair<QString, std::optional<qint64>>>{{"21", 2100},
                                                                {"5,5", 550},
                                                                {"5.50", 550},
                                                                {"9,25", 925},
                                                                {"0,004", 0},
                                                                {"0,005", 1},
                                                                {"100", 10000},
                                                                {"100,01", std::nullopt},
                                                                {"-1", std::nullopt},
                                                                {"21%", std::nullopt},
                                                                {"1.000,5", std::nullopt},
                                                                {"", std::nullopt},
                                                                {"abc", std::nullopt}})
        EXPECT_EQ(parseTaxPercentToBps(text), bps) << text.toStdString();
    // Whole percentages drop their decimals, others get two behind a comma: 550 becomes "5,50" and
    // 1 becomes "0,01". A negative rate has no text.
    for (const auto& [bps, text] : std::vector<std::pair<qint64, QString>>{
             {2100, "21"}, {0, "0"}, {550, "5,50"}, {925, "9,25"}, {1, "0,01"}, {-5, ""}}) {
        EXPECT_EQ(taxPercentFieldText(bps), text) << bps;
        // What the field shows must parse back to the same rate, or opening and saving a rate
        // unchanged would alter it. The negative rate is left out because its empty text parses to
        // nothing.
        if (bps >= 0) {
            EXPECT_EQ(parseTaxPercentToBps(text), bps) << bps;
        }
    }
    EXPECT_EQ(taxRateListLabel(2100, true), "21% (incl.)");
    EXPECT_EQ(taxRateListLabel(550, false), "5,50% (excl.)");
}

TEST(ArticleManagementRulesTest, PromptOptionPriceTexts) {
    AdminPromptOptionRow option;
    option.priceMode = QStringLiteral("override_price");
    option.priceDeltaCents = 50;
    option.onlinePriceCents = 75;
    // No override price is set yet, so the delta of 50 cents supplies the main price. The online
    // price follows as a separate part because it has a value.
    EXPECT_EQ(formatPromptOptionPricePreview(option), "+0.50 EUR · online +0.75 EUR");
    // From here the override price wins, although the delta of 50 is still filled in.
    option.overridePriceCents = 250;
    option.onlinePriceCents.reset();
    // A kiosk price of zero is still a price and is shown; a part disappears when its value is
    // absent, not when it is 0.
    option.kioskPriceCents = 0;
    EXPECT_EQ(formatPromptOptionPricePreview(option), "+2.50 EUR · kiosk +0.00 EUR");
    EXPECT_EQ(initialPromptOptionOverrideEuroText(option), "2.50");
    option.kioskPriceCents.reset();
    option.linkedModifierProductId = QStringLiteral("prod-1");
    option.isActive = false;
    // The linked product adds "catalogus" and the inactive flag adds "inactief", in that order
    // after the price. The kiosk price was reset above, so it adds no part here.
    EXPECT_EQ(promptOptionCardSubtitle(option), "+2.50 EUR · catalogus · inactief");
    option.sortOrder = 2;
    // The dialog's line is the card's line with the sort order in front.
    EXPECT_EQ(promptChoiceDialogSubtitle(option), "Sort 2 · +2.50 EUR · catalogus · inactief");
    // The mode decides before any amount does: the override of 250 cents is still set, yet "free"
    // and "product_price" show a word instead.
    option.priceMode = QStringLiteral("free");
    EXPECT_EQ(formatPromptOptionPricePreview(option), "Gratis");
    option.priceMode = QStringLiteral("product_price");
    EXPECT_EQ(formatPromptOptionPricePreview(option), "Catalogus");

    // A second row without an override price shows that the edit field starts from the delta, here
    // 40 cents as "0.40".
    AdminPromptOptionRow delta;
    delta.priceMode = QStringLiteral("override_price");
    delta.priceDeltaCents = 40;
    EXPECT_EQ(initialPromptOptionOverrideEuroText(delta), "0.40");
    EXPECT_EQ(initialPromptOptionOverrideEuroText(std::nullopt), "");
    // In free mode the field starts empty, even though the delta of 40 is still there.
    delta.priceMode = QStringLiteral("free");
    EXPECT_EQ(initialPromptOptionOverrideEuroText(delta), "");
}

TEST(ArticleManagementRulesTest, ProductAndDepositTables) {
    AdminProductRow cola;
    cola.id = QStringLiteral("p1");
    cola.recordNr = 7;
    cola.name = QStringLiteral("Cola");
    cola.barcode = QStringLiteral("8712");
    cola.revenueGroupName = QStringLiteral("Bieren");
    cola.taxLabel = QStringLiteral("Hoog");
    cola.priceCents = 325;
    cola.screenCategoryLabel = QStringLiteral("-");
    cola.hasImage = true;
    cola.modifierLinkCount = 2;
    cola.promptLinkCount = 1;
    cola.isActive = true;
    cola.productType = QStringLiteral("normal");
    // The parts come in the order image, M with the modifier links, P with the prompt links. A
    // count of zero leaves its part out, and a dash stands in when no part is left.
    EXPECT_EQ(productExtrasGlyph(cola), "IMG M2 P1");
    AdminProductRow plain = cola;
    plain.hasImage = false;
    plain.modifierLinkCount = 0;
    plain.promptLinkCount = 3;
    EXPECT_EQ(productExtrasGlyph(plain), "P3");
    plain.promptLinkCount = 0;
    EXPECT_EQ(productExtrasGlyph(plain), "-");

    const auto rows = productTableRows({cola});
    ASSERT_EQ(rows.size(), 1u);
    // The cells follow the columns by position. Index 6 is the member price column, whose heading
    // is checked below; this article has no member price, so the cell is a dash.
    EXPECT_EQ(rows[0].cells,
              (QStringList{"7", "Cola", "8712", "Bieren", "Hoog", "EUR 3.25", "-", "-", "IMG M2 P1", "Ja"}));
    EXPECT_EQ(productTableColumns(QStringLiteral("Happy hour"))[6].label, "Happy hour");
    // Without a name of its own the member level falls back to this fixed heading.
    EXPECT_EQ(articleMemberLevelLabel({}), "Leden / Speciale avond");

    AdminProductRow statiegeld;
    statiegeld.id = QStringLiteral("dep");
    statiegeld.recordNr = 3;
    statiegeld.name = QStringLiteral("Statiegeld fles");
    statiegeld.priceCents = 15;
    statiegeld.productType = QStringLiteral("deposit");
    statiegeld.isActive = true;
    statiegeld.revenueGroupName = QStringLiteral("Bieren");
    // Copied from the linked deposit, so the two differ in id and active flag. Its id is not in
    // the parent map below, which makes it the unlinked case.
    AdminProductRow loose = statiegeld;
    loose.id = QStringLiteral("dep2");
    loose.isActive = false;

    ArticleManagementState state = ArticleManagementState::initial();
    state.products = {cola, statiegeld, loose};
    state.depositParentNamesByModifierId[QStringLiteral("dep")] = QStringList{"Cola", "Menu (optie)"};
    // Just the cola is left. The first deposit is active too, so it is the product type that keeps
    // deposits out of the articles tab.
    EXPECT_EQ(filterProducts(state).size(), 1u);
    // One deposit is inactive, so both states have to be let through before the two rows can be
    // compared.
    state.activeFilterByTab[T::statiegeld] = ArticleActiveFilter::beide;
    const auto deposits = depositTableRows(filterStatiegeld(state), state.depositParentNamesByModifierId);
    ASSERT_EQ(deposits.size(), 2u);
    EXPECT_EQ(deposits[0].cells,
              (QStringList{"3", "Statiegeld fles", "EUR 0.15", "Cola, Menu (optie)", "Ja"}));
    EXPECT_EQ(deposits[0].highlightArgb, std::nullopt);
    EXPECT_EQ(deposits[1].cells[3], "Niet gekoppeld");
    EXPECT_EQ(deposits[1].highlightArgb, std::nullopt); // inactive: muted, not amber
    EXPECT_TRUE(deposits[1].inactive);
    // Without parents the active deposit counts as unlinked and gets the amber highlight, unlike
    // the inactive one above. The table reads the map passed to it, hence the empty one in the
    // call.
    state.depositParentNamesByModifierId.clear();
    EXPECT_EQ(depositTableRows(filterStatiegeld(state), {})[0].highlightArgb, kNietGekoppeldArgb);

    // The deposit search matches name and barcode, not the revenue group; the products search does.
    state.searchQueryByTab[T::statiegeld] = QStringLiteral("bier");
    EXPECT_TRUE(filterStatiegeld(state).empty());
    // The match ignores case and must come from the group "Bieren", as neither the cola's name nor
    // its barcode contains the text. The query left on the deposit tab has no influence, since
    // queries are kept per tab.
    state.searchQueryByTab[T::artikelen] = QStringLiteral("BIER");
    EXPECT_EQ(filterProducts(state).size(), 1u);
}

TEST(ArticleManagementRulesTest, GroupTaxAndCondimentTables) {
    AdminGroupRow group{QStringLiteral("g1"), 1, QStringLiteral("Bieren"), true, 0xFF112233};
    AdminGroupRow plain{QStringLiteral("g2"), 2, QStringLiteral("Wijn"), false, std::nullopt};
    const auto groups = groupTableRows({group, plain});
    // The colour column tells whether a colour is set, not which one: a value gives "Ingesteld",
    // none gives a dash.
    EXPECT_EQ(groups[0].cells, (QStringList{"1", "Bieren", "Ingesteld", "Ja"}));
    EXPECT_EQ(groups[1].cells, (QStringList{"2", "Wijn", "\u2014", "Nee"}));
    EXPECT_TRUE(groups[1].inactive);

    AdminTaxRow tax{QStringLiteral("t1"), 4, QStringLiteral("Hoog"), 2100, true, true};
    EXPECT_EQ(taxTableRows({tax})[0].cells, (QStringList{"4", "Hoog", "21% (incl.)", "Ja"}));

    AdminModifierRow mayo;
    mayo.id = QStringLiteral("m1");
    mayo.recordNr = 1;
    mayo.name = QStringLiteral("Mayo");
    mayo.productRole = QStringLiteral("both");
    mayo.priceCents = 150;
    mayo.isActive = true;
    // The condiment price uses the signed form because it is a surcharge, and an empty parent map
    // gives "Niet gekoppeld".
    EXPECT_EQ(modifierTableRows({mayo}, {})[0].cells,
              (QStringList{"1", "Mayo", "both", "Nee", "+1.50 EUR", "Niet gekoppeld", "Ja"}));

    ArticleManagementState state = ArticleManagementState::initial();
    state.groups = {group, plain};
    state.modifiers = {mayo};
    // "ja" is the text in the active column of the first group, so a search over the displayed
    // cells would have found a row.
    state.searchQueryByTab[T::groepen] = QStringLiteral("ja");
    EXPECT_TRUE(filterGroups(state).empty()); // names only
    // "both" occurs in the role and not in the name, so the role has to be part of this search.
    state.searchQueryByTab[T::condimenten] = QStringLiteral("both");
    EXPECT_EQ(filterModifiers(state).size(), 1u);
}

TEST(ArticleManagementRulesTest, PromptGroupsCardsAndDefaults) {
    AdminPromptGroupDetailRow group{
        QStringLiteral("pg"), QStringLiteral("Saus"), QStringLiteral("single_choice"), 1, 1, true, true};
    EXPECT_EQ(promptGroupSummary(group), "Enkel · Min 1 · Max 1 · Verplicht");
    EXPECT_EQ(promptTypeShortLabel(QStringLiteral("multi_choice")), "Meer");
    EXPECT_EQ(promptTypeShortLabel(QStringLiteral("text_note")), "Notitie");
    // An unknown type is shown as it is stored, so the list stays readable instead of showing a
    // blank.
    EXPECT_EQ(promptTypeShortLabel(QStringLiteral("raar")), "raar");

    struct Case {
        QString type;
        bool required;
        PromptGroupTypeDefaults expected;
    };
    // The required flag raises the minimum from 0 to 1, and the type sets the maximum, 1 for a
    // single choice and 3 for several. A text note has nothing to count, so it ends up not
    // required even when required was asked.
    for (const Case& c : std::vector<Case>{{"single_choice", true, {"1", "1", true}},
                                           {"single_choice", false, {"0", "1", false}},
                                           {"multi_choice", true, {"1", "3", true}},
                                           {"multi_choice", false, {"0", "3", false}},
                                           {"text_note", true, {"0", "0", false}}})
        EXPECT_EQ(promptGroupDefaultsForType(c.type, c.required), c.expected) << c.type.toStdString();

    ArticleManagementState state = ArticleManagementState::initial();
    AdminPromptOptionRow b{QStringLiteral("o2"), QStringLiteral("ketchup"), 0, QStringLiteral("free")};
    b.promptGroupId = QStringLiteral("pg");
    AdminPromptOptionRow a = b;
    a.id = QStringLiteral("o1");
    a.name = QStringLiteral("Aioli");
    AdminPromptOptionRow first = b;
    first.id = QStringLiteral("o0");
    first.name = QStringLiteral("Zout");
    first.sortOrder = -1;
    // The options go in as the exact reverse of the expected result, so a list returned unsorted
    // fails. "Zout" comes first through its sort order of -1 in spite of its name; the other two
    // tie on 0, and Aioli precedes ketchup.
    state.promptOptions = {b, a, first};
    const auto options = promptOptionsForGroup(state, QStringLiteral("pg"));
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].id, "o0");
    EXPECT_EQ(options[1].id, "o1");
    EXPECT_EQ(options[2].id, "o2");
    state.promptGroupRows = {group};
    // The group is named "Saus", so the hit can only come from its stored type "single_choice".
    state.searchQueryByTab[T::popupOpties] = QStringLiteral("single");
    EXPECT_EQ(filterPromptGroups(state).size(), 1u);
}

TEST(ArticleManagementRulesTest, PickerChipsAndTheirOrder) {
    // Printers and kitchen screens share one map, told apart by the prefix p or k before the
    // number. A label of only spaces counts as none, so printer 3 shows its plain name.
    std::map<QString, QString> labels{{"p2", "Keuken"}, {"p3", "   "}, {"k1", "Grill"}};
    EXPECT_EQ(printerRoleChipText(1, {}), "Printer 1");
    EXPECT_EQ(printerRoleChipText(2, labels), "P2 · Keuken");
    EXPECT_EQ(printerRoleChipText(3, labels), "Printer 3");
    EXPECT_EQ(kdsScreenChipText(1, labels), "K1 · Grill");
    EXPECT_EQ(kdsScreenChipText(4, labels), "Scherm 4");

    // A newly ticked key goes to the end, so the list keeps the order of choosing: p3 then p1, not
    // sorted by number.
    QStringList chosen = toggledPickerKeys({}, QStringLiteral("p3"), true);
    chosen = toggledPickerKeys(chosen, QStringLiteral("p1"), true);
    EXPECT_EQ(chosen, (QStringList{"p3", "p1"}));
    EXPECT_EQ(toggledPickerKeys(chosen, QStringLiteral("p3"), false), QStringList{"p1"});
    // A key without a chip keeps its place.
    EXPECT_EQ(toggledPickerKeys({"p9", "p2"}, QStringLiteral("p4"), true), (QStringList{"p9", "p2", "p4"}));
}

TEST(ArticleManagementRulesTest, GroupPrintCategoryMap) {
    const QString stored = QStringLiteral(R"({"g1":"pc-1","g2":null,"g3":"pc-3"})");
    EXPECT_EQ(groupPrintCategoryFromJson(stored, QStringLiteral("g1")), QStringLiteral("pc-1"));
    // A stored null and a missing or unreadable map read alike: the group has no print category.
    EXPECT_EQ(groupPrintCategoryFromJson(stored, QStringLiteral("g2")), std::nullopt);
    EXPECT_EQ(groupPrintCategoryFromJson(QStringLiteral("geen json"), QStringLiteral("g1")), std::nullopt);
    // Clearing a group removes its entry instead of writing null, and the null stored for g2 is
    // dropped in the same rewrite.
    EXPECT_EQ(groupPrintCategoryJsonWith(stored, QStringLiteral("g1"), std::nullopt), R"({"g3":"pc-3"})");
    // g2 returns at the end, behind g3, and not at its old place. The text keeps insertion order,
    // which QJsonObject would not, as it sorts its keys.
    EXPECT_EQ(groupPrintCategoryJsonWith(stored, QStringLiteral("g2"), QStringLiteral("pc-9")),
              R"({"g1":"pc-1","g3":"pc-3","g2":"pc-9"})");
    EXPECT_EQ(groupPrintCategoryJsonWith(std::nullopt, QStringLiteral("g1"), QStringLiteral("pc-1")),
              R"({"g1":"pc-1"})");
}

TEST(ArticleManagementRulesTest, ImagePreviewLoadsOnlyWebAddresses) {
    // Outer spaces are trimmed and the space inside is removed, not encoded: "a b.png" becomes
    // "ab.png".
    EXPECT_EQ(productImagePreviewUrl(QStringLiteral(" https://cdn.example/a b.png ")),
              "https://cdn.example/ab.png");
    EXPECT_EQ(productImagePreviewUrl(QStringLiteral("http://127.0.0.1/x.png")), "http://127.0.0.1/x.png");
    // Local files and built-in resources give an empty address, so a stored text can't make the
    // preview read them.
    EXPECT_EQ(productImagePreviewUrl(QStringLiteral("file:///etc/passwd")), "");
    EXPECT_EQ(productImagePreviewUrl(QStringLiteral("qrc:/x.png")), "");
    EXPECT_EQ(productImagePreviewUrl(std::nullopt), "");
}

TEST(ArticleManagementRulesTest, PriceLevelNotices) {
    // The first flag chooses between the plain text and the portal texts. Within the portal texts
    // a false third flag gives the refusal and a false second flag the "not reachable" text; with
    // both true the names were sent.
    EXPECT_EQ(prijsniveausOpgeslagenMelding(false, false, true), "Prijsniveaus opgeslagen.");
    EXPECT_EQ(prijsniveausOpgeslagenMelding(true, true, true), "Opgeslagen en naar de portal gestuurd.");
    EXPECT_EQ(prijsniveausOpgeslagenMelding(true, true, false),
              "Bij deze zaak beheer je de namen in de portal. Daar aanpassen.");
    EXPECT_EQ(prijsniveausOpgeslagenMelding(true, false, true),
              "Opgeslagen op deze kassa. De portal is nu niet bereikbaar; de namen gaan mee zodra hij weer "
              "bereikbaar is.");
}

} // namespace article_management_rules_test
