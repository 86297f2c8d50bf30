/*
 * Keeps the state behind a cash drawer page: the loaded snapshot, a pending action while its
 * dialogs are open, and a busy flag while a command runs. A booking goes from begin() to
 * amountAnswered(), for some actions on to noteAnswered(), and then to dispatchTask(), which sends
 * one command and reloads the snapshot after a success. Answers that arrive out of that order are
 * ignored. The page can change or go away while a coroutine waits, so the model's coroutines check
 * a guarded pointer before they touch members again, and loads also compare a generation number.
 */
#include "app/backoffice/money/cash_management_page_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/money/cash_management_runs.h"
#include "app/backoffice/money/money_page_texts.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

namespace venquil {

namespace {

constexpr int kCashSnackMs = 4000;

// The hint decides whether the note dialog opens at all, and noteRequired whether a blank answer
// is refused. A hint without the requirement makes the note optional, as for paidIn. Setting
// noteRequired on a row without a hint would have no effect, because amountAnswered() sends such
// an action straight away.
struct ActionRow {
    CashManagementPageModel::Action action;
    const char* name;
    bool noteRequired;
    const char* hint; // none: no note asked
};

constexpr ActionRow kActions[] = {
    {CashManagementPageModel::Action::openingFloat, "openingFloat", false, nullptr},
    {CashManagementPageModel::Action::paidIn, "paidIn", false, "Waarvoor? (bijv. wisselgeld erbij)"},
    {CashManagementPageModel::Action::paidOut, "paidOut", true,
     "Waarvoor? (bijv. boodschappen, leverancier)"},
    {CashManagementPageModel::Action::electronicIn, "electronicIn", true, "Waarvoor? (geen omzet)"},
    {CashManagementPageModel::Action::safeDrop, "safeDrop", false, nullptr},
};

const ActionRow& rowOf(CashManagementPageModel::Action action) {
    for (const ActionRow& row : kActions)
        if (row.action == action)
            return row;
    // Every action has a row, so this is reached only when an enum value is added without one. It
    // would then act on the opening float's row and ask for no note.
    return kActions[0];
}

// Only paidIn, paidOut and electronicIn arrive here, because sendCashCommand() handles the other
// two actions first. The switch has no default, so a compiler with switch warnings on can point
// out a newly added action.
CashDrawerManualMovementKind kindOf(CashManagementPageModel::Action action) {
    switch (action) {
    case CashManagementPageModel::Action::paidOut:
        return CashDrawerManualMovementKind::paidOut;
    case CashManagementPageModel::Action::electronicIn:
        return CashDrawerManualMovementKind::electronicIn;
    case CashManagementPageModel::Action::safeDrop:
        return CashDrawerManualMovementKind::safeDrop;
    case CashManagementPageModel::Action::openingFloat:
    case CashManagementPageModel::Action::paidIn:
        break;
    }
    return CashDrawerManualMovementKind::paidIn;
}

QString successText(CashManagementPageModel::Action action) {
    switch (action) {
    case CashManagementPageModel::Action::openingFloat:
        return QStringLiteral("Kasperiode gestart.");
    case CashManagementPageModel::Action::safeDrop:
        return QStringLiteral("Afroom naar kluis vastgelegd.");
    case CashManagementPageModel::Action::paidIn:
    case CashManagementPageModel::Action::paidOut:
    case CashManagementPageModel::Action::electronicIn:
        break;
    }
    return QStringLiteral("Kasbeweging opgeslagen.");
}

// The deps reference must stay valid until the command has finished. The actor and the note are
// taken by value, so the coroutine owns them while it waits. Only the manual movements pass the
// note on.
QCoro::Task<CommandResult<QString>> sendCashCommand(PosShellDependencies& deps, CashActor actor,
                                                    CashManagementPageModel::Action action, qint64 cents,
                                                    std::optional<QString> note, bool enabled) {
    if (action == CashManagementPageModel::Action::openingFloat) {
        auto running = runStartCashDrawerSession(deps, actor, cents, enabled);
        CommandResult<QString> result = co_await running;
        co_return result;
    }
    if (action == CashManagementPageModel::Action::safeDrop) {
        auto running = runSafeDrop(deps, actor, cents, enabled);
        CommandResult<QString> result = co_await running;
        co_return result;
    }
    auto running = runCashDrawerManualMovement(deps, actor, kindOf(action), cents, std::move(note), enabled);
    CommandResult<QString> result = co_await running;
    co_return result;
}

CashActor actorOf(PosShellSession& session) {
    const VenquilUserContext& user = session.settings().userContext();
    CashActor actor;
    // A blank id counts as nobody signed in, so "  " leaves actor.userId empty. An id with text in
    // it is copied untrimmed. The owner flag below is copied in both cases.
    if (user.userId && !user.userId->trimmed().isEmpty())
        actor.userId = user.userId;
    actor.isSystemOwner = user.isSystemOwner;
    return actor;
}

} // namespace

CashManagementPageModel::CashManagementPageModel(QObject* parent) : QObject(parent) {}

void CashManagementPageModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    _context = context;
    setSession(context ? context->session() : nullptr);
}

