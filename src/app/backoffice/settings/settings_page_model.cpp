/*
 * Keeps the chosen settings section and gives the panels one route to the register session and to
 * saving. A new context is stored and announced before its session is handed on; the first session
 * accepted runs the sessionSet hook and then emits changed. A save starts a coroutine that may
 * finish after the call has returned, and its result comes back through callbacks, provided the
 * panel still exists.
 */
#include "app/backoffice/settings/settings_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/settings/settings_page_rules.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/settings/settings_permission_guard.h"
#include "services/runtime/task_outcome.h"

#include <QVariantMap>

namespace venquil {

PosShellSession* SettingsPanelModel::session() const {
    return _session;
}

QVariantList SettingsPageModel::tabs() const {
    const auto tab = [](const char* id, const char* label, const char* icon) {
        return QVariantMap{{QStringLiteral("value"), QString::fromUtf8(id)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("id"), QString::fromUtf8(id)},
                           {QStringLiteral("icon"), QString::fromUtf8(icon)}};
    };
    return {tab("algemeen", "Algemeen", "\u2699"), tab("pin", "Pin / terminal", "\u25AD"),
            tab("klantendisplay", "Klantendisplay", "\u25A3")};
}

void SettingsPageModel::setSection(const QString& section) {
    static const QStringList known = {QStringLiteral("algemeen"), QStringLiteral("pin"),
                                      QStringLiteral("klantendisplay")};
    // An unknown section is ignored without a signal, so the section stays one of the three tab
    // ids.
    if (!known.contains(section) || section == _section)
        return;
    _section = section;
    Q_EMIT sectionChanged();
}

void SettingsPanelModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    _context = context;
    Q_EMIT contextChanged();
    // Clearing the context passes null here, which setSession ignores, so a panel keeps the
    // session it already has.
    setSession(context ? context->session() : nullptr);
}

void SettingsPanelModel::setSession(PosShellSession* session) {
    if (_session || !session)
        return; // a panel belongs to one session for its whole life
    _session = session;
    sessionSet();
    Q_EMIT changed();
}

// Dereferences the session unchecked; callers test it first, as saveThrough does.
VenquilSettingsMutationService& SettingsPanelModel::mutationService() const {
    return _session->settingsMutation();
}

void SettingsPanelModel::showRefusal() {
    const QString text = QString::fromUtf8(kSettingsRefusalText);
    Q_EMIT snackShown(text, kSettingsRefusalMs);
    if (_context)
        _context->showSnack(text, kSettingsRefusalMs);
}

namespace {

QCoro::Task<void> runSave(QPointer<SettingsPanelModel> panelArgument,
                          SettingsPanelModel::SaveWork workArgument, std::function<void()> succeededArgument,
                          std::function<void()> failedArgument) {
    const QPointer<SettingsPanelModel> panel = panelArgument;
    // A task from a coroutine lambda reads its captures from the closure, so the closure has to
    // live in this frame until the await ends.
    const SettingsPanelModel::SaveWork work = workArgument;
    const std::function<void()> succeeded = succeededArgument;
    const std::function<void()> failed = failedArgument;
    auto running = asOutcome<std::exception>(work());
    const TaskOutcome<void> outcome = co_await running;
    // The panel can be destroyed during the await; the callbacks may refer to it, so neither is
    // called then.
    if (!panel)
        co_return;
    if (outcome.ok()) {
        if (succeeded)
            succeeded();
        co_return;
    }
    if (outcome.holds<SettingsPermissionException>())
        panel->showRefusal();
    else
        vlog(QStringLiteral("[Instellingen] opslaan mislukt: ") + outcome.errorMessage());
    if (failed)
        failed();
}

} // namespace

void SettingsPanelModel::save(SaveWork work, std::function<void()> succeeded, std::function<void()> failed) {
    // A QCoro task starts at once and runs on after its handle is dropped, so nothing has to hold
    // it.
    [[maybe_unused]] auto saving =
        runSave(QPointer<SettingsPanelModel>(this), std::move(work), std::move(succeeded), std::move(failed));
}

} // namespace venquil
