/*
 * Loads, shows, edits and saves one article in a dialog. create() gathers links, print routing and
 * allergens from the service and the database, and the constructor turns them into field values.
 * view() builds one map for QML from those fields, set() writes edits back by key, and the changed
 * signal tells QML to read the map again. _row separates two ways of working: a stored article
 * links pop-up groups and condiments at once and reloads them, while a new article collects them
 * in pending lists that buildInput() adds to the save. After a wait the methods check self before
 * they touch members.
 */
#include "app/backoffice/products/screens/article_product_dialog_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/settings/settings_page_rules.h"
#include "app/backoffice/shared/venquil_color_palette.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/domain/catalogue/kanaal_prijs.h"
#include "core/repositories/catalogue/allergen_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/repositories/printing/product_print_routing_repository.h"
#include "core/use_cases/article_management/product_save_plan.h"
#include "services/backoffice/article_management_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QColor>
#include <QCoroFuture>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace venquil {

namespace {

// The first text is the value kept in _type and sent on save, the second is the label on screen.
// The labels can change freely; the values are also compared with stored rows.
const std::vector<std::pair<QString, QString>>& typeChoices() {
    static const std::vector<std::pair<QString, QString>> choices{
        {QStringLiteral("normal"), QStringLiteral("Normaal")},
        {QStringLiteral("service"), QStringLiteral("Service")},
        {QStringLiteral("gift_card"), QStringLiteral("Kadobon")},
        {QStringLiteral("deposit"), QStringLiteral("Statiegeld")},
        {QStringLiteral("coin"), QStringLiteral("Munt / tegoed")}};
    return choices;
}

const std::vector<std::pair<QString, QString>>& roleChoices() {
    static const std::vector<std::pair<QString, QString>> choices{
        {QStringLiteral("normal"), QStringLiteral("Normaal artikel")},
        {QStringLiteral("condiment"), QStringLiteral("Condiment")},
        {QStringLiteral("both"), QStringLiteral("Beide (verkoop + condiment)")},
        {QStringLiteral("hidden"), QStringLiteral("Hidden / intern artikel")}};
    return choices;
}

// Any mode other than "free" and "override_price" falls through to the last text, so both
// "product_price" and an unknown value read "Prijs van condiment".
QString modifierModeText(const QString& mode) {
    if (mode == QStringLiteral("free"))
        return QStringLiteral("Gratis");
    if (mode == QStringLiteral("override_price"))
        return QStringLiteral("Vaste meerprijs");
    return QStringLiteral("Prijs van condiment");
}

// The channels that get a chip on a pop-up link, in the order shown. view() and toggleChannelNow()
// both walk this list, so a channel added here gets a chip and is stored along with the others.
const std::vector<std::pair<SalesChannel, QString>>& offeredChannels() {
    static const std::vector<std::pair<SalesChannel, QString>> channels{
        {SalesChannel::pos, QStringLiteral("Kassa")},
        {SalesChannel::kiosk, QStringLiteral("Kiosk")},
        {SalesChannel::webshop, QStringLiteral("Online")}};
    return channels;
}

// The name goes to QML in the chip's "channel" value and comes back to toggleChannelNow(), where
// parseSalesChannel() must be able to read it. The switch has no default, so a compiler with
// switch warnings can point out a new channel.
QString channelName(SalesChannel channel) {
    switch (channel) {
    case SalesChannel::pos:
        return QStringLiteral("pos");
    case SalesChannel::kiosk:
        return QStringLiteral("kiosk");
    case SalesChannel::webshop:
        return QStringLiteral("webshop");
    case SalesChannel::handheld:
        return QStringLiteral("handheld");
    }
    return QString();
}

QString errorText(const std::exception_ptr& error, const QString& fallback) {
    return ArticleManagementController::failureText(error, fallback, true);
}

} // namespace

