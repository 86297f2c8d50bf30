/*
 * Backs the five small dialogs for a VAT rate, a revenue group, a condiment, a pop-up group and a
 * pop-up choice. A create() looks its row up by id in the article state; without a match the
 * dialog is for a new record. The constructor copies the row into working fields, view() turns
 * these into a map for the QML, set() writes one field back by key, and saveNow() hands an input
 * struct to the shared controller. removeNow() asks first, then deletes through the same
 * controller. The pop-up group dialog also opens the choice dialog on top of itself and reloads
 * the article state afterwards.
 */
#include "app/backoffice/products/screens/article_small_dialog_models.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/shared/venquil_color_palette.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/decimal_text.h"
#include "core/printing/printer_routing_mode.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "services/backoffice/article_management_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QColor>
#include <QCoroFuture>
#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace venquil {

namespace {

// Gives the colour as "#aarrggbb" text, or an empty string without a colour. The cast keeps the
// low 32 bits, so 4293257195 (0xFFE5E7EB) becomes "#ffe5e7eb", and a negative number with the same
// low bits gives the same text.
QString colourText(const std::optional<qint64>& argb) {
    return argb ? QColor::fromRgba(quint32(*argb)).name(QColor::HexArgb) : QString();
}

// Id and name pairs in the order of the state. That order matters: the condiment dialog falls back
// to the first entry when its own group is not in the list. Inactive groups are not filtered out
// here.
std::vector<std::pair<QString, QString>> groupChoices(const ArticleManagementState& state) {
    std::vector<std::pair<QString, QString>> out;
    for (const AdminGroupRow& group : state.groups)
        out.emplace_back(group.id, group.name);
    return out;
}

// Like groupChoices(), for the VAT rates. The constructor and view() of the condiment dialog both
// use it, so the fallback and the shown index come from the same ids.
std::vector<std::pair<QString, QString>> taxChoices(const ArticleManagementState& state) {
    std::vector<std::pair<QString, QString>> out;
    for (const AdminTaxRow& tax : state.taxes)
        out.emplace_back(tax.id, tax.name);
    return out;
}

} // namespace

// VAT rate.

QCoro::Task<std::unique_ptr<ArticleDialogModel>> ArticleTaxDialogModel::create(ArticleDialogEnvironment env,
                                                                               std::optional<QString> taxId) {
    // Stays empty without an id and also for an id the state does not hold; either way the dialog
    // opens as a new rate. The row is a copy, so a later reload of the state leaves the open
    // dialog as it is.
    std::optional<AdminTaxRow> row;
    if (taxId)
        for (const AdminTaxRow& tax : articleStateOf(env).taxes)
            if (tax.id == *taxId)
                row = tax;
    co_return std::make_unique<ArticleTaxDialogModel>(std::move(env), row);
}

// Whether _row is set decides between editing and creating everywhere in this model: the title,
// the delete button and the id in the save. Without a row the fields keep their declared defaults.
ArticleTaxDialogModel::ArticleTaxDialogModel(ArticleDialogEnvironment env, std::optional<AdminTaxRow> row)
    : ArticleDialogModel(std::move(env)), _row(std::move(row)) {
    if (_row) {
        _name = _row->name;
        // The row holds basis points and the field a percentage, so 2100 is shown as 21 percent.
        // saveNow() does the reverse with parseTaxPercentToBps().
        _percent = taxPercentFieldText(_row->rateBps);
        _includesTax = _row->priceIncludesTax;
        _isActive = _row->isActive;
    }
}

// Errors travel as plain text in the map: an empty percentError means there is nothing to report.
QVariantMap ArticleTaxDialogModel::view() const {
    return {{QStringLiteral("title"),
             _row ? QStringLiteral("BTW-tarief bewerken") : QStringLiteral("BTW-tarief instellen")},
            {QStringLiteral("name"), _name},
            {QStringLiteral("percent"), _percent},
            {QStringLiteral("percentError"), _percentError.value_or(QString())},
            {QStringLiteral("includesTax"), _includesTax},
            {QStringLiteral("isActive"), _isActive},
            {QStringLiteral("showDelete"), _row.has_value()}};
}

// Writes one field by its key from view(). An unknown key changes no field.
void ArticleTaxDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QStringLiteral("name"))
        _name = value.toString();
    else if (key == QStringLiteral("percent")) {
        _percent = value.toString();
        // The message belonged to the previous text; the new one is judged only at the next save.
        _percentError.reset();
    } else if (key == QStringLiteral("includesTax"))
        _includesTax = value.toBool();
    else if (key == QStringLiteral("isActive"))
        _isActive = value.toBool();
    // Emitted whatever the key was, so that the view is read again after each edit.
    Q_EMIT changed();
}

// Checks the percentage before anything else, so a wrong text shows its message without the
// controller being called.
QCoro::Task<void> ArticleTaxDialogModel::saveNow() {
    const QPointer<ArticleTaxDialogModel> self(this);
    const std::optional<qint64> bps = parseTaxPercentToBps(_percent);
    // No value means the text is not a usable percentage. The dialog stays open with the typed
    // text still in the field.
    if (!bps) {
        _percentError = QString::fromUtf8(kInvalidPercent);
        Q_EMIT changed();
        co_return;
    }
    if (!_env.controller)
        co_return;
    TaxEditInput input;
    // Only an existing row gives the input an id; without it the input describes a new rate.
    if (_row)
        input.id = _row->id;
    input.name = _name.trimmed();
    input.rateBps = *bps;
    input.priceIncludesTax = _includesTax;
    input.isActive = _isActive;
    ArticleManagementController* amc = _env.controller;
    // The task sits in a named local, so it lives in this coroutine's frame for as long as the
    // guarded wait lasts.
    auto saving = amc->saveTax(input);
    co_await guard(this, saving);
    // self is tested first because the dialog can be closed during the save, and finish() needs a
    // living model. An error in the controller's state keeps the dialog open with its input.
    if (self && !amc->state().errorMessage)
        finish();
}

