/*
 * The top bar's sizes, texts, colours and sync badge are worked out here from the attached page,
 * its session and a few shared providers. Free functions hold the pure rules, and the model feeds
 * them live values. The model caches little: its getters recompute on each read, and the changed
 * signal tells the view to read again. That signal comes from the page watch, the providers, the
 * clock timer and the size setters. Taps and typed text go the other way, to the page, some of
 * them only with an operator present.
 */
#include "app/sales/frame/pos_top_bar.h"

#include "app/branding/venquil_app_theme.h"
#include "app/branding/venquil_semantic_colors.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/print_routing_view.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/frame/pos_layout.h"
#include "app/sales/frame/pos_page_frame.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/domain/sales/foundation_enums.h"
#include "services/settings/venquil_settings_providers.h"

#include <QTimer>

#include <algorithm>

namespace venquil {

namespace pos_top_bar_detail {

// std::clamp with a ceiling below the floor keeps the floor.
double clampWithFloor(double value, double floor, double ceiling) {
    // The minimum is taken first and the maximum last, so the floor wins. With floor 78 and
    // ceiling 0 the result is 78, where std::clamp would have undefined behaviour.
    return std::max(floor, std::min(value, ceiling));
}

QString trimmedName(const std::optional<QString>& name) {
    return name ? name->trimmed() : QString();
}

} // namespace pos_top_bar_detail

TopBarLayout resolveTopBarLayout(bool wideDisplay, double screenWidth) {
    using pos_top_bar_detail::clampWithFloor;
    if (screenWidth < 700) {
        // A 600 wide screen gives 584. At 200 the subtraction gives 184, which the floor lifts
        // back to 200.
        const double v = clampWithFloor(screenWidth - 16, 200, 700);
        return TopBarLayout{v, 8, v, 0, 8};
    }
    const double chip = wideDisplay ? 232 : 208;
    const double floor = wideDisplay ? 420 : 300;
    const double ceiling = wideDisplay ? 520 : 360;
    // A wide display of 1920 gives 518.4, inside 420 to 520, and 574.4 for the third value. A 1024
    // screen that is not wide gives 276.48, which the next step lifts to 300, and then 356.
    double s = clampWithFloor(screenWidth * 0.27, 220, ceiling);
    if (s < floor)
        s = floor;
    return TopBarLayout{s, chip + 62 + 10, clampWithFloor(56 + s, 280, 580), chip, 62};
}

double TopBarMeasures::halfWidth(double barWidth) {
    // A bar narrower than the centre gap gives zero instead of a negative half.
    return std::max(0.0, (barWidth - kCentreGap) / 2);
}

double TopBarMeasures::userChipWidth(double half, double userChipMaxWidth) {
    // A half of 500 asks for 170, which stands if the maximum allows it; a half of 200 asks for 68
    // and gets 78.
    return pos_top_bar_detail::clampWithFloor(0.34 * half, 78, userChipMaxWidth);
}

double TopBarMeasures::searchFieldWidth(double remaining, double searchFieldMaxWidth) {
    // Up to 88 the field takes just what is left, so the minimum of 88 cannot push it past the
    // free space: 60 stays 60 and -5 becomes 0. Above that, the maximum caps it.
    if (remaining <= 88)
        return std::max(0.0, remaining);
    return pos_top_bar_detail::clampWithFloor(remaining, 88, searchFieldMaxWidth);
}

QString topBarSearchFieldText(const QString& fieldText, const QString& searchQuery) {
    // While the typed text differs from the query only in outer spaces, the field keeps it, so the
    // space in "cola " is not eaten before the next word. In other cases the query wins, which
    // also empties the field when the search is cleared.
    return fieldText.trimmed() == searchQuery ? fieldText : searchQuery;
}

bool topBarIsDefaultPriceList(const QString& priceTypeKey) {
    return priceTypeKey.trimmed().toLower() == asStorageValue(PriceType::defaultPrice);
}

QString topBarPricePillText(const QString& priceLabel) {
    return QStringLiteral("Prijs: ") + priceLabel;
}

// Failed journal entries are matched to print targets by document type. Two failed entries of one
// type count once, and a failed type without a target raises no fault. Two targets sharing a
// failed type are both named in the tooltip. Without targets the button keeps its default state
// and the journal is not read.
TopBarPrinterButton topBarPrinterButton(const QList<PosPrintTargetView>& targets,
                                        const QList<PosPrintJournalView>& journal) {
    TopBarPrinterButton button;
    if (targets.isEmpty())
        return button;
    button.visible = true;
    QStringList failedTypes;
    for (const PosPrintJournalView& entry : journal)
        if (entry.status == QLatin1String("failed") && !failedTypes.contains(entry.documentType))
            failedTypes.append(entry.documentType);
    QStringList failing;
    for (const PosPrintTargetView& target : targets)
        if (failedTypes.contains(target.documentType))
            failing.append(printTargetLabel(target));
    button.fault = !failing.isEmpty();
    button.tooltip = button.fault ? QStringLiteral("Printerfout: ") + failing.join(QStringLiteral(", "))
                                  : QStringLiteral("Print beheer");
    return button;
}

TopBarSyncInputs topBarSyncInputsFor(SatelliteJoinState join, NetworkUiStatus status,
                                     const std::optional<MasterdataParitySnapshot>& parity,
                                     const std::optional<QDateTime>& portalLastSync) {
    TopBarSyncInputs inputs;
    inputs.joiningMainRegister = join == SatelliteJoinState::bootstrapPending ||
                                 join == SatelliteJoinState::bootstrapSyncing ||
                                 join == SatelliteJoinState::bootstrapApplying;
    // Disabled, standalone and revoked count as healthy too, so this flag does not mean that a hub
    // is connected.
    inputs.lanHealthy = status == NetworkUiStatus::hubConnected || status == NetworkUiStatus::disabled ||
                        status == NetworkUiStatus::standalone || status == NetworkUiStatus::sessionRevoked;
    // Without a parity snapshot the master data counts as in sync.
    inputs.masterdataInSync = !parity || parity->isCriticalInSync();
    inputs.satelliteDegraded =
        join == SatelliteJoinState::degraded || join == SatelliteJoinState::emergencyMode;
    inputs.satelliteReady = join == SatelliteJoinState::runtimeReady;
    // servesAsMainRegister is not filled in here; statusBadge sets it afterwards from the runtime
    // notifier.
    inputs.portalLastSync = portalLastSync;
    return inputs;
}

PosTopBarModel::PosTopBarModel(QObject* parent) : QObject(parent) {
    // The badge reads the clock (30 s and 5 minute rules).
    _clockTick = new QTimer(this);
    // Elapsed time sends no signal of its own, so without this tick a badge would keep its old age
    // until some other input changed. With it, the badge trails the clock by about ten seconds at
    // most.
    _clockTick->setInterval(10'000);
    connect(_clockTick, &QTimer::timeout, this, &PosTopBarModel::changed);
    _clockTick->start();
}

PosTopBarModel::~PosTopBarModel() {
    // The watch callback captures this object, so it is stopped before the members are torn down.
    _watch.stop();
}

QObject* PosTopBarModel::pageObject() const {
    return _page;
}

void PosTopBarModel::setPageObject(QObject* page) {
    setPage(qobject_cast<PosShellPageState*>(page));
}

// The watch moves to the new page before the signals go out, because statusBadge takes its network
// from the watch and would otherwise read the previous page's. Setting the same page again does
// nothing.
void PosTopBarModel::setPage(PosShellPageState* page) {
    if (_page == page)
        return;
    _page = page;
    attach();
    Q_EMIT pageChanged();
    onInputsChanged();
}

void PosTopBarModel::attach() {
    // A session change attaches again from inside the watch's own callback, so start must cope
    // with being called while that callback runs.
    _watch.start(this, _page, [this](PosPageChange change) {
        if (change == PosPageChange::session)
            attach();
        onInputsChanged();
    });
    // attach runs again for each new page or session, but these two providers are shared and do
    // not change with them. The list keeps the connections to one each; a repeat would emit
    // changed twice per update.
    if (_nameConnections.isEmpty()) {
        _nameConnections.append(
            connect(&locationInfoProvider(), &LocationInfoState::changed, this, &PosTopBarModel::changed));
        _nameConnections.append(connect(&portalSettingsLastSyncProvider(),
                                        &PortalSettingsLastSyncState::changed, this,
                                        &PosTopBarModel::changed));
    }
}

void PosTopBarModel::onInputsChanged() {
    // The new query is compared with the last one before that is overwritten, since only the step
    // from text to empty closes the keyboard. A keyboard opened on an empty field stays open, as
    // there was no text to clear.
    const QString query = searchQuery();
    // The search was cleared (a result was chosen): the open keyboard closes after this frame.
    if (_keyboardOpen && !_lastQuery.isEmpty() && query.isEmpty()) {
        QPointer<PosTopBarModel> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->closeSearchKeyboard();
        });
    }
    _lastQuery = query;
    Q_EMIT changed();
}

