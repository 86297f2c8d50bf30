/*
 * Connects the customer display panel to the session: the getters read the hold time and the
 * advertising switch straight from the settings state, and the setters write back through the
 * mutation service or the local key-value store. A timer collects the signage notes into a cached
 * list of lines, which has its own signal so that it can refresh without announcing the settings
 * again.
 */
#include "app/backoffice/settings/settings_customer_display_panel_model.h"

#include "app/backoffice/settings/settings_page_rules.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/settings/klantdisplay_reclame_config.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"
#include "services/signage/signage_cut_notes.h"

#include <QCoroFuture>

namespace venquil {

namespace {

// Works on the database pointer and the value alone, without the panel, so closing the panel does
// not affect a running store. A failure ends as a log line here and does not reach the caller.
QCoro::Task<void> storeReclame(AppDatabase* database, bool on) {
    auto storing = asOutcome<std::exception>(database->run([on](AppDatabase& d) {
        PosLocalKvRepository kv(d);
        KlantdisplayReclameInstelling::zet(kv, on);
    }));
    const TaskOutcome<void> stored = co_await storing;
    if (!stored)
        vlog(QStringLiteral("[Instellingen] klantdisplay-reclame opslaan mislukt: ") + stored.errorMessage());
}

} // namespace

// Ends the settings link while the members still exist; QObject's own cleanup comes after they are
// destroyed.
SettingsCustomerDisplayPanelModel::~SettingsCustomerDisplayPanelModel() {
    for (const auto& connection : _connections)
        disconnect(connection);
}

void SettingsCustomerDisplayPanelModel::sessionSet() {
    _connections.push_back(connect(&session()->settings(), &VenquilSettingsProviders::changed, this,
                                   [this] { Q_EMIT changed(); }));
    // Reads once right away, since the timer's first tick comes a full interval later.
    refreshSignage();
    _signageTimer.setInterval(kSignageRefreshMs);
    connect(&_signageTimer, &QTimer::timeout, this, &SettingsCustomerDisplayPanelModel::refreshSignage);
    _signageTimer.start();
}

void SettingsCustomerDisplayPanelModel::refreshSignage() {
    QStringList lines;
    const PosShellDependencies* dependencies = session() ? &session()->dependencies() : nullptr;
    if (dependencies && dependencies->hubNetworkRuntime && dependencies->hubNetworkRuntime->signageCuts()) {
        const SignageCutNotes& notes = *dependencies->hubNetworkRuntime->signageCuts();
        for (const SignageCut& cut : notes.current())
            lines.append(signageCutText(cut));
        for (const SignageOverMaximum& over : notes.overMaximum())
            lines.append(signageOverMaximumText(over));
    }
    // An unchanged list sends no signal, so the screen is not redrawn at every tick.
    if (lines == _signageCuts)
        return;
    _signageCuts = lines;
    Q_EMIT signageChanged();
}

QString SettingsCustomerDisplayPanelModel::signageStatus() const {
    return _signageCuts.isEmpty()
               ? QStringLiteral("Geen scherm meldt artikelen die niet in de tijd van een dia passen.")
               : QStringLiteral("Deze artikelen vallen weg: geef de dia meer tijd of minder artikelen in de "
                                "portal.");
}

// 10 seconds stands in until there is a session.
int SettingsCustomerDisplayPanelModel::holdSeconds() const {
    return session() ? session()->settings().klantendisplayResultaatSeconden() : 10;
}

QString SettingsCustomerDisplayPanelModel::holdText() const {
    return holdTimeText(holdSeconds());
}

bool SettingsCustomerDisplayPanelModel::reclameAan() const {
    return !session() || session()->settings().klantdisplayReclameAan();
}

QString SettingsCustomerDisplayPanelModel::reclameSubtitleText() const {
    return reclameSubtitle(session() ? int(session()->settings().klantdisplayReclameAfbeeldingen().size())
                                     : 0);
}

void SettingsCustomerDisplayPanelModel::minus() {
    if (!minusEnabled())
        return;
    // The new time is fixed before the save starts, so the lambda carries a plain number. At 0 the
    // guard above has already returned, as plus does at 60.
    const int seconds = holdTimeMinus(holdSeconds());
    saveThrough([seconds](VenquilSettingsMutationService& s) {
        return s.setKlantendisplayResultaatSeconden(seconds);
    });
}

void SettingsCustomerDisplayPanelModel::plus() {
    if (!plusEnabled())
        return;
    const int seconds = holdTimePlus(holdSeconds());
    saveThrough([seconds](VenquilSettingsMutationService& s) {
        return s.setKlantendisplayResultaatSeconden(seconds);
    });
}

void SettingsCustomerDisplayPanelModel::setReclameAan(bool on) {
    if (!session())
        return;
    // The settings state changes first, so the screen need not wait for the database; storing then
    // runs on by itself while the new value is reported.
    session()->settings().setKlantdisplayReclameAan(on);
    [[maybe_unused]] auto storing = storeReclame(&session()->dependencies().database, on);
    PosPresentationPush push;
    push.klantdisplayReclameAan = on;
    session()->settingsMutation().reportPresentationValues(push);
}

} // namespace venquil