// Two waits, the question and the delete, and the dialog can disappear during either of them; self
// is therefore tested after both.
QCoro::Task<void> ArticleTaxDialogModel::removeNow() {
    const QPointer<ArticleTaxDialogModel> self(this);
    auto asking = articleConfirmDelete(_env.host);
    const bool confirmed = co_await guard(this, asking);
    // The order of the tests counts: self comes before _row and _env, which are members and may
    // only be read while the model lives. A new rate has no row and so nothing to delete.
    if (!confirmed || !self || !_row || !_env.controller)
        co_return;
    auto deleting = _env.controller->softDeleteTax(_row->id);
    co_await guard(this, deleting);
    if (self)
        finish();
}

// Revenue group.

QCoro::Task<std::unique_ptr<ArticleDialogModel>>
ArticleGroupDialogModel::create(ArticleDialogEnvironment env, std::optional<QString> groupId) {
    // As with the VAT rate, an absent or unknown id leads to an empty dialog for a new group.
    std::optional<AdminGroupRow> row;
    if (groupId)
        for (const AdminGroupRow& group : articleStateOf(env).groups)
            if (group.id == *groupId)
                row = group;
    // Without a session there is no database to ask, so the default mode is taken and the category
    // list stays empty.
    PosShellSession* shell = env.session();
    const QString mode = shell ? shell->settings().printerRoutingMode() : defaultPrinterRoutingMode();
    std::vector<std::pair<QString, QString>> categories;
    std::optional<QString> categoryId;
    // Categories per group matter only with "per_groep" routing. In another mode the database is
    // not read, and view() hides the print section.
    if (shell && mode == QStringLiteral("per_groep")) {
        // The database job captures this copy by value and uses nothing else of the coroutine. An
        // empty id stands for a new group.
        const QString id = row ? row->id : QString();
        auto reading = shell->dependencies().database.run([id](AppDatabase& db) {
            std::vector<std::pair<QString, QString>> found;
            for (const PrintCategoryEntry& category : PrintCategoryRepository(db).listActive())
                found.emplace_back(category.id, category.name);
            std::optional<QString> current;
            // A new group cannot have a stored category yet, so the routing settings are not
            // loaded for it.
            if (!id.isEmpty())
                if (const std::optional<PrintRoutingSettingEntry> settings =
                        PrintRoutingSettingsRepository(db).load())
                    current = groupPrintCategoryFromJson(settings->revenueGroupPrintCategoryJson, id);
            return std::make_pair(found, current);
        });
        // A failure arrives as an outcome to test instead of an exception. Both reads share one
        // job, so when loading the settings fails the category list stays empty too and the dialog
        // still opens, without its print section.
        auto settled = asOutcome(std::move(reading));
        auto read = co_await settled;
        // Unreadable routing settings count as none.
        if (read) {
            categories = std::move(read.value().first);
            categoryId = std::move(read.value().second);
        }
    }
    // The mode goes along into the model, so view() and saveNow() keep to the mode that applied
    // when the dialog was opened.
    co_return std::make_unique<ArticleGroupDialogModel>(std::move(env), row, mode, std::move(categories),
                                                        categoryId);
}

// The print category comes in separately because it is stored in the routing settings and not in
// the group's own row.
ArticleGroupDialogModel::ArticleGroupDialogModel(ArticleDialogEnvironment env,
                                                 std::optional<AdminGroupRow> row, QString routingMode,
                                                 std::vector<std::pair<QString, QString>> printCategories,
                                                 std::optional<QString> printCategoryId)
    : ArticleDialogModel(std::move(env)), _row(std::move(row)), _routingMode(std::move(routingMode)),
      _printCategories(std::move(printCategories)), _printCategoryId(std::move(printCategoryId)) {
    if (_row) {
        _name = _row->name;
        _isActive = _row->isActive;
        // No value means that the group has no colour of its own; view() then shows a grey swatch
        // and another hint.
        _tabColor = _row->tabColorArgb;
    }
}

QVariantMap ArticleGroupDialogModel::view() const {
    // The first entry has an empty id and stands for "no category", the same text an absent
    // _printCategoryId is turned into for the lookup. With categories A and B, no category gives
    // index 0 and B gives index 2. An id that is not in the list would give a negative index and
    // is raised to 0.
    std::vector<std::pair<QString, QString>> choices{{QString(), QStringLiteral("— Geen categorie —")}};
    choices.insert(choices.end(), _printCategories.begin(), _printCategories.end());
    // The print section appears only for a stored group, with "per_groep" routing and at least one
    // category. A new group first has to be saved and then opened again to get one, which matches
    // the condition on the row in saveNow().
    return {
        {QStringLiteral("title"), _row ? QStringLiteral("Groep bewerken") : QStringLiteral("Nieuwe groep")},
        {QStringLiteral("name"), _name},
        {QStringLiteral("isActive"), _isActive},
        {QStringLiteral("swatchColor"), _tabColor ? colourText(_tabColor) : QStringLiteral("#FFE5E7EB")},
        {QStringLiteral("colorHint"),
         _tabColor ? QStringLiteral("Kleur gekozen (zelfde palet als elders in artikelbeheer).")
                   : QStringLiteral("Tik op het palet-icoon: dezelfde vaste kleurenset als bij "
                                    "schermcategorie-tabs en raster-tegels.")},
        {QStringLiteral("printSectionShown"),
         _row && _routingMode == QStringLiteral("per_groep") && !_printCategories.empty()},
        {QStringLiteral("printCategoryChoices"), articleChoiceList(choices)},
        {QStringLiteral("printCategoryIndex"),
         std::max(0, articleChoiceIndex(choices, _printCategoryId.value_or(QString())))},
        {QStringLiteral("showDelete"), _row.has_value()}};
}

