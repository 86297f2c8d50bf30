/*
 * Moves the panel between the menu, the user tiles and the PIN pad, and runs loading, sign-in,
 * first PIN and sign-out as coroutines. Loading and both sign-ins hold _busy, which blocks further
 * taps until finish or a reset clears it; sign-out holds _signingOut instead. A tile leads to a
 * finished sign-in, to the PIN pad for that user, to the first-PIN dialog or to an error text.
 * After waiting, a coroutine checks that the model still exists and that _generation is unchanged
 * before it touches a member, which is how dismiss drops answers still under way.
 */
#include "app/controls/login/pos_user_menu.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/login/eerste_pincode_dialog.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace venquil {

QString posUserMenuRolLabel(const VenquilUserContext& context, const std::optional<QString>& roleName) {
    if (context.isSystemOwner)
        return QStringLiteral("Owner Admin");
    // An empty name counts as unknown: a manager whose role name is "" still gets "Manager" from
    // the switch below.
    if (roleName && !roleName->isEmpty())
        return *roleName;
    switch (context.role) {
    case VenquilUserRole::admin:
        return QStringLiteral("Admin");
    case VenquilUserRole::manager:
        return QStringLiteral("Manager");
    default:
        return QStringLiteral("Kassier");
    }
}

int posUserMenuKolommen(double maxWidth) {
    // NaN and infinity take 2 columns, because a NaN would pass through the clamp and has no valid
    // conversion to int. The clamp also comes before the cast, so a huge width cannot overflow the
    // int. For example, 320 / 128 = 2.5 gives 2, 500 gives 3, 100 is raised to 2 and 1000 is cut
    // from 7 to 4.
    const double columns = std::isfinite(maxWidth) ? std::floor(maxWidth / 128.0) : 2.0;
    return static_cast<int>(std::clamp(columns, 2.0, 4.0));
}

QString posUserMenuGemaskeerd(const QString& pin) {
    if (pin.isEmpty())
        return QString(4, QChar(0x2022));
    return QString(pin.size(), QChar(0x2022));
}

PosUserMenuModel::PosUserMenuModel(PosSignInPort port, Logout logout, QObject* parent)
    : QObject(parent), _port(std::move(port)), _logout(std::move(logout)),
      _eerstePincode(new EerstePincodeDialoogModel(this)) {}

PosUserMenuModel::~PosUserMenuModel() = default;

void PosUserMenuModel::setUserContext(const VenquilUserContext& context) {
    // Compared before _context is overwritten. A new display name or role for the same user keeps
    // the open panel and the digits typed so far.
    const bool otherUser =
        context.userId != _context.userId || context.isSystemOwner != _context.isSystemOwner;
    _context = context;
    if (otherUser)
        resetToMenu();
    Q_EMIT changed();
}

void PosUserMenuModel::setRoleName(std::optional<QString> roleName) {
    _roleName = std::move(roleName);
    Q_EMIT changed();
}

void PosUserMenuModel::setLoginMode(VenquilPosLoginMode mode) {
    _loginMode = mode;
    Q_EMIT changed();
}

void PosUserMenuModel::setMaxWidth(double maxWidth) {
    if (_maxWidth == maxWidth)
        return;
    _maxWidth = maxWidth;
    Q_EMIT changed();
}

QString PosUserMenuModel::panelName() const {
    switch (_panel) {
    case PosUserMenuPanel::userPick:
        return QStringLiteral("userPick");
    case PosUserMenuPanel::pin:
        return QStringLiteral("pin");
    case PosUserMenuPanel::menu:
        break;
    }
    return QStringLiteral("menu");
}

QString PosUserMenuModel::rolTekst() const {
    return QStringLiteral("Rol: ") + posUserMenuRolLabel(_context, _roleName);
}

QVariantList PosUserMenuModel::users() const {
    return posGebruikerTegels(_users);
}

QString PosUserMenuModel::pinTitel() const {
    return _pinUserId ? QStringLiteral("PIN voor gekozen gebruiker") : QStringLiteral("Code invoeren");
}

double PosUserMenuModel::panelBreedte() const {
    // A widest width below the least still gives the least.
    return std::max(240.0, _maxWidth);
}

// Emits nothing itself; setUserContext and dismiss send changed afterwards, so QML sees the reset
// as one step.
void PosUserMenuModel::resetToMenu() {
    _panel = PosUserMenuPanel::menu;
    _returnPanel = PosUserMenuPanel::menu;
    _pinBuffer.clear();
    _pinUserId.reset();
    _error.reset();
    _users.reset();
    _busy = false;
    _signingOut = false;
}

void PosUserMenuModel::dismiss() {
    // Raised before the dialog is told, so a chooseFirstPin that resumes during that call already
    // finds a different number and stops. The calls made through the port are not cancelled by
    // this; their answers are just ignored.
    ++_generation;
    _eerstePincode->later();
    resetToMenu();
    Q_EMIT changed();
}

// The common end of loading and signing in: it frees the panel and sets or clears the error in a
// single changed signal.
void PosUserMenuModel::finish(const std::optional<QString>& error) {
    _busy = false;
    _error = error;
    Q_EMIT changed();
}