// Gives an address that QML may load, or an empty text for none. Only http and https with a host
// pass; a relative path, a file address or embedded image data gives an empty text.
QString productImagePreviewUrl(const std::optional<QString>& imageUrl) {
    if (!imageUrl)
        return QString();
    // White space goes first, because strict parsing would reject an address that was stored with
    // a line break or a space in it. The cleaned text is also what is returned.
    QString compact = *imageUrl;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    const QUrl url(compact, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return QString();
    return compact;
}

// Does the loading before the dialog exists, so the constructor can stay synchronous. A null
// result means that no dialog should open: there is no session or controller, or a load failed, in
// which case the user gets a notice if there is a context.
QCoro::Task<std::unique_ptr<ArticleDialogModel>>
ArticleProductDialogModel::create(ArticleDialogEnvironment env, std::optional<QString> productId,
                                  std::optional<QString> forceType) {
    const ArticleManagementState& state = articleStateOf(env);
    // The row is copied out of the state, because the state may change during the waits below.
    std::optional<AdminProductRow> row;
    if (productId)
        for (const AdminProductRow& product : state.products)
            if (product.id == *productId)
                row = product;
    PosShellSession* shell = env.session();
    if (!shell || !env.controller)
        co_return std::unique_ptr<ArticleDialogModel>{};
    ProductDialogLoads loads;
    // Only a stored article has links to load. Both calls are awaited before either is judged, so
    // one failure or two lead to the same single notice.
    if (row) {
        auto prompts = asOutcome(env.controller->service().listPromptLinksForProduct(row->id));
        auto promptLinks = co_await prompts;
        auto modifiers = asOutcome(env.controller->service().listModifierLinksForProduct(row->id));
        auto modifierLinks = co_await modifiers;
        if (!promptLinks || !modifierLinks) {
            if (env.context)
                env.context->showSnack(QStringLiteral("Artikel kon niet worden geladen."));
            co_return std::unique_ptr<ArticleDialogModel>{};
        }
        loads.promptLinks = std::move(promptLinks).value();
        loads.modifierLinks = std::move(modifierLinks).value();
    }
    const QString id = row ? row->id : QString();
    // All repository reads share one database job and fill a separate ProductDialogLoads, which is
    // merged afterwards. The job captures a copy of the id and nothing else from this coroutine.
    // An empty id, for a new article, skips the routing and allergen reads.
    auto reading = shell->dependencies().database.run([id](AppDatabase& db) {
        ProductDialogLoads read;
        // Categories that do not print stay selectable, but their name says so.
        for (const PrintCategoryEntry& category : PrintCategoryRepository(db).listActive())
            read.printCategories.emplace_back(
                category.id,
                category.printEnabled ? category.name : category.name + QStringLiteral(" (niet afgedrukt)"));
        if (!id.isEmpty())
            if (const std::optional<ProductPrintRoutingEntry> routing =
                    ProductPrintRoutingRepository(db).findByProductId(id)) {
                read.printCategoryId = routing->printCategoryId;
                read.printerRoleKeys = routing->printerRoleKeys;
            }
        // Labels are only decoration, so their failure is caught here. An error in the other reads
        // fails the whole job and no dialog opens.
        try {
            if (const std::optional<PrintRoutingSettingEntry> settings =
                    PrintRoutingSettingsRepository(db).load())
                for (const auto& [key, label] : printerRoleLabelsOf(*settings).asKeyValueRange())
                    read.printerRoleLabels[key] = label;
        } catch (const std::exception&) {
            // Unreadable settings: unlabelled chips.
        }
        if (!id.isEmpty())
            read.allergenCodes = ProductAllergenRepository(db).loadCodesForProduct(id);
        return read;
    });
    auto settled = asOutcome(std::move(reading));
    auto outcome = co_await settled;
    if (!outcome) {
        if (env.context)
            env.context->showSnack(QStringLiteral("Artikel kon niet worden geladen."));
        co_return std::unique_ptr<ArticleDialogModel>{};
    }
    // The fields are moved one by one, because loads already holds the prompt and modifier links
    // and assigning the whole struct would empty them.
    ProductDialogLoads read = std::move(outcome).value();
    loads.printCategories = std::move(read.printCategories);
    loads.printCategoryId = std::move(read.printCategoryId);
    loads.printerRoleKeys = std::move(read.printerRoleKeys);
    loads.printerRoleLabels = std::move(read.printerRoleLabels);
    loads.allergenCodes = std::move(read.allergenCodes);

    const QList<PosPriceLevelConfig>& lists = shell->priceLevels().state().lists;
    std::vector<ProductDialogLevel> levels;
    // Starts at 1, so the first list gets no extra field, and legacy lists are left out too. With
    // lists A, B, a legacy one and C, the dialog shows extra fields for B and C.
    for (int i = 1; i < lists.size(); ++i)
        if (!lists[i].isLegacy())
            levels.push_back({lists[i].id, lists[i].name});
    // These values are read before env is moved into the model below. A missing context counts as
    // the authority.
    const bool authority = !(env.context && env.context->masterdataReplica());
    const QString mode = shell->settings().printerRoutingMode();
    const QString member = articleMemberLevelLabel(lists);
    // The id of a new article is fixed when the dialog opens, so saving again after a refusal uses
    // the same id. For a stored article the constructor replaces it with the row's own id.
    const QString fresh = QStringLiteral("prod-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_return std::make_unique<ArticleProductDialogModel>(std::move(env), row, forceType, std::move(loads),
                                                          std::move(levels), member, mode, authority, fresh);
}

// Sets the fields in three steps whose order matters: first the stored row, then the forced type,
// which overrides the stored one, and last the check that the chosen group and tax rate still
// exist.
ArticleProductDialogModel::ArticleProductDialogModel(
    ArticleDialogEnvironment env, std::optional<AdminProductRow> row, std::optional<QString> forceType,
    ProductDialogLoads loads, std::vector<ProductDialogLevel> levels, QString memberLabel,
    QString routingMode, bool authority, QString newProductId)
    : ArticleDialogModel(std::move(env)), _row(std::move(row)), _loads(std::move(loads)),
      _levels(std::move(levels)), _memberLabel(std::move(memberLabel)), _routingMode(std::move(routingMode)),
      _authority(authority), _productId(std::move(newProductId)) {
    const ArticleManagementState& state = articleStateOf(_env);
    if (_row) {
        const AdminProductRow& r = *_row;
        _productId = r.id;
        _name = r.name;
        // Prices are held as the text of their field and become cents again only in buildInput().
        // 1250 cents becomes "12.50" here, and centenOfNull() reads that back as 1250. No amount
        // becomes an empty field.
        _price = euroTekstOfLeeg(r.priceCents);
        _memberPrice = euroTekstOfLeeg(r.memberPriceCents);
        // Only levels that have a field are copied. A level without a stored price gets no entry,
        // and view() then shows an empty text.
        if (r.levelPricesCents)
            for (const ProductDialogLevel& level : _levels) {
                const auto found = r.levelPricesCents->find(level.id);
                if (found != r.levelPricesCents->end())
                    _levelPrices[level.id] = euroTekstOfLeeg(found->second);
            }
        _onlinePrice = euroTekstOfLeeg(r.onlinePriceCents);
        _kioskPrice = euroTekstOfLeeg(r.kioskPriceCents);
        _barcode = r.barcode.value_or(QString());
        _type = r.productType.isEmpty() ? QStringLiteral("normal") : r.productType;
        _role = r.productRole.isEmpty() ? QStringLiteral("normal") : r.productRole;
        _isActive = r.isActive;
        _showOnGrid = r.showOnMainGrid;
        _openPrice = r.allowOpenPrice;
        _noDiscount = r.noDiscount;
        _weighed = r.isWeightBased;
        _shelfLabel = r.shelfLabel;
        // The stored amount and unit are turned into the pair the user types. leesInhoudInvoer()
        // does the reverse in buildInput().
        const InhoudInvoerWeergave content = inhoudVoorInvoer(r.contentAmount, r.contentUnit);
        _content = content.tekst;
        _unit = content.eenheid;
        _accent = r.accentColorArgb;
        _groupId = r.revenueGroupId;
        _taxId = r.taxRateId;
        // Routing and allergens are not part of the product row; they come from the database job
        // in create().
        _printCategoryId = _loads.printCategoryId;
        _roleKeys = _loads.printerRoleKeys;
        _allergens = _loads.allergenCodes;
    }
    if (forceType)
        _type = *forceType;
    const auto hasGroup = [&](const QString& id) {
        return std::any_of(state.groups.begin(), state.groups.end(),
                           [&](const AdminGroupRow& g) { return g.id == id; });
    };
    const auto hasTax = [&](const QString& id) {
        return std::any_of(state.taxes.begin(), state.taxes.end(),
                           [&](const AdminTaxRow& t) { return t.id == id; });
    };
    // Replaces a group that is empty or no longer in the state with the first one. With no groups
    // at all the id stays empty, and view() then keeps saving disabled. The tax rate below follows
    // the same rule.
    if (!hasGroup(_groupId))
        _groupId = state.groups.empty() ? QString() : state.groups.front().id;
    if (!hasTax(_taxId))
        _taxId = state.taxes.empty() ? QString() : state.taxes.front().id;
}

// Rebuilds the whole map on each call from the fields, the loads and the current page state, so a
// group or tax rate that was added or renamed shows up the next time QML reads it. Nothing is
// cached and no member changes here.
QVariantMap ArticleProductDialogModel::view() const {
    const ArticleManagementState& state = articleStateOf(_env);
    const bool isNewArticle = !_row.has_value();

    QVariantList levels;
    // The "key" value only names the field. Edits go to set() under "level:" followed by the id,
    // and the "key" text would match nothing there.
    for (const ProductDialogLevel& level : _levels)
        levels.append(QVariantMap{
            {QStringLiteral("id"), level.id},
            {QStringLiteral("key"), QStringLiteral("admin-product-price-") + level.id},
            {QStringLiteral("label"), level.name + QStringLiteral(" (EUR, optioneel)")},
            {QStringLiteral("text"), _levelPrices.count(level.id) ? _levelPrices.at(level.id) : QString()}});

    std::vector<std::pair<QString, QString>> units;
    // The unit choices come from the enum's name table, with the position used as the enum value.
    // This needs names in declaration order and values that count up from 0; the lookup by _unit
    // below relies on the same.
    for (std::size_t i = 0; i < EnumNames<InhoudInvoerEenheid>::names.size(); ++i) {
        const auto unit = InhoudInvoerEenheid(i);
        units.emplace_back(QString::fromLatin1(EnumNames<InhoudInvoerEenheid>::names[i].data(),
                                               qsizetype(EnumNames<InhoudInvoerEenheid>::names[i].size())),
                           inhoudEenheidLabel(unit));
    }
    const QString unitName = units[std::size_t(_unit)].first;

    std::vector<std::pair<QString, QString>> groups;
    for (const AdminGroupRow& group : state.groups)
        groups.emplace_back(group.id, group.name);
    std::vector<std::pair<QString, QString>> taxes;
    for (const AdminTaxRow& tax : state.taxes)
        taxes.emplace_back(tax.id, tax.name);

    // Pop-up groups.
    QVariantList popupLines;
    // Collects group ids in both branches, to keep linked groups out of the picker. The "id" of a
    // line differs, though: for a new article it is the group id that removePendingGroup() takes,
    // for a stored one the link id that unlinkPromptNow() and toggleChannelNow() take.
    QStringList takenGroups;
    if (isNewArticle) {
        for (const auto& [id, name] : _pendingGroups) {
            popupLines.append(QVariantMap{{QStringLiteral("id"), id},
                                          {QStringLiteral("name"), name},
                                          {QStringLiteral("chips"), QVariantList{}}});
            takenGroups << id;
        }
    } else {
        for (const AdminProductPromptLinkRow& link : _loads.promptLinks) {
            QVariantList chips;
            // A link without a channel set applies to every channel, so all its chips are
            // selected. A link with only pos in its set shows "Kassa" on and "Kiosk" and "Online"
            // off.
            for (const auto& [channel, label] : offeredChannels())
                chips.append(QVariantMap{
                    {QStringLiteral("key"), QStringLiteral("admin-product-prompt-kanaal-") + link.id +
                                                QStringLiteral("-") + channelName(channel)},
                    {QStringLiteral("channel"), channelName(channel)},
                    {QStringLiteral("label"), label},
                    {QStringLiteral("selected"), !link.channels || link.channels->count(channel) > 0}});
            popupLines.append(QVariantMap{{QStringLiteral("id"), link.id},
                                          {QStringLiteral("name"), link.groupName},
                                          {QStringLiteral("chips"), chips}});
            takenGroups << link.promptGroupId;
        }
    }
    // anyActiveGroup also counts groups that are already linked. So the picker stays visible, with
    // an empty list, once the last active group is taken, and disappears only when no group is
    // active.
    std::vector<std::pair<QString, QString>> groupPicker;
    bool anyActiveGroup = false;
    for (const AdminPromptGroupDetailRow& group : state.promptGroupRows) {
        if (!group.isActive)
            continue;
        anyActiveGroup = true;
        if (!takenGroups.contains(group.id))
            groupPicker.emplace_back(group.id, group.name);
    }

    // Condiments.
    QVariantList modifierLines;
    // As with the pop-up groups, the line's "id" is the condiment's product id for a new article
    // and the link id for a stored one.
    QStringList takenModifiers;
    if (isNewArticle) {
        QStringList shown;
        for (const PendingModifierLink& link : _pendingModifiers) {
            takenModifiers << link.modifierProductId;
            // A pending link holds only the id, so the name is looked up in the state. If the
            // condiment has gone from there, the id itself is shown.
            QString name = link.modifierProductId;
            for (const AdminModifierRow& m : state.modifiers)
                if (m.id == link.modifierProductId)
                    name = m.name;
            modifierLines.append(QVariantMap{{QStringLiteral("id"), link.modifierProductId},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("subtitle"), modifierModeText(link.priceMode)}});
        }
    } else {
        for (const AdminProductModifierLinkRow& link : _loads.modifierLinks) {
            takenModifiers << link.modifierProductId;
            modifierLines.append(
                QVariantMap{{QStringLiteral("id"), link.id},
                            {QStringLiteral("name"), link.modifierName},
                            {QStringLiteral("subtitle"),
                             modifierModeText(link.priceMode) +
                                 (link.isDefault ? QStringLiteral(" · Standaard") : QString())}});
        }
    }
    // Offers the active condiments that are not linked yet, and never the article itself, which
    // could otherwise become its own condiment.
    std::vector<std::pair<QString, QString>> modifierPicker;
    bool anyActiveModifier = false;
    for (const AdminModifierRow& modifier : state.modifiers) {
        if (!modifier.isActive)
            continue;
        anyActiveModifier = true;
        if (modifier.id != _productId && !takenModifiers.contains(modifier.id))
            modifierPicker.emplace_back(modifier.id, modifier.name);
    }

    // Print routing.
    std::vector<std::pair<QString, QString>> categories{
        {QString(), QStringLiteral("— Geen categorie (onderaan ticket) —")}};
    // The first entry has an empty id and stands for no category. It matches the
    // value_or(QString()) used for the index below, and set() turns the empty id back into none.
    categories.insert(categories.end(), _loads.printCategories.begin(), _loads.printCategories.end());
    QVariantList roleChips;
    for (int n = 1; n <= 8; ++n) {
        const QString key = QStringLiteral("p%1").arg(n);
        roleChips.append(
            QVariantMap{{QStringLiteral("key"), key},
                        {QStringLiteral("text"), printerRoleChipText(n, _loads.printerRoleLabels)},
                        {QStringLiteral("selected"), _roleKeys.contains(key)}});
    }
    QVariantMap roleLabels;
    for (const auto& [key, label] : _loads.printerRoleLabels)
        roleLabels.insert(key, label);
    // Both the category list and the printer chips are shown only when routing is set per article.
    // buildInput() tests the same mode, so hidden choices are not sent.
    const bool perArtikel = _routingMode == QStringLiteral("per_artikel");
    // Three cases: no own choice, explicitly on and explicitly off. The switch shows on for the
    // first two, so this text is what tells them apart. Once set() has stored a choice, the dialog
    // has no way back to the unset case.
    const QString shelfSubtitle = !_shelfLabel
                                      ? QStringLiteral("Standaard: dit artikel krijgt een schaplabel")
                                  : *_shelfLabel ? QStringLiteral("Dit artikel krijgt een schaplabel")
                                                 : QStringLiteral("Geen schaplabel voor dit artikel");
    const QString image = _row && _row->hasImage ? productImagePreviewUrl(_row->imageUrl) : QString();

    return {
        {QStringLiteral("title"),
         isNewArticle ? QStringLiteral("Nieuw artikel") : QStringLiteral("Artikel bewerken")},
        {QStringLiteral("isNew"), isNewArticle},
        {QStringLiteral("name"), _name},
        {QStringLiteral("price"), _price},
        {QStringLiteral("priceLabel"),
         _weighed ? QStringLiteral("Prijs per kilo (EUR)") : QStringLiteral("Normale prijs (EUR)")},
        {QStringLiteral("memberShown"), memberShown()},
        {QStringLiteral("memberLabel"), _memberLabel + QStringLiteral(" (EUR, optioneel)")},
        {QStringLiteral("memberPrice"), _memberPrice},
        {QStringLiteral("levels"), levels},
        {QStringLiteral("onlinePrice"), _onlinePrice},
        {QStringLiteral("kioskPrice"), _kioskPrice},
        {QStringLiteral("barcode"), _barcode},
        {QStringLiteral("typeChoices"), articleChoiceList(typeChoices())},
        {QStringLiteral("typeIndex"), articleChoiceIndex(typeChoices(), _type)},
        {QStringLiteral("roleChoices"), articleChoiceList(roleChoices())},
        {QStringLiteral("roleIndex"), articleChoiceIndex(roleChoices(), _role)},
        {QStringLiteral("showOnGrid"), _showOnGrid},
        {QStringLiteral("openPrice"), _openPrice},
        {QStringLiteral("noDiscount"), _noDiscount},
        {QStringLiteral("weighed"), _weighed},
        {QStringLiteral("shelfLabel"), _shelfLabel.value_or(true)},
        {QStringLiteral("shelfLabelSubtitle"), shelfSubtitle},
        {QStringLiteral("content"), _content},
        {QStringLiteral("contentError"), _contentError.value_or(QString())},
        {QStringLiteral("contentClearEnabled"), !_content.isEmpty()},
        {QStringLiteral("unitChoices"), articleChoiceList(units)},
        {QStringLiteral("unitIndex"), articleChoiceIndex(units, unitName)},
        {QStringLiteral("accentColor"),
         _accent ? QColor::fromRgba(quint32(*_accent)).name(QColor::HexArgb) : QStringLiteral("#FFE5E7EB")},
        {QStringLiteral("accentText"),
         _accent ? QStringLiteral("Accent gekozen") : QStringLiteral("Geen accent")},
        {QStringLiteral("groupChoices"), articleChoiceList(groups)},
        {QStringLiteral("groupIndex"), articleChoiceIndex(groups, _groupId)},
        {QStringLiteral("taxChoices"), articleChoiceList(taxes)},
        {QStringLiteral("taxIndex"), articleChoiceIndex(taxes, _taxId)},
        {QStringLiteral("isActive"), _isActive},
        {QStringLiteral("popupHint"),
         isNewArticle
             ? QStringLiteral(
                   "Kies hier welke pop-ups bij dit artikel horen; bij opslaan worden de koppelingen gelegd.")
             : QStringLiteral(
                   "Waar verschijnt de pop-up na een tik op dit verkoopartikel? Bv. groep “Saus” op "
                   "Tosti kaas — de keuzes Mayonaise/Ketchup beheer je in de promptgroep zelf, niet hier.")},
        {QStringLiteral("popupLines"), popupLines},
        {QStringLiteral("popupRemoveTooltip"),
         isNewArticle ? QStringLiteral("Verwijderen uit lijst") : QStringLiteral("Ontkoppelen")},
        {QStringLiteral("groupPickerShown"), anyActiveGroup},
        {QStringLiteral("groupPicker"), articleChoiceList(groupPicker)},
        {QStringLiteral("groupPickerIndex"), articleChoiceIndex(groupPicker, _chosenGroup)},
        {QStringLiteral("linkGroupEnabled"), !_chosenGroup.isEmpty()},
        {QStringLiteral("popupError"), _popupError.value_or(QString())},
        {QStringLiteral("channelsEnabled"), _authority},
        {QStringLiteral("modifierLines"), modifierLines},
        {QStringLiteral("modifierPickerShown"), anyActiveModifier},
        {QStringLiteral("modifierPicker"), articleChoiceList(modifierPicker)},
        {QStringLiteral("modifierPickerIndex"), articleChoiceIndex(modifierPicker, _chosenModifier)},
        {QStringLiteral("modifierPriceModeIndex"), _modifierPriceMode == QStringLiteral("free") ? 1 : 0},
        {QStringLiteral("modifierIsDefault"), _modifierDefault},
        {QStringLiteral("linkModifierEnabled"), !_chosenModifier.isEmpty() && !_linkingModifier},
        {QStringLiteral("modifierError"), _modifierError.value_or(QString())},
        {QStringLiteral("imageShown"), _row && _row->hasImage},
        {QStringLiteral("imageUrl"), image},
        {QStringLiteral("imageTimeoutMs"), 10000},
        {QStringLiteral("printCategoryShown"), perArtikel && !_loads.printCategories.empty()},
        {QStringLiteral("printCategoryChoices"), articleChoiceList(categories)},
        {QStringLiteral("printCategoryIndex"),
         std::max(0, articleChoiceIndex(categories, _printCategoryId.value_or(QString())))},
        {QStringLiteral("rolePickerShown"), perArtikel},
        {QStringLiteral("roleChips"), roleChips},
        {QStringLiteral("roleLabels"), roleLabels},
        {QStringLiteral("roleKeys"), _roleKeys},
        {QStringLiteral("allergens"), _allergens},
        {QStringLiteral("showDelete"), !isNewArticle},
        {QStringLiteral("saveEnabled"), !_groupId.isEmpty() && !_taxId.isEmpty() && !_saving},
    };
}

