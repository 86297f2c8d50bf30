/*
 * Looks for a newer release, shows the outcome and starts its installation, either from a card on
 * demand or from a prompt that first asks for a PIN. Card and prompt each build a check service
 * through updateServiceFor and keep the answer in _result, from which their texts are derived.
 * Both hand the manifest to an UpdateInstallFlow, whose _open flag admits one install at a time.
 * Waiting work runs in coroutines that hold a QPointer to their object and test it after each
 * wait, because the object can be destroyed meanwhile. The prompt goes from maybeShow to later or
 * installNow, and from installNow to confirmPin or cancelPin.
 */
#include "app/support/update_flow.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/environment/venquil_environment.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"
#include "services/update/app_update_service.h"
#include "services/update/windows_update_installer.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>

namespace venquil {

namespace {

// Reads the address and version from updateSources at each call, so a replaced source counts from
// the next check on. Without a session the manifest loader gets a null network manager.
AppUpdateService updateServiceFor(PosShellSession* session) {
    UpdateSources& sources = updateSources();
    QNetworkAccessManager* network = session ? session->dependencies().network.get() : nullptr;
    return AppUpdateService(httpUpdateManifestLoader(sources.manifestUrl(), network),
                            sources.runningVersion());
}

} // namespace

// Returns one shared, changeable instance: assigning a member changes the source for card, prompt
// and installer alike.
UpdateSources& updateSources() {
    static UpdateSources sources{
        [] { return VenquilEnvironment::updateManifestUrl(); },
        [] { return QCoreApplication::applicationVersion(); },
        [] { return WindowsUpdateInstaller(); },
    };
    return sources;
}

QVariantList updateReleaseNotesView(const std::vector<UpdateReleaseNote>& notes) {
    QVariantList view;
    for (const UpdateReleaseNote& note : notes) {
        const QString header =
            note.titel.isEmpty() ? note.versie : note.versie + QStringLiteral(" — ") + note.titel;
        QStringList points;
        for (const QString& point : note.punten)
            points << QStringLiteral("• ") + point;
        view << QVariantMap{{QStringLiteral("header"), header}, {QStringLiteral("points"), points}};
    }
    return view;
}

// A message in the result wins over the standard text. Without one, latest 2.4.0 gives "Je hebt de
// nieuwste versie (2.4.0).", and a result without latest leaves out the brackets.
QString updateResultMessage(const UpdateCheckResult& result) {
    if (result.message)
        return *result.message;
    QString text = QStringLiteral("Je hebt de nieuwste versie");
    if (result.latest)
        text += QStringLiteral(" (") + result.latest->toString() + QStringLiteral(")");
    return text + QStringLiteral(".");
}

// ==== Install flow ====

QObject* UpdateInstallFlow::contextObject() const {
    return _context;
}

void UpdateInstallFlow::setContextObject(QObject* context) {
    // The cast yields null for an object of another type, so a wrong or null context simply counts
    // as no context in the checks below.
    _context = qobject_cast<VenquilBackofficeContext*>(context);
    Q_EMIT changed();
}

void UpdateInstallFlow::install(const UpdateManifest& manifest) {
    // Tested before _open is set, so a manifest without a Windows package never opens the dialog
    // and leaves a running install untouched.
    if (!manifest.windows) {
        if (_context)
            _context->showSnack(QStringLiteral("Geen download beschikbaar voor dit apparaat."), 4000);
        return;
    }
    if (_open)
        return;
    _open = true;
    // A value, even zero, makes the bar determinate from the start; indeterminate() is true only
    // while _fraction is empty.
    _fraction = 0.0;
    _step = QStringLiteral("Voorbereiden…");
    Q_EMIT changed();
    QPointer<UpdateInstallFlow> self(this);
    // The lambda captures nothing and takes parameters instead: a coroutine copies its parameters
    // into its own frame, while captures would die with the temporary lambda at the first
    // suspension. The artifact is therefore also independent of the caller's manifest, which a
    // later check may replace.
    [](QPointer<UpdateInstallFlow> self, WindowsUpdateInstaller installer,
       UpdateArtifact artifact) -> QCoro::Task<void> {
        auto installing =
            asOutcome(installer.downloadAndInstall(artifact, [self](const UpdateInstallProgress& progress) {
                // Progress can still arrive after the flow object is gone; the report is then
                // dropped while the install itself goes on.
                if (!self)
                    return;
                self->_fraction = progress.fraction;
                self->_step = progress.text;
                Q_EMIT self->changed();
            }));
        const TaskOutcome<void> installed = co_await installing;
        if (!self || installed)
            co_return; // on success the application is ending with the dialog still open
        // Only a failure clears _open, which closes the dialog and allows another attempt. After
        // success it stays set, so install() refuses a second start while the application ends.
        self->_open = false;
        Q_EMIT self->changed();
        if (self->_context)
            self->_context->showSnack(QStringLiteral("Installeren mislukt: Exception: ") +
                                          installed.errorMessage(),
                                      4000, QStringLiteral("error"));
    }(self, updateSources().installer(), *manifest.windows);
}

// ==== Update card ====

UpdateCardModel::UpdateCardModel(QObject* parent) : QObject(parent) {
    // Read once, so the version line stays the same for the life of the card, whereas each check
    // asks the source again.
    _version = updateSources().runningVersion();
}

QObject* UpdateCardModel::contextObject() const {
    return _context;
}

void UpdateCardModel::setContextObject(QObject* context) {
    _context = qobject_cast<VenquilBackofficeContext*>(context);
    Q_EMIT changed();
}

QObject* UpdateCardModel::flowObject() const {
    return _flow;
}

void UpdateCardModel::setFlowObject(QObject* flow) {
    _flow = qobject_cast<UpdateInstallFlow*>(flow);
    Q_EMIT changed();
}

// Without a context or session there is no user to judge, so the card stays hidden.
bool UpdateCardModel::shown() const {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session)
        return false;
    const VenquilUserContext& user = session->settings().userContext();
    return VenquilNavigationGuard::canAccessPermission(user.isSystemOwner,
                                                       session->settings().settings().permissions,
                                                       VenquilPermission::manageDevices, user.role);
}