void PosUserMenuModel::openUserPick() {
    if (_busy || _signingOut || !wisselZichtbaar())
        return;
    // A QCoro task starts at once and runs on after its Task object is gone, so letting this
    // variable go out of scope does not stop the loading.
    [[maybe_unused]] auto loading = loadUsers();
}

QCoro::Task<void> PosUserMenuModel::loadUsers() {
    // A copy: the callbacks stay alive while their tasks run.
    const PosSignInPort port = _port;
    QPointer<PosUserMenuModel> self(this);
    // Remembered before the first wait; a dismissal in the meantime makes it differ from
    // _generation.
    const quint64 generation = _generation;
    _panel = PosUserMenuPanel::userPick;
    _busy = true;
    _error.reset();
    // Emptied, so usersGeladen is false during loading and stays false after a failure. A loaded
    // list without users does give true, which keeps "none found" apart from "not loaded".
    _users.reset();
    Q_EMIT changed();
    auto listing = asOutcome([&port] { return port.listUsers(); });
    TaskOutcome<std::vector<VenquilSelectableUser>> loaded = co_await guard(this, listing);
    // The order matters: _generation is a member and may be read only once self shows that the
    // model is still there.
    if (!self || generation != _generation)
        co_return;
    if (!loaded) {
        // Loading shows a fixed sentence here, where the sign-ins show the message of the outcome.
        // The panel stays on the tiles, and backToMenu works again because _busy is cleared.
        finish(QString::fromUtf8(kLadenMislukt));
        co_return;
    }
    _users = std::move(loaded).value();
    finish(std::nullopt);
}

void PosUserMenuModel::backToMenu() {
    if (_busy)
        return;
    _panel = PosUserMenuPanel::menu;
    _users.reset();
    _error.reset();
    Q_EMIT changed();
}

void PosUserMenuModel::tapUser(const QString& userId) {
    if (_busy)
        return;
    // The id is looked up in the loaded list, so an id that yields no user does nothing.
    if (const std::optional<VenquilSelectableUser> user = posGekozenGebruiker(_users, userId)) {
        [[maybe_unused]] auto signingIn = signInByTile(*user);
    }
}

QCoro::Task<void> PosUserMenuModel::signInByTile(VenquilSelectableUser userArgument) {
    // A copy: the callbacks stay alive while their tasks run.
    const PosSignInPort port = _port;
    const VenquilSelectableUser user = userArgument;
    QPointer<PosUserMenuModel> self(this);
    const quint64 generation = _generation;
    _busy = true;
    _error.reset();
    Q_EMIT changed();
    // The lambda refers to port and user, which live in this coroutine's frame and so last through
    // the wait below.
    auto signingIn = asOutcome([&port, &user] { return port.loginAsUser(user.id); });
    const TaskOutcome<VenquilLoginResult> outcome = co_await guard(this, signingIn);
    if (!self || generation != _generation)
        co_return;
    if (!outcome) {
        finish(outcome.errorMessage());
        co_return;
    }
    const VenquilLoginResult& result = outcome.value();
    if (std::holds_alternative<VenquilLoginOk>(result)) {
        // The panel is freed before it asks to be closed, so a handler of closeRequested finds it
        // idle and without an error.
        finish(std::nullopt);
        Q_EMIT closeRequested();
    } else if (const auto* needsPin = std::get_if<VenquilLoginNeedsPin>(&result)) {
        // openPin leaves _busy alone, so it has to be cleared first; otherwise keypad, submitPin
        // and leavePin would all return at once.
        finish(std::nullopt);
        openPin(needsPin->userId);
    } else if (std::holds_alternative<VenquilLoginNeedsFirstPin>(result)) {
        // _busy is off while the first-PIN dialog is open. The dialog runs on its own model, and
        // dismiss ends the wait's effect through _generation.
        finish(std::nullopt);
        auto choosing = chooseFirstPin(user);
        co_await guard(this, choosing);
    } else {
        // The one result left after the three above is a failure; std::get would throw if the
        // variant held anything else.
        finish(std::get<VenquilLoginFail>(result).message);
    }
}

QCoro::Task<void> PosUserMenuModel::chooseFirstPin(VenquilSelectableUser userArgument) {
    const VenquilSelectableUser user = userArgument;
    QPointer<PosUserMenuModel> self(this);
    const quint64 generation = _generation;
    // Stores the new PIN for the dialog and answers with an error text, or with nullopt when it
    // was stored. It captures copies and not this, so it does not depend on the menu model being
    // alive.
    EerstePincodeDialoog::Opslaan opslaan =
        [port = _port, userId = user.id](QString pin) -> QCoro::Task<std::optional<QString>> {
        // Captures belong to the lambda object and not to the coroutine's frame. These copies,
        // made before the first wait, stay valid even if the lambda is destroyed while the PIN is
        // being stored.
        const PosSignInPort signIn = port;
        const QString id = userId;
        const QString newPin = pin;
        auto storing = asOutcome([&] { return signIn.setFirstPin(id, newPin); });
        const TaskOutcome<VenquilLoginResult> outcome = co_await storing;
        if (!outcome)
            co_return outcome.errorMessage();
        if (const auto* fail = std::get_if<VenquilLoginFail>(&outcome.value()))
            co_return fail->message;
        co_return std::nullopt;
    };
    auto asking = _eerstePincode->toon(user.displayName, std::move(opslaan));
    const bool saved = co_await guard(this, asking);
    if (!self || generation != _generation)
        co_return;
    // Without a saved PIN the tiles stay open, so the operator can pick another user.
    if (saved)
        Q_EMIT closeRequested();
}

