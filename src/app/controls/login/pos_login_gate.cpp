/*
 * Runs the sign-in gate: it is shown while the session has nobody signed in, and it starts
 * sign-ins through the callbacks of PosSignInPort. After construction only followSession() changes
 * whether the gate is shown, so a successful sign-in merely ends the busy state and the session's
 * change signal hides the gate. Reads and sign-ins are coroutines that test a QPointer after a
 * wait before they touch members again. _busy holds off taps and submits while load() or a sign-in
 * runs; refreshQuietly() leaves it alone, and two flags remember list changes that arrive during a
 * read.
 */
#include "app/controls/login/pos_login_gate.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/login/eerste_pincode_dialog.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace venquil {

namespace pos_login_gate_detail {

// A blank user id counts as nobody; a system owner counts as signed in even without an id.
bool signedIn(const VenquilUserContext& context) {
    return (context.userId && !context.userId->trimmed().isEmpty()) || context.isSystemOwner;
}

} // namespace pos_login_gate_detail

PosSignInPort PosSignInPort::of(VenquilPosAuthService& service) {
    // The callbacks capture the service by reference, so it must outlive the port and its copies,
    // including those held by running coroutines.
    PosSignInPort port;
    port.listUsers = [&service] { return service.listSelectableUsers(); };
    port.loginAsUser = [&service](QString userId) { return service.loginAsUser(std::move(userId)); };
    port.loginWithPin = [&service](QString pin, std::optional<QString> forUserId) {
        return service.loginWithPin(std::move(pin), std::move(forUserId));
    };
    port.setFirstPin = [&service](QString userId, QString pin) {
        return service.setFirstPin(std::move(userId), std::move(pin));
    };
    return port;
}

QString posPinNaToets(const QString& pin, const QString& key, int maxDigits) {
    if (key == QLatin1String("CLEAR"))
        return QString();
    // Turns 123 into 12. On an empty entry the length stays 0 instead of becoming -1.
    if (key == QLatin1String("BACKSPACE"))
        return pin.left(std::max<qsizetype>(0, pin.size() - 1));
    // The comparison is with ASCII 0 to 9, so digits of other scripts are refused, as is a key of
    // more than one character.
    const bool digit = key.size() == 1 && key.front() >= QLatin1Char('0') && key.front() <= QLatin1Char('9');
    if (digit && pin.size() < maxDigits)
        return pin + key;
    return pin;
}

QString posPinStippen(const QString& pin) {
    return QString(pin.size(), QChar(0x25CF));
}

// An unread list and an empty one both give no tiles; lijstWeergave() tells them apart.
QVariantList posGebruikerTegels(const std::optional<std::vector<VenquilSelectableUser>>& users) {
    QVariantList tiles;
    if (!users)
        return tiles;
    for (const auto& user : *users)
        tiles.append(QVariantMap{{QStringLiteral("id"), user.id},
                                 {QStringLiteral("displayName"), user.displayName},
                                 {QStringLiteral("roleLabel"), user.roleLabel}});
    return tiles;
}

// Returns a copy, so the user stays valid when a later read replaces the list.
std::optional<VenquilSelectableUser>
posGekozenGebruiker(const std::optional<std::vector<VenquilSelectableUser>>& users, const QString& userId) {
    if (!users)
        return std::nullopt;
    const auto user = std::find_if(users->begin(), users->end(),
                                   [&](const VenquilSelectableUser& u) { return u.id == userId; });
    return user == users->end() ? std::nullopt : std::optional<VenquilSelectableUser>(*user);
}

QString posLoginGateKop(bool kioskMode) {
    return kioskMode ? QStringLiteral("Bestelzuil starten")
                     : QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken.");
}

QString posLoginGateSubkop(bool kioskMode, VenquilPosLoginMode mode) {
    // Kiosk mode goes before the login mode, which then has no influence on the text.
    if (kioskMode)
        return QStringLiteral("Meld je als medewerker aan; daarna bestellen gasten zelf op dit scherm.");
    if (mode == VenquilPosLoginMode::pinOnly)
        return QStringLiteral("Kies een gebruiker en voer je PIN in.");
    return QStringLiteral("Kies een gebruiker om te starten. Gebruikers met PIN krijgen een keypad.");
}