QString UpdateCardModel::currentVersionLine() const {
    return QStringLiteral("Huidige versie: ") + (_version.isEmpty() ? QStringLiteral("…") : _version);
}

QString UpdateCardModel::availableTitle() const {
    return available() && _result->latest
               ? QStringLiteral("Nieuwe versie beschikbaar: ") + _result->latest->toString()
               : QString();
}

QVariantList UpdateCardModel::notes() const {
    return available() ? updateReleaseNotesView(_result->releases) : QVariantList();
}

bool UpdateCardModel::downloadShown() const {
    return available() && _result->status == UpdateGateStatus::allowed;
}

// Filled only for an available update with status lockedIncompatible; lockedShown() relies on the
// empty string in the other cases. The standard sentence is used only when the result carries no
// message.
QString UpdateCardModel::lockedText() const {
    if (!available() || _result->status != UpdateGateStatus::lockedIncompatible)
        return QString();
    return _result->message.value_or(QStringLiteral("Deze update kan niet rechtstreeks op dit toestel."));
}

QString UpdateCardModel::tickText() const {
    return _result && !available() ? updateResultMessage(*_result) : QString();
}

QString UpdateCardModel::checkText() const {
    return (_busy ? QString() : QStringLiteral("\u21BB ")) + QStringLiteral("Controleer op updates");
}

QString UpdateCardModel::resultText() const {
    return resultShown() ? QStringLiteral("\u2714 ") + tickText() : QString();
}

