/*
 * Turns the service's routing configuration into station and rule rows, builds the pickers'
 * questions, and runs the changes made in the dialog. A tap starts a coroutine that asks its
 * questions one after another and then hands a database job to writeAndRefresh, which reloads the
 * configuration, rebuilds the rows and emits changed(). The flows share _open and _error, and they
 * test after a picker's wait whether the model still exists and the dialog is still open. Pickers
 * answer with a position, so the question builders and the code that reads the answer must keep
 * the same order.
 */
#include "app/kds/settings/kds_werkplekken_model.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "services/kds/kds_service.h"
#include "services/runtime/task_outcome.h"

#include <QSet>
#include <QUuid>

#include <algorithm>

namespace venquil {

// These texts are compared with the scope stored in a rule and are written into new rules, so
// changing one would orphan the rules already stored.
static const QString kdsWpCourse = QStringLiteral("course");
static const QString kdsWpCategory = QStringLiteral("category");
static const QString kdsWpProduct = QStringLiteral("product");

static QString kdsWpVormNaam(KdsKeuzeOptie::Vorm vorm) {
    switch (vorm) {
    case KdsKeuzeOptie::Vorm::groot:
        return QStringLiteral("groot");
    case KdsKeuzeOptie::Vorm::chip:
        return QStringLiteral("chip");
    case KdsKeuzeOptie::Vorm::rij:
        break;
    }
    return QStringLiteral("rij");
}

static QString kdsWpNieuwId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// For comparing only: " Bier " and "bier" give the same key, while the rule keeps the spelling it
// was stored with.
static QString kdsWpSleutel(const QString& value) {
    return value.trimmed().toLower();
}

// Puts the question in the plain maps the QML dialog reads. The options keep their order, because
// the dialog answers with a position in this list.
QVariantMap kdsKeuzeVraagMap(const KdsKeuzeVraag& vraag) {
    QVariantList options;
    for (const KdsKeuzeOptie& option : vraag.options) {
        QVariantMap map;
        map.insert(QStringLiteral("label"), option.label);
        map.insert(QStringLiteral("icon"), option.icon);
        map.insert(QStringLiteral("dot"), option.dot);
        map.insert(QStringLiteral("colour"), kdsArgbTekst(option.colour));
        map.insert(QStringLiteral("vorm"), kdsWpVormNaam(option.vorm));
        options.push_back(map);
    }
    return {{QStringLiteral("title"), vraag.title}, {QStringLiteral("options"), options}};
}

// ---- labels ---------------------------------------------------------------------------------------------

bool KdsWerkplekkenLabels::icr() const {
    // False as long as the settings are not loaded, so the labels start with the ordinary course
    // wording. Where this is true _settings is filled, which courseLabel and kdsGangNummers rely
    // on.
    return _settings && _settings->posSystem == QLatin1String("icrtouch");
}

QString KdsWerkplekkenLabels::scopeLabel(const QString& scope) const {
    if (scope == kdsWpCourse)
        return icr() ? _strings.scopeKpCategory() : _strings.scopeCourse();
    if (scope == kdsWpCategory)
        return _strings.scopeCategory();
    if (scope == kdsWpProduct)
        return _strings.scopeProduct();
    // A scope this dialog does not know is shown as stored instead of as an empty label.
    return scope;
}

// Course values are stored as text: " 3 " is read as 3, and text that is no whole number counts as
// course 0. For other scopes the own name follows the value, so "Bier" with the name "Tap" becomes
// "Bier · Tap".
QString KdsWerkplekkenLabels::valueLabel(const KdsRoutingRuleView& rule) const {
    if (rule.scope == kdsWpCourse) {
        bool whole = false;
        const int number = rule.matchValue.trimmed().toInt(&whole);
        return courseLabel(whole ? number : 0, rule.displayName);
    }
    const QString name = rule.displayName.value_or(QString()).trimmed();
    return name.isEmpty() ? rule.matchValue : rule.matchValue + QStringLiteral(" · ") + name;
}

// The own name wins, and one of spaces only counts as none. After that an ICRTouch device uses the
// till's name for the number, then the general KP label; other devices use the course name, with a
// separate text for 0.
QString KdsWerkplekkenLabels::courseLabel(int number, const std::optional<QString>& eigenNaam) const {
    const QString name = eigenNaam.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    if (!icr())
        return number != 0 ? _strings.courseName(number) : _strings.courseDirectNone();
    if (const std::optional<QString> kp = _settings->kpCategorieNaam(number))
        return *kp;
    return _strings.kpCategory(number);
}

// ---- what the dialog lists ------------------------------------------------------------------------------

std::vector<KdsRoutingRuleView> kdsWerkplekkenRegels(const KdsRoutingConfig& config) {
    // Product rules are listed even when empty. A category or course rule without station and
    // colour holds at most an own name or a place in the order, so it is left out here although it
    // stays in the configuration.
    std::vector<KdsRoutingRuleView> shown;
    for (const KdsRoutingRuleView& rule : config.rules()) {
        if (rule.scope == kdsWpProduct || rule.stationId || rule.colorArgb)
            shown.push_back(rule);
    }
    return shown;
}

// Counts the unlisted rules too, so a new rule comes after those as well: places 2, 7 and 4 give
// 8.
qint64 kdsVolgendePlek(const KdsRoutingConfig& config) {
    if (config.rules().empty())
        return 0;
    // Starting from the first rule instead of from 0 keeps the result right when all places are
    // negative: -5 and -3 give -2.
    qint64 highest = config.rules().front().sortOrder;
    for (const KdsRoutingRuleView& rule : config.rules())
        highest = std::max(highest, rule.sortOrder);
    return highest + 1;
}

std::vector<KdsWerkplekRij> kdsWerkplekRijen(const KdsRoutingConfig& config) {
    std::vector<KdsWerkplekRij> rows;
    for (const KdsStationView& station : config.stations())
        rows.push_back({station.id, station.name, station.colorArgb});
    return rows;
}

std::vector<KdsRegelRij> kdsRegelRijen(const KdsRoutingConfig& config, const KdsWerkplekkenLabels& labels) {
    std::vector<KdsRegelRij> rows;
    for (const KdsRoutingRuleView& rule : kdsWerkplekkenRegels(config)) {
        const std::optional<KdsStationView> station = config.stationById(rule.stationId);
        KdsRegelRij row;
        row.id = rule.id;
        // The rule's own colour goes before that of its station; with neither, the row has no
        // colour.
        row.colour = rule.colorArgb ? rule.colorArgb : (station ? station->colorArgb : std::nullopt);
        row.title = labels.scopeLabel(rule.scope) + QStringLiteral(" · ") + labels.valueLabel(rule);
        // A rule can name a station that is no longer in the configuration; its id is then shown,
        // so the row still tells that a station is set.
        if (!rule.stationId)
            row.subtitle = labels.strings().colourOnly();
        else
            row.subtitle = QStringLiteral("→ ") + (station ? station->name : *rule.stationId);
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- the pickers' questions -----------------------------------------------------------------------------

const std::vector<QString>& kdsRegelScopes() {
    // The order must match the options in kdsScopeVraag, because _pickScope uses the chosen
    // position as an index into this list: 0 is course, 1 category and 2 product.
    static const std::vector<QString> scopes = {kdsWpCourse, kdsWpCategory, kdsWpProduct};
    return scopes;
}

KdsKeuzeVraag kdsScopeVraag(const KdsWerkplekkenLabels& labels) {
    const KdsStrings& t = labels.strings();
    KdsKeuzeVraag vraag;
    vraag.title = t.rulePickScope();
    vraag.options.push_back(KdsWerkplekkenDialogModel::_bigOption(
        QStringLiteral("☰"), labels.icr() ? t.rulePickScopeKpCategory() : t.rulePickScopeCourse()));
    vraag.options.push_back(
        KdsWerkplekkenDialogModel::_bigOption(QStringLiteral("▦"), t.rulePickScopeCategory()));
    vraag.options.push_back(
        KdsWerkplekkenDialogModel::_bigOption(QStringLiteral("♨"), t.rulePickScopeProduct()));
    return vraag;
}

// Position 0 is "no station" and the stations follow from 1, which _pickStation undoes by
// subtracting one. The tick marks the current station; with no current station no option carries
// it.
KdsKeuzeVraag kdsStationVraag(const KdsRoutingConfig& config, const std::optional<QString>& current,
                              const KdsStrings& strings) {
    KdsKeuzeVraag vraag;
    vraag.title = strings.rulePickStation();
    KdsKeuzeOptie none;
    none.label = strings.noStationColourOnly();
    none.icon = QStringLiteral("∅");
    vraag.options.push_back(none);
    for (const KdsStationView& station : config.stations()) {
        KdsKeuzeOptie option;
        option.dot = true;
        option.colour = station.colorArgb;
        option.label = station.name + (current && station.id == *current ? QStringLiteral("  ✓") : QString());
        vraag.options.push_back(option);
    }
    return vraag;
}

// The numbers to choose from: on an ICRTouch device those the till supplied, or 1 to 10 when it
// supplied none, elsewhere 0 to 4. The numbers need not be consecutive, so a chosen position has
// to be looked up in this list and is not itself the course number.
std::vector<int> kdsGangNummers(const KdsWerkplekkenLabels& labels) {
    std::vector<int> numbers;
    if (labels.icr()) {
        for (const TouchPointGroep& kp : labels.settings()->icrKpCategories)
            numbers.push_back(kp.nummer);
        if (numbers.empty()) {
            for (int number = 1; number <= 10; ++number)
                numbers.push_back(number);
        }
        return numbers;
    }
    for (int number = 0; number <= 4; ++number)
        numbers.push_back(number);
    return numbers;
}

KdsKeuzeVraag kdsGangVraag(const KdsWerkplekkenLabels& labels, const std::vector<int>& numbers) {
    const KdsStrings& t = labels.strings();
    KdsKeuzeVraag vraag;
    vraag.title = labels.icr() ? t.rulePickKpCategory() : t.rulePickCourse();
    for (int number : numbers) {
        KdsKeuzeOptie option;
        option.label = labels.courseLabel(number);
        // The number is put in front only when the till has a name for it, as in "3 ·
        // Voorgerecht". Otherwise courseLabel has already made its label from the number.
        if (labels.icr() && labels.settings()->kpCategorieNaam(number))
            option.label = QString::number(number) + QStringLiteral(" · ") + option.label;
        vraag.options.push_back(option);
    }
    return vraag;
}

// Joins the stored values with those on the orders held now, so a product or category that is only
// on a current order can be chosen too. Order texts are trimmed and empty ones skipped.
QStringList kdsWaardeSuggesties(const QString& scope, const QStringList& stored,
                                const std::vector<KitchenOrder>& orders) {
    QStringList suggestions;
    QSet<QString> seen;
    const auto add = [&](const QString& text) {
        // Doubles are found by exact text, so "Bier" and "bier" both stay in the list.
        if (!seen.contains(text)) {
            seen.insert(text);
            suggestions.push_back(text);
        }
    };
    for (const QString& text : stored)
        add(text);
    for (const KitchenOrder& order : orders) {
        for (const KitchenLine& line : order.lines) {
            const QString text =
                (scope == kdsWpCategory ? line.category.value_or(QString()) : line.productName).trimmed();
            if (!text.isEmpty())
                add(text);
        }
    }
    // Sorting ignores case, which puts "Bier" and "bier" next to each other. Being stable, it
    // leaves such a pair in the order found, stored values before those from orders.
    std::stable_sort(suggestions.begin(), suggestions.end(),
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return suggestions;
}

// Products are cut to the first kKdsProductChips after sorting; categories are all shown. The
// question and _pickValue both use this function, so that a position means the same chip in both.
QStringList kdsSuggestieChips(const QString& scope, const QStringList& suggestions) {
    return scope == kdsWpProduct ? suggestions.mid(0, kKdsProductChips) : suggestions;
}

KdsKeuzeVraag kdsSuggestieVraag(const QString& scope, const QStringList& suggestions,
                                const KdsStrings& strings) {
    KdsKeuzeVraag vraag;
    vraag.title = scope == kdsWpCategory ? strings.rulePickCategory() : strings.rulePickProduct();
    for (const QString& chip : kdsSuggestieChips(scope, suggestions)) {
        KdsKeuzeOptie option;
        option.vorm = KdsKeuzeOptie::Vorm::chip;
        option.label = chip;
        vraag.options.push_back(option);
    }
    // Manual entry comes last, so its position equals the number of chips. With no suggestions at
    // all it is the only option, at position 0.
    KdsKeuzeOptie manually;
    manually.label = strings.enterManually();
    manually.icon = QStringLiteral("⌨");
    vraag.options.push_back(manually);
    return vraag;
}

// ---- the dialog -----------------------------------------------------------------------------------------

KdsWerkplekkenDialogModel::KdsWerkplekkenDialogModel(KdsService& service, AppDatabase& database,
                                                     KdsStrings strings, QObject* parent)
    : QObject(parent), _service(&service), _database(database), _strings(std::move(strings)) {
    // The rows are built right away, so the dialog has a list before the settings are loaded.
    _stationRows = kdsWerkplekRijen(config());
    _ruleRows = kdsRegelRijen(config(), labels());
}

// Hands out a reference, so the empty configuration is static: it must outlive the call when the
// service is gone. The rows are then empty and lookups find nothing.
const KdsRoutingConfig& KdsWerkplekkenDialogModel::config() const {
    static const KdsRoutingConfig empty;
    return _service ? _service->routingConfig() : empty;
}

// Both lists are rebuilt from one configuration before the signal, so a screen that reads them on
// changed() does not see new stations beside old rules.
void KdsWerkplekkenDialogModel::redraw() {
    _stationRows = kdsWerkplekRijen(config());
    _ruleRows = kdsRegelRijen(config(), labels());
    Q_EMIT changed();
}

// Each flow calls this at its start, so a message stays until the next change is tried. Without a
// message no signal is sent.
void KdsWerkplekkenDialogModel::clearError() {
    if (_error.isEmpty())
        return;
    _error.clear();
    Q_EMIT changed();
}

// The settings only serve the labels, for the till type and the KP category names. A failed load
// is therefore logged without a message on screen, and the stations and rules remain usable.
QCoro::Task<void> KdsWerkplekkenDialogModel::laadInstellingen() {
    QPointer<KdsWerkplekkenDialogModel> self(this);
    if (!_service)
        co_return;
    auto loading = asOutcome(_service->loadSettings());
    const TaskOutcome<KdsSettingsView> loaded = co_await guard(this, loading);
    // The model may have been deleted during the wait, so this test has to come before any member
    // is touched.
    if (!self)
        co_return;
    if (!loaded) {
        vlog(QStringLiteral("kds_werkplekken: instellingen niet geladen: ") + loaded.errorMessage());
        co_return;
    }
    if (!_open)
        co_return;
    _settings = loaded.value();
    redraw();
}

// Only lowers the flag. Flows waiting for a picker see it and stop before they write; a write
// already under way goes on, and just its redraw is skipped.
void KdsWerkplekkenDialogModel::close() {
    _open = false;
}

QVariantMap KdsWerkplekkenDialogModel::texts() const {
    const KdsStrings& t = _strings;
    return {
        {QStringLiteral("title"), t.manageStations()},
        {QStringLiteral("stationsHeader"), t.stationsHeader()},
        {QStringLiteral("stationsEmpty"), t.stationsEmpty()},
        {QStringLiteral("addStation"), t.addStation()},
        {QStringLiteral("tapToChangeColour"), t.tapToChangeColour()},
        {QStringLiteral("deleteStation"), t.deleteStation()},
        {QStringLiteral("rulesHeader"), t.rulesHeader()},
        {QStringLiteral("rulesEmpty"), t.rulesEmpty()},
        {QStringLiteral("addRule"), t.addRule()},
        {QStringLiteral("deleteRule"), t.deleteRule()},
    };
}

// A portalBeheer function, when set, decides alone; the service is asked only without one. With
// neither, the dialog can be edited.
bool KdsWerkplekkenDialogModel::readOnly() const {
    if (portalBeheer)
        return portalBeheer();
    return _service && _service->portalConfigured();
}

QString KdsWerkplekkenDialogModel::notice() const {
    if (!readOnly())
        return QString();
    return _strings.t(
        QStringLiteral("De werkplekken en regels komen uit de portal (Keukenschermen → Kleuren & "
                       "werkplekken) en worden daar beheerd."),
        QStringLiteral("The stations and rules come from the portal (Kitchen screens → Colours & "
                       "work stations) and are managed there."));
}

// Reads the rows of the last redraw and not the configuration itself, so a reload becomes visible
// only through redraw().
QVariantList KdsWerkplekkenDialogModel::stations() const {
    QVariantList list;
    for (const KdsWerkplekRij& row : _stationRows)
        list.push_back(QVariantMap{{QStringLiteral("id"), row.id},
                                   {QStringLiteral("name"), row.name},
                                   {QStringLiteral("colour"), kdsArgbTekst(row.colour)}});
    return list;
}

QVariantList KdsWerkplekkenDialogModel::rules() const {
    QVariantList list;
    for (const KdsRegelRij& row : _ruleRows)
        list.push_back(QVariantMap{{QStringLiteral("id"), row.id},
                                   {QStringLiteral("colour"), kdsArgbTekst(row.colour)},
                                   {QStringLiteral("title"), row.title},
                                   {QStringLiteral("subtitle"), row.subtitle}});
    return list;
}

std::vector<KdsRoutingRuleView> KdsWerkplekkenDialogModel::_regels() const {
    return kdsWerkplekkenRegels(config());
}

qint64 KdsWerkplekkenDialogModel::_volgendePlek() const {
    return kdsVolgendePlek(config());
}

KdsKeuzeOptie KdsWerkplekkenDialogModel::_bigOption(const QString& icon, const QString& text) {
    KdsKeuzeOptie option;
    option.vorm = KdsKeuzeOptie::Vorm::groot;
    option.icon = icon;
    option.label = text;
    return option;
}

// ---- taps -----------------------------------------------------------------------------------------------

void KdsWerkplekkenDialogModel::addStation() {
    // The flow runs at once up to its first wait and goes on by itself after this returns; letting
    // go of the task does not cancel it. The other taps work the same way.
    if (readOnly())
        return;
    [[maybe_unused]] auto flow = _addStation();
}

void KdsWerkplekkenDialogModel::changeStationColour(const QString& stationId) {
    if (readOnly())
        return;
    [[maybe_unused]] auto flow = _changeStationColour(stationId);
}

void KdsWerkplekkenDialogModel::deleteStation(const QString& stationId) {
    if (readOnly())
        return;
    [[maybe_unused]] auto flow = _deleteStation(stationId);
}

void KdsWerkplekkenDialogModel::addRule() {
    if (readOnly())
        return;
    [[maybe_unused]] auto flow = _addRule();
}

void KdsWerkplekkenDialogModel::editRule(const QString& ruleId) {
    if (readOnly())
        return;
    // Looks through all rules by id; an unknown id does nothing. The flow takes its own copy of
    // the rule, so a reload while a picker is open does not pull it away.
    for (const KdsRoutingRuleView& rule : config().rules()) {
        if (rule.id == ruleId) {
            [[maybe_unused]] auto flow = _editRule(rule);
            return;
        }
    }
}

void KdsWerkplekkenDialogModel::deleteRule(const QString& ruleId) {
    if (readOnly())
        return;
    [[maybe_unused]] auto flow = _deleteRule(ruleId);
}

// ---- flows ----------------------------------------------------------------------------------------------

QCoro::Task<void> KdsWerkplekkenDialogModel::writeAndRefresh(std::function<void(AppDatabase&)> jobArgument) {
    // All flows store through here. The job must hold its values by copy and nothing of the model,
    // because it can still run after the dialog has closed and the model is gone.
    const std::function<void(AppDatabase&)> job = jobArgument;
    QPointer<KdsWerkplekkenDialogModel> self(this);
    auto writing = asOutcome(_database.run([job](AppDatabase& database) { job(database); }));
    const TaskOutcome<void> written = co_await guard(this, writing);
    if (!self)
        co_return;
    // After a successful write _refresh does the reload and has its own message; the rest of this
    // function handles a write that failed.
    if (written) {
        auto refreshing = _refresh();
        co_await refreshing;
        co_return;
    }
    vlog(QStringLiteral("kds_werkplekken: opslaan mislukt: ") + written.errorMessage());
    // Set before the reload and shown by the redraw at the end, so the message and the stored list
    // appear together.
    _error = _strings.t(QStringLiteral("Opslaan is mislukt; de wijziging is niet bewaard."),
                        QStringLiteral("Saving failed; the change was not stored."));
    // The list shows what is stored.
    if (_service) {
        auto reloading = asOutcome(_service->reloadRoutingConfig());
        const TaskOutcome<void> reloaded = co_await guard(this, reloading);
        if (!self)
            co_return;
        if (!reloaded)
            vlog(QStringLiteral("kds_werkplekken: herladen mislukt: ") + reloaded.errorMessage());
    }
    // Also redraws when the reload failed, because the message still has to reach the screen.
    if (_open)
        redraw();
}

// Rereads the routing configuration after a write. The service keeps it, so config() gives the new
// stations and rules from then on.
QCoro::Task<void> KdsWerkplekkenDialogModel::_refresh() {
    QPointer<KdsWerkplekkenDialogModel> self(this);
    if (!_service)
        co_return;
    auto reloading = asOutcome(_service->reloadRoutingConfig());
    const TaskOutcome<void> reloaded = co_await guard(this, reloading);
    if (!self || !_service)
        co_return;
    // The change is stored at this point and only the reading failed. The text says so, to keep
    // the user from entering the same change again, and the rows stay as they were.
    if (!reloaded) {
        vlog(QStringLiteral("kds_werkplekken: herladen mislukt: ") + reloaded.errorMessage());
        _error = _strings.t(QStringLiteral("Bewaard, maar de lijst kon niet opnieuw worden geladen."),
                            QStringLiteral("Saved, but the list could not be reloaded."));
        if (_open)
            redraw();
        co_return;
    }
    // Started only after a reload that worked and not waited for, so the redraw does not depend on
    // its result.
    [[maybe_unused]] auto reporting = _service->meldCatalogus();
    if (self && _open)
        redraw();
}

// Asks for the name and then the colour, and writes once at the end, so stopping at the name
// leaves nothing behind. Dismissing the colour picker does not stop it: the station is then stored
// without a colour.
QCoro::Task<void> KdsWerkplekkenDialogModel::_addStation() {
    QPointer<KdsWerkplekkenDialogModel> self(this);
    if (readOnly() || !vraagTekst || !_open)
        co_return;
    clearError();
    auto typing = vraagTekst(_strings.stationNameHint());
    const std::optional<QString> typed = co_await guard(this, typing);
    if (!self || !_open)
        co_return;
    const QString name = typed.value_or(QString()).trimmed();
    if (name.isEmpty())
        co_return;
    auto picking = _pickColor(std::nullopt);
    const std::optional<KdsKleurKeuze> colour = co_await guard(this, picking);
    if (!self || !_open)
        co_return;
    // Last in the list: the number of stations loaded now.
    const KdsStationView station{.id = kdsWpNieuwId(),
                                 .name = name,
                                 .sortOrder = static_cast<qint64>(config().stations().size()),
                                 .colorArgb = colour ? colour->colorArgb : std::nullopt};
    auto writing = writeAndRefresh(
        [station](AppDatabase& database) { KitchenRepository(database).upsertStation(station); });
    co_await writing;
}

// Dismissing the picker changes nothing here, unlike when adding a station. An answer without a
// colour is a real choice and clears the station's colour.
QCoro::Task<void> KdsWerkplekkenDialogModel::_changeStationColour(QString stationIdArgument) {
    const QString stationId = stationIdArgument;
    QPointer<KdsWerkplekkenDialogModel> self(this);
    if (readOnly())
        co_return;
    clearError();
    const std::optional<KdsStationView> found = config().stationById(stationId);
    if (!found)
        co_return;
    auto picking = _pickColor(found->colorArgb);
    const std::optional<KdsKleurKeuze> colour = co_await guard(this, picking);
    if (!self || !_open || !colour)
        co_return;
    // The whole station is written back, so it starts from the one found and only the colour
    // differs.
    KdsStationView station = *found;
    station.colorArgb = colour->colorArgb;
    auto writing = writeAndRefresh(
        [station](AppDatabase& database) { KitchenRepository(database).upsertStation(station); });
    co_await writing;
}

// No question is asked first: the tap goes straight to the write.
QCoro::Task<void> KdsWerkplekkenDialogModel::_deleteStation(QString stationIdArgument) {
    const QString stationId = stationIdArgument;
    if (readOnly())
        co_return;
    clearError();
    // Its rules stay without a station; a screen that showed only this station shows all again.
    auto writing = writeAndRefresh(
        [stationId](AppDatabase& database) { KitchenRepository(database).deleteStation(stationId); });
    co_await writing;
}

// Asks for scope and value, then leaves station and colour to _configureRule. Nothing is stored
// until that last step, so stopping at the scope or value adds no rule.
QCoro::Task<void> KdsWerkplekkenDialogModel::_addRule() {
    QPointer<KdsWerkplekkenDialogModel> self(this);
    if (readOnly())
        co_return;
    clearError();
    auto pickingScope = _pickScope();
    const std::optional<QString> scope = co_await guard(this, pickingScope);
    if (!self || !_open || !scope)
        co_return;
    auto pickingValue = _pickValue(*scope);
    const std::optional<QString> picked = co_await guard(this, pickingValue);
    if (!self || !_open)
        co_return;
    const QString value = picked.value_or(QString()).trimmed();
    // Covers a dismissed picker, a failed read and a value of spaces only alike.
    if (value.isEmpty())
        co_return;
    // A rule of the same scope and value, listed or not, is edited instead of adding a second one.
    std::optional<KdsRoutingRuleView> existing;
    // Searches the full configuration and not the listed rows, so a category rule that holds only
    // an own name is found as well. Choosing "bier" finds a stored "Bier" and edits it with its
    // id, name and place kept.
    for (const KdsRoutingRuleView& rule : config().rules()) {
        if (rule.scope == *scope && kdsWpSleutel(rule.matchValue) == kdsWpSleutel(value)) {
            existing = rule;
            break;
        }
    }
    if (existing) {
        auto editing = _editRule(*existing);
        co_await editing;
        co_return;
    }
    KdsRoutingRuleView rule;
    rule.id = kdsWpNieuwId();
    rule.scope = *scope;
    rule.matchValue = value;
    rule.sortOrder = _volgendePlek();
    auto configuring = _configureRule(rule);
    co_await configuring;
}

// Shared by a tap on a rule and by _addRule when the value already has one. The rule comes in by
// value, because the configuration it was read from can be reloaded during the questions.
QCoro::Task<void> KdsWerkplekkenDialogModel::_editRule(KdsRoutingRuleView ruleArgument) {
    const KdsRoutingRuleView rule = ruleArgument;
    if (readOnly())
        co_return;
    clearError();
    auto configuring = _configureRule(rule);
    co_await configuring;
}

// Asks for a station, then a colour, and writes both in one go. Dismissing the station picker ends
// the flow without a write; dismissing the colour picker keeps the colour the rule had and still
// stores the rule.
QCoro::Task<void> KdsWerkplekkenDialogModel::_configureRule(KdsRoutingRuleView ruleArgument) {
    KdsRoutingRuleView rule = ruleArgument;
    QPointer<KdsWerkplekkenDialogModel> self(this);
    if (readOnly())
        co_return;
    // Course rules give colours, names and order only, never a station; they keep the one they have.
    if (rule.scope != kdsWpCourse && !config().stations().empty()) {
        // Without any stations this question is skipped and the rule keeps the station id it has,
        // if any.
        auto pickingStation = _pickStation(rule.stationId);
        const std::optional<KdsStationKeuze> station = co_await guard(this, pickingStation);
        if (!self || !_open || !station)
            co_return;
        // Choosing "no station" gives an empty id here, which makes the rule one for colour only.
        rule.stationId = station->stationId;
    }
    auto pickingColour = _pickColor(rule.colorArgb);
    const std::optional<KdsKleurKeuze> colour = co_await guard(this, pickingColour);
    if (!self || !_open)
        co_return;
    // A choice of no colour also arrives as an answer and clears the colour; only a dismissed
    // picker skips this.
    if (colour)
        rule.colorArgb = colour->colorArgb;
    auto writing = writeAndRefresh(
        [rule](AppDatabase& database) { KitchenRepository(database).upsertRoutingRule(rule); });
    co_await writing;
}

QCoro::Task<void> KdsWerkplekkenDialogModel::_deleteRule(QString ruleIdArgument) {
    const QString ruleId = ruleIdArgument;
    if (readOnly())
        co_return;
    clearError();
    auto writing = writeAndRefresh(
        [ruleId](AppDatabase& database) { KitchenRepository(database).deleteRoutingRule(ruleId); });
    co_await writing;
}

// ---- pickers --------------------------------------------------------------------------------------------

QCoro::Task<std::optional<KdsKleurKeuze>> KdsWerkplekkenDialogModel::_pickColor(KdsKleur currentArgument) {
    // No member is used after the wait, so the model may go while the picker is open. The callers
    // test for that themselves before they go on.
    const KdsKleur current = currentArgument;
    if (!_open || !kiesKleur)
        co_return std::nullopt;
    auto picking = kiesKleur(current);
    const std::optional<KdsKleurKeuze> chosen = co_await picking;
    co_return chosen;
}

QCoro::Task<std::optional<KdsStationKeuze>>
KdsWerkplekkenDialogModel::_pickStation(std::optional<QString> currentArgument) {
    // An empty result means dismissed, while a KdsStationKeuze without an id means that "no
    // station" was chosen. _configureRule stops on the first and stores the second.
    const std::optional<QString> current = currentArgument;
    if (!_open || !kiesOptie)
        co_return std::nullopt;
    // Copied before asking, so the answer is read against the list that was shown, even if the
    // configuration is reloaded in the meantime.
    const std::vector<KdsStationView> stations = config().stations();
    auto asking = kiesOptie(kdsStationVraag(config(), current, _strings));
    const std::optional<int> chosen = co_await guard(this, asking);
    // The upper bound is included, since there is one option more than there are stations: with
    // three stations 0 to 3 are valid, and 2 means stations[1].
    if (!chosen || *chosen < 0 || *chosen > static_cast<int>(stations.size()))
        co_return std::nullopt;
    if (*chosen == 0)
        co_return KdsStationKeuze{};
    co_return KdsStationKeuze{stations[static_cast<std::size_t>(*chosen - 1)].id};
}

QCoro::Task<std::optional<QString>> KdsWerkplekkenDialogModel::_pickScope() {
    if (!_open || !kiesOptie)
        co_return std::nullopt;
    auto asking = kiesOptie(kdsScopeVraag(labels()));
    const std::optional<int> chosen = co_await guard(this, asking);
    const std::vector<QString>& scopes = kdsRegelScopes();
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(scopes.size()))
        co_return std::nullopt;
    co_return scopes[static_cast<std::size_t>(*chosen)];
}

QCoro::Task<std::optional<QString>> KdsWerkplekkenDialogModel::_pickValue(QString scopeArgument) {
    // Gives the value a new rule matches on: a number from a fixed list for a course, otherwise a
    // suggestion or typed text. No answer at any step gives nothing, which ends _addRule.
    const QString scope = scopeArgument;
    QPointer<KdsWerkplekkenDialogModel> self(this);
    if (scope == kdsWpCourse) {
        // Kept in a local so that the question and the lookup use the same numbers; the settings
        // can arrive while the picker is open and change the list.
        const std::vector<int> numbers = kdsGangNummers(labels());
        if (!_open || !kiesOptie)
            co_return std::nullopt;
        auto asking = kiesOptie(kdsGangVraag(labels(), numbers));
        const std::optional<int> chosen = co_await guard(this, asking);
        if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(numbers.size()))
            co_return std::nullopt;
        // Returned as text because rules store it that way; valueLabel turns it back into a
        // number.
        co_return QString::number(numbers[static_cast<std::size_t>(*chosen)]);
    }
    if (!_service)
        co_return std::nullopt;
    QStringList stored;
    if (scope == kdsWpCategory) {
        auto reading = asOutcome(_service->categorySuggestions());
        const TaskOutcome<QStringList> read = co_await guard(this, reading);
        if (!self)
            co_return std::nullopt;
        // A failed read ends the choice with just a log line, so manual entry is not offered then
        // either.
        if (!read) {
            vlog(QStringLiteral("kds_werkplekken: categorieën niet gelezen: ") + read.errorMessage());
            co_return std::nullopt;
        }
        stored = read.value();
    } else {
        auto reading = asOutcome(_database.run(
            [](AppDatabase& database) { return KitchenRepository(database).distinctProductNames(); }));
        const TaskOutcome<QStringList> read = co_await guard(this, reading);
        if (!self)
            co_return std::nullopt;
        if (!read) {
            vlog(QStringLiteral("kds_werkplekken: producten niet gelezen: ") + read.errorMessage());
            co_return std::nullopt;
        }
        stored = read.value();
    }
    // The service can have gone during the read above, and the engine is reached through it below.
    if (!_service)
        co_return std::nullopt;
    // The orders held now; a service without an engine (not started) ends the rule here.
    const TaskOutcome<std::vector<KitchenOrder>> orders =
        outcomeOf([this] { return _service->engine().allOrders(); });
    if (!orders) {
        vlog(QStringLiteral("kds_werkplekken: ") + orders.errorMessage());
        co_return std::nullopt;
    }
    const QStringList suggestions = kdsWaardeSuggesties(scope, stored, orders.value());
    if (!_open || !kiesOptie)
        co_return std::nullopt;
    auto asking = kiesOptie(kdsSuggestieVraag(scope, suggestions, _strings));
    const std::optional<int> chosen = co_await guard(this, asking);
    if (!self || !chosen)
        co_return std::nullopt;
    // Cut again in the same way as in the question, so the position points at the chip that was
    // tapped.
    const QStringList chips = kdsSuggestieChips(scope, suggestions);
    if (*chosen >= 0 && *chosen < chips.size())
        co_return chips[*chosen];
    // One past the last chip is manual entry: with four chips, 0 to 3 are chips and 4 asks for
    // text. Any other position gives nothing.
    if (*chosen != chips.size() || !_open || !vraagTekst)
        co_return std::nullopt;
    auto typing =
        vraagTekst(scope == kdsWpCategory ? _strings.categoryValueHint() : _strings.productValueHint());
    const std::optional<QString> typed = co_await guard(this, typing);
    // Only locals are used from here on, so the model is not tested again; _addRule does that
    // before it uses the value.
    const QString value = typed.value_or(QString()).trimmed();
    if (value.isEmpty())
        co_return std::nullopt;
    co_return value;
}

} // namespace venquil
