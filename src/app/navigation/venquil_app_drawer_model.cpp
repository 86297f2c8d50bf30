/*
 * Feeds the navigation drawer with its menu sections, header toggles, device badge, support
 * details and maintenance tool list. Session-based values are computed on demand from the attached
 * page and fall back to empty or false without a live one; device and network lines come from a
 * cached registration and address list. Attaching a page rebinds the signals and the settings
 * writer, after which the drawer's open state drives a timer that refreshes that cache. Changes
 * are announced through the single changed signal, so listeners re-read whatever they show.
 */
#include "app/navigation/venquil_app_drawer_model.h"

#include "app/navigation/drawer_support_admin_intents.h"
#include "app/navigation/venquil_drawer_menu.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "app/sales/frame/pos_navigation.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/environment/venquil_environment.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"

#include <QTimer>
#include <QVariantMap>

#include <exception>

namespace venquil {

namespace app_drawer_model_detail {

// Folds a missing text and a blank one into the same empty result, so callers need one isEmpty
// test: no value gives "", "   " gives "", " Kassa 1 " gives "Kassa 1".
QString trimmedOrEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

} // namespace app_drawer_model_detail

using namespace app_drawer_model_detail;

VenquilAppDrawerModel::VenquilAppDrawerModel(QObject* parent)
    : QObject(parent), _lanAddresses([] { return listLanIpv4Addresses(); }) {
    // The timer is only prepared here; followDrawer starts it once a live page has its drawer
    // open. As a child of this object it needs no delete.
    _timer = new QTimer(this);
    _timer->setInterval(kReloadIntervalMs);
    connect(_timer, &QTimer::timeout, this, &VenquilAppDrawerModel::reloadConnectivityMeta);
}

VenquilAppDrawerModel::~VenquilAppDrawerModel() = default;

QObject* VenquilAppDrawerModel::pageObject() const {
    return _page;
}

// When posAttachViewModelPage returns false, the present connections and settings writer stay as
// they are. The callback passed to it does the same closing work as the end of this method: follow
// the drawer first, then announce.
void VenquilAppDrawerModel::setPageObject(QObject* page) {
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] {
            followDrawer();
            Q_EMIT changed();
        }))
        return;
    // These connections run from the previous session's service to this object, and changing pages
    // ends neither of them by itself. Without the disconnect, the old session would go on
    // triggering changed here.
    QObject::disconnect(_toolsConnection);
    QObject::disconnect(_codeRightConnection);
    // Dropped before the alive test, so attaching no page or an ended one leaves no writer bound
    // to the former session's settings.
    _mutations.reset();
    if (alive()) {
        _mutations = std::make_unique<VenquilSettingsMutationService>(_page->session()->settings());
        // Signal to signal: unlocking the tools, or a change of the support code right below,
        // makes listeners read toolsUnlocked and mayChangeSupportCode again.
        _toolsConnection = connect(&_page->session()->supportOwnerAdmin(),
                                   &VenquilSupportOwnerAdminService::adminToolsUnlockedChanged, this,
                                   &VenquilAppDrawerModel::changed);
        _codeRightConnection = connect(&_page->session()->supportOwnerAdmin(),
                                       &VenquilSupportOwnerAdminService::supportCodeRightChanged, this,
                                       &VenquilAppDrawerModel::changed);
    }
    // The new page may already have its drawer open, and without a live page a running timer has
    // to stop, so the state is evaluated here rather than at the next drawer change.
    followDrawer();
    Q_EMIT changed();
}

// Takes effect at the next reload; nothing is read here. An empty function is accepted and yields
// an empty address list.
void VenquilAppDrawerModel::setLanAddressReader(std::function<QStringList()> reader) {
    _lanAddresses = std::move(reader);
}

bool VenquilAppDrawerModel::alive() const {
    return _page && _page->isAlive();
}