// A second call during a running check is ignored. The previous _result stays on screen until the
// new one arrives, while _busy blocks download() in the meantime.
void UpdateCardModel::check() {
    if (_busy)
        return;
    _error.clear();
    // The demonstration register makes no network calls: it says so instead of fetching the manifest.
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (session && session->dependencies().demonstrationRegister) {
        _result = UpdateCheckResult::fout(demonstrationText());
        Q_EMIT changed();
        return;
    }
    _busy = true;
    Q_EMIT changed();
    QPointer<UpdateCardModel> self(this);
    // Building the service can fail before anything is awaited. That failure ends up in _error and
    // releases _busy here, since the coroutine that would otherwise do so never starts.
    auto prepared = outcomeOf([this] { return updateServiceFor(_context ? _context->session() : nullptr); });
    if (!prepared) {
        _busy = false;
        _error = QStringLiteral("Controleren mislukt: ") + prepared.errorMessage();
        Q_EMIT changed();
        return;
    }
    [](QPointer<UpdateCardModel> self, AppUpdateService service) -> QCoro::Task<void> {
        const UpdateCheckResult result = co_await service.check();
        if (!self)
            co_return;
        // Result and _busy change together before the single signal, so the view never sees a
        // finished check with the old result.
        self->_result = result;
        self->_busy = false;
        Q_EMIT self->changed();
    }(self, std::move(prepared).value());
}

void UpdateCardModel::download() {
    if (_busy || !_result || !_result->manifest || !_flow)
        return;
    _flow->install(*_result->manifest);
}

// ==== Manager PIN ====

QString ManagerPinModel::display() const {
    // One dot per stored character: "1234" shows four dots, and the digits themselves stay out of
    // the text.
    return _pin.isEmpty() ? QStringLiteral("Voer PIN in") : QString(_pin.size(), QChar(0x25CF));
}

QString ManagerPinModel::hint() {
    return QStringLiteral("Voer de PIN in van een manager met het recht \"apparaten beheren\".");
}

// The named keys are compared first; anything else must be a single digit. With "12345678"
// entered, a further "9" reaches the last branch and returns without a signal, as does an unknown
// key.
void ManagerPinModel::press(const QString& key) {
    if (key == QLatin1String("CLEAR"))
        _pin.clear();
    else if (key == QLatin1String("BACKSPACE"))
        _pin.chop(1);
    else if (key.size() == 1 && key.at(0).isDigit() && _pin.size() < 8)
        _pin += key;
    else
        return;
    Q_EMIT changed();
}

void ManagerPinModel::reset() {
    _pin.clear();
    Q_EMIT changed();
}

// ==== Start-up prompt ====

QObject* StartupUpdatePrompt::contextObject() const {
    return _context;
}

void StartupUpdatePrompt::setContextObject(QObject* context) {
    _context = qobject_cast<VenquilBackofficeContext*>(context);
    Q_EMIT changed();
}

QObject* StartupUpdatePrompt::flowObject() const {
    return _flow;
}

void StartupUpdatePrompt::setFlowObject(QObject* flow) {
    _flow = qobject_cast<UpdateInstallFlow*>(flow);
    Q_EMIT changed();
}

QString StartupUpdatePrompt::title() const {
    return _result && _result->latest
               ? QStringLiteral("Nieuwe versie beschikbaar: ") + _result->latest->toString()
               : QString();
}

QVariantList StartupUpdatePrompt::notes() const {
    return _result ? updateReleaseNotesView(_result->releases) : QVariantList();
}

// _running covers the whole round, from the check through the dialog and the PIN, so a repeated
// call cannot start a second one. The early returns below happen before it is set and emit no
// finished().
void StartupUpdatePrompt::maybeShow() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session || _running)
        return;
    if (session->settings().localDeviceSettings().deviceType.trimmed() == QLatin1String("kiosk"))
        return;
    // The demonstration register makes no network calls; a business without a portal checks too (the
    // manifest is not a cloud call), and a failed check shows nothing.
    if (session->dependencies().demonstrationRegister)
        return;
    auto prepared = outcomeOf([session] { return updateServiceFor(session); });
    if (!prepared)
        return;
    _running = true;
    AppDatabase* database = &session->dependencies().database;
    QPointer<StartupUpdatePrompt> self(this);
    [](QPointer<StartupUpdatePrompt> self, AppUpdateService service,
       AppDatabase* database) -> QCoro::Task<void> {
        const UpdateCheckResult result = co_await service.check();
        if (!self)
            co_return;
        // Only status allowed leads to a prompt: an update that is locked for this device is shown
        // by the card but stays silent here.
        if (result.status != UpdateGateStatus::allowed || !result.manifest || !result.latest) {
            self->_running = false;
            Q_EMIT self->finished();
            co_return;
        }
        const QString latest = result.latest->toString();
        auto reading = asOutcome(database->run([](AppDatabase& d) {
            return PosLocalKvRepository(d).getString(QString::fromLatin1(kUpdateStartupSnoozeKey));
        }));
        const TaskOutcome<std::optional<QString>> snoozed = co_await reading;
        if (!self)
            co_return;
        // The stored version is compared for equality, not order. With "2.4.0" stored, latest
        // 2.4.0 stays silent and 2.4.1 prompts; with nothing stored the empty optional equals no
        // version, so the prompt appears. A failed read counts as silent.
        if (!snoozed || snoozed.value() == latest) {
            self->_running = false;
            Q_EMIT self->finished();
            co_return;
        }
        // _running deliberately stays true here; later(), cancelPin() or confirmPin() ends the
        // round.
        self->_result = result;
        self->_dialogOpen = true;
        Q_EMIT self->changed();
    }(self, std::move(prepared).value(), database);
}