// Handles the typed and chosen fields. The colour has no key here, because it is set by
// pickColorNow().
void ArticleGroupDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QStringLiteral("name"))
        _name = value.toString();
    else if (key == QStringLiteral("isActive"))
        _isActive = value.toBool();
    else if (key == QStringLiteral("printCategoryId")) {
        const QString id = value.toString();
        // The empty id of the first choice becomes "no value", so there is one form of "no
        // category" for the save to pass on.
        _printCategoryId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    Q_EMIT changed();
}

// Changes only the working copy; the colour is stored with the next save of the group.
QCoro::Task<void> ArticleGroupDialogModel::pickColorNow() {
    const QPointer<ArticleGroupDialogModel> self(this);
    auto picking = showVenquilColorPalettePickerDialog(
        _env.host,
        QStringLiteral(
            "Kies een vaste kleur uit het palet voor tabs/chips op de kassa. Met “Wissen” val je terug "
            "op de standaard themakleur."),
        _tabColor, QStringLiteral("Tabkleur omzetgroep"));
    const std::optional<qint64> picked = co_await guard(this, picking);
    // No value means the picker closed without a choice, so the present colour stays. This differs
    // from clearing, which does return a value.
    if (!self || !picked)
        co_return;
    // Three outcomes in all: nothing picked left above, kVenquilColorCleared removes the colour,
    // and another value becomes the new tab colour.
    _tabColor = *picked == kVenquilColorCleared ? std::nullopt : picked;
    Q_EMIT changed();
}

namespace {

// What a saved group's dialog stores after it: its print category (with "per_groep" routing) and the portal's
// copy of it, then the sales grid's refresh. Part of the page controller's save, so it ends whole when the
// dialog closes meanwhile; it reads nothing of the dialog.
QCoro::Task<void> finishGroupSave(QPointer<PosShellSession> shellArgument,
                                  std::optional<QString> groupIdArgument,
                                  std::optional<QString> categoryIdArgument) {
    const QPointer<PosShellSession> shell = shellArgument;
    const std::optional<QString> routedGroupId = groupIdArgument;
    const std::optional<QString> categoryId = categoryIdArgument;
    // The session may have ended between the group's save and this step; then there is neither a
    // database nor a grid left to update.
    if (!shell)
        co_return;
    // Without a routed group only the refresh at the end remains: a new group, or a routing mode
    // other than "per_groep".
    if (routedGroupId) {
        const QString groupId = *routedGroupId;
        // Reading, changing and writing happen in one database job. The job captures the two ids
        // by value and not the session, so it does not depend on what happens to the session while
        // it runs.
        auto storing = shell->dependencies().database.run([groupId, categoryId](AppDatabase& db) {
            PrintRoutingSettingsRepository repository(db);
            // The entry starts as a copy of the stored settings, so that the upsert keeps the
            // fields which this step does not set. If nothing is stored yet, a fresh entry with
            // the default id is used.
            std::optional<PrintRoutingSettingEntry> settings = repository.load();
            PrintRoutingSettingEntry entry;
            if (settings)
                entry = *settings;
            else
                entry.id = PrintRoutingSettingsRepository::kDefaultId();
            // One JSON text holds the categories of several groups, so the new text is made from
            // the stored one together with this group's id and choice. An absent categoryId is
            // passed on as "no category".
            entry.revenueGroupPrintCategoryJson = groupPrintCategoryJsonWith(
                settings ? settings->revenueGroupPrintCategoryJson : std::nullopt, groupId, categoryId);
            entry.updatedAt = QDateTime::currentDateTimeUtc();
            repository.upsert(entry);
        });
        auto settled = asOutcome(std::move(storing));
        const TaskOutcome<void> stored = co_await settled;
        // A failed write is logged and goes no further: the group itself has been stored by then,
        // and the remaining steps still follow.
        if (!stored)
            vlog(QStringLiteral("[artikelbeheer] printcategorie van groep niet opgeslagen: ") +
                 stored.errorMessage());
        // Tested again because the session can end during the wait for the database; the portal
        // and the grid are both reached through it.
        if (!shell)
            co_return;
        // The portal is optional. If there is one, it gets the same group and category as the
        // database job.
        if (ArticleCatalogPortal* portal = articleCatalogPortal(shell))
            portal->updateRevenueGroupPrintCategory(groupId, categoryId);
    }
    // Comes last, after the routing was handled, and runs for each saved group with a living
    // session, since a new name or colour can show on the grid.
    shell->controller().refreshProductGrid();
}

} // namespace

// Hands the controller two things: the group, and a follow-up step for the routing and the grid.
// The follow-up travels with the save so that it does not depend on this dialog staying open.
QCoro::Task<void> ArticleGroupDialogModel::saveNow() {
    ArticleManagementController* amc = _env.controller;
    if (!amc)
        co_return;
    GroupEditInput input;
    if (_row)
        input.id = _row->id;
    input.name = _name.trimmed();
    input.isActive = _isActive;
    input.tabColorArgb = _tabColor;
    // Stays empty without a session; the group is then saved without a follow-up.
    std::function<QCoro::Task<void>()> afterSaved;
    if (PosShellSession* shell = _env.session()) {
        // The print category only of an existing group, after the group itself was stored.
        const std::optional<QString> routedGroupId = _row && _routingMode == QStringLiteral("per_groep")
                                                         ? std::optional<QString>(_row->id)
                                                         : std::nullopt;
        // Captures copies and a QPointer to the session but never the model itself, since the
        // callback can run after the dialog has been closed. The category is the one chosen at the
        // moment of saving.
        afterSaved = [shell = QPointer<PosShellSession>(shell), routedGroupId,
                      categoryId = _printCategoryId] {
            return finishGroupSave(shell, routedGroupId, categoryId);
        };
    }
    auto saving = amc->saveGroup(input, std::move(afterSaved));
    co_await guard(this, saving);
    finish();
}