void PosTopBarModel::setBarWidth(double width) {
    // A width reported again within rounding emits nothing, which keeps a view that sizes itself
    // from these values from signalling without end. The first real width after 0 does get
    // through, as qFuzzyCompare matches 0 only with 0.
    if (qFuzzyCompare(_barWidth, width))
        return;
    _barWidth = width;
    Q_EMIT changed();
}

void PosTopBarModel::setScreenWidth(double width) {
    if (qFuzzyCompare(_screenWidth, width))
        return;
    _screenWidth = width;
    Q_EMIT changed();
}

void PosTopBarModel::setDevicePixelRatio(double ratio) {
    if (qFuzzyCompare(_devicePixelRatio, ratio))
        return;
    _devicePixelRatio = ratio;
    Q_EMIT changed();
}

TopBarLayout PosTopBarModel::layout() const {
    return resolveTopBarLayout(isWideDisplay(_screenWidth, _devicePixelRatio), _screenWidth);
}

double PosTopBarModel::userChipWidth() const {
    return TopBarMeasures::userChipWidth(halfWidth(), layout().userChipMaxWidth);
}

double PosTopBarModel::searchFieldWidth(double remaining) const {
    return TopBarMeasures::searchFieldWidth(remaining, layout().searchFieldMaxWidth);
}

