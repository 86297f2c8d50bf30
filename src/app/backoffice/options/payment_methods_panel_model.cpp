/*
 * Drives the list of payment methods and its edit dialog, from loading to saving and deleting. A
 * load fills one shared list, from which the rows, delete buttons, drawer names and dialog options
 * are derived. Opening the dialog copies an entry out of that list; submitting turns the fields
 * into one input, closes the dialog and starts a save coroutine. Saving and deleting build a fresh
 * admin service, run it, then reload the list so the page shows stored values. Each coroutine
 * holds a weak pointer to the panel and checks it after waiting, because the panel may be
 * destroyed in between.
 */
#include "app/backoffice/options/payment_methods_panel_model.h"
#include "core/runtime/owner_guard.h"

#include "app/network/masterdata_wiring.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>

#include <exception>

namespace venquil {

namespace payment_methods_panel_detail {

// The map keys "value" and "label" are shared by all the choice lists of the dialog; an empty
// value stands for "nothing chosen" and is turned back into an absent optional by the matching
// setter.
QVariantMap option(const QString& value, const QString& label) {
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// Blank text becomes an absent value instead of an empty string: "  " gives none, " Kas " gives
// "Kas".
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// A refused command reads "Exception: " and its message; other failures their text.
QString failureText(const QString& message, bool refused) {
    return refused ? QStringLiteral("Exception: ") + message : message;
}

} // namespace payment_methods_panel_detail

// Also feeds the "Soort" column, so a kind this list doesn't know still shows up there as its raw
// code instead of as an empty cell.
QString paymentBehaviorLabel(const QString& behavior) {
    if (behavior == QLatin1String("cash"))
        return QStringLiteral("Contant");
    if (behavior == QLatin1String("electronic"))
        return QStringLiteral("Pin / kaart");
    if (behavior == QLatin1String("account"))
        return QStringLiteral("Op rekening");
    if (behavior == QLatin1String("voucher"))
        return QStringLiteral("Bon / kadobon");
    return behavior;
}

// Copies the entry and the options into the dialog, so a reload of the panel's list while the
// dialog is open cannot change or invalidate what is being edited.
PaymentMethodDialogModel::PaymentMethodDialogModel(std::optional<PaymentMethodEntry> existing,
                                                   std::vector<PaymentMethodEntry> options,
                                                   bool pinIntegrationEnabled,
                                                   std::optional<QString> currentProviderOverride,
                                                   QObject* parent)
    : QObject(parent), _existing(std::move(existing)), _options(std::move(options)),
      _pinIntegrationEnabled(pinIntegrationEnabled), _providerOverride(std::move(currentProviderOverride)) {
    // True when the id is present and is one of the drawers the dialog can show. An absent id
    // gives false, which makes the caller fall back to the default drawer.
    const auto offered = [this](const std::optional<QString>& id) {
        return id && std::any_of(_options.begin(), _options.end(),
                                 [&](const PaymentMethodEntry& o) { return o.id == *id; });
    };
    if (_existing) {
        _name = _existing->name;
        _drawerLabel = _existing->drawerLabel.value_or(QString());
        _behavior = _existing->behavior;
        _isActive = _existing->isActive;
        _allowNegative = _existing->allowNegative;
        _isQuickCheckout = _existing->isQuickCheckout;
        _opensCashDrawer = _existing->opensCashDrawer;
        _roundsToFiveCents = _existing->roundsToFiveCents;
        // The selection must match an item of the choice list. A stored id that is absent or no
        // longer among the options is replaced by the default drawer, and that default is what a
        // later save hands over while the field is shown.
        _changeDrawer = offered(_existing->changeDrawerPaymentMethodId)
                            ? _existing->changeDrawerPaymentMethodId
                            : PaymentMethodsAdminService::defaultChangeDrawerId(_options);
        // Taken over as stored, without the membership test used for the change drawer.
        _receiptDrawer = _existing->receiptDrawerPaymentMethodId;
    } else {
        // These defaults follow the initial kind of a new method. That is "electronic", so both
        // flags start off; they are computed here once and setBehavior leaves them as they are.
        _opensCashDrawer = _behavior == QLatin1String("cash");
        _roundsToFiveCents = _behavior == QLatin1String("cash");
        _changeDrawer = PaymentMethodsAdminService::defaultChangeDrawerId(_options);
    }
}

QString PaymentMethodDialogModel::title() const {
    return _existing ? QStringLiteral("Betaalwijze bewerken") : QStringLiteral("Nieuwe betaalwijze");
}

// The kind of a built-in method is fixed. The guard stands here as well as in behaviorEnabled, so
// a write from QML is ignored even if the control was left enabled.
void PaymentMethodDialogModel::setBehavior(const QString& behavior) {
    if (isBuiltIn())
        return;
    set(_behavior, behavior);
}

QVariantList PaymentMethodDialogModel::behaviorItems() const {
    QVariantList items;
    for (const char* kind : {"cash", "electronic", "account", "voucher"})
        items.push_back(payment_methods_panel_detail::option(
            QString::fromLatin1(kind), paymentBehaviorLabel(QString::fromLatin1(kind))));
    return items;
}

// Prefers the drawer label over the method name; an absent and an empty label are treated alike. A
// method "Contant" with label "Kassa 1" is offered as "Kassa 1", without a label as "Contant".
QString PaymentMethodDialogModel::optionLabel(const PaymentMethodEntry& entry) const {
    const QString label = entry.drawerLabel.value_or(QString());
    return label.isEmpty() ? entry.name : label;
}

// The first item carries the empty id, and its wording depends on the kind: for cash, no other
// drawer means change comes from the method's own balance, for other kinds that no change is
// given. Hence the property is re-read on every change, unlike the receipt drawer list.
QVariantList PaymentMethodDialogModel::changeDrawerItems() const {
    QVariantList items{payment_methods_panel_detail::option(
        QString(), _behavior == QLatin1String("cash") ? QStringLiteral("Eigen ladesaldo (zelf)")
                                                      : QStringLiteral("Geen wisselgeld"))};
    for (const PaymentMethodEntry& entry : _options)
        items.push_back(payment_methods_panel_detail::option(entry.id, optionLabel(entry)));
    return items;
}

// The empty id of the first item maps to an absent value, the reverse of what the changeDrawer
// getter does.
void PaymentMethodDialogModel::setChangeDrawer(const QString& id) {
    set(_changeDrawer, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

QVariantList PaymentMethodDialogModel::receiptDrawerItems() const {
    QVariantList items{
        payment_methods_panel_detail::option(QString(), QStringLiteral("— eigen ladesaldo —"))};
    for (const PaymentMethodEntry& entry : _options) {
        // The method being edited is left out, since its own balance is already the first item
        // with the empty id. A new method has no id yet, so nothing is skipped.
        if (_existing && entry.id == _existing->id)
            continue;
        items.push_back(payment_methods_panel_detail::option(entry.id, optionLabel(entry)));
    }
    return items;
}

void PaymentMethodDialogModel::setReceiptDrawer(const QString& id) {
    set(_receiptDrawer, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

// The values are the codes that are handed to the settings as an override; the empty one means
// that this method has none and follows the global setting. Changing a code here would stop it
// matching overrides that are already stored.
QVariantList PaymentMethodDialogModel::terminalItems() const {
    return {payment_methods_panel_detail::option(QString(),
                                                 QStringLiteral("Globale instelling (Instellingen → Pin)")),
            payment_methods_panel_detail::option(QStringLiteral("multisafepay"),
                                                 QStringLiteral("MultiSafepay (cloud)")),
            payment_methods_panel_detail::option(QStringLiteral("ccv_its"),
                                                 QStringLiteral("CCV ITS (lokaal netwerk)")),
            payment_methods_panel_detail::option(QStringLiteral("msp_app2app"),
                                                 QStringLiteral("MSP SmartPOS (zelfde apparaat)")),
            payment_methods_panel_detail::option(QStringLiteral("manual"),
                                                 QStringLiteral("Geen terminal (handmatig)"))};
}

void PaymentMethodDialogModel::setProviderOverride(const QString& code) {
    set(_providerOverride, code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

// Builds the input from the fields that apply to the chosen kind. Values of hidden fields are
// dropped here and not when the kind changes, so switching to another kind and back keeps what was
// entered. For example, an "electronic" method with allowNegative on that is switched to "voucher"
// hands over no change drawer and allowNegative false, but keeps its drawer label; "account" drops
// the label and receipt drawer as well.
std::optional<PaymentMethodEditInput> PaymentMethodDialogModel::input() const {
    const QString name = _name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    PaymentMethodEditInput input;
    // An absent id marks a new method. An existing one passes on its id along with the version
    // that was read when the dialog opened.
    input.id = _existing ? std::optional<QString>(_existing->id) : std::nullopt;
    input.name = name;
    input.behavior = _behavior;
    input.isActive = _isActive;
    input.changeDrawerPaymentMethodId = showChangeDrawer() ? _changeDrawer : std::nullopt;
    input.receiptDrawerPaymentMethodId = showDrawerFields() ? _receiptDrawer : std::nullopt;
    input.drawerLabel =
        showDrawerFields() ? payment_methods_panel_detail::trimmedOrNone(_drawerLabel) : std::nullopt;
    input.isBuiltIn = _existing && _existing->isBuiltIn;
    input.version = _existing ? _existing->version : 0;
    input.allowNegative = showAllowNegative() && _allowNegative;
    input.isQuickCheckout = _isQuickCheckout;
    input.opensCashDrawer = _opensCashDrawer;
    input.roundsToFiveCents = _roundsToFiveCents;
    return input;
}

// An absent result has two causes: the selector is hidden, or the global setting was chosen.
std::optional<QString> PaymentMethodDialogModel::providerOverrideForSave() const {
    return showTerminalSelector() ? _providerOverride : std::nullopt;
}

// Uses input() as the validity test, so the check and the data handed over cannot differ. With a
// blank name the dialog stays open and keeps its fields.
void PaymentMethodDialogModel::submit() {
    if (!input()) {
        Q_EMIT snackShown(QStringLiteral("Naam is verplicht."), 4000);
        return;
    }
    Q_EMIT submitted();
}

void PaymentMethodDialogModel::cancel() {
    Q_EMIT cancelled();
}

PaymentMethodsPanelModel::PaymentMethodsPanelModel(QObject* parent) : OptionsPanelModel(parent) {}

PaymentMethodsPanelModel::~PaymentMethodsPanelModel() = default;

// The task handle is dropped on purpose: a QCoro task starts at once and runs on without it. The
// result arrives through the members and the changed signal.
void PaymentMethodsPanelModel::sessionSet() {
    [[maybe_unused]] auto loading = reload();
}

// A user id of white space counts as no user, while the system owner passes without an id. Saving
// and deleting need this because the service is given an actor.
bool PaymentMethodsPanelModel::hasUser() const {
    const VenquilUserContext& user = session()->settings().userContext();
    return (user.userId && !user.userId->trimmed().isEmpty()) || user.isSystemOwner;
}

// Built anew for each operation, so the actor is whoever is signed in at that moment. It requires
// a session: the pointers refer to objects of the session and its dependencies, and are not owned
// here.
PaymentMethodsAdminService PaymentMethodsPanelModel::service() const {
    PosShellSession* s = session();
    PosShellDependencies& deps = s->dependencies();
    const VenquilUserContext& user = s->settings().userContext();
    PaymentMethodsAdminServiceParts parts;
    parts.database = &deps.database;
    parts.guard = deps.masterdataGuard.get();
    // Without master-data wiring there is no distribution to point at, and the service gets null.
    parts.distribution = deps.masterdata ? &deps.masterdata->distribution() : nullptr;
    parts.tenantId = deps.tenantId;
    parts.locationId = deps.locationId;
    parts.deviceId = deps.deviceId;
    parts.actorUserId = user.userId;
    parts.actorIsSystemOwner = user.isSystemOwner;
    parts.clock = &s->clock();
    parts.ids = &s->ids();
    return PaymentMethodsAdminService(std::move(parts));
}

// Emits changed twice, once to show the loading state with the old error cleared and once with the
// result. The previous list stays visible while the load runs.
QCoro::Task<void> PaymentMethodsPanelModel::reload() {
    const QPointer<PaymentMethodsPanelModel> self(this);
    _loading = true;
    _error.reset();
    Q_EMIT changed();
    // The service is a local of the coroutine, so it lives in the coroutine frame until the
    // awaited load has finished.
    PaymentMethodsAdminService admin = service();
    auto loading = asOutcome<std::exception>(admin.load());
    TaskOutcome<std::vector<PaymentMethodEntry>> loaded = co_await guard(this, loading);
    // The panel may have been destroyed during the wait; touching a member before this test would
    // be use of freed memory.
    if (!self)
        co_return;
    _loading = false;
    // A failed load sets the error and leaves the earlier methods in place.
    if (loaded.ok())
        _methods = std::move(loaded).value();
    else
        _error = loaded.errorMessage();
    Q_EMIT changed();
}

// Linear search that also matches methods marked as deleted. The pointer refers into _methods and
// is valid until the next reload replaces that list, so don't keep it across a co_await.
const PaymentMethodEntry* PaymentMethodsPanelModel::find(const QString& id) const {
    for (const PaymentMethodEntry& method : _methods) {
        if (method.id == id)
            return &method;
    }
    return nullptr;
}

// Empty when no change drawer is set, which the table shows as a dash. Because find also matches
// deleted methods, a drawer that is deleted but still in the list keeps its name here; an id the
// list doesn't hold is shown as it is.
QString PaymentMethodsPanelModel::changeDrawerLabel(const PaymentMethodEntry& method) const {
    if (!method.changeDrawerPaymentMethodId)
        return QString();
    const PaymentMethodEntry* other = find(*method.changeDrawerPaymentMethodId);
    return other ? other->name : *method.changeDrawerPaymentMethodId;
}

QVariantList PaymentMethodsPanelModel::columns() const {
    // The flex numbers are relative widths: 3, 3, 3, 3 and 1 add up to 13, so "Actief" gets 1/13
    // of the space that is shared out.
    const auto column = [](const char* label, int flex) {
        return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("flex"), flex}};
    };
    return {column("Naam", 3), column("Soort", 3), column("Ladesaldo", 3), column("Wisselgeld uit", 3),
            column("Actief", 1)};
}

QVariantList PaymentMethodsPanelModel::rows() const {
    QVariantList rows;
    for (const PaymentMethodEntry& method : _methods) {
        if (method.deletedAt)
            continue;
        const QString drawer = changeDrawerLabel(method);
        const QString label = method.drawerLabel.value_or(QString());
        // The cells must keep the order of columns(): name, kind, drawer label, change drawer,
        // active. A built-in, active cash method "Contant" without drawers gives "Contant
        // (standaard)", "Contant", "—", "—", "Ja".
        rows.push_back(QVariantMap{
            {QStringLiteral("id"), method.id},
            {QStringLiteral("cells"),
             QStringList{method.name + (method.isBuiltIn ? QStringLiteral(" (standaard)") : QString()),
                         paymentBehaviorLabel(method.behavior), label.isEmpty() ? QStringLiteral("—") : label,
                         drawer.isEmpty() ? QStringLiteral("—") : drawer,
                         method.isActive ? QStringLiteral("Ja") : QStringLiteral("Nee")}},
            {QStringLiteral("inactive"), !method.isActive},
        });
    }
    return rows;
}

// Leaves out deleted and built-in methods, and is empty without the settings right.
QVariantList PaymentMethodsPanelModel::deleteButtons() const {
    QVariantList buttons;
    if (!canManage())
        return buttons;
    for (const PaymentMethodEntry& method : _methods) {
        if (method.deletedAt || method.isBuiltIn)
            continue;
        buttons.push_back(QVariantMap{{QStringLiteral("id"), method.id},
                                      {QStringLiteral("label"), QStringLiteral("Verwijder ") + method.name}});
    }
    return buttons;
}

// The text doubles as the state of the question: it is empty when nothing is asked, and also when
// the method has vanished from the list through a reload.
QString PaymentMethodsPanelModel::deleteQuestion() const {
    const PaymentMethodEntry* method = _deleteId ? find(*_deleteId) : nullptr;
    return method ? QStringLiteral("Weet je zeker dat je \"") + method->name +
                        QStringLiteral("\" wilt verwijderen?")
                  : QString();
}

void PaymentMethodsPanelModel::openDialog(const QString& methodId) {
    // One dialog at a time: a second tap while one is open is ignored, so it can't discard what is
    // being entered.
    if (!session() || _dialog)
        return;
    if (!canManage()) {
        refuse();
        return;
    }
    const PaymentMethodEntry* existing = methodId.isEmpty() ? nullptr : find(methodId);
    // An id that is no longer in the list must not fall through, because a null entry below means
    // "create a new method".
    if (!methodId.isEmpty() && !existing)
        return;
    const VenquilSettingsProviders& settings = session()->settings();
    std::optional<QString> currentCode;
    // The overrides live in the pin settings and not in the method itself, so the current choice
    // is looked up by method id and passed separately. A new method has no id and starts without
    // one.
    if (existing && settings.pinIntegrationPrefs().paymentMethodProviderOverrides) {
        for (const auto& [id, code] : *settings.pinIntegrationPrefs().paymentMethodProviderOverrides) {
            if (id == existing->id)
                currentCode = code;
        }
    }
    _dialog = std::make_unique<PaymentMethodDialogModel>(
        existing ? std::optional<PaymentMethodEntry>(*existing) : std::nullopt,
        PaymentMethodsAdminService::changeDrawerBalanceOptions(_methods),
        settings.settings().pinIntegrationEnabled, currentCode);
    connect(_dialog.get(), &PaymentMethodDialogModel::snackShown, this,
            [this](const QString& text, int ms) { showSnack(text, ms); });
    connect(_dialog.get(), &PaymentMethodDialogModel::cancelled, this, [this] { closeDialog(); });
    // Both values are read before closeDialog, which gives up the dialog. The null test makes a
    // second submitted signal, from a dialog already closed, do nothing, so one dialog starts at
    // most one save.
    connect(_dialog.get(), &PaymentMethodDialogModel::submitted, this, [this] {
        if (!_dialog)
            return;
        const std::optional<PaymentMethodEditInput> input = _dialog->input();
        const std::optional<QString> providerCode = _dialog->providerOverrideForSave();
        closeDialog();
        if (!input)
            return;
        // Tested at submission, not at opening, since the user can change while the dialog is
        // open. The dialog is already closed here, and nothing is saved.
        if (!hasUser()) {
            showSnack(QString::fromUtf8(kNoUser), 4000);
            return;
        }
        [[maybe_unused]] auto saving = runSave(*input, providerCode);
    });
    Q_EMIT dialogChanged();
}

void PaymentMethodsPanelModel::closeDialog() {
    if (!_dialog)
        return;
    // Runs inside a signal emitted by the dialog itself, so deleting it directly would destroy the
    // sender while its own method is still on the stack. Releasing first makes dialog() return
    // null at once, before dialogChanged tells QML to let go of it.
    _dialog.release()->deleteLater();
    Q_EMIT dialogChanged();
}

// Saves in a fixed order: the method, then its terminal override, then a reload. The override
// needs the id that the first step returns, which for a new method isn't known earlier.
QCoro::Task<void> PaymentMethodsPanelModel::runSave(PaymentMethodEditInput inputArgument,
                                                    std::optional<QString> overrideArgument) {
    const QPointer<PaymentMethodsPanelModel> self(this);
    const PaymentMethodEditInput input = inputArgument;
    const std::optional<QString> providerOverride = overrideArgument;
    PaymentMethodsAdminService admin = service();
    auto saving = asOutcome<std::exception>(admin.save(input));
    const TaskOutcome<QString> saved = co_await guard(this, saving);
    if (!self)
        co_return;
    // Stops before the override is touched and without a reload, since the list is unchanged. A
    // refusal by the service gets the "Exception: " prefix, other failures don't.
    if (!saved.ok()) {
        showSnack(payment_methods_panel_detail::failureText(saved.errorMessage(),
                                                            saved.holds<PaymentMethodsAdminError>()),
                  4000);
        Q_EMIT operationFinished();
        co_return;
    }
    // The setting is read again here and not taken from the dialog. An absent override is passed
    // on too, so that choosing the global setting reaches the settings.
    if (session()->settings().settings().pinIntegrationEnabled &&
        input.behavior == QLatin1String("electronic")) {
        auto storing = asOutcome<std::exception>(
            session()->settingsMutation().setPaymentMethodProviderOverride(saved.value(), providerOverride));
        const TaskOutcome<void> stored = co_await guard(this, storing);
        if (!self)
            co_return;
        if (!stored.ok()) {
            // The method itself is already stored at this point, so the list is reloaded even
            // though the message reports a failure.
            showSnack(stored.errorMessage(), 4000);
            auto again = reload();
            co_await guard(this, again);
            Q_EMIT operationFinished();
            co_return;
        }
    }
    // The reload comes before the success message, so the list is up to date when the message
    // appears.
    auto reloading = reload();
    co_await guard(this, reloading);
    if (!self)
        co_return;
    showSnack(QStringLiteral("Betaalwijze opgeslagen."), 4000);
    Q_EMIT operationFinished();
}

void PaymentMethodsPanelModel::confirmDelete(const QString& methodId) {
    if (!canManage()) {
        refuse();
        return;
    }
    if (!find(methodId))
        return;
    // Stores the id and not a pointer, because a reload between question and answer replaces the
    // list.
    _deleteId = methodId;
    Q_EMIT changed();
}

void PaymentMethodsPanelModel::answerDelete(bool yes) {
    // The id is copied first, as the reset closes the question for either answer. The method is
    // then looked up again, so a "yes" for a method that has gone in the meantime does nothing.
    const std::optional<QString> id = _deleteId;
    _deleteId.reset();
    Q_EMIT changed();
    const PaymentMethodEntry* method = id ? find(*id) : nullptr;
    if (!yes || !method)
        return;
    if (!hasUser()) {
        showSnack(QString::fromUtf8(kNoUser), 4000);
        return;
    }
    [[maybe_unused]] auto deleting = runDelete(*method);
}

// Takes the entry by value: the reload at the end replaces the list it was found in.
QCoro::Task<void> PaymentMethodsPanelModel::runDelete(PaymentMethodEntry methodArgument) {
    const QPointer<PaymentMethodsPanelModel> self(this);
    const PaymentMethodEntry method = methodArgument;
    PaymentMethodsAdminService admin = service();
    auto deleting = asOutcome<std::exception>(admin.softDelete(method));
    const TaskOutcome<void> deleted = co_await guard(this, deleting);
    if (!self)
        co_return;
    // A failure is reported by a message and leaves the list alone. On success the row
    // disappearing after the reload is the feedback.
    if (!deleted.ok()) {
        showSnack(payment_methods_panel_detail::failureText(deleted.errorMessage(),
                                                            deleted.holds<PaymentMethodsAdminError>()),
                  4000);
    } else {
        auto reloading = reload();
        co_await guard(this, reloading);
    }
    if (self)
        Q_EMIT operationFinished();
}

} // namespace venquil