// One entry point for all simple fields, found by key. An empty text for "type", "role" or "unit"
// matches no branch and leaves the old value, so a picker without a selection cannot blank them.
// Values are stored as typed and are checked only in buildInput(). The signal is emitted for an
// unknown key as well.
void ArticleProductDialogModel::set(const QString& key, const QVariant& value) {
    const QString text = value.toString();
    if (key == QStringLiteral("name"))
        _name = text;
    else if (key == QStringLiteral("price"))
        _price = text;
    else if (key == QStringLiteral("memberPrice"))
        _memberPrice = text;
    else if (key.startsWith(QStringLiteral("level:")))
        _levelPrices[key.mid(6)] = text;
    else if (key == QStringLiteral("onlinePrice"))
        _onlinePrice = text;
    else if (key == QStringLiteral("kioskPrice"))
        _kioskPrice = text;
    else if (key == QStringLiteral("barcode"))
        _barcode = text;
    else if (key == QStringLiteral("type") && !text.isEmpty())
        _type = text;
    else if (key == QStringLiteral("role") && !text.isEmpty())
        _role = text;
    else if (key == QStringLiteral("showOnGrid"))
        _showOnGrid = value.toBool();
    else if (key == QStringLiteral("openPrice"))
        _openPrice = value.toBool();
    else if (key == QStringLiteral("noDiscount"))
        _noDiscount = value.toBool();
    else if (key == QStringLiteral("weighed"))
        _weighed = value.toBool();
    else if (key == QStringLiteral("shelfLabel"))
        _shelfLabel = value.toBool();
    else if (key == QStringLiteral("content")) {
        // A new amount or unit makes the old error outdated, so both branches clear it. The error
        // is set again only by the next save attempt.
        _content = text;
        _contentError.reset();
    } else if (key == QStringLiteral("unit") && !text.isEmpty()) {
        if (const std::optional<InhoudInvoerEenheid> unit = parseEnum<InhoudInvoerEenheid>(text))
            _unit = *unit;
        _contentError.reset();
    } else if (key == QStringLiteral("groupId"))
        _groupId = text;
    else if (key == QStringLiteral("taxId"))
        _taxId = text;
    else if (key == QStringLiteral("isActive"))
        _isActive = value.toBool();
    else if (key == QStringLiteral("printCategoryId"))
        _printCategoryId = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    else if (key == QStringLiteral("roleKeys"))
        _roleKeys = value.toStringList();
    else if (key == QStringLiteral("chosenGroup"))
        _chosenGroup = text;
    else if (key == QStringLiteral("chosenModifier"))
        _chosenModifier = text;
    else if (key == QStringLiteral("modifierPriceMode"))
        _modifierPriceMode = text.isEmpty() ? QStringLiteral("product_price") : text;
    else if (key == QStringLiteral("modifierIsDefault"))
        _modifierDefault = value.toBool();
    Q_EMIT changed();
}