// Open drawer: read at once, then every 45 s; closed: the timer stops and the support details collapse.
void VenquilAppDrawerModel::followDrawer() {
    // The timer's active state serves as the memory of the last drawer state. Repeated calls with
    // an open drawer therefore neither restart the interval nor queue another read, and repeated
    // calls with a closed one do nothing.
    const bool open = alive() && _page->drawerOpen();
    if (open && !_timer->isActive()) {
        _timer->start();
        // Zero delay moves the first read to the event loop, after the current call has returned.
        // With this object as context, the read is dropped if the object is destroyed first.
        QTimer::singleShot(0, this, &VenquilAppDrawerModel::reloadConnectivityMeta);
    } else if (!open && _timer->isActive()) {
        _timer->stop();
        // No signal is sent from here; both callers emit changed right after followDrawer, and a
        // new caller has to do the same.
        _supportExpanded = false;
    }
}

// Refreshes the cache behind the badge and the support lines. Without a live page it returns
// early, keeping the cached values and sending no signal.
void VenquilAppDrawerModel::reloadConnectivityMeta() {
    if (!alive())
        return;
    const auto& read = _page->dependencies().readRegistration;
    try {
        // Order matters on failure: a throw while reading the registration leaves the earlier
        // addresses in place, while a throw from the address reader also discards the registration
        // just read. Without a read function the registration is simply absent.
        _registration = read ? std::optional(read()) : std::nullopt;
        _addresses = _lanAddresses ? _lanAddresses() : QStringList{};
    } catch (const std::exception&) {
        // The badge, "Naam kassa" and "Code" stay away until a later read succeeds.
        _registration.reset();
    }
    // Sent after a failed read too, so that lines built from the discarded registration disappear
    // from view.
    Q_EMIT changed();
}

// Section 0 is general, 1 is management and any other number is system. The menu is built anew on
// each call, so changed permissions, modules or navigation target show up as soon as changed makes
// the lists be read again.
QVariantList VenquilAppDrawerModel::entries(int section) const {
    QVariantList list;
    if (!alive())
        return list;
    const VenquilSettingsProviders& settings = _page->session()->settings();
    const VenquilUserContext& user = settings.userContext();
    // One snapshot of the user serves both buildDrawerMenu and drawerEntryAllowed, so the
    // composition of the menu and the enabled flags rest on the same rights.
    const DrawerMenuUser menuUser{user.isSystemOwner, user.role, settings.settings().permissions,
                                  settings.settings().modules.customersEnabled,
                                  settings.settings().modules.invoicesEnabled};
    const DrawerMenuConfig menu = buildDrawerMenu(menuUser);
    const QList<VenquilMenuItem>& items =
        section == 0 ? menu.general : (section == 1 ? menu.management : menu.system);
    // An item of the section that drawerEntryAllowed refuses is still listed, with enabled set to
    // false.
    for (const VenquilMenuItem& item : items) {
        list.append(
            QVariantMap{{QStringLiteral("id"), item.id},
                        {QStringLiteral("label"), item.label},
                        {QStringLiteral("icon"), item.icon},
                        {QStringLiteral("target"), valueName(item.target)},
                        {QStringLiteral("objectName"), QStringLiteral("menu-item-") + item.id},
                        {QStringLiteral("enabled"), drawerEntryAllowed(item, menuUser)},
                        {QStringLiteral("selected"), drawerEntrySelected(item, _page->navigationTarget())}});
    }
    return list;
}

QVariantList VenquilAppDrawerModel::generalEntries() const {
    return entries(0);
}

QVariantList VenquilAppDrawerModel::managementEntries() const {
    return entries(1);
}

QVariantList VenquilAppDrawerModel::systemEntries() const {
    return entries(2);
}

// Inverse of the reports permission, except that a missing page gives false: the note belongs to a
// user without the right, not to a drawer without a session.
bool VenquilAppDrawerModel::reportsNoteShown() const {
    if (!alive())
        return false;
    const VenquilSettingsProviders& settings = _page->session()->settings();
    const VenquilUserContext& user = settings.userContext();
    return !VenquilNavigationGuard::canAccessPermission(user.isSystemOwner, settings.settings().permissions,
                                                        VenquilPermission::openReports, user.role);
}

bool VenquilAppDrawerModel::autoReceiptPrint() const {
    return alive() && _page->session()->settings().autoReceiptPrint();
}