bool PosTopBarModel::operatorPresent() const {
    return _page && _page->operatorPresent();
}

QString PosTopBarModel::displayName() const {
    // The getters that read session data test for the session as well as the page, and fall back
    // to a neutral value while it is absent.
    if (!_page || !_page->session())
        return QString();
    return _page->session()->settings().userContext().displayName;
}

QString PosTopBarModel::roleLabel() const {
    if (!_page || !_page->session())
        return QString();
    const VenquilSettingsProviders& settings = _page->session()->settings();
    return posShellRoleLabel(settings.userContext(), settings.rolNaam());
}

QString PosTopBarModel::searchQuery() const {
    if (!_page || !_page->session())
        return QString();
    return _page->shellState().searchQuery();
}

QString PosTopBarModel::searchHint() const {
    return wide() ? QStringLiteral("Zoek artikel...") : QStringLiteral("Zoek");
}

QString PosTopBarModel::pricePillText() const {
    if (!_page || !_page->session())
        return topBarPricePillText(QString());
    return topBarPricePillText(_page->shellState().activePosPriceLabel());
}

bool PosTopBarModel::pricePillDefault() const {
    // Without a session the pill counts as default, so its colours are the info pair and not the
    // warning pair.
    if (!_page || !_page->session())
        return true;
    return topBarIsDefaultPriceList(_page->shellState().activePosPriceTypeKey());
}

namespace pos_top_bar_detail {

VenquilThemeData themeOf(const PosShellPageState* page) {
    // Without a page or session the light theme is used.
    const bool dark = page && page->session() && page->session()->settings().isDarkTheme();
    return venquilAppTheme(dark ? VenquilBrightness::dark : VenquilBrightness::light);
}

} // namespace pos_top_bar_detail