// Closes the dialog at once and stores the offered version, which maybeShow() compares at its next
// check.
void StartupUpdatePrompt::later() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!_dialogOpen)
        return;
    _dialogOpen = false;
    _running = false;
    Q_EMIT changed();
    if (!session || !_result || !_result->latest)
        return;
    const QString latest = _result->latest->toString();
    QPointer<StartupUpdatePrompt> self(this);
    [](QPointer<StartupUpdatePrompt> self, QFuture<void> storing) -> QCoro::Task<void> {
        auto settling = asOutcome(std::move(storing));
        // The outcome of the write is not examined: finished() follows either way, and after a
        // failed write the same release is simply offered again.
        co_await settling;
        if (self)
            Q_EMIT self->finished();
    }(self, session->dependencies().database.run([latest](AppDatabase& d) {
        PosLocalKvRepository(d).setString(QString::fromLatin1(kUpdateStartupSnoozeKey), latest);
    }));
}

// Swaps the release dialog for the PIN dialog in one signal. The round goes on, so _running stays
// set and finished() waits for the PIN answer.
void StartupUpdatePrompt::installNow() {
    if (!_dialogOpen)
        return;
    _dialogOpen = false;
    _pinOpen = true;
    Q_EMIT changed();
}

// Ends the round without storing a version, so unlike later() the same release can be offered
// again.
void StartupUpdatePrompt::cancelPin() {
    _pinOpen = false;
    _running = false;
    Q_EMIT changed();
    Q_EMIT finished();
}

void StartupUpdatePrompt::confirmPin(const QString& pin) {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!_pinOpen)
        return;
    if (pin.isEmpty() || !session) {
        cancelPin();
        return;
    }
    // Closed before the PIN is checked, so a second confirmation during the wait stops at the
    // _pinOpen test.
    _pinOpen = false;
    Q_EMIT changed();
    QPointer<StartupUpdatePrompt> self(this);
    [](QPointer<StartupUpdatePrompt> self, VenquilPosAuthService* auth, QString pin) -> QCoro::Task<void> {
        auto checking = asOutcome(auth->pinAuthorizesManageDevices(pin));
        const TaskOutcome<bool> allowed = co_await checking;
        if (!self)
            co_return;
        self->_running = false;
        // A check that failed is treated like a refusal. There is no second try in this round: the
        // PIN dialog is already closed, and the user gets the message.
        if (!allowed || !allowed.value()) {
            if (self->_context)
                self->_context->showSnack(
                    QStringLiteral("Onjuiste PIN, of deze gebruiker mag geen apparaten beheren."), 4000,
                    QStringLiteral("error"));
            Q_EMIT self->finished();
            co_return;
        }
        // install() returns once its coroutine first waits, so finished() below marks the end of
        // the prompt, not of the installation.
        if (self->_flow && self->_result && self->_result->manifest)
            self->_flow->install(*self->_result->manifest);
        Q_EMIT self->finished();
    }(self, &session->auth(), pin);
}

} // namespace venquil