// The new key goes at the end and the others keep their order, so _roleKeys holds the order of
// choosing and not p1 to p8.
void ArticleProductDialogModel::togglePrinterRole(const QString& key, bool selected) {
    _roleKeys = toggledPickerKeys(_roleKeys, key, selected);
    Q_EMIT changed();
}

void ArticleProductDialogModel::setAllergens(const QStringList& codes) {
    _allergens = codes;
    Q_EMIT changed();
}

void ArticleProductDialogModel::clearContent() {
    _content.clear();
    _contentError.reset();
    Q_EMIT changed();
}

// Two outcomes look alike but differ: no result means that nothing was picked and the accent
// stays, while kVenquilColorCleared means that the user removed the accent.
QCoro::Task<void> ArticleProductDialogModel::pickAccentNow() {
    const QPointer<ArticleProductDialogModel> self(this);
    auto picking = showVenquilColorPalettePickerDialog(
        _env.host, QStringLiteral("Kies een vaste kleur voor de accent op de kassa-tegel van dit artikel."),
        _accent, QStringLiteral("Tegel-accent (artikel)"));
    const std::optional<qint64> picked = co_await guard(this, picking);
    if (!self || !picked)
        co_return;
    _accent = *picked == kVenquilColorCleared ? std::nullopt : picked;
    Q_EMIT changed();
}

