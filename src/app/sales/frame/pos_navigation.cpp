/*
 * Decides which back-office targets the rail offers, which one it marks and whether it is shown at
 * all. The free functions hold the rules and work on plain values; PosNavigationModel feeds them
 * the page's current target, the user's targets and the body width. The model stores no list: its
 * getters compute afresh on each read, and the single changed signal tells QML to read them again.
 */
#include "app/sales/frame/pos_navigation.h"

#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

namespace venquil {

namespace pos_navigation_detail {

struct TargetLook {
    const char* label; // UTF-8
    const char16_t* icon;
};

TargetLook lookOf(VenquilNavigationTarget target) {
    using T = VenquilNavigationTarget;
    // There is no default case, so compilers that check enum switches can report a target added
    // without a look. A value outside the cases falls through to an empty label and icon.
    switch (target) {
    case T::kassa:
        return {"Kassa", u"\u2302"};
    case T::rapportage:
        return {"Rapportage", u"\u2637"};
    case T::kassaAfsluiting:
        return {"Afsluiting", u"\u25F7"};
    case T::kasBeheer:
        return {"Kas & lade", u"\u20AC"};
    case T::gebruikers:
        return {"Gebruikers", u"\u263A"};
    case T::klanten:
        return {"Klanten", u"\u2616"};
    case T::facturen:
        return {"Facturen", u"\u2263"};
    case T::artikelen:
        return {"Artikel beheer", u"\u25A4"};
    case T::groepen:
        return {"Groepen", u"\u25A6"};
    case T::btw:
        return {"BTW", u"%"};
    case T::schermIndeling:
        return {"Indeling", u"\u25A3"};
    case T::opties:
        return {"Opties", u"\u2261"};
    case T::instellingen:
        return {"Instellingen", u"\u2699"};
    case T::ondersteuning:
        return {"Ondersteuning", u"\u260E"};
    case T::printersEnApparaten:
        return {"Printers & apparaten", u"\u2328"};
    }
    return {"", u""};
}

bool mayOpenEverything(bool isSystemOwner, VenquilUserRole role) {
    return isSystemOwner || role == VenquilUserRole::admin;
}

// The objectName is the prefix followed by the target's value name, which keeps entries of
// different lists apart as long as their prefixes differ.
QVariantMap entryMap(VenquilNavigationTarget target, const QString& keyPrefix) {
    return QVariantMap{{QStringLiteral("target"), valueName(target)},
                       {QStringLiteral("label"), posNavigationTargetLabel(target)},
                       {QStringLiteral("icon"), posNavigationTargetIcon(target)},
                       {QStringLiteral("objectName"), keyPrefix + valueName(target)}};
}

} // namespace pos_navigation_detail

QString posNavigationTargetLabel(VenquilNavigationTarget target) {
    return QString::fromUtf8(pos_navigation_detail::lookOf(target).label);
}

QString posNavigationTargetIcon(VenquilNavigationTarget target) {
    return QString::fromUtf16(pos_navigation_detail::lookOf(target).icon);
}

QList<VenquilNavigationTarget> posRailTargets() {
    using T = VenquilNavigationTarget;
    return {T::kassa,      T::rapportage,   T::kassaAfsluiting, T::kasBeheer,
            T::gebruikers, T::klanten,      T::facturen,        T::artikelen,
            T::opties,     T::instellingen, T::ondersteuning,   T::printersEnApparaten};
}

QList<VenquilNavigationTarget>
posRailTargetsForUser(bool isSystemOwner, const PermissionSettings& permissions, VenquilUserRole role) {
    QList<VenquilNavigationTarget> targets = posRailTargets();
    // System owners and admins skip the guard, so their list does not depend on the permission
    // settings.
    if (pos_navigation_detail::mayOpenEverything(isSystemOwner, role))
        return targets;
    // Removing in place keeps the rail order of the targets that remain.
    targets.removeIf([&](VenquilNavigationTarget target) {
        return !VenquilNavigationGuard::canAccess(isSystemOwner, permissions, role, target);
    });
    return targets;
}

int posRailSelectedIndex(const QList<VenquilNavigationTarget>& targets, VenquilNavigationTarget current) {
    using T = VenquilNavigationTarget;
    const qsizetype at = targets.indexOf(current);
    if (at >= 0)
        return static_cast<int>(at);
    // These three pages have no rail entry of their own. With the full rail, btw gives 7, the
    // place of artikelen; if the user's list lacks artikelen, indexOf gives −1 here too.
    if (current == T::groepen || current == T::btw || current == T::schermIndeling)
        return static_cast<int>(targets.indexOf(T::artikelen));
    return -1;
}

bool posBackofficeRailShown(VenquilNavigationTarget current, double bodyWidth, qsizetype targetCount) {
    return current != VenquilNavigationTarget::kassa && bodyWidth >= 760 && targetCount > 0;
}

PosNavigationModel::PosNavigationModel(QObject* parent) : QObject(parent) {}

QObject* PosNavigationModel::pageObject() const {
    return _page;
}

void PosNavigationModel::setPageObject(QObject* page) {
    // The lambda is handed over for later page changes; the emit below covers the attachment
    // itself and runs only when the call reports true.
    if (posAttachViewModelPage(this, _page, _watch, page, [this] { Q_EMIT changed(); }))
        Q_EMIT changed();
}

void PosNavigationModel::setBodyWidth(double width) {
    // qFuzzyCompare compares relatively and is unreliable against 0, which is the starting width,
    // so both sides are shifted by 1.
    if (qFuzzyCompare(_bodyWidth + 1, width + 1))
        return;
    _bodyWidth = width;
    Q_EMIT changed();
}

QList<VenquilNavigationTarget> PosNavigationModel::railTargets() const {
    // The QPointer covers a deleted page and isAlive one that still exists but has ended; both
    // give an empty list, which also hides the rail.
    return _page && _page->isAlive() ? _page->_railTargetsForUser() : QList<VenquilNavigationTarget>{};
}

QVariantList PosNavigationModel::railEntries() const {
    QVariantList entries;
    for (const VenquilNavigationTarget target : railTargets())
        entries.append(pos_navigation_detail::entryMap(target, QStringLiteral("backoffice-rail-")));
    return entries;
}

int PosNavigationModel::railSelectedIndex() const {
    if (!_page)
        return -1;
    const QList<VenquilNavigationTarget> targets = railTargets();
    const int index = posRailSelectedIndex(targets, _page->navigationTarget());
    // Falls back to the first entry when the current target has no place on the rail. An empty
    // rail keeps −1, so the index never points at a missing entry.
    return index < 0 && !targets.isEmpty() ? 0 : index;
}

bool PosNavigationModel::railShown() const {
    return _page && posBackofficeRailShown(_page->navigationTarget(), _bodyWidth, railTargets().size());
}

QString PosNavigationModel::targetLabel() const {
    return _page ? posNavigationTargetLabel(_page->navigationTarget()) : QString();
}

} // namespace venquil