int posLoginGateKolommen(double width) {
    if (!std::isfinite(width) || width <= 0)
        return 1;
    // With n columns there are n - 1 gaps of 12, and tiles stay within 220 when n is at least
    // (width + 12) / 232, hence the rounding up. Width 1000 gives 1012 / 232 = 4.36, so 5 columns;
    // with 4 the tiles would be 241 wide.
    return std::max(1, static_cast<int>(std::ceil((width + 12.0) / (220.0 + 12.0))));
}

double posLoginGateTegelBreedte(double width) {
    const int columns = posLoginGateKolommen(width);
    // Takes the gaps off and shares out the rest: width 1000 has 5 columns, so (1000 - 48) / 5 =
    // 190.4. A negative width counts as 0.
    return std::max(0.0, (std::max(0.0, width) - 12.0 * (columns - 1)) / columns);
}

using namespace pos_login_gate_detail;

PosLoginGateModel::PosLoginGateModel(PosSignInPort port, VenquilSettingsProviders& session, QObject* parent)
    : QObject(parent), _port(std::move(port)), _session(session),
      _eerstePincode(new EerstePincodeDialoogModel(this)) {
    // The starting state is read directly, without a signal. The list is not read here; start()
    // does that.
    _shown = !signedIn(_session.userContext());
    connect(&_session, &VenquilSettingsProviders::changed, this, &PosLoginGateModel::followSession);
}

PosLoginGateModel::~PosLoginGateModel() = default;

QString PosLoginGateModel::codeKnopTekst() {
    return QStringLiteral("Aanmelden met code");
}
QString PosLoginGateModel::afsluitenTekst() {
    return QStringLiteral("Venquil afsluiten");
}
QString PosLoginGateModel::herladenTekst() {
    return QStringLiteral("Opnieuw laden");
}
QString PosLoginGateModel::leegTekst() {
    return QStringLiteral(
        "Er staan nog geen gebruikers op deze kassa. Net gekoppeld? Ze komen binnen zodra de "
        "instellingen zijn opgehaald.");
}
QString PosLoginGateModel::pinPlaatshouder() {
    return QStringLiteral("Voer PIN in");
}
QString PosLoginGateModel::annulerenTekst() {
    return QStringLiteral("Annuleren");
}
QString PosLoginGateModel::aanmeldenTekst() {
    return QStringLiteral("Aanmelden");
}

void PosLoginGateModel::setKioskMode(bool kioskMode) {
    if (_kioskMode == kioskMode)
        return;
    _kioskMode = kioskMode;
    Q_EMIT modeChanged();
}

void PosLoginGateModel::setLoginMode(VenquilPosLoginMode mode) {
    if (_loginMode == mode)
        return;
    _loginMode = mode;
    Q_EMIT modeChanged();
    // lijstWeergave depends on the mode but notifies through stateChanged, so modeChanged alone
    // would leave its bindings on the old value.
    Q_EMIT stateChanged();
}

QString PosLoginGateModel::lijstWeergave() const {
    // The code-only mode lists nobody: a code alone signs in.
    if (pinOnly())
        return QStringLiteral("none");
    // Before the first read there is no error yet, so this says loading; a retry after a failure
    // does too, because _busy is set. Once a list has been read, a later error leaves the tiles
    // up.
    if (!_users)
        return (_busy || !_error) ? QStringLiteral("loading") : QStringLiteral("failed");
    return _users->empty() ? QStringLiteral("empty") : QStringLiteral("users");
}

QVariantList PosLoginGateModel::users() const {
    return posGebruikerTegels(_users);
}

QString PosLoginGateModel::pinTitel() const {
    if (_pinUser)
        return QStringLiteral("PIN voor ") + _pinUser->displayName;
    return QStringLiteral("Code invoeren");
}