// Fetches both link lists again after a change, since the links carry ids and names that come from
// the service. Both lists are replaced together, after the last wait, so view() does not mix old
// and new ones. Does nothing for a new article.
QCoro::Task<void> ArticleProductDialogModel::reloadLinks() {
    const QPointer<ArticleProductDialogModel> self(this);
    if (!_row || !_env.controller)
        co_return;
    const QString id = _row->id;
    ArticleManagementService& service = _env.controller->service();
    auto prompts = service.listPromptLinksForProduct(id);
    auto promptLinks = co_await guard(this, prompts);
    auto modifiers = service.listModifierLinksForProduct(id);
    auto modifierLinks = co_await guard(this, modifiers);
    if (!self)
        co_return;
    _loads.promptLinks = std::move(promptLinks);
    _loads.modifierLinks = std::move(modifierLinks);
    Q_EMIT changed();
}

// For a new article the group only moves to the pending list; for a stored one it is linked at
// once. The chosen id is copied first, because QML can change _chosenGroup during the wait.
QCoro::Task<void> ArticleProductDialogModel::linkGroupNow() {
    const QPointer<ArticleProductDialogModel> self(this);
    _popupError.reset();
    const QString chosen = _chosenGroup;
    if (chosen.isEmpty())
        co_return;
    if (!_row) {
        for (const AdminPromptGroupDetailRow& group : articleStateOf(_env).promptGroupRows)
            if (group.id == chosen) {
                // The name is kept next to the id so that view() can show the line without a
                // lookup. Clearing _chosenGroup inside the loop does no harm, as the loop compares
                // with the copy.
                _pendingGroups.emplace_back(group.id, group.name);
                _chosenGroup.clear();
            }
        Q_EMIT changed();
        co_return;
    }
    if (!_env.controller)
        co_return;
    auto linking = asOutcome(_env.controller->linkPromptGroupToProduct(_row->id, chosen));
    const TaskOutcome<void> linked = co_await guard(this, linking);
    if (!self)
        co_return;
    // On a failure the choice stays selected, so the user can try again without picking the group
    // anew.
    if (!linked) {
        _popupError = errorText(linked.error(), QStringLiteral("Koppelen promptgroep mislukt."));
        Q_EMIT changed();
        co_return;
    }
    _env.refreshProductGrid();
    auto reloading = reloadLinks();
    co_await guard(this, reloading);
    // The choice is cleared only after the reload. By then the group is among the taken ones and
    // has left the picker.
    if (self) {
        _chosenGroup.clear();
        Q_EMIT changed();
    }
}