QColor PosTopBarModel::pricePillBackground() const {
    const VenquilSemanticColors colors = VenquilSemanticColors::of(pos_top_bar_detail::themeOf(_page));
    return QColor::fromRgba(pricePillDefault() ? colors.infoContainer : colors.warningContainer);
}

QColor PosTopBarModel::pricePillBorder() const {
    const VenquilSemanticColors colors = VenquilSemanticColors::of(pos_top_bar_detail::themeOf(_page));
    return QColor::fromRgba(pricePillDefault() ? colors.info : colors.warning);
}

// The badge joins three sources: the network behind the watch, the runtime notifier and the page's
// shell state. When there is no network, only the portal's last sync time is filled in and the
// other inputs keep their defaults.
StatusBadge PosTopBarModel::statusBadge() const {
    if (!_page || !_page->session())
        return StatusBadge{};
    TopBarSyncInputs lan;
    if (VenquilNetworkProviders* network = _watch.network())
        lan = topBarSyncInputsFor(network->joinNotifier().snapshot().state, network->uiStatus(),
                                  network->lastMasterdataParitySnapshot(),
                                  portalSettingsLastSyncProvider().value());
    else
        lan.portalLastSync = portalSettingsLastSyncProvider().value();
    const HubNetworkRuntimeNotifier* runtime = _page->dependencies().hubNetworkRuntime.get();
    // Set after both branches, since it comes from the page's dependencies and holds without a
    // network too.
    lan.servesAsMainRegister = runtime && runtime->servesAsMainRegister();
    return OperationalStatusLabels::cloudSyncBadgeTopBar(
        _page->shellState(), lan, OperationalStatusLabels::cloudLinkOf(_page->dependencies()));
}

QColor PosTopBarModel::statusChipColor() const {
    const StatusBadge badge = statusBadge();
    return QColor::fromRgba(
        OperationalStatusLabels::chipBackground(pos_top_bar_detail::themeOf(_page), badge.ok, badge.alert));
}

TopBarPrinterButton PosTopBarModel::printerButton() const {
    if (!_page || !_page->session())
        return TopBarPrinterButton{};
    const PosShellState& state = _page->shellState();
    return topBarPrinterButton(state.printTargets(), state.printJournalEntries());
}

QString PosTopBarModel::companyName() const {
    return pos_top_bar_detail::trimmedName(locationInfoProvider().value().companyName);
}

QString PosTopBarModel::locationName() const {
    return pos_top_bar_detail::trimmedName(locationInfoProvider().value().locationName);
}

void PosTopBarModel::menuTapped() {
    if (_page)
        _page->_openDrawerFromMenu();
}

void PosTopBarModel::userTapped() {
    if (_page)
        _page->_openUserMenu();
}

void PosTopBarModel::printTapped() {
    // Printing needs an operator; the menu and user taps above are passed on without that check.
    if (_page && operatorPresent())
        _page->_openPrintManagement();
}

void PosTopBarModel::searchEdited(const QString& text) {
    // A space added after a word searches the same text again: nothing to do.
    if (!_page || !operatorPresent() || text.trimmed() == searchQuery())
        return;
    // The text goes on untrimmed; trimming served only the comparison.
    _page->_onSearchInputChanged(text);
}

QString PosTopBarModel::searchFieldText(const QString& fieldText) const {
    return topBarSearchFieldText(fieldText, searchQuery());
}

// Clearing skips the operator check that typing has. Once the emptied query comes back through
// onInputsChanged, an open keyboard closes as well.
void PosTopBarModel::clearSearch() {
    if (_page)
        _page->_onSearchInputChanged(QString());
}

void PosTopBarModel::openSearchKeyboard() {
    if (_keyboardOpen || !operatorPresent())
        return;
    _keyboardOpen = true;
    Q_EMIT changed();
}

void PosTopBarModel::closeSearchKeyboard() {
    // No operator is needed to close, so the keyboard can still go away after the operator has
    // left. The early return also makes the delayed close from onInputsChanged harmless if the
    // keyboard was closed in the meantime.
    if (!_keyboardOpen)
        return;
    _keyboardOpen = false;
    Q_EMIT changed();
}

} // namespace venquil