// Names the current state and what a tap does, unlike the theme tooltip, which names only the
// theme a tap leads to.
QString VenquilAppDrawerModel::receiptToggleTooltip() const {
    return autoReceiptPrint() ? QStringLiteral("Kassabon aan (tik om uit te zetten)")
                              : QStringLiteral("Kassabon uit (tik om aan te zetten)");
}

bool VenquilAppDrawerModel::darkTheme() const {
    return alive() && _page->session()->settings().isDarkTheme();
}

QString VenquilAppDrawerModel::themeToggleTooltip() const {
    return darkTheme() ? QStringLiteral("Licht thema") : QStringLiteral("Donker thema");
}

void VenquilAppDrawerModel::toggleReceipt() {
    // Both tests count: the page may have ended since the writer was made, and there is no writer
    // before a live page is attached. The requested value is the inverse of the setting as it
    // reads now, so two calls before that setting changes ask for the same value.
    if (alive() && _mutations) [[maybe_unused]]
        auto storing = _mutations->setAutoReceiptPrint(!autoReceiptPrint());
}

void VenquilAppDrawerModel::toggleTheme() {
    // Here the service itself works out the next theme, so no current value is passed.
    if (alive() && _mutations) [[maybe_unused]]
        auto storing = _mutations->toggleThemeMode();
}

QString VenquilAppDrawerModel::badgeText() const {
    return _registration ? drawerDeviceBadgeText(_registration->kassanummer, _registration->deviceLabel)
                         : QString();
}

// An unchanged value returns early and sends no signal, which keeps a bound control from echoing
// its own change back.
void VenquilAppDrawerModel::setSupportExpanded(bool expanded) {
    if (_supportExpanded == expanded)
        return;
    _supportExpanded = expanded;
    // Sent before the reload because reloadConnectivityMeta stays silent without a live page.
    // Expanding then reads at once instead of showing details that may be a full timer interval
    // old.
    Q_EMIT changed();
    if (expanded)
        reloadConnectivityMeta();
}

QString VenquilAppDrawerModel::displayName() const {
    return alive() ? _page->session()->settings().userContext().displayName : QString();
}

QString VenquilAppDrawerModel::roleLine() const {
    if (!alive())
        return {};
    const VenquilSettingsProviders& settings = _page->session()->settings();
    // An empty role name is passed on as absent, so drawerRoleLabel can tell "no name" from a real
    // one and still has the owner flag and the role to go by.
    const QString roleName = settings.rolNaamText();
    return QStringLiteral("Rol: ") +
           drawerRoleLabel(settings.userContext().isSystemOwner,
                           roleName.isEmpty() ? std::nullopt : std::optional(roleName),
                           settings.userContext().role);
}

// The line always stays: an unread registration, a missing name and a blank one all give
// "Klantorganisatie: (onbekend)". locationLine follows the same rule, whereas deviceNameLine and
// codeLine become empty.
QString VenquilAppDrawerModel::organisationLine() const {
    const QString name = _registration ? trimmedOrEmpty(_registration->companyName) : QString();
    return QStringLiteral("Klantorganisatie: ") + (name.isEmpty() ? QStringLiteral("(onbekend)") : name);
}

QString VenquilAppDrawerModel::locationLine() const {
    const QString name = _registration ? trimmedOrEmpty(_registration->locationName) : QString();
    return QStringLiteral("Locatie (filiaal): ") + (name.isEmpty() ? QStringLiteral("(onbekend)") : name);
}

// A missing page or a missing runtime notifier counts as not being the main register.
bool VenquilAppDrawerModel::servesAsMainRegister() const {
    const HubNetworkRuntimeNotifier* runtime =
        alive() ? _page->dependencies().hubNetworkRuntime.get() : nullptr;
    return runtime && runtime->servesAsMainRegister();
}

// Common source of the glyph, the ok and alert flags and the portal line. It is worked out again
// per call, so these agree as long as the shell state does not change between the calls.
StatusBadge VenquilAppDrawerModel::syncBadge() const {
    return alive() ? OperationalStatusLabels::cloudSyncBadge(
                         _page->shellState(), OperationalStatusLabels::cloudLinkOf(_page->dependencies()),
                         servesAsMainRegister())
                   : StatusBadge{};
}