// Follows the same order as for a VAT rate: ask, check that the model and its row are there,
// delete, and close if the dialog still exists.
QCoro::Task<void> ArticleGroupDialogModel::removeNow() {
    const QPointer<ArticleGroupDialogModel> self(this);
    auto asking = articleConfirmDelete(_env.host);
    const bool confirmed = co_await guard(this, asking);
    if (!confirmed || !self || !_row || !_env.controller)
        co_return;
    auto deleting = _env.controller->softDeleteGroup(_row->id);
    co_await guard(this, deleting);
    if (self)
        finish();
}

// Condiment.

QCoro::Task<std::unique_ptr<ArticleDialogModel>>
ArticleModifierDialogModel::create(ArticleDialogEnvironment env, std::optional<QString> modifierId) {
    // Copied from the state, so edits in the dialog do not touch the list until they are saved and
    // reloaded.
    std::optional<AdminModifierRow> row;
    if (modifierId)
        for (const AdminModifierRow& modifier : articleStateOf(env).modifiers)
            if (modifier.id == *modifierId)
                row = modifier;
    co_return std::make_unique<ArticleModifierDialogModel>(std::move(env), row);
}

// After this the group and the VAT rate either name an entry of the present lists or are empty
// because the list is empty. view() and saveNow() both use that empty value as the sign that
// saving is impossible.
ArticleModifierDialogModel::ArticleModifierDialogModel(ArticleDialogEnvironment env,
                                                       std::optional<AdminModifierRow> row)
    : ArticleDialogModel(std::move(env)), _row(std::move(row)) {
    const ArticleManagementState& state = articleStateOf(_env);
    // Starting values for a new condiment; an existing row replaces both just below.
    _price = QStringLiteral("0.00");
    _role = QStringLiteral("condiment");
    if (_row) {
        _name = _row->name;
        _price = euroTekstOfLeeg(_row->priceCents);
        _groupId = _row->revenueGroupId;
        _taxId = _row->taxRateId;
        _role = _row->productRole;
        _showOnGrid = _row->showOnMainGrid;
        _isActive = _row->isActive;
    }
    const auto groups = groupChoices(state);
    const auto taxes = taxChoices(state);
    // Covers a new condiment as well as a row whose group is not in the list. With groups A and B
    // and a row that points to C, the dialog starts on A, and a save stores A unless another group
    // is chosen.
    if (articleChoiceIndex(groups, _groupId) < 0)
        _groupId = groups.empty() ? QString() : groups.front().first;
    // The same fallback for the VAT rate: the first one, or empty if there are none.
    if (articleChoiceIndex(taxes, _taxId) < 0)
        _taxId = taxes.empty() ? QString() : taxes.front().first;
}

// Builds the choices from the state at each call, so they follow a reload while the dialog is
// open.
QVariantMap ArticleModifierDialogModel::view() const {
    const ArticleManagementState& state = articleStateOf(_env);
    // Only these three roles can be chosen. A stored role outside them matches no entry, so the
    // index is negative, while _role keeps the stored text until another role is picked.
    const std::vector<std::pair<QString, QString>> roles{
        {QStringLiteral("condiment"), QStringLiteral("Condiment")},
        {QStringLiteral("both"), QStringLiteral("Beide (verkoop + condiment)")},
        {QStringLiteral("hidden"), QStringLiteral("Hidden / intern artikel")}};
    // saveEnabled uses the same condition on group and VAT rate as the start of saveNow().
    return {{QStringLiteral("title"),
             _row ? QStringLiteral("Condiment bewerken") : QStringLiteral("Nieuw condiment")},
            {QStringLiteral("name"), _name},
            {QStringLiteral("price"), _price},
            {QStringLiteral("groupChoices"), articleChoiceList(groupChoices(state))},
            {QStringLiteral("groupIndex"), articleChoiceIndex(groupChoices(state), _groupId)},
            {QStringLiteral("taxChoices"), articleChoiceList(taxChoices(state))},
            {QStringLiteral("taxIndex"), articleChoiceIndex(taxChoices(state), _taxId)},
            {QStringLiteral("roleChoices"), articleChoiceList(roles)},
            {QStringLiteral("roleIndex"), articleChoiceIndex(roles, _role)},
            {QStringLiteral("showOnGrid"), _showOnGrid},
            {QStringLiteral("isActive"), _isActive},
            {QStringLiteral("error"), _error.value_or(QString())},
            {QStringLiteral("saveEnabled"), !_groupId.isEmpty() && !_taxId.isEmpty()},
            {QStringLiteral("showDelete"), _row.has_value()}};
}

// An empty role falls through without effect, so _role keeps its last value.
void ArticleModifierDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QStringLiteral("name"))
        _name = value.toString();
    else if (key == QStringLiteral("price")) {
        _price = value.toString();
        // A new price text drops the message about the old one.
        _error.reset();
    } else if (key == QStringLiteral("groupId"))
        _groupId = value.toString();
    else if (key == QStringLiteral("taxId"))
        _taxId = value.toString();
    else if (key == QStringLiteral("role") && !value.toString().isEmpty())
        _role = value.toString();
    else if (key == QStringLiteral("showOnGrid"))
        _showOnGrid = value.toBool();
    else if (key == QStringLiteral("isActive"))
        _isActive = value.toBool();
    Q_EMIT changed();
}

