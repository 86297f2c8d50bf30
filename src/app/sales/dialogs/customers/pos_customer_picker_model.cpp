/*
 * Keeps the state behind the customer picker and runs its actions. The constructor starts a load;
 * the rows are not stored but worked out from the loaded list and the search text whenever they
 * are read, so each change of state only has to emit changed. The invokables check the state and
 * start a coroutine, which turns a failure into an outcome value and, after its await, tests
 * whether the model still exists and is open. Linking and unlinking share the busy flag and end in
 * close.
 */
#include "app/sales/dialogs/customers/pos_customer_picker_model.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_form_text_controller.h"
#include "app/sales/dialogs/customers/pos_customer_dialog_rules.h"
#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

PosCustomerPickerModel::PosCustomerPickerModel(PosCustomerPickerRequest request, QObject* parent)
    : QObject(parent), _request(std::move(request)), _search(new PosTextController(this)) {
    // Filtering happens on reading, so a keystroke needs no more than this signal to have rows and
    // emptyText worked out again.
    connect(_search, &PosTextController::textChanged, this, &PosCustomerPickerModel::changed);
    // Dropping the task does not stop the load: a QCoro coroutine starts at once and runs on
    // without its task object.
    [[maybe_unused]] auto loading = _load();
}

PosCustomerPickerModel::~PosCustomerPickerModel() {
    close();
}

QObject* PosCustomerPickerModel::searchInputObject() const {
    return _search;
}

std::vector<CustomerEntry> PosCustomerPickerModel::filtered() const {
    return posCustomerFilter(_customers, _search->text());
}

QVariantList PosCustomerPickerModel::rows() const {
    QVariantList list;
    if (_loading)
        return list;
    // A customer with id 42 gets the key klant-42. With no linked customer the comparison is false
    // for every row.
    for (const CustomerEntry& customer : filtered())
        list << QVariantMap{{QStringLiteral("key"), QStringLiteral("klant-") + customer.id},
                            {QStringLiteral("id"), customer.id},
                            {QStringLiteral("title"), customer.displayName()},
                            {QStringLiteral("subtitle"), posCustomerRowSubtitle(customer)},
                            {QStringLiteral("active"), _request.activeCustomerId == customer.id},
                            {QStringLiteral("accountSales"), customer.allowAccountSales}};
    return list;
}

QString PosCustomerPickerModel::emptyText() const {
    if (_loading || !filtered().empty())
        return QString();
    // Whether the full list is empty is passed on, which tells having no customers at all from a
    // search without a match.
    return posCustomerPickerEmptyText(_customers.empty());
}

QCoro::Task<void> PosCustomerPickerModel::_load() {
    const QPointer<PosCustomerPickerModel> self(this);
    // Without a loader the model stays in its loading state, so rows and emptyText stay empty.
    if (!_request.loadCustomers)
        co_return;
    // Copied into the coroutine frame because the lambda below refers to it, while the member goes
    // with the model.
    const auto load = _request.loadCustomers;
    auto loading = asOutcome([&load] { return load(); });
    const TaskOutcome<std::vector<CustomerEntry>> loaded = co_await guard(this, loading);
    // The model may have been destroyed or closed during the await. self is tested first, since
    // _closed can only be read on a living model.
    if (!self || _closed)
        co_return;
    // A failing load leaves the loading view; "Sluiten" still closes.
    if (!loaded) {
        vlog(QStringLiteral("[klanten] klanten laden mislukt: %1").arg(loaded.errorMessage()));
        co_return;
    }
    // A reload after an edit runs with _loading already false, so the old rows stay up until here,
    // and remain when the reload fails.
    _customers = loaded.value();
    _loading = false;
    Q_EMIT changed();
}

void PosCustomerPickerModel::select(const QString& customerId) {
    if (_closed || _busy)
        return;
    [[maybe_unused]] auto selecting = _select(customerId);
}

QCoro::Task<void> PosCustomerPickerModel::_select(QString customerId) {
    const QString id = customerId;
    const QPointer<PosCustomerPickerModel> self(this);
    // Set before the await, so a further tap on link, unlink or edit is refused until this one has
    // ended.
    _busy = true;
    Q_EMIT changed();
    const auto assign = _request.assignCustomer;
    auto assigning = asOutcome([&assign, &id] { return assign(id); });
    const TaskOutcome<void> assigned = co_await guard(this, assigning);
    if (!self || _closed)
        co_return;
    _busy = false;
    if (!assigned) {
        // The controller reports its own failures; what escaped it only ends the busy state.
        vlog(QStringLiteral("[klanten] klant koppelen mislukt: %1").arg(assigned.errorMessage()));
        Q_EMIT changed();
        co_return;
    }
    // close emits changed as well, which also announces the cleared busy flag.
    close();
}

void PosCustomerPickerModel::clearCustomer() {
    if (_closed || _busy || !showClear())
        return;
    [[maybe_unused]] auto clearing = _clear();
}

QCoro::Task<void> PosCustomerPickerModel::_clear() {
    const QPointer<PosCustomerPickerModel> self(this);
    _busy = true;
    Q_EMIT changed();
    const auto clear = _request.clearCustomer;
    auto clearing = asOutcome([&clear] { return clear(); });
    const TaskOutcome<void> cleared = co_await guard(this, clearing);
    if (!self || _closed)
        co_return;
    _busy = false;
    if (!cleared) {
        vlog(QStringLiteral("[klanten] klant ontkoppelen mislukt: %1").arg(cleared.errorMessage()));
        Q_EMIT changed();
        co_return;
    }
    close();
}

void PosCustomerPickerModel::edit(const QString& customerId) {
    if (_closed || _busy || !_request.editCustomer)
        return;
    // Looked up in the full list, so the search text plays no part; an unknown id does nothing.
    for (const CustomerEntry& customer : _customers) {
        if (customer.id == customerId) {
            [[maybe_unused]] auto editing = _edit(customer);
            return;
        }
    }
}

QCoro::Task<void> PosCustomerPickerModel::_edit(CustomerEntry customerArgument) {
    const CustomerEntry customer = customerArgument;
    const QPointer<PosCustomerPickerModel> self(this);
    const auto editCustomer = _request.editCustomer;
    auto editing = asOutcome([&editCustomer, &customer] { return editCustomer(customer); });
    const TaskOutcome<void> edited = co_await guard(this, editing);
    // The list is reloaded whatever the outcome, so a failed edit also ends with fresh rows.
    Q_UNUSED(edited);
    if (!self || _closed)
        co_return;
    auto reloading = _load();
    co_await reloading;
}

void PosCustomerPickerModel::close() {
    if (_closed)
        return;
    // Set before the signals, so a slot that calls close again returns at once and closed goes out
    // a single time.
    _closed = true;
    Q_EMIT changed();
    Q_EMIT closed();
}

} // namespace venquil