void CashManagementPageModel::setSession(PosShellSession* session) {
    // Only a live session can count as unchanged. _session turns null by itself when its object is
    // destroyed, so a null argument may equal it while the page still has to be told; null
    // therefore goes on to the disconnect and changed().
    if (_session == session && _session)
        return;
    // Without this the settings of the former session would go on triggering changed(). On the
    // first call the connection is still empty and disconnecting it does nothing.
    QObject::disconnect(_settingsConnection);
    _session = session;
    if (_session)
        _settingsConnection = connect(&_session->settings(), &VenquilSettingsProviders::changed, this,
                                      &CashManagementPageModel::changed);
    Q_EMIT changed();
    reload();
}

bool CashManagementPageModel::moduleEnabled() const {
    return _session && _session->settings().settings().modules.cashManagementEnabled;
}

QString CashManagementPageModel::expectedBalanceText() const {
    // No snapshot reads as a zero amount here; hasSnapshot() tells that apart from a real zero
    // balance.
    return cashEuroFromCents(_snapshot ? _snapshot->expectedBalanceCents : 0);
}

QString CashManagementPageModel::sessionStartText() const {
    if (!_snapshot || !_snapshot->openedAt)
        return QString();
    return QStringLiteral("Sessie gestart: ") + cashSessionStartText(*_snapshot->openedAt);
}

QVariantList CashManagementPageModel::balances() const {
    QVariantList list;
    if (!_snapshot)
        return list;
    for (const CashDrawerBalanceView& balance : _snapshot->balances)
        list.append(QVariantMap{
            {QStringLiteral("label"),
             balance.isPhysical ? balance.label : balance.label + QStringLiteral(" (tally)")},
            {QStringLiteral("amount"), cashEuroFromCents(balance.balanceCents)},
        });
    return list;
}

bool CashManagementPageModel::showOpeningCard() const {
    // The card stays up for an open session until it has its first movement. Without a snapshot it
    // is hidden, so it does not appear during the first load or after a failed one.
    return _snapshot && (!_snapshot->hasOpenSession || _snapshot->movements.empty());
}

QString CashManagementPageModel::openingCardText() const {
    if (_snapshot && _snapshot->hasOpenSession)
        return QStringLiteral("Er is een lege sessie zonder bewegingen — vul hier openingsgeld in.");
    return QStringLiteral("Er is nog geen open kasperiode. Leg openingsgeld vast (mag € 0,00 zijn).");
}

QVariantList CashManagementPageModel::movements() const {
    QVariantList list;
    if (!_snapshot)
        return list;
    for (const CashDrawerMovementRowView& movement : _snapshot->movements)
        list.append(QVariantMap{
            {QStringLiteral("id"), movement.id},
            {QStringLiteral("title"), cashMovementTypeLabel(movement.transactionType)},
            {QStringLiteral("subtitle"), cashMovementSubtitle(movement.occurredAt, movement.note)},
            {QStringLiteral("amount"), cashEuroFromCents(movement.deltaCents)},
        });
    return list;
}

void CashManagementPageModel::reload() {
    // A QCoro task starts at once and runs on when the returned object is dropped, so nobody has
    // to wait for it.
    reloadTask();
}

QCoro::Task<void> CashManagementPageModel::reloadTask() {
    const QPointer<CashManagementPageModel> self(this);
    if (!_session)
        co_return;
    // Numbers this load so that only the newest one may write its result. With loads 1 and 2 under
    // way, load 1 comes back, finds 1 != 2 and leaves both _snapshot and _loading to load 2.
    const quint64 generation = ++_loadGeneration;
    _loading = true;
    Q_EMIT changed();
    auto loading = asOutcome(loadCashManagementSnapshot(_session->dependencies()));
    const TaskOutcome<CashDrawerManagementSnapshot> outcome = co_await guard(this, loading);
    if (!self || generation != _loadGeneration)
        co_return;
    _loading = false;
    if (outcome) {
        _snapshot = outcome.value();
        _loadError.clear();
    } else {
        // A failed load drops the old figures too, so movementsEnabled() turns false and begin()
        // accepts nothing but the opening float until a load succeeds.
        _snapshot.reset();
        _loadError = QStringLiteral("Laden mislukt: ") + outcome.errorMessage();
    }
    Q_EMIT changed();
}