void PosUserMenuModel::openCodeEntry() {
    if (_busy || _signingOut)
        return;
    openPin(std::nullopt);
}

void PosUserMenuModel::openPin(std::optional<QString> forUserId) {
    // Decides where leavePin goes: a PIN asked for after a tile returns to the tiles, which are
    // still loaded in _users; a code alone returns to the menu.
    _returnPanel = forUserId ? PosUserMenuPanel::userPick : PosUserMenuPanel::menu;
    _panel = PosUserMenuPanel::pin;
    _pinUserId = std::move(forUserId);
    _pinBuffer.clear();
    _error.reset();
    Q_EMIT changed();
}

void PosUserMenuModel::keypad(const QString& value) {
    if (_busy || _panel != PosUserMenuPanel::pin)
        return;
    // The next key removes the message of a failed attempt, while the digits themselves are kept
    // and edited further.
    _error.reset();
    _pinBuffer = posPinNaToets(_pinBuffer, value, kPosPinFieldMaxDigits);
    Q_EMIT changed();
}

void PosUserMenuModel::submitPin() {
    if (_busy || _panel != PosUserMenuPanel::pin)
        return;
    // The buffer and the user go in by value. Without a chosen user the port gets nullopt and has
    // the code alone to go by.
    [[maybe_unused]] auto signingIn = signInWithPin(_pinBuffer, _pinUserId);
}

QCoro::Task<void> PosUserMenuModel::signInWithPin(QString pinArgument,
                                                  std::optional<QString> forUserIdArgument) {
    // A copy: the callbacks stay alive while their tasks run.
    const PosSignInPort port = _port;
    const QString pin = pinArgument;
    const std::optional<QString> forUserId = forUserIdArgument;
    QPointer<PosUserMenuModel> self(this);
    const quint64 generation = _generation;
    _busy = true;
    _error.reset();
    Q_EMIT changed();
    auto signingIn = asOutcome([&port, &pin, &forUserId] { return port.loginWithPin(pin, forUserId); });
    const TaskOutcome<VenquilLoginResult> outcome = co_await guard(this, signingIn);
    if (!self || generation != _generation)
        co_return;
    if (!outcome) {
        finish(outcome.errorMessage());
        co_return;
    }
    const VenquilLoginResult& result = outcome.value();
    if (std::holds_alternative<VenquilLoginOk>(result)) {
        finish(std::nullopt);
        Q_EMIT closeRequested();
    } else if (const auto* fail = std::get_if<VenquilLoginFail>(&result)) {
        // The digits stay, so the operator can correct them.
        finish(fail->message);
    } else {
        // A PIN was just given, so a result that asks for a PIN or a first PIN has no next step
        // here and becomes a fixed error text.
        finish(QString::fromUtf8(kOnverwachtPin));
    }
}

void PosUserMenuModel::leavePin() {
    if (_busy)
        return;
    // _returnPanel was set by openPin. The digits and the chosen user are dropped, so neither
    // carries over to a next attempt.
    _panel = _returnPanel;
    _pinUserId.reset();
    _pinBuffer.clear();
    _error.reset();
    Q_EMIT changed();
}

void PosUserMenuModel::logout() {
    if (_busy || _signingOut)
        return;
    [[maybe_unused]] auto signingOut = signOut();
}

QCoro::Task<void> PosUserMenuModel::signOut() {
    QPointer<PosUserMenuModel> self(this);
    const quint64 generation = _generation;
    _signingOut = true;
    _error.reset();
    Q_EMIT changed();
    const Logout logout = _logout; // alive while its task runs
    // The return type is spelled out because the lambda hands back a task from either branch. With
    // no sign-out action given, the second branch returns a task that is finished at once, and
    // signing out counts as succeeded.
    auto leaving = asOutcome([&logout]() -> QCoro::Task<void> {
        if (logout)
            return logout();
        return []() -> QCoro::Task<void> { co_return; }();
    });
    const TaskOutcome<void> outcome = co_await guard(this, leaving);
    if (!self || generation != _generation)
        co_return;
    // finish is not used here, since it clears _busy and not _signingOut. Success does not emit
    // closeRequested either; closing the menu is left to the sign-out action.
    _signingOut = false;
    // A failed sign-out shows its reason here; the sales screen shows its own refusals as a notice.
    if (!outcome)
        _error = outcome.errorMessage();
    Q_EMIT changed();
}

} // namespace venquil