void PosLoginGateModel::followSession() {
    const bool shown = !signedIn(_session.userContext());
    // A change from one signed-in user to another ends here; only going between somebody and
    // nobody counts.
    if (shown == _shown)
        return;
    _shown = shown;
    if (!_shown) {
        // Nothing entered or refused outlives the session change.
        _pinDialogOpen = false;
        _pin.clear();
        _error.reset();
        _afgemeldMelding.clear();
        Q_EMIT pinChanged();
        Q_EMIT stateChanged();
    }
    Q_EMIT shownChanged();
    // Every sign-out shows a freshly read list.
    if (_shown)
        reload();
}

void PosLoginGateModel::setAfgemeldMelding(const QString& text) {
    if (_afgemeldMelding == text)
        return;
    _afgemeldMelding = text;
    Q_EMIT stateChanged();
}

void PosLoginGateModel::setBusy(bool busy, std::optional<QString> error) {
    // The error is replaced on each call, so starting work with nullopt wipes the previous
    // refusal. Both members are set before the signal, so bindings never see a half-changed state.
    _busy = busy;
    _error = std::move(error);
    Q_EMIT stateChanged();
}

void PosLoginGateModel::start() {
    // Does nothing once a list is there or work is running. After a failed first load _users is
    // still unset, so a call then reads again.
    if (_shown && !_users && !_busy)
        reload();
}

void PosLoginGateModel::reload() {
    // The task is not awaited. QCoro starts a coroutine at once, so the setBusy(true) in load()
    // has run before this returns.
    [[maybe_unused]] auto loading = load();
}

void PosLoginGateModel::usersMayHaveChanged() {
    if (!_shown)
        return;
    // load() picks the flag up when it succeeds and reads again only if the list it got was empty.
    if (_busy) {
        _reloadAfterLoad = true;
        return;
    }
    // A list with users is left alone here, and so is one that has not been loaded yet.
    if (_users && _users->empty())
        reload();
}

void PosLoginGateModel::usersChanged() {
    // A hidden gate needs no refresh, because the next sign-out reads the list anyway.
    if (!_shown)
        return;
    // Several changes during one read collapse into a single further read, since the flag only
    // records that there was one.
    if (_busy || _refreshing) {
        _reloadForChange = true;
        return;
    }
    [[maybe_unused]] auto refreshing = refreshQuietly();
}

QCoro::Task<void> PosLoginGateModel::refreshQuietly() {
    const PosSignInPort port = _port;
    QPointer<PosLoginGateModel> self(this);
    // Keeps a second quiet read from starting beside this one. _busy is not set, so the tiles can
    // still be tapped.
    _refreshing = true;
    auto listing = asOutcome([&port] { return port.listUsers(); });
    TaskOutcome<std::vector<VenquilSelectableUser>> loaded = co_await guard(this, listing);
    if (!self)
        co_return;
    _refreshing = false;
    // A failed read keeps the tiles on screen; a load of its own may have come meanwhile.
    if (loaded && !_busy && _users != std::optional(loaded.value())) {
        // Reached only when the list differs, so an unchanged one emits nothing and the tiles are
        // not rebuilt.
        _users = std::move(loaded).value();
        Q_EMIT stateChanged();
    }
    // The flag is cleared before the call because usersChanged() sets it again when a load is
    // running; that load then handles the change at its end.
    if (std::exchange(_reloadForChange, false))
        usersChanged();
}

QCoro::Task<void> PosLoginGateModel::load() {
    // A copy: the callbacks stay alive while their tasks run.
    const PosSignInPort port = _port;
    QPointer<PosLoginGateModel> self(this);
    setBusy(true, std::nullopt);
    auto listing = asOutcome([&port] { return port.listUsers(); });
    TaskOutcome<std::vector<VenquilSelectableUser>> loaded = co_await guard(this, listing);
    if (!self)
        co_return;
    // A list from an earlier read stays in _users, so its tiles remain and only the error is
    // added. The pending request for an empty list is dropped.
    if (!loaded) {
        _reloadAfterLoad = false;
        setBusy(false, QString::fromUtf8(kLadenMislukt));
        co_return;
    }
    _users = std::move(loaded).value();
    // Busy has to end before the follow-up below, because usersChanged() would otherwise only set
    // its flag again.
    setBusy(false, std::nullopt);
    // The exchange comes first, so the request is used up even when the list has users. If the
    // list is empty and read again, _reloadForChange is not touched and waits for the end of that
    // next load.
    if (std::exchange(_reloadAfterLoad, false) && _users->empty())
        reload();
    else if (std::exchange(_reloadForChange, false))
        usersChanged();
}

