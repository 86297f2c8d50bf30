/*
 * Keeps the typed names of the price lists apart from the stored configuration, and writes them
 * back on save. setContext() listens to the session's price levels, and adopt() then adds a text
 * for each new list without touching what was typed. fields() joins the current lists with those
 * texts. saveNow() renames locally first, offers the names to the portal if there is one, and then
 * refreshes the texts from the stored names through herlaad().
 */
#include "app/backoffice/products/screens/article_price_levels_tab_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>

namespace venquil {

// The first condition that fails decides. Without a portal the other two flags are ignored, and
// without acceptance renamesApplied is ignored: (true, false, true) still gives the text about the
// unreachable portal.
QString prijsniveausOpgeslagenMelding(bool hasPortal, bool accepted, bool renamesApplied) {
    if (!hasPortal)
        return QStringLiteral("Prijsniveaus opgeslagen.");
    if (!accepted)
        return QStringLiteral("Opgeslagen op deze kassa. De portal is nu niet bereikbaar; de namen gaan mee "
                              "zodra hij weer bereikbaar is.");
    return renamesApplied ? QStringLiteral("Opgeslagen en naar de portal gestuurd.")
                          : QStringLiteral("Bij deze zaak beheer je de namen in de portal. Daar aanpassen.");
}

void ArticlePriceLevelsTabModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    // The old session's signals must be dropped first, otherwise a change there would still call
    // adopt() on the new context.
    for (const QMetaObject::Connection& connection : _connections)
        QObject::disconnect(connection);
    _connections.clear();
    _context = context;
    if (_context && _context->session()) {
        // adopt() has to run before changed, because fields() shows a list only once it has an
        // entry in _texts.
        _connections.push_back(connect(&_context->session()->priceLevels(),
                                       &PosPriceLevelsConfigNotifier::changed, this, [this] {
                                           adopt();
                                           Q_EMIT changed();
                                       }));
        _connections.push_back(connect(_context.data(), &VenquilBackofficeContext::masterdataAuthorityChanged,
                                       this, &ArticlePriceLevelsTabModel::changed));
    }
    adopt();
    Q_EMIT changed();
}

// A known list keeps its text, so a change of the configuration does not wipe a name being typed.
// If the user typed "Leden" and the stored name becomes "Club", the field still reads "Leden"
// until herlaad() runs.
void ArticlePriceLevelsTabModel::adopt() {
    if (!_context || !_context->session())
        return;
    for (const PosPriceLevelConfig& list : _context->session()->priceLevels().state().lists) {
        const bool seen =
            std::any_of(_texts.begin(), _texts.end(), [&](const auto& t) { return t.first == list.id; });
        if (!seen)
            _texts.emplace_back(list.id, list.name);
    }
}

// Overwrites the texts with the stored names, typed text included. It adds no entries and emits
// nothing; the caller emits changed.
void ArticlePriceLevelsTabModel::herlaad() {
    if (!_context || !_context->session())
        return;
    for (const PosPriceLevelConfig& list : _context->session()->priceLevels().state().lists)
        for (auto& [key, text] : _texts)
            if (key == list.id)
                text = list.name;
}

// Without a context this is false, so intro() then shows the read-only text as well.
bool ArticlePriceLevelsTabModel::editable() const {
    return _context && !_context->masterdataReplica();
}

QString ArticlePriceLevelsTabModel::intro() const {
    return editable()
               ? QStringLiteral(
                     "Geef de prijsniveaus een duidelijke naam voor op de kassa (bijv. “Standaard” "
                     "en “Ledenprijs”). De namen gaan ook naar de portal en de andere kassa’s. "
                     "Bestaande bonregels wijzigen niet.")
               : QStringLiteral("Deze kassa krijgt de prijsniveaus van de hoofdkassa en de portal. Aanpassen "
                                "kan daar.");
}

QVariantList ArticlePriceLevelsTabModel::fields() const {
    QVariantList out;
    if (!_context || !_context->session())
        return out;
    // The lists in their current order, each with the text of its field.
    for (const PosPriceLevelConfig& list : _context->session()->priceLevels().state().lists)
        for (const auto& [key, text] : _texts)
            if (key == list.id)
                out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("text"), text}});
    return out;
}

void ArticlePriceLevelsTabModel::setName(const QString& key, const QString& text) {
    for (auto& [k, t] : _texts)
        if (k == key)
            t = text;
    Q_EMIT changed();
}

QCoro::Task<void> ArticlePriceLevelsTabModel::saveNow() {
    const QPointer<ArticlePriceLevelsTabModel> self(this);
    PosShellSession* shell = _context ? _context->session() : nullptr;
    if (!shell || !editable() || _saving)
        co_return;
    _saving = true;
    Q_EMIT changed();
    QMap<QString, QString> names;
    for (const auto& [key, text] : _texts)
        names.insert(key, text);
    // The local rename comes before the portal call, so the names are kept on this register
    // whatever the portal answers.
    shell->priceLevels().hernoem(names);
    ArticleCatalogPortal* portal = articleCatalogPortal(shell);
    PrijsniveausKoppeling answer;
    bool failed = false;
    if (portal) {
        auto offering = asOutcome(portal->koppelPrijsniveaus());
        const TaskOutcome<PrijsniveausKoppeling> offered = co_await guard(this, offering);
        // The tab can be destroyed during the wait, so no member may be touched before this check.
        if (!self)
            co_return;
        failed = !offered;
        if (offered)
            answer = offered.value();
    }
    if (!failed) {
        herlaad();
        // The context is read again because it may have changed during the wait; the shell pointer
        // from before the wait is not reused.
        if (PosShellSession* current = _context ? _context->session() : nullptr)
            current->controller().syncActivePriceDisplayFromContext();
        if (_context)
            _context->showSnack(
                prijsniveausOpgeslagenMelding(portal != nullptr, answer.accepted, answer.renamesApplied));
    }
    _saving = false;
    Q_EMIT changed();
}

} // namespace venquil