// Refuses a wrong price before the controller is called, and refreshes the sales grid once the
// save is done.
QCoro::Task<void> ArticleModifierDialogModel::saveNow() {
    const QPointer<ArticleModifierDialogModel> self(this);
    ArticleManagementController* amc = _env.controller;
    // Repeats the condition behind saveEnabled, so a save that does not come from the enabled
    // button also stops without a group or a VAT rate.
    if (!amc || _groupId.isEmpty() || _taxId.isEmpty())
        co_return;
    // An empty price is 0; a text that is not an amount is refused rather than stored as 0.
    std::optional<qint64> cents =
        _price.trimmed().isEmpty() ? std::optional<qint64>(0) : centenOfNull(_price);
    // By now only a text that could not be read is left without a value: an empty field has become
    // 0, while "abc" ends here with the message and the dialog stays open.
    if (!cents) {
        _error = QStringLiteral("Ongeldige prijs.");
        Q_EMIT changed();
        co_return;
    }
    ModifierEditInput input;
    if (_row)
        input.id = _row->id;
    input.name = _name.trimmed();
    input.priceCents = *cents;
    input.revenueGroupId = _groupId;
    input.taxRateId = _taxId;
    input.productRole = _role;
    input.showOnMainGrid = _showOnGrid;
    input.isActive = _isActive;
    auto saving = amc->saveModifier(input);
    co_await guard(this, saving);
    // _env belongs to the model, so the grid can only be refreshed through it while the dialog
    // still exists.
    if (!self)
        co_return;
    // The condiment may be shown on the main grid, so its tile has to follow the new name, price
    // and visibility.
    _env.refreshProductGrid();
    finish();
}

// Nothing is deleted unless the question was confirmed and the dialog, its row and the controller
// are still there.
QCoro::Task<void> ArticleModifierDialogModel::removeNow() {
    const QPointer<ArticleModifierDialogModel> self(this);
    auto asking = articleConfirmDelete(_env.host);
    const bool confirmed = co_await guard(this, asking);
    if (!confirmed || !self || !_row || !_env.controller)
        co_return;
    auto deleting = _env.controller->softDeleteModifier(_row->id);
    co_await guard(this, deleting);
    if (self)
        finish();
}

// Pop-up group.

QCoro::Task<std::unique_ptr<ArticleDialogModel>>
ArticlePromptGroupDialogModel::create(ArticleDialogEnvironment env, std::optional<QString> groupId) {
    // The list of linked products below depends on this row: a new group has no id to look
    // products up with.
    std::optional<AdminPromptGroupDetailRow> row;
    if (groupId)
        for (const AdminPromptGroupDetailRow& group : articleStateOf(env).promptGroupRows)
            if (group.id == *groupId)
                row = group;
    // Only for display in the dialog. If the listing fails the list stays empty and the dialog
    // opens all the same.
    std::vector<AdminPromptGroupProductLinkRow> linked;
    if (row && env.controller) {
        auto listing = asOutcome(env.controller->service().listProductsLinkedToPromptGroup(row->id));
        auto listed = co_await listing;
        if (listed)
            linked = std::move(listed).value();
    }
    co_return std::make_unique<ArticlePromptGroupDialogModel>(std::move(env), row, std::move(linked));
}

// The choices come from the loaded state, whereas the linked products were fetched by create().
// Both stay empty for a new group.
ArticlePromptGroupDialogModel::ArticlePromptGroupDialogModel(
    ArticleDialogEnvironment env, std::optional<AdminPromptGroupDetailRow> row,
    std::vector<AdminPromptGroupProductLinkRow> linked)
    : ArticleDialogModel(std::move(env)), _row(std::move(row)), _linked(std::move(linked)) {
    if (_row) {
        _name = _row->name;
        // The counts are kept as text so the fields can hold half-typed input; saveNow() turns
        // them back into numbers.
        _minText = QString::number(_row->minChoices);
        _maxText = QString::number(_row->maxChoices);
        _type = _row->promptType;
        _isRequired = _row->isRequired;
        _isActive = _row->isActive;
        _choices = promptOptionsForGroup(articleStateOf(_env), _row->id);
    }
}

// Switching the type replaces the minimum, the maximum and the required flag together, including
// values typed before. The present flag goes in as an argument, so the defaults can depend on it.
void ArticlePromptGroupDialogModel::applyDefaultsForType(const QString& type) {
    if (type.isEmpty())
        return;
    _type = type;
    // A message about the earlier counts no longer applies, since both texts are replaced here.
    _error.reset();
    const PromptGroupTypeDefaults defaults = promptGroupDefaultsForType(type, _isRequired);
    _minText = defaults.minText;
    _maxText = defaults.maxText;
    _isRequired = defaults.isRequired;
    Q_EMIT changed();
}

QVariantMap ArticlePromptGroupDialogModel::view() const {
    const std::vector<std::pair<QString, QString>> types{
        {QStringLiteral("single_choice"), QStringLiteral("Enkele keuze (radio)")},
        {QStringLiteral("multi_choice"), QStringLiteral("Meerdere keuzes (chips)")},
        {QStringLiteral("text_note"), QStringLiteral("Tekstnotitie (placeholder; kassa nog beperkt)")}};
    // The placeholder for an empty name exists only in the view; the option itself keeps its empty
    // name.
    QVariantList choices;
    for (const AdminPromptOptionRow& option : _choices)
        choices.append(QVariantMap{
            {QStringLiteral("id"), option.id},
            {QStringLiteral("name"), option.name.isEmpty() ? QStringLiteral("(zonder naam)") : option.name},
            {QStringLiteral("subtitle"), promptChoiceDialogSubtitle(option)},
            {QStringLiteral("inactive"), !option.isActive}});
    QVariantList linked;
    for (const AdminPromptGroupProductLinkRow& link : _linked)
        linked.append(QVariantMap{
            {QStringLiteral("name"), link.productName},
            {QStringLiteral("subtitle"), QStringLiteral("Volgorde pop-up: %1").arg(link.sortOrder)}});
    // With a text note the counts become read-only and the required switch is disabled. set() also
    // ignores "isRequired" for this type, so the flag stays as the type's defaults made it.
    const bool note = _type == QStringLiteral("text_note");
    return {{QStringLiteral("title"),
             _row ? QStringLiteral("Promptgroep bewerken") : QStringLiteral("Nieuwe promptgroep")},
            {QStringLiteral("name"), _name},
            {QStringLiteral("typeChoices"), articleChoiceList(types)},
            {QStringLiteral("typeIndex"), articleChoiceIndex(types, _type)},
            {QStringLiteral("minText"), _minText},
            {QStringLiteral("maxText"), _maxText},
            {QStringLiteral("countsReadOnly"), note},
            {QStringLiteral("isRequired"), _isRequired},
            {QStringLiteral("requiredEnabled"), !note},
            {QStringLiteral("isActive"), _isActive},
            {QStringLiteral("isNew"), !_row.has_value()},
            {QStringLiteral("choices"), choices},
            {QStringLiteral("linked"), linked},
            {QStringLiteral("error"), _error.value_or(QString())},
            {QStringLiteral("showDelete"), _row.has_value()}};
}