// Takes the group id, as nothing has been stored yet and there is no link id.
void ArticleProductDialogModel::removePendingGroup(const QString& groupId) {
    std::erase_if(_pendingGroups, [&](const auto& pending) { return pending.first == groupId; });
    Q_EMIT changed();
}

// Takes a link id, so it serves stored articles only. The list is reloaded only when the unlink
// succeeded; until then the line stays visible.
QCoro::Task<void> ArticleProductDialogModel::unlinkPromptNow(QString linkIdArgument) {
    const QString linkId = linkIdArgument;
    const QPointer<ArticleProductDialogModel> self(this);
    if (!_env.controller)
        co_return;
    auto unlinking = asOutcome(_env.controller->unlinkPromptLink(linkId));
    const TaskOutcome<void> done = co_await guard(this, unlinking);
    if (self && done) {
        auto reloading = reloadLinks();
        co_await guard(this, reloading);
    }
}

// Stores the full channel set of a link, not just the chip that changed. Ignored on a register
// that is not the master-data authority, for an unknown link and for a channel name that cannot be
// parsed.
QCoro::Task<void> ArticleProductDialogModel::toggleChannelNow(QString linkIdArgument, QString channelArgument,
                                                              bool selected) {
    const QString linkId = linkIdArgument;
    const QString channelText = channelArgument;
    const QPointer<ArticleProductDialogModel> self(this);
    if (!_authority || !_env.controller)
        co_return;
    const auto link = std::find_if(_loads.promptLinks.begin(), _loads.promptLinks.end(),
                                   [&](const AdminProductPromptLinkRow& row) { return row.id == linkId; });
    const std::optional<SalesChannel> toggled = parseSalesChannel(channelText);
    if (link == _loads.promptLinks.end() || !toggled)
        co_return;
    SalesChannelSet next;
    // Rebuilds the set from the chips: the toggled channel takes its new value, the others keep
    // theirs. If the link has no set, so that all apply, and kiosk is switched off, next becomes
    // pos and webshop.
    for (const auto& [channel, label] : offeredChannels()) {
        const bool on =
            channel == *toggled ? selected : (!link->channels || link->channels->count(channel) > 0);
        if (on)
            next.insert(channel);
    }
    // Switching off the last channel is refused here, before anything is stored. The link stays as
    // it was, and the signal makes QML draw the chip as selected again.
    if (next.empty()) {
        _popupError =
            QStringLiteral("Laat minstens één kanaal aan. Hoort de groep nergens bij, ontkoppel hem dan.");
        Q_EMIT changed();
        co_return;
    }
    // When normaliseerKanalen() gives no set, an empty one is passed on. That cannot mean "no
    // channels chosen", because that case has returned above.
    auto storing = asOutcome(
        _env.controller->setPromptLinkChannels(linkId, normaliseerKanalen(next).value_or(SalesChannelSet{})));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!self)
        co_return;
    if (!stored) {
        _popupError =
            _env.controller->state().errorMessage.value_or(QStringLiteral("Kanalen opslaan mislukt."));
        Q_EMIT changed();
        co_return;
    }
    _popupError.reset();
    auto reloading = reloadLinks();
    co_await reloading;
}