void PosLoginGateModel::tapUser(const QString& userId) {
    if (_busy || !_shown || pinOnly())
        return;
    // An id that is not in the current list is ignored.
    if (const std::optional<VenquilSelectableUser> user = posGekozenGebruiker(_users, userId)) {
        [[maybe_unused]] auto signingIn = signInByTile(*user);
    }
}

QCoro::Task<void> PosLoginGateModel::signInByTile(VenquilSelectableUser userArgument) {
    // A copy: the callbacks stay alive while their tasks run.
    const PosSignInPort port = _port;
    const VenquilSelectableUser user = userArgument;
    QPointer<PosLoginGateModel> self(this);
    setBusy(true, std::nullopt);
    auto signingIn = asOutcome([&port, &user] { return port.loginAsUser(user.id); });
    const TaskOutcome<VenquilLoginResult> outcome = co_await guard(this, signingIn);
    if (!self)
        co_return;
    if (!outcome) {
        setBusy(false, outcome.errorMessage());
        co_return;
    }
    const VenquilLoginResult& result = outcome.value();
    if (std::holds_alternative<VenquilLoginOk>(result)) {
        setBusy(false, std::nullopt);
    } else if (const auto* needsPin = std::get_if<VenquilLoginNeedsPin>(&result)) {
        // Busy ends before the dialog opens, because submitPin() does nothing while it is set.
        setBusy(false, std::nullopt);
        _pinUser = user;
        // submitPin() sends the id the service answered with; the tapped user only supplies the
        // name in the title.
        _pinUserId = needsPin->userId;
        _pin.clear();
        _pinDialogOpen = true;
        Q_EMIT pinChanged();
    } else if (std::holds_alternative<VenquilLoginNeedsFirstPin>(result)) {
        // The gate is not busy while the first-PIN dialog is open; the dialog blocks its own keys
        // during a save.
        setBusy(false, std::nullopt);
        auto choosing = chooseFirstPin(user);
        co_await guard(this, choosing);
    } else {
        const auto& fail = std::get<VenquilLoginFail>(result);
        // There is no setBusy(false) on this path: the load inside lijstVerouderd() takes the busy
        // state over and ends it.
        if (fail.userListOutdated) {
            auto refreshing = lijstVerouderd();
            co_await guard(this, refreshing);
        } else {
            setBusy(false, fail.message);
        }
    }
}

QCoro::Task<void> PosLoginGateModel::chooseFirstPin(VenquilSelectableUser userArgument) {
    const VenquilSelectableUser user = userArgument;
    QPointer<PosLoginGateModel> self(this);
    // The dialog shows the service's refusal and starts again; a stale user reloads the list after it.
    auto stale = std::make_shared<bool>(false);
    // The flag is shared rather than captured by reference, because a save may still be running
    // when this coroutine has ended.
    EerstePincodeDialoog::Opslaan opslaan = [port = _port, userId = user.id,
                                             stale](QString pin) -> QCoro::Task<std::optional<QString>> {
        // Captures live in the lambda object, not in the coroutine frame. Copying them into locals
        // before the first wait keeps them valid even if the lambda object goes first.
        const PosSignInPort signIn = port;
        const QString id = userId;
        const std::shared_ptr<bool> outdated = stale;
        const QString newPin = pin;
        auto storing = asOutcome([&] { return signIn.setFirstPin(id, newPin); });
        const TaskOutcome<VenquilLoginResult> outcome = co_await storing;
        if (!outcome)
            co_return outcome.errorMessage();
        if (const auto* fail = std::get_if<VenquilLoginFail>(&outcome.value())) {
            *outdated = fail->userListOutdated;
            co_return fail->message;
        }
        // nullopt tells the dialog that the PIN was saved, which closes it; a text keeps it open
        // and shows as its error.
        co_return std::nullopt;
    };
    auto asking = _eerstePincode->toon(user.displayName, std::move(opslaan));
    co_await guard(this, asking);
    if (!self)
        co_return;
    // Tested after the dialog closed, whichever way that was, so choosing "Later" after such a
    // refusal still refreshes the list.
    if (*stale) {
        auto refreshing = lijstVerouderd();
        co_await guard(this, refreshing);
    }
}