// Works from its arguments alone. A portal link with environment "test" and badge label "OK" gives
// "Verkoop naar portal (test) — OK"; any other link gives an empty text.
QString VenquilAppDrawerModel::portalSyncLineFor(CloudLink link, const QString& environment,
                                                 const QString& badgeLabel) {
    if (link != CloudLink::portal)
        return QString();
    return QStringLiteral("Verkoop naar portal (") + environment + QStringLiteral(") \u2014 ") + badgeLabel;
}

QString VenquilAppDrawerModel::portalSyncLine() const {
    if (!alive())
        return QString();
    return portalSyncLineFor(OperationalStatusLabels::cloudLinkOf(_page->dependencies()),
                             VenquilEnvironment::environmentName(), syncBadge().label);
}

QString VenquilAppDrawerModel::syncBadgeGlyph() const {
    const StatusBadge badge = syncBadge();
    return badge.icon.isEmpty() ? QString() : statusBadgeGlyph(badge.icon);
}

bool VenquilAppDrawerModel::syncBadgeOk() const {
    return syncBadge().ok;
}

bool VenquilAppDrawerModel::syncBadgeAlert() const {
    return syncBadge().alert;
}

// An empty list gives the "cannot be read" text, which therefore also appears before the first
// reload. Several addresses are joined on one line with a comma and a space.
QString VenquilAppDrawerModel::lanLine() const {
    if (_addresses.isEmpty())
        return QStringLiteral("LAN-IP-adres (IPv4): kan niet automatisch gelezen worden op dit apparaat.");
    return QStringLiteral("LAN-IP (IPv4): ") + _addresses.join(QStringLiteral(", "));
}

QString VenquilAppDrawerModel::syncLine() const {
    return alive() ? OperationalStatusLabels::drawerSyncLine(
                         _page->shellState(), OperationalStatusLabels::cloudLinkOf(_page->dependencies()),
                         servesAsMainRegister())
                   : QString();
}

// Empty when the label is missing or blank, so the prefix is never shown without a name behind it.
QString VenquilAppDrawerModel::deviceNameLine() const {
    const QString label = _registration ? trimmedOrEmpty(_registration->deviceLabel) : QString();
    return label.isEmpty() ? QString() : QStringLiteral("Naam kassa: ") + label;
}

// Taken from the page's dependencies rather than the cached registration, so it remains available
// when reading the registration fails.
QString VenquilAppDrawerModel::supportIdLine() const {
    return alive() ? QStringLiteral("Support-ID: ") + _page->dependencies().deviceId.trimmed() : QString();
}

QString VenquilAppDrawerModel::codeLine() const {
    const QString code = _registration ? trimmedOrEmpty(_registration->deviceCode) : QString();
    return code.isEmpty() ? QString() : QStringLiteral("Code: ") + code;
}

// Holds only texts that do not depend on state; themeGlyph and supportChevron have their own
// getters because they change with the theme and the expanded flag.
QVariantMap VenquilAppDrawerModel::texts() {
    return {
        {QStringLiteral("brandGlyph"), QStringLiteral("\u2302")},
        {QStringLiteral("receiptGlyph"), QStringLiteral("\u2750")},
        {QStringLiteral("badgeGlyph"), QStringLiteral("\u25A3")},
        {QStringLiteral("sectionGeneral"), QStringLiteral("ALGEMEEN")},
        {QStringLiteral("sectionManagement"), QStringLiteral("BEHEER")},
        {QStringLiteral("sectionSystem"), QStringLiteral("SYSTEEM")},
        {QStringLiteral("sectionOther"), QStringLiteral("OVERIG")},
        {QStringLiteral("supportGlyph"), QStringLiteral("\u2139")},
        {QStringLiteral("supportTitle"), QStringLiteral("Supportdetails")},
        {QStringLiteral("exitGlyph"), QStringLiteral("\u21E5")},
        {QStringLiteral("exitLabel"), QStringLiteral("Afsluiten")},
        {QStringLiteral("adminGlyph"), QStringLiteral("\u2699")},
        {QStringLiteral("adminTitle"), QStringLiteral("Admin toegang")},
        {QStringLiteral("adminSubtitle"), QStringLiteral("Supportcode voor onderhoudsacties")},
        {QStringLiteral("unlockedGlyph"), QStringLiteral("\u2714")},
        {QStringLiteral("unlockedNotice"), QStringLiteral("Onderhoud ontgrendeld (alleen dit paneel)")},
        {QStringLiteral("codeChangeGlyph"), QStringLiteral("#")},
        {QStringLiteral("codeChangeTitle"), QStringLiteral("Supportcode instellen")},
        {QStringLiteral("codeChangeSubtitle"), QStringLiteral("Vier cijfers, twee keer invoeren")},
    };
}