// Works like linkGroupNow(), with a price mode and a default flag added. _linkingModifier blocks a
// second call while the first is waiting, and view() disables the button with it.
QCoro::Task<void> ArticleProductDialogModel::linkModifierNow() {
    const QPointer<ArticleProductDialogModel> self(this);
    const QString chosen = _chosenModifier;
    if (chosen.isEmpty() || _linkingModifier)
        co_return;
    _linkingModifier = true;
    _modifierError.reset();
    if (!_row) {
        for (const AdminModifierRow& modifier : articleStateOf(_env).modifiers)
            if (modifier.id == chosen) {
                // The price mode and the default flag are copied as they are now. Changing them
                // afterwards affects the next condiment to be linked, not this one.
                _pendingModifiers.push_back({modifier.id, _modifierPriceMode, _modifierDefault});
                _chosenModifier.clear();
            }
        _linkingModifier = false;
        Q_EMIT changed();
        co_return;
    }
    // Emitted before the wait, so that the button is already disabled while the link is being
    // made.
    Q_EMIT changed();
    if (!_env.controller)
        co_return;
    auto linking = asOutcome(
        _env.controller->linkModifierProduct(_modifierDefault, chosen, _modifierPriceMode, _row->id));
    const TaskOutcome<void> linked = co_await guard(this, linking);
    if (!self)
        co_return;
    // The flag must be released here too, otherwise the button would stay disabled after a failed
    // link.
    if (!linked) {
        _modifierError = errorText(linked.error(), QStringLiteral("Koppelen condiment mislukt."));
        _linkingModifier = false;
        Q_EMIT changed();
        co_return;
    }
    auto reloading = reloadLinks();
    co_await guard(this, reloading);
    if (!self)
        co_return;
    _chosenModifier.clear();
    _linkingModifier = false;
    Q_EMIT changed();
}

// Matches on the condiment's product id, so if the same condiment were pending twice, both entries
// would go.
void ArticleProductDialogModel::removePendingModifier(const QString& modifierId) {
    std::erase_if(_pendingModifiers,
                  [&](const PendingModifierLink& link) { return link.modifierProductId == modifierId; });
    Q_EMIT changed();
}

QCoro::Task<void> ArticleProductDialogModel::unlinkModifierNow(QString linkIdArgument) {
    const QString linkId = linkIdArgument;
    const QPointer<ArticleProductDialogModel> self(this);
    if (!_env.controller)
        co_return;
    auto unlinking = asOutcome(_env.controller->unlinkModifierProduct(linkId));
    const TaskOutcome<void> done = co_await guard(this, unlinking);
    if (self && done) {
        auto reloading = reloadLinks();
        co_await guard(this, reloading);
    }
}