void ArticlePromptGroupDialogModel::set(const QString& key, const QVariant& value) {
    // Returns early because applyDefaultsForType() sets several fields and emits changed() itself.
    // An empty type changes nothing and emits nothing.
    if (key == QStringLiteral("type")) {
        applyDefaultsForType(value.toString());
        return;
    }
    if (key == QStringLiteral("name"))
        _name = value.toString();
    else if (key == QStringLiteral("minText"))
        _minText = value.toString();
    else if (key == QStringLiteral("maxText"))
        _maxText = value.toString();
    else if (key == QStringLiteral("isRequired") && _type != QStringLiteral("text_note"))
        _isRequired = value.toBool();
    else if (key == QStringLiteral("isActive"))
        _isActive = value.toBool();
    Q_EMIT changed();
}

// Reads both counts before the controller is involved. An error from the controller itself ends up
// in the same message field of the dialog.
QCoro::Task<void> ArticlePromptGroupDialogModel::saveNow() {
    const QPointer<ArticlePromptGroupDialogModel> self(this);
    bool minOk = false;
    bool maxOk = false;
    // Only whole numbers pass, with spaces around them allowed: " 2 " gives 2, while "1.5" and an
    // empty field leave the flag false and lead to the message.
    const qint64 minimum = _minText.trimmed().toLongLong(&minOk);
    const qint64 maximum = _maxText.trimmed().toLongLong(&maxOk);
    if (!minOk || !maxOk) {
        _error = QString::fromUtf8(kNotWhole);
        Q_EMIT changed();
        co_return;
    }
    ArticleManagementController* amc = _env.controller;
    if (!amc)
        co_return;
    PromptGroupEditInput input;
    if (_row)
        input.id = _row->id;
    input.name = _name;
    input.promptType = _type;
    input.minChoices = minimum;
    input.maxChoices = maximum;
    input.isRequired = _isRequired;
    input.isActive = _isActive;
    auto saving = amc->savePromptGroup(input);
    co_await guard(this, saving);
    // Must come before the error is looked at, because showing it writes to a member of the model.
    if (!self)
        co_return;
    // The message is copied into the dialog, which stays open so the input can be corrected;
    // without an error it closes.
    if (const std::optional<QString> error = amc->state().errorMessage) {
        _error = *error;
        Q_EMIT changed();
        co_return;
    }
    finish();
}

// Deletes the group by the id of the stored row, after the same question and checks as in the
// other dialogs.
QCoro::Task<void> ArticlePromptGroupDialogModel::removeNow() {
    const QPointer<ArticlePromptGroupDialogModel> self(this);
    auto asking = articleConfirmDelete(_env.host);
    const bool confirmed = co_await guard(this, asking);
    if (!confirmed || !self || !_row || !_env.controller)
        co_return;
    auto deleting = _env.controller->softDeletePromptGroup(_row->id);
    co_await guard(this, deleting);
    if (self)
        finish();
}