void PosLoginGateModel::openCodeDialog() {
    if (_busy || !_shown)
        return;
    // Clears the user of an earlier PIN request. Otherwise submitPin() would tie the code to that
    // user and the title would still show their name.
    _pinUser.reset();
    _pinUserId.reset();
    _pin.clear();
    _pinDialogOpen = true;
    Q_EMIT pinChanged();
    // A refusal of the one before is not this user's.
    if (std::exchange(_error, std::nullopt))
        Q_EMIT stateChanged();
}

void PosLoginGateModel::pinKey(const QString& value) {
    if (!_pinDialogOpen)
        return;
    _pin = posPinNaToets(_pin, value, kPosPinFieldMaxDigits);
    Q_EMIT pinChanged();
}

void PosLoginGateModel::cancelPin() {
    // _pinUser and _pinUserId are kept; both places that open the dialog set or clear them.
    _pinDialogOpen = false;
    _pin.clear();
    Q_EMIT pinChanged();
}

void PosLoginGateModel::submitPin() {
    if (!_pinDialogOpen || _pin.isEmpty() || _busy)
        return;
    // Copied first, because cancelPin() empties the entry. The dialog is closed before the sign-in
    // starts, so a refusal appears on the gate itself.
    const QString pin = _pin;
    const std::optional<QString> forUserId = _pinUserId;
    cancelPin();
    // cancelPin() emits a signal, so the state is tested once more before the sign-in starts.
    if (!_shown)
        return;
    [[maybe_unused]] auto signingIn = signInWithPin(pin, forUserId);
}

QCoro::Task<void> PosLoginGateModel::signInWithPin(QString pinArgument,
                                                   std::optional<QString> forUserIdArgument) {
    // A copy: the callbacks stay alive while their tasks run.
    const PosSignInPort port = _port;
    const QString pin = pinArgument;
    const std::optional<QString> forUserId = forUserIdArgument;
    QPointer<PosLoginGateModel> self(this);
    setBusy(true, std::nullopt);
    auto signingIn = asOutcome([&port, &pin, &forUserId] { return port.loginWithPin(pin, forUserId); });
    const TaskOutcome<VenquilLoginResult> outcome = co_await guard(this, signingIn);
    if (!self)
        co_return;
    if (!outcome) {
        setBusy(false, outcome.errorMessage());
        co_return;
    }
    auto handling = handlePinResult(outcome.value());
    co_await handling;
}

QCoro::Task<void> PosLoginGateModel::handlePinResult(VenquilLoginResult resultArgument) {
    const VenquilLoginResult result = resultArgument;
    if (std::holds_alternative<VenquilLoginOk>(result)) {
        setBusy(false, std::nullopt);
    } else if (const auto* fail = std::get_if<VenquilLoginFail>(&result)) {
        if (fail->userListOutdated) {
            auto refreshing = lijstVerouderd();
            co_await guard(this, refreshing);
        } else {
            setBusy(false, fail->message);
        }
    } else {
        // When the service still asks for a PIN after a code was entered, no second dialog opens;
        // the gate shows this as an error.
        setBusy(false, QString::fromUtf8(kPinVereist));
    }
}

QCoro::Task<void> PosLoginGateModel::lijstVerouderd() {
    QPointer<PosLoginGateModel> self(this);
    auto loading = load();
    co_await guard(this, loading);
    if (!self)
        co_return;
    // Set after the load, because load() clears _error when it starts and replaces it when it
    // ends.
    _error = QString::fromUtf8(kLijstBijgewerkt);
    Q_EMIT stateChanged();
}

} // namespace venquil
