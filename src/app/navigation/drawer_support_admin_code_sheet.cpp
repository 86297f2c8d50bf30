/*
 * Drives a keypad sheet in one of two modes: unlocking the maintenance tools with a support code,
 * or setting a new support code. Typed keys collect in one digit buffer that serves in turn as
 * unlock code, PIN, first code and repeated code; which one it is follows from the mode, the PIN
 * state and the stored first code. Submitting starts a coroutine that calls the page's session and
 * hands the result to a callback on the model. A generation number, raised on each reset, lets
 * such a callback recognise that its sheet is gone. Texts, mask and button label are computed from
 * this state, so state changes end with the changed signal.
 */
#include "app/navigation/drawer_support_admin_code_sheet.h"

#include "app/pos_shell/session/pos_auth_service.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/pos_shell/session/support_owner_admin_service.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "services/runtime/task_outcome.h"

#include <QCoroTask>

#include <exception>

namespace venquil {

DrawerSupportAdminCodeSheetModel::DrawerSupportAdminCodeSheetModel(QObject* parent) : QObject(parent) {}

QObject* DrawerSupportAdminCodeSheetModel::pageObject() const {
    return _page;
}

void DrawerSupportAdminCodeSheetModel::setPageObject(QObject* page) {
    // An object of another type casts to null and so clears the page; without a page the sheet
    // cannot be opened or submitted.
    auto* typed = qobject_cast<PosShellPageState*>(page);
    if (typed == _page)
        return;
    // Without this the drawer of the former page would still cancel a sheet that now belongs to
    // the new one.
    if (_page)
        disconnect(_page, nullptr, this, nullptr);
    _page = typed;
    // The drawer closing cancels the sheet.
    if (_page)
        connect(_page, &PosShellPageState::pageChanged, this, [this] {
            // The signal also fires for other page changes, so the drawer state is checked each
            // time. Cancelling raises the generation too, which makes an answer still under way
            // stale.
            if (_open && _page && !_page->drawerOpen())
                cancel();
        });
    Q_EMIT changed();
}

QString DrawerSupportAdminCodeSheetModel::title() const {
    if (!_changing)
        return QStringLiteral("Admin toegang");
    // The steps of change mode are not stored but derived: PIN needed and none accepted is the PIN
    // step, then an empty first code is the first entry, and a filled one is the repeat. An empty
    // PIN reliably means "not confirmed yet", because an empty buffer can't be submitted.
    if (_needsPin && _pin.isEmpty())
        return QStringLiteral("Supportcode instellen");
    return _firstCode.isEmpty() ? QStringLiteral("Supportcode instellen")
                                : QStringLiteral("Supportcode herhalen");
}

QString DrawerSupportAdminCodeSheetModel::explanation() const {
    if (!_changing)
        return QStringLiteral("Voer de supportcode in om onderhoudsacties tijdelijk zichtbaar te maken. Dit "
                              "wijzigt niet uw gebruikersrechten in het menu.");
    if (_needsPin && _pin.isEmpty())
        return QStringLiteral("Bevestig met je eigen PIN. Met de supportcode open je daarna onderhoud, zoals "
                              "backup maken en terugzetten.");
    return _firstCode.isEmpty() ? QStringLiteral("Kies een nieuwe supportcode van vier cijfers.")
                                : QStringLiteral("Voer dezelfde vier cijfers nog een keer in.");
}

QString DrawerSupportAdminCodeSheetModel::mask() const {
    // An empty buffer shows four bullets as a placeholder; otherwise there is one bullet per
    // digit, so six digits give six. The digit count tells an empty buffer from four typed digits.
    return _digits.isEmpty() ? QStringLiteral("\u2022\u2022\u2022\u2022")
                             : QString(_digits.size(), QChar(0x2022));
}

QString DrawerSupportAdminCodeSheetModel::submitLabel() const {
    if (!_changing)
        return QStringLiteral("Ontgrendelen");
    if (_needsPin && _pin.isEmpty())
        return QStringLiteral("Verder");
    return _firstCode.isEmpty() ? QStringLiteral("Verder") : QStringLiteral("Opslaan");
}

// Forgets all typed secrets and invalidates pending answers, but leaves the mode and the open flag
// to the caller. It doesn't signal either, so callers emit changed once their own fields are set.
void DrawerSupportAdminCodeSheetModel::reset() {
    ++_generation;
    _digits.clear();
    _firstCode.clear();
    _pin.clear();
    _needsPin = false;
    _error.clear();
    _busy = false;
}

void DrawerSupportAdminCodeSheetModel::openUnlock() {
    if (!_page || !_page->isAlive())
        return;
    reset();
    _changing = false;
    _open = true;
    Q_EMIT changed();
}

void DrawerSupportAdminCodeSheetModel::openChange() {
    if (!_page || !_page->isAlive() || !_page->session()->supportOwnerAdmin().mayChangeSupportCode())
        return;
    // Must come before the PIN requirement is set, since the reset switches that off.
    reset();
    _changing = true;
    _needsPin = !_page->session()->supportOwnerAdmin().mayChangeSupportCodeWithoutPin();
    _open = true;
    Q_EMIT changed();
}

void DrawerSupportAdminCodeSheetModel::cancel() {
    // A closed sheet stays untouched, so the cancel on drawer closing costs no reset or signal
    // when nothing is shown.
    if (!_open)
        return;
    reset();
    _open = false;
    Q_EMIT changed();
}

void DrawerSupportAdminCodeSheetModel::onKey(const QString& key) {
    // While an answer is awaited the buffer stays as it was submitted.
    if (_busy || !_open)
        return;
    _error.clear();
    // Accepts two named keys and single digits, and ignores other input. The bound of 128 is
    // needed because isDigit also accepts digits of other scripts.
    if (key == QLatin1String("CLEAR")) {
        _digits.clear();
    } else if (key == QLatin1String("BACKSPACE")) {
        _digits.chop(1);
    } else if (key.size() == 1 && key.at(0).isDigit() && key.at(0).unicode() < 128) {
        // Four digits apply only where a new support code is typed. The unlock code and the PIN
        // step allow twelve, so a fifth digit is dropped in the first case and added in the other
        // two.
        const int limit = _changing && !(_needsPin && _pin.isEmpty()) ? 4 : kMaxDigits;
        if (_digits.size() < limit)
            _digits.append(key);
    }
    Q_EMIT changed();
}

void DrawerSupportAdminCodeSheetModel::submit() {
    // canSubmit is false while busy, so a second tap cannot start a second request.
    if (!canSubmit() || !_page || !_page->isAlive())
        return;
    if (_changing)
        submitChange();
    else
        submitUnlock();
}

namespace code_sheet_detail {

// Arguments are copied into locals first and awaited tasks named: GCC 12 may destroy class-type
// coroutine parameters and temporaries of an awaited expression twice.
QCoro::Task<void> runSupportUnlock(QPointer<DrawerSupportAdminCodeSheetModel> selfArgument,
                                   QPointer<PosShellPageState> pageArgument, QString codeArgument,
                                   std::function<void(std::optional<SupportUnlockOutcome>)> doneArgument) {
    const QPointer<DrawerSupportAdminCodeSheetModel> self = selfArgument;
    const QPointer<PosShellPageState> page = pageArgument;
    const QString code = codeArgument;
    const std::function<void(std::optional<SupportUnlockOutcome>)> done = doneArgument;
    // The lambda refers to locals of the coroutine, which stay alive across the await. An
    // exception from the call becomes an outcome without a value instead of leaving the coroutine.
    auto pending = asOutcome<std::exception>(
        [&] { return page->session()->supportOwnerAdmin().unlockSupportDetailsAdminTools(code); });
    TaskOutcome<SupportUnlockOutcome> unlocked = co_await pending;
    std::optional<SupportUnlockOutcome> outcome;
    if (unlocked)
        outcome = std::move(unlocked).value();
    // The callback captures the model as a plain pointer, so it may only run while the model still
    // exists.
    if (self)
        done(outcome);
}

// A step of setting the code: with a PIN the step of a user with "support.access" (`code` none checks the
// PIN only); without one the role admin's or the owner login's store.
QCoro::Task<void> runSupportCodeWithPin(QPointer<DrawerSupportAdminCodeSheetModel> selfArgument,
                                        QPointer<PosShellPageState> pageArgument,
                                        std::optional<QString> pinArgument,
                                        std::optional<QString> codeArgument,
                                        std::function<void(SupportCodeChangeAnswer)> doneArgument) {
    const QPointer<DrawerSupportAdminCodeSheetModel> self = selfArgument;
    const QPointer<PosShellPageState> page = pageArgument;
    const std::optional<QString> pin = pinArgument;
    const std::optional<QString> code = codeArgument;
    const std::function<void(SupportCodeChangeAnswer)> done = doneArgument;
    auto pending = asOutcome<std::exception>([&] {
        return pin ? page->session()->auth().changeSupportCodeWithPin(*pin, code)
                   : page->session()->auth().changeSupportCodeWithoutPin(code.value_or(QString()));
    });
    const TaskOutcome<SupportCodeChangeAnswer> answered = co_await pending;
    // A thrown exception is turned into an ordinary refusal, so callbacks handle just one kind of
    // failure.
    const SupportCodeChangeAnswer answer =
        answered ? answered.value() : SupportCodeChangeAnswer{false, QStringLiteral("Opslaan mislukt.")};
    if (self)
        done(answer);
}

} // namespace code_sheet_detail

using namespace code_sheet_detail;

void DrawerSupportAdminCodeSheetModel::submitUnlock() {
    // Set before the coroutine starts: it may finish without suspending, and then the callback has
    // already cleared the flag when the call returns.
    _busy = true;
    _error.clear();
    Q_EMIT changed();
    const int generation = _generation;
    [[maybe_unused]] auto running = runSupportUnlock(
        this, _page, _digits, [this, generation](std::optional<SupportUnlockOutcome> outcome) {
            // Example: a request sent in generation 3 is cancelled, which makes it 4; its late
            // answer still carries 3 and is dropped, leaving the error and busy flag of a newly
            // opened sheet alone.
            if (generation != _generation || !_open)
                return;
            _busy = false;
            if (outcome && outcome->unlocked) {
                reset();
                _open = false;
            } else if (outcome && outcome->notConfigured) {
                _error = QStringLiteral("Geen supportcode ingesteld op deze kassa.");
                // Who may set one is told where.
                if (_page && _page->isAlive() && _page->session()->supportOwnerAdmin().mayChangeSupportCode())
                    _error += QStringLiteral(" Stel er een in met \u201CSupportcode instellen\u201D.");
            } else if (outcome && outcome->waitMessage) {
                _error = *outcome->waitMessage;
            } else if (outcome) {
                // Reached when the service answered but neither unlocked, nor reported a missing
                // code, nor gave a wait message. No answer at all, after an exception, falls to
                // the last branch.
                _error = QStringLiteral("Onjuiste code");
            } else {
                _error = QStringLiteral("Controleren mislukt. Probeer opnieuw.");
            }
            Q_EMIT changed();
        });
}

void DrawerSupportAdminCodeSheetModel::submitPin() {
    _busy = true;
    _error.clear();
    Q_EMIT changed();
    const int generation = _generation;
    const QString pin = _digits;
    // Passing no code asks for a check of the PIN only; nothing is stored in this step.
    [[maybe_unused]] auto running =
        runSupportCodeWithPin(this, _page, std::optional<QString>(pin), std::nullopt,
                              [this, generation, pin](const SupportCodeChangeAnswer& answer) {
                                  if (generation != _generation || !_open)
                                      return;
                                  _busy = false;
                                  if (answer.ok) {
                                      // Keeping the accepted PIN moves the sheet on to the first
                                      // code entry, and it is sent again with the new code when
                                      // that is saved. The buffer is emptied because the code is
                                      // typed into it next.
                                      _pin = pin;
                                      _digits.clear();
                                  } else {
                                      _error = answer.message;
                                  }
                                  Q_EMIT changed();
                              });
}

void DrawerSupportAdminCodeSheetModel::submitChange() {
    if (_needsPin && _pin.isEmpty()) {
        submitPin();
        return;
    }
    // The keypad caps the length at four but submitting needs just one digit, so a short code such
    // as "12" ends here. The digits stay, so the user can complete them.
    if (_digits.size() != 4) {
        _error = QStringLiteral("De supportcode heeft vier cijfers.");
        Q_EMIT changed();
        return;
    }
    // The first entry is only remembered; no service is called until the repeat matches.
    if (_firstCode.isEmpty()) {
        _firstCode = _digits;
        _digits.clear();
        Q_EMIT changed();
        return;
    }
    // After 1234 and then 1243 both are dropped, so the next entry counts as a first one again. An
    // accepted PIN is kept.
    if (_digits != _firstCode) {
        _firstCode.clear();
        _digits.clear();
        _error = QStringLiteral("De codes zijn niet gelijk.");
        Q_EMIT changed();
        return;
    }
    _busy = true;
    Q_EMIT changed();
    const int generation = _generation;
    // The role admin and the owner login store without a PIN (none is kept then).
    [[maybe_unused]] auto running = runSupportCodeWithPin(
        this, _page, _needsPin ? std::optional<QString>(_pin) : std::nullopt, _digits,
        [this, generation](const SupportCodeChangeAnswer& answer) {
            if (generation != _generation || !_open)
                return;
            if (answer.ok) {
                reset();
                _open = false;
                if (_page)
                    _page->_toonMelding(PosPageNotice{QStringLiteral("Supportcode opgeslagen."), 3000});
            } else {
                // The code is typed again from the start; an accepted PIN stays.
                _busy = false;
                _firstCode.clear();
                _digits.clear();
                _error = answer.message;
            }
            Q_EMIT changed();
        });
}

} // namespace venquil