// Opens the choice dialog for one option, or for a new one without an id, and waits until it
// closes. Unsaved edits of the group stay in the fields meanwhile.
QCoro::Task<void> ArticlePromptGroupDialogModel::openChoice(std::optional<QString> optionIdArgument) {
    const std::optional<QString> optionId = optionIdArgument;
    const QPointer<ArticlePromptGroupDialogModel> self(this);
    // A choice needs the id of a stored group, so a new group must be saved before choices can be
    // added.
    if (!_row)
        co_return;
    // The group's id is passed as the fixed group, so the choice dialog does not offer another
    // one.
    auto making = ArticlePromptOptionDialogModel::create(_env, optionId, _row->id);
    std::unique_ptr<ArticleDialogModel> model = co_await guard(this, making);
    if (!self || !model)
        co_return;
    // The unique_ptr above owns the model and the dialog only gets a QPointer to it. It therefore
    // has to stay in this coroutine until the dialog has finished.
    auto running = runArticleDialog(_env.host, QStringLiteral("ArticlePromptOptionDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await guard(this, running);
    if (!self || !_env.controller)
        co_return;
    // Done however the dialog ended, because it may have stored or deleted a choice.
    auto reloading = _env.controller->load(false);
    co_await guard(this, reloading);
    if (!self)
        co_return;
    // _choices is a copy, so it has to be taken again from the reloaded state. The name, counts
    // and flags are left alone, which keeps what was typed.
    _choices = promptOptionsForGroup(articleStateOf(_env), _row->id);
    Q_EMIT changed();
}

// Pop-up choice.

QCoro::Task<std::unique_ptr<ArticleDialogModel>>
ArticlePromptOptionDialogModel::create(ArticleDialogEnvironment env, std::optional<QString> optionId,
                                       std::optional<QString> fixedGroupId) {
    const ArticleManagementState& state = articleStateOf(env);
    std::optional<AdminPromptOptionRow> row;
    if (optionId)
        for (const AdminPromptOptionRow& option : state.promptOptions)
            if (option.id == *optionId)
                row = option;
    // Stays empty when the fixed group is not in the state; view() then shows its id in place of
    // the name.
    std::optional<QString> fixedName;
    if (fixedGroupId)
        for (const AdminPromptGroupDetailRow& group : state.promptGroupRows)
            if (group.id == *fixedGroupId)
                fixedName = group.name;
    // The fixed id and its name travel separately, since the id alone decides whether the group
    // can be chosen.
    co_return std::make_unique<ArticlePromptOptionDialogModel>(std::move(env), row, fixedGroupId, fixedName);
}

ArticlePromptOptionDialogModel::ArticlePromptOptionDialogModel(ArticleDialogEnvironment env,
                                                               std::optional<AdminPromptOptionRow> row,
                                                               std::optional<QString> fixedGroupId,
                                                               std::optional<QString> fixedGroupName)
    : ArticleDialogModel(std::move(env)), _row(std::move(row)), _fixedGroupId(std::move(fixedGroupId)),
      _fixedGroupName(std::move(fixedGroupName)) {
    // Only active groups can serve as the starting group of a new choice.
    const std::vector<AdminPromptGroupDetailRow> groups = activeGroups();
    // Order of preference: the group fixed by the caller, then the group of the row, then the
    // first active group. If none applies _groupId stays empty and saving is disabled.
    if (_fixedGroupId)
        _groupId = *_fixedGroupId;
    else if (_row)
        _groupId = _row->promptGroupId;
    else if (!groups.empty())
        _groupId = groups.front().id;
    if (_row) {
        _priceMode = _row->priceMode;
        _modifierId = _row->linkedModifierProductId;
        _surcharge = initialPromptOptionOverrideEuroText(_row);
        _online = euroTekstOfLeeg(_row->onlinePriceCents);
        _kiosk = euroTekstOfLeeg(_row->kioskPriceCents);
        _sort = QString::number(_row->sortOrder);
        _isActive = _row->isActive;
    }
}

// Returns copies of the active groups, in the order of the state.
std::vector<AdminPromptGroupDetailRow> ArticlePromptOptionDialogModel::activeGroups() const {
    std::vector<AdminPromptGroupDetailRow> out;
    for (const AdminPromptGroupDetailRow& group : articleStateOf(_env).promptGroupRows)
        if (group.isActive)
            out.push_back(group);
    return out;
}

// Reads the state at each call instead of keeping a copy, so the list follows a reload.
const std::vector<AdminModifierRow>& ArticlePromptOptionDialogModel::modifiers() const {
    return articleStateOf(_env).modifiers;
}

// Besides the fields, works out what can be shown: the title with or without the group, the list
// of condiments and whether saving is possible.
QVariantMap ArticlePromptOptionDialogModel::view() const {
    const QString groupName = _fixedGroupName.value_or(QStringLiteral("groep"));
    const bool fixed = _fixedGroupId.has_value();
    QString title;
    if (!_row)
        title = fixed ? QStringLiteral("Keuze toevoegen (") + groupName + QStringLiteral(")")
                      : QStringLiteral("Nieuwe keuze");
    else
        title = fixed ? QStringLiteral("Keuze bewerken (") + groupName + QStringLiteral(")")
                      : QStringLiteral("Keuze bewerken");
    // Holds active groups only. A choice in an inactive group matches no entry and gets a negative
    // index, while _groupId keeps its id.
    std::vector<std::pair<QString, QString>> groupList;
    for (const AdminPromptGroupDetailRow& group : activeGroups())
        groupList.emplace_back(group.id, group.name);
    std::vector<std::pair<QString, QString>> products;
    // Tells whether the linked condiment is still in the list; this decides on the extra entry
    // below and on productUnknown.
    bool known = false;
    for (const AdminModifierRow& modifier : modifiers())
        known = known || (_modifierId && modifier.id == *_modifierId);
    // Puts the missing condiment first under its bare id, so the existing link stays visible. With
    // M1 and M2 in the list and a link to M7, the entries are M7, M1, M2 and the index is 0.
    if (_modifierId && !known)
        products.emplace_back(*_modifierId,
                              *_modifierId + QStringLiteral(" (niet in lijst — check condimenten)"));
    // Inactive condiments can still be chosen but are marked as such; the active ones show their
    // role.
    for (const AdminModifierRow& modifier : modifiers())
        products.emplace_back(modifier.id, modifier.isActive ? modifier.name + QStringLiteral(" (") +
                                                                   modifier.productRole + QStringLiteral(")")
                                                             : modifier.name + QStringLiteral(" (inactief)"));
    const std::vector<std::pair<QString, QString>> modes{
        {QStringLiteral("override_price"), QStringLiteral("Vaste meerprijs")},
        {QStringLiteral("product_price"), QStringLiteral("Prijs uit catalogusproduct")},
        {QStringLiteral("free"), QStringLiteral("Gratis")}};
    // With a fixed group an empty list does not matter, because no group has to be chosen.
    const bool noGroups = !fixed && groupList.empty();
    return {{QStringLiteral("title"), title},
            {QStringLiteral("noGroups"), noGroups},
            {QStringLiteral("groupFixed"), fixed},
            {QStringLiteral("fixedGroupName"), _fixedGroupName.value_or(_fixedGroupId.value_or(QString()))},
            {QStringLiteral("groupChoices"), articleChoiceList(groupList)},
            {QStringLiteral("groupIndex"), articleChoiceIndex(groupList, _groupId)},
            {QStringLiteral("modeChoices"), articleChoiceList(modes)},
            {QStringLiteral("modeIndex"), articleChoiceIndex(modes, _priceMode)},
            {QStringLiteral("productChoices"), articleChoiceList(products)},
            {QStringLiteral("productIndex"), articleChoiceIndex(products, _modifierId.value_or(QString()))},
            {QStringLiteral("productUnknown"), _modifierId.has_value() && !known},
            {QStringLiteral("surchargeShown"), _priceMode == QStringLiteral("override_price")},
            {QStringLiteral("surcharge"), _surcharge},
            {QStringLiteral("online"), _online},
            {QStringLiteral("kiosk"), _kiosk},
            {QStringLiteral("sort"), _sort},
            {QStringLiteral("isActive"), _isActive},
            {QStringLiteral("error"), _error.value_or(QString())},
            {QStringLiteral("saveEnabled"), !_groupId.isEmpty() && (fixed || !groupList.empty())},
            {QStringLiteral("showDelete"), _row.has_value()}};
}

// An empty price mode is ignored, so _priceMode keeps a value.
void ArticlePromptOptionDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QStringLiteral("groupId"))
        _groupId = value.toString();
    else if (key == QStringLiteral("priceMode") && !value.toString().isEmpty()) {
        _priceMode = value.toString();
        // The message may be about the surcharge, which counts only in one of the modes.
        _error.reset();
    } else if (key == QStringLiteral("modifierId"))
        _modifierId = value.toString().isEmpty() ? std::nullopt : std::optional<QString>(value.toString());
    else if (key == QStringLiteral("surcharge"))
        _surcharge = value.toString();
    else if (key == QStringLiteral("online"))
        _online = value.toString();
    else if (key == QStringLiteral("kiosk"))
        _kiosk = value.toString();
    else if (key == QStringLiteral("sort"))
        _sort = value.toString();
    else if (key == QStringLiteral("isActive"))
        _isActive = value.toBool();
    Q_EMIT changed();
}