// Shows the theme a tap leads to, matching themeToggleTooltip: a sun while dark, a moon while
// light.
QString VenquilAppDrawerModel::themeGlyph() const {
    return darkTheme() ? QStringLiteral("\u2600") : QStringLiteral("\u263E");
}

QString VenquilAppDrawerModel::supportChevron() const {
    return _supportExpanded ? QStringLiteral("\u25B4") : QStringLiteral("\u25BE");
}

// The list is the same with or without a page and whether or not the tools are unlocked;
// toolsUnlocked reports the latter separately. Each id has to match one that
// DrawerSupportAdminIntents::run accepts, since runTool passes it on unchanged.
QVariantList VenquilAppDrawerModel::toolEntries() const {
    struct Tool {
        const char* id;
        const char* title;
        const char* subtitle;
        const char16_t* icon;
        bool danger;
    };
    static const Tool tools[] = {
        {"export-checkpoint", "Checkpoint exporteren", "Lokale ZIP-backup vóór onderhoud (read-only)",
         u"\u21E9", false},
        {"backup-maken", "Backup maken", "Exporteer config, omzet of volledige backup", u"\u2601", false},
        {"backup-terugzetten", "Backup terugzetten", "Importeer een Venquil-backupbestand", u"\u21BA", false},
        {"lege-tafel-vrijgeven", "Lege tafel vrijgeven",
         "Tafel die bezet blijft zonder artikelen (met reden)", u"\u25A1", false},
        {"installation-reset", "Installatie reset",
         "Verwijdert trainings-/testdata op dit device (checkpoint vereist)", u"\u27F3", true},
        {"complete-reset", "Volledige reset",
         "Zet het apparaat terug naar fabrieksinstellingen: alles, ook de configuratie, wordt gewist",
         u"\u2716", true},
    };
    QVariantList list;
    for (const Tool& tool : tools) {
        // The ids are plain ASCII, so Latin-1 suffices; the subtitles are not ("vóór") and need
        // the UTF-8 conversion below. The id also forms the object name: "backup-maken" becomes
        // "drawer-backup-maken-button", so renaming an id changes both.
        const QString id = QString::fromLatin1(tool.id);
        list.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), QString::fromUtf8(tool.title)},
            {QStringLiteral("subtitle"), QString::fromUtf8(tool.subtitle)},
            {QStringLiteral("icon"), QString::fromUtf16(tool.icon)},
            {QStringLiteral("objectName"), QStringLiteral("drawer-") + id + QStringLiteral("-button")},
            {QStringLiteral("danger"), tool.danger},
            {QStringLiteral("dividerBefore"), id == QLatin1String("complete-reset")}});
    }
    return list;
}

bool VenquilAppDrawerModel::mayChangeSupportCode() const {
    return alive() && _page->session()->supportOwnerAdmin().mayChangeSupportCode();
}

// An id arriving after the page has ended is dropped, because looking up the page's action object
// dereferences _page.
void VenquilAppDrawerModel::runTool(const QString& id) {
    if (alive())
        DrawerSupportAdminIntents::of(*_page).run(id);
}

// Read from the session's service on each call and not cached here; the connection made in
// setPageObject tells listeners when it changes.
bool VenquilAppDrawerModel::toolsUnlocked() const {
    return alive() && _page->session()->supportOwnerAdmin().adminToolsUnlocked();
}

} // namespace venquil
