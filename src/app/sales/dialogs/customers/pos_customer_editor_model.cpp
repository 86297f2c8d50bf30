/*
 * Holds the text controllers of the customer editor and drives its save. The constructor fills
 * them from the request; a save reads them back, compares them with that same customer to form an
 * edit, and awaits the request's save operation. _saving blocks a second save and cancelling
 * meanwhile, and _closed makes closing a one-time event. A refused or failed save leaves the
 * editor open with an error text.
 */
#include "app/sales/dialogs/customers/pos_customer_editor_model.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_form_text_controller.h"
#include "app/sales/dialogs/customers/pos_customer_dialog_rules.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

namespace venquil {

PosCustomerEditorModel::PosCustomerEditorModel(PosCustomerEditorRequest request, QObject* parent)
    : QObject(parent), _request(std::move(request)) {
    const CustomerEntry& c = _request.customer;
    _firstName = field(c.firstName);
    _lastName = field(c.lastName);
    _company = field(c.companyName);
    _phone = field(c.phone);
    _email = field(c.email);
    _street = field(c.street);
    _houseNumber = field(c.houseNumber);
    _postalCode = field(c.postalCode);
    _city = field(c.city);
    _note = field(c.note);
}

PosCustomerEditorModel::~PosCustomerEditorModel() {
    // An editor destroyed while open still emits closed(), so whoever waits for that signal is not
    // left waiting; after an earlier close this does nothing.
    close();
}

// The model owns the controller as its parent. A missing value and an empty one look the same from
// here on.
PosTextController* PosCustomerEditorModel::field(const std::optional<QString>& value) {
    auto* controller = new PosTextController(this);
    controller->setText(value.value_or(QString()));
    return controller;
}

QString PosCustomerEditorModel::title() const {
    return posCustomerEditorTitle(_request.customer);
}

QObject* PosCustomerEditorModel::firstNameInput() const {
    return _firstName;
}
QObject* PosCustomerEditorModel::lastNameInput() const {
    return _lastName;
}
QObject* PosCustomerEditorModel::companyInput() const {
    return _company;
}
QObject* PosCustomerEditorModel::phoneInput() const {
    return _phone;
}
QObject* PosCustomerEditorModel::emailInput() const {
    return _email;
}
QObject* PosCustomerEditorModel::streetInput() const {
    return _street;
}
QObject* PosCustomerEditorModel::houseNumberInput() const {
    return _houseNumber;
}
QObject* PosCustomerEditorModel::postalCodeInput() const {
    return _postalCode;
}
QObject* PosCustomerEditorModel::cityInput() const {
    return _city;
}
QObject* PosCustomerEditorModel::noteInput() const {
    return _note;
}

PosCustomerEdit PosCustomerEditorModel::typed() const {
    PosCustomerEdit texts;
    texts.firstName = _firstName->text();
    texts.lastName = _lastName->text();
    texts.companyName = _company->text();
    texts.phone = _phone->text();
    texts.email = _email->text();
    texts.street = _street->text();
    texts.houseNumber = _houseNumber->text();
    texts.postalCode = _postalCode->text();
    texts.city = _city->text();
    texts.note = _note->text();
    return texts;
}

void PosCustomerEditorModel::save() {
    if (_closed || _saving)
        return;
    // Dropping the task does not cancel it: a QCoro coroutine runs on by itself and reports
    // through the members and changed().
    [[maybe_unused]] auto saving = _save();
}

QCoro::Task<void> PosCustomerEditorModel::_save() {
    const QPointer<PosCustomerEditorModel> self(this);
    if (!_request.save)
        co_return;
    // Set before the first suspension, so a second save() already finds it.
    _saving = true;
    _errorText.clear();
    Q_EMIT changed();
    // Taken before the await, so typing during the save does not alter what is sent. This edit and
    // the copied operation live in the coroutine's frame, which keeps the lambda's references
    // valid while it waits.
    const PosCustomerEdit edit = posCustomerEditFrom(_request.customer, typed());
    const auto saveOperation = _request.save;
    auto saving = asOutcome([&saveOperation, &edit] { return saveOperation(edit); });
    const TaskOutcome<PosCustomerSaveResult> outcome = co_await guard(this, saving);
    if (!self || _closed)
        co_return;
    _saving = false;
    if (outcome && outcome.value().saved) {
        // Set before close(), so listeners to its signals can already see that the save succeeded.
        _saved = true;
        close();
        co_return;
    }
    // A refusal shows its own message when it has one; a call that failed outright has no result
    // to read and gets the general text.
    _errorText =
        outcome ? outcome.value().message.value_or(posCustomerSaveFailedText()) : posCustomerSaveFailedText();
    Q_EMIT changed();
}

void PosCustomerEditorModel::cancel() {
    if (_saving)
        return;
    close();
}

void PosCustomerEditorModel::close() {
    if (_closed)
        return;
    // Set before the signals, so a slot that calls close() again returns at once and closed() is
    // emitted only once.
    _closed = true;
    Q_EMIT changed();
    Q_EMIT closed();
}

} // namespace venquil