// Turns the field texts into the input for the service. An unreadable content amount is the one
// thing that stops it: the error goes to its field and the result is empty, so saveNow() ends
// before it marks the dialog as saving.
std::optional<ProductEditInput> ArticleProductDialogModel::buildInput() {
    const InhoudInvoerUitkomst content = leesInhoudInvoer(_content, _unit);
    if (content.fout) {
        _contentError = content.fout;
        Q_EMIT changed();
        return std::nullopt;
    }
    ProductEditInput input;
    input.id = _productId;
    input.name = _name.trimmed();
    input.priceCents = centenOfNull(_price).value_or(0);
    // An EditableField that is assigned is written, even when it holds no value. So an emptied
    // member price field clears the stored price, while leaving the field unassigned keeps it.
    if (memberShown())
        input.memberPriceCents = EditableField<qint64>(centenOfNull(_memberPrice));
    // Without the member field the stored member price is kept.
    if (!_levels.empty()) {
        // Each level with a field is sent, those without an amount as none, so that emptying a
        // field reaches the service. Without such levels extraPrices stays unset.
        std::vector<std::pair<QString, std::optional<qint64>>> extra;
        for (const ProductDialogLevel& level : _levels)
            extra.emplace_back(
                level.id, centenOfNull(_levelPrices.count(level.id) ? _levelPrices.at(level.id) : QString()));
        input.extraPrices = std::move(extra);
    }
    // The values go in by position, kiosk first and online second, which is the reverse of their
    // order in view().
    input.channelPrices = ChannelPricesInput{centenOfNull(_kioskPrice), centenOfNull(_onlinePrice)};
    // A barcode of only spaces counts as no barcode. It is sent as an assigned empty field, so a
    // barcode that the user removed is cleared.
    const QString barcode = _barcode.trimmed();
    input.barcode =
        EditableField<QString>(barcode.isEmpty() ? std::nullopt : std::optional<QString>(barcode));
    input.revenueGroupId = _groupId;
    input.taxRateId = _taxId;
    input.isActive = _isActive;
    input.accentColorArgb = EditableField<qint64>(_accent);
    input.productRole = _role;
    input.forceProductType = _type;
    input.showOnMainGrid = _showOnGrid;
    input.allowOpenPrice = _openPrice;
    input.noDiscount = _noDiscount;
    input.isWeightBased = _weighed;
    // The label choice is passed on as an optional. An article whose switch was never touched
    // stays without a choice of its own, although the switch is shown as on.
    input.shelfLabelContent = ShelfLabelContentInput{content.hoeveelheid, content.eenheid, _shelfLabel};
    // In mode "per_groep" the product's own routing is left as stored.
    if (_routingMode == QStringLiteral("per_artikel")) {
        ProductPrintRoutingWrite routing;
        routing.printCategoryId = _printCategoryId;
        routing.printerRoleKeys = _roleKeys;
        // With neither a category nor a printer, the product's routing is marked for removal. A
        // category alone, or just "p2", is enough to keep it.
        routing.remove = !_printCategoryId && _roleKeys.isEmpty();
        input.printRouting = routing;
    }
    input.allergenCodes = _allergens;
    // Only a new article sends pending links, in the order they were added. A stored article made
    // its links right away, so they are not part of its save.
    if (!_row) {
        for (const auto& [id, name] : _pendingGroups)
            input.pendingPromptGroupIds.push_back(id);
        input.pendingModifierLinks = _pendingModifiers;
    }
    return input;
}

// Reads the fields once into an input and sends that. Edits made during the wait therefore do not
// reach this save. _saving blocks a second save and disables the button through view().
QCoro::Task<void> ArticleProductDialogModel::saveNow() {
    const QPointer<ArticleProductDialogModel> self(this);
    _popupError.reset();
    if (_saving || !_env.controller)
        co_return;
    const std::optional<ProductEditInput> input = buildInput();
    if (!input)
        co_return;
    _saving = true;
    Q_EMIT changed();
    ArticleManagementController* amc = _env.controller;
    // The controller writes the reason through this pointer. The text lives in the coroutine, so
    // it remains valid during the wait.
    QString refusal;
    auto saving = amc->saveProduct(*input, &refusal);
    const std::optional<QString> saved = co_await guard(this, saving);
    if (!self)
        co_return;
    _saving = false;
    if (!saved) {
        // Nothing was stored; a pending link that failed shows the save's own refusal in its section.
        const QString text = refusal.isEmpty() ? QStringLiteral("Opslaan van artikel mislukt.") : refusal;
        // The pop-up section takes precedence: with both a pending group and a pending condiment,
        // the text appears there only.
        if (!_row && !_pendingGroups.empty())
            _popupError = text;
        else if (!_row && !_pendingModifiers.empty())
            _modifierError = text;
        Q_EMIT changed();
        co_return;
    }
    // Reached only after a successful save. The grid is refreshed first, so the register shows the
    // new data when the dialog ends.
    _env.refreshProductGrid();
    finish();
}

// Asks for confirmation first, then deletes through softDeleteProduct(). For a new article there
// is no row and nothing happens; view() does not show the delete button there either.
QCoro::Task<void> ArticleProductDialogModel::removeNow() {
    const QPointer<ArticleProductDialogModel> self(this);
    auto asking = articleConfirmDelete(_env.host);
    const bool confirmed = co_await guard(this, asking);
    if (!confirmed || !self || !_row || !_env.controller)
        co_return;
    auto deleting = _env.controller->softDeleteProduct(_row->id);
    co_await guard(this, deleting);
    if (self)
        finish();
}

} // namespace venquil