// Accepts one action at a time, and an unknown name matches no row and changes nothing. The four
// movements need an open session in the snapshot; the opening float does not, since it is what
// starts one.
void CashManagementPageModel::begin(const QString& action) {
    if (!_session || _busy || _pending || !moduleEnabled())
        return;
    for (const ActionRow& row : kActions) {
        if (action != QLatin1String(row.name))
            continue;
        if (row.action != Action::openingFloat && !movementsEnabled())
            return;
        // The pending state is complete before amountWanted goes out, because a directly connected
        // handler may answer within the emit, and amountAnswered() ignores an answer when nothing
        // is pending.
        _pending = row.action;
        _pendingCents = 0;
        _waitingForNote = false;
        if (row.action == Action::openingFloat)
            Q_EMIT amountWanted(QStringLiteral("Start"), true);
        else
            Q_EMIT amountWanted(QStringLiteral("Volgende"), false);
        return;
    }
}

void CashManagementPageModel::resetPending() {
    _pending.reset();
    _pendingCents = 0;
    _waitingForNote = false;
}

void CashManagementPageModel::amountAnswered(const QVariant& cents) {
    if (!_pending || _waitingForNote)
        return;
    const Action action = *_pending;
    // An invalid or null value means the dialog was cancelled: the action is forgotten and nothing
    // is sent.
    if (!cents.isValid() || cents.isNull()) {
        resetPending();
        return;
    }
    const qint64 amount = cents.toLongLong();
    // Zero is a valid opening float, so 0 is sent here while the same 0 for paidIn is dropped
    // below. The pending state is cleared before dispatching, so a second answer finds nothing to
    // book.
    if (action == Action::openingFloat) {
        resetPending();
        if (amount >= 0)
            dispatchTask(action, amount, std::nullopt);
        return;
    }
    if (amount < 1) {
        resetPending();
        return;
    }
    const ActionRow& row = rowOf(action);
    if (!row.hint) {
        resetPending();
        dispatchTask(action, amount, std::nullopt);
        return;
    }
    // The amount is parked until the note arrives. As in begin(), the state is set before the
    // signal so that an immediate answer is accepted.
    _pendingCents = amount;
    _waitingForNote = true;
    Q_EMIT noteWanted(QString::fromUtf8(row.hint));
}

void CashManagementPageModel::noteAnswered(const QVariant& text) {
    if (!_pending || !_waitingForNote)
        return;
    const Action action = *_pending;
    // Both values are copied first because resetPending() wipes them.
    const qint64 amount = _pendingCents;
    resetPending();
    const QString note = text.isValid() && !text.isNull() ? text.toString().trimmed() : QString();
    // A note of only spaces is trimmed to empty. For paidOut that is refused and the user has to
    // start again from the button; for paidIn the movement is sent with no note at all.
    if (note.isEmpty() && rowOf(action).noteRequired) {
        showSnack(QStringLiteral("Vul in waarvoor het geld bedoeld is."));
        return;
    }
    dispatchTask(action, amount, note.isEmpty() ? std::nullopt : std::optional<QString>(note));
}

QCoro::Task<void> CashManagementPageModel::dispatchTask(Action action, qint64 cents,
                                                        std::optional<QString> note) {
    const QPointer<CashManagementPageModel> self(this);
    if (!_session || _busy)
        co_return;
    PosShellDependencies& deps = _session->dependencies();
    const CashActor actor = actorOf(*_session);
    const bool enabled = moduleEnabled();
    // Set before the first wait, so a second call that comes in while the command runs stops at
    // the check above.
    _busy = true;
    Q_EMIT changed();
    auto running = asOutcome(sendCashCommand(deps, actor, action, cents, std::move(note), enabled));
    const TaskOutcome<CommandResult<QString>> outcome = co_await guard(this, running);
    if (!self)
        co_return;
    // Cleared before the result is looked at, so a failure also frees the buttons.
    _busy = false;
    Q_EMIT changed();
    // Failure comes in two layers: the task itself may not have completed, or it completed and the
    // command was refused. Only a refusal can bring its own message for the user.
    if (!outcome) {
        showSnack(QStringLiteral("Actie mislukt"), QStringLiteral("error"));
        co_return;
    }
    if (outcome.value().isFailure()) {
        const QString message = outcome.value().error().message;
        showSnack(message.isEmpty() ? QStringLiteral("Actie mislukt") : message, QStringLiteral("error"));
        co_return;
    }
    showSnack(successText(action));
    // The snapshot is not adjusted locally; a successful booking shows up in the balances and
    // movements through this reload.
    auto reloading = reloadTask();
    co_await reloading;
}

void CashManagementPageModel::showSnack(const QString& text, const QString& kind) {
    Q_EMIT snack(text, kCashSnackMs, kind);
    if (_context)
        _context->showSnack(text, kCashSnackMs, kind);
}

} // namespace venquil