// Checks in the order condiment, surcharge, channel prices and stops at the first that fails, so
// there is one message at a time. The controller is called only when all of them pass.
QCoro::Task<void> ArticlePromptOptionDialogModel::saveNow() {
    const QPointer<ArticlePromptOptionDialogModel> self(this);
    // Writes to the model, so after the wait it may only be called once self has been tested.
    const auto refuse = [this](const QString& text) {
        _error = text;
        Q_EMIT changed();
    };
    // An empty choice in the list arrives as "no value" through set() and ends here.
    if (!_modifierId) {
        refuse(QStringLiteral("Kies een condiment-artikel voor deze keuze."));
        co_return;
    }
    // Read only with "override_price". In that mode an empty field leaves the surcharge without a
    // value and a wrong text is refused; in the other modes the text is not looked at, so "abc"
    // with "free" does not stop the save.
    std::optional<qint64> surcharge;
    if (_priceMode == QStringLiteral("override_price") && !_surcharge.trimmed().isEmpty()) {
        surcharge = centenOfNull(_surcharge);
        if (!surcharge) {
            refuse(QStringLiteral("Ongeldige meerprijs."));
            co_return;
        }
    }
    // An empty channel price means "as at the register"; a text that is not an amount is refused.
    const std::optional<qint64> online = centenOfNull(_online);
    const std::optional<qint64> kiosk = centenOfNull(_kiosk);
    // An empty field and a wrong text both come back without a value, so the typed text decides:
    // "" passes, "abc" is refused. One message serves both channels.
    if ((!_online.trimmed().isEmpty() && !online) || (!_kiosk.trimmed().isEmpty() && !kiosk)) {
        refuse(QStringLiteral("Ongeldige prijs."));
        co_return;
    }
    ArticleManagementController* amc = _env.controller;
    if (!amc)
        co_return;
    PromptOptionEditInput input;
    if (_row)
        input.id = _row->id;
    input.fixedPromptGroupId = _groupId;
    // Starting value for a condiment that is not in the list: an existing choice then keeps its
    // name. Otherwise the loop below takes the condiment's present name.
    input.name = _row ? _row->name : QString();
    for (const AdminModifierRow& modifier : modifiers())
        if (modifier.id == *_modifierId)
            input.name = modifier.name;
    input.priceMode = _priceMode;
    input.priceCents = surcharge;
    bool sortOk = false;
    const qint64 sort = _sort.trimmed().toLongLong(&sortOk);
    // Unlike the counts of a pop-up group, a sort order that is not a whole number is not refused:
    // "3" gives 3, while "" and "x" give 0.
    input.sortOrder = sortOk ? sort : 0;
    input.isActive = _isActive;
    input.linkedModifierProductId = _modifierId;
    input.channelPrices.onlinePriceCents = online;
    input.channelPrices.kioskPriceCents = kiosk;
    auto saving = amc->savePromptOption(input);
    co_await guard(this, saving);
    if (!self)
        co_return;
    // An error from the controller is shown in the dialog, which stays open; the chosen values
    // remain in the fields.
    if (const std::optional<QString> error = amc->state().errorMessage) {
        refuse(*error);
        co_return;
    }
    finish();
}

// When this dialog was opened from a pop-up group, that dialog reloads its choices after this one
// closes, so a deleted choice needs no further step here.
QCoro::Task<void> ArticlePromptOptionDialogModel::removeNow() {
    const QPointer<ArticlePromptOptionDialogModel> self(this);
    auto asking = articleConfirmDelete(_env.host);
    const bool confirmed = co_await guard(this, asking);
    if (!confirmed || !self || !_row || !_env.controller)
        co_return;
    auto deleting = _env.controller->softDeletePromptOption(_row->id);
    co_await guard(this, deleting);
    if (self)
        finish();
}

} // namespace venquil
