/*
 * Loads the customer list and lets one customer at a time be edited, created or deleted through
 * the session's service. Choosing a customer copies the entry into _editing, and resetEditor()
 * turns it into the text map that QML edits through setField(). saveTask() turns the texts back
 * into typed fields; after a successful save or delete, reloadTask() fetches the list again and
 * brings the editor in line with it. Two counters guard the waits: _listGeneration for the list,
 * _editor for the form. After a service call, a task tests whether the object still exists, then
 * whether its number is still current.
 */
#include "app/backoffice/money/klanten_page_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/money/money_page_texts.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/domain/catalogue/allergen_catalog.h"
#include "core/domain/money/euro_bedragen.h"
#include "services/backoffice/venquil_customer_admin_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <array>

namespace venquil {

namespace {

constexpr int kKlantenSnackMs = 4000;

// The editor's text fields, with the stored value each starts from.
struct TextField {
    // Key in _fields, used by QML and again as a literal in saveTask(). Both spellings must match:
    // an unknown key reads as empty there, which on an update clears the stored text.
    const char* name;
    std::optional<QString> CustomerEntry::*member;
};
// Only plain optional texts fit this table. Allergens, payment term and credit limit need
// converting, so resetEditor() adds those keys itself.
constexpr std::array kTextFields{
    TextField{"firstName", &CustomerEntry::firstName},
    TextField{"lastName", &CustomerEntry::lastName},
    TextField{"company", &CustomerEntry::companyName},
    TextField{"email", &CustomerEntry::email},
    TextField{"phone", &CustomerEntry::phone},
    TextField{"street", &CustomerEntry::street},
    TextField{"houseNumber", &CustomerEntry::houseNumber},
    TextField{"postalCode", &CustomerEntry::postalCode},
    TextField{"city", &CustomerEntry::city},
    TextField{"note", &CustomerEntry::note},
    TextField{"invoiceEmail", &CustomerEntry::invoiceEmail},
};

// Call only for a failed outcome. If the task itself succeeded, the outcome holds a refused
// command and the message comes from there; otherwise it comes from the task.
QString customerFailureText(const QString& prefix, const TaskOutcome<CommandResult<QString>>& outcome) {
    const QString message = outcome ? outcome.value().error().message : outcome.errorMessage();
    return prefix + (message.isEmpty() ? QStringLiteral("Onbekende fout.") : message);
}

} // namespace

KlantenPageModel::KlantenPageModel(QObject* parent) : QObject(parent) {
    // Fills _fields with its keys from the start; setField() refuses a key that isn't in the map.
    resetEditor();
}

void KlantenPageModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    _context = context;
    setSession(context ? context->session() : nullptr);
}

void KlantenPageModel::setSession(PosShellSession* session) {
    // The old session's settings must be let go first: otherwise they would go on triggering
    // changed, and setting the same session twice would connect twice.
    if (_session)
        disconnect(&_session->settings(), nullptr, this, nullptr);
    _session = session;
    // magBewerken() reads the permission live, so a change of settings has to reach QML as a
    // change here.
    if (_session)
        connect(&_session->settings(), &VenquilSettingsProviders::changed, this, &KlantenPageModel::changed);
    Q_EMIT changed();
    reload();
}

VenquilCustomerAdminService* KlantenPageModel::service() const {
    return _session ? &_session->customerAdmin() : nullptr;
}

bool KlantenPageModel::magBewerken() const {
    return _session && _session->settings().settings().permissions.canChangeSettings;
}

QVariantList KlantenPageModel::rows() const {
    QVariantList list;
    for (const CustomerEntry& customer : _customers)
        list.append(QVariantMap{
            {QStringLiteral("id"), customer.id},
            {QStringLiteral("title"), customer.displayName()},
            {QStringLiteral("subtitle"), customerListSubtitle(customer)},
            {QStringLiteral("selected"), _selectedId && *_selectedId == customer.id},
        });
    return list;
}

QString KlantenPageModel::heading() const {
    return customerEditorHeading(_nieuw ? std::nullopt : _editing);
}

QString KlantenPageModel::confirmDeleteText() const {
    return _editing ? QStringLiteral("Weet je zeker dat je ") + _editing->displayName() +
                          QStringLiteral(" verwijdert?")
                    : QString();
}

void KlantenPageModel::resetEditor() {
    // Makes a running save or delete see a different number after its wait and stop. It then
    // returns without clearing _busy, so that is done here.
    ++_editor;
    _busy = false;
    _confirmDelete = false;
    _fields.clear();
    const std::optional<CustomerEntry> customer = _nieuw ? std::nullopt : _editing;
    for (const TextField& field : kTextFields)
        _fields.insert(QString::fromLatin1(field.name),
                       customer ? ((*customer).*(field.member)).value_or(QString()) : QString());
    const AllergenCustomerField allergens =
        AllergenCatalog::parseCustomerField(customer ? customer->allergens : std::nullopt);
    _codes = allergens.codes;
    _fields.insert(QStringLiteral("allergens"), allergens.note);
    _fields.insert(QStringLiteral("paymentTermDays"),
                   customerPaymentTermText(customer ? customer->defaultPaymentTermDays : std::nullopt));
    _fields.insert(QStringLiteral("creditLimit"),
                   customerCreditLimitText(customer ? customer->creditLimitCents : std::nullopt));
    _allowAccountSales = customer && customer->allowAccountSales;
}

void KlantenPageModel::setField(const QString& name, const QString& value) {
    // An equal value is ignored, so a text box that writes back what it just received doesn't set
    // off another round of changed.
    if (!editable() || !_fields.contains(name) || _fields.value(name).toString() == value)
        return;
    _fields.insert(name, value);
    Q_EMIT changed();
}

void KlantenPageModel::setAllergenCodes(const QStringList& codes) {
    // Sorted before comparing, so the same codes in another order don't count as a change.
    const QStringList sorted = AllergenCatalog::sortCodes(codes);
    if (!editable() || sorted == _codes)
        return;
    _codes = sorted;
    Q_EMIT changed();
}

void KlantenPageModel::setAllowAccountSales(bool allow) {
    if (!editable() || allow == _allowAccountSales)
        return;
    _allowAccountSales = allow;
    Q_EMIT changed();
}

std::optional<QString> KlantenPageModel::fieldValue(const QString& name) const {
    const QString trimmed = _fields.value(name).toString().trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void KlantenPageModel::reload() {
    reloadTask();
}

QCoro::Task<void> KlantenPageModel::reloadTask() {
    const QPointer<KlantenPageModel> self(this);
    VenquilCustomerAdminService* customers = service();
    if (!customers)
        co_return;
    // With two reloads under way the first holds 1 and the second 2. If answer 1 comes in, 1
    // differs from 2 and it is dropped, and _loading stays true until answer 2.
    const quint64 generation = ++_listGeneration;
    _loading = true;
    Q_EMIT changed();
    auto listing = asOutcome(customers->listCustomers());
    const TaskOutcome<std::vector<CustomerEntry>> outcome = co_await guard(this, listing);
    if (!self || generation != _listGeneration)
        co_return;
    _loading = false;
    // A failed load leaves the earlier customers and the open editor as they were.
    if (!outcome) {
        _listError = QStringLiteral("Fout: ") + outcome.errorMessage();
        Q_EMIT changed();
        co_return;
    }
    _listError.clear();
    _loaded = true;
    _customers = outcome.value();
    // The open editor follows the stored copy (a new version after a save); it closes when the customer
    // is gone.
    if (_selectedId && !_nieuw) {
        std::optional<CustomerEntry> found;
        for (const CustomerEntry& customer : _customers)
            if (customer.id == *_selectedId)
                found = customer;
        // The whole entry is compared. An unchanged customer keeps the text typed so far; a
        // changed or vanished one rebuilds the form, which discards it.
        if (found != _editing) {
            _editing = found;
            resetEditor();
        }
    }
    Q_EMIT changed();
}

void KlantenPageModel::newCustomer() {
    if (!magBewerken())
        return;
    _nieuw = true;
    _selectedId.reset();
    _editing.reset();
    resetEditor();
    Q_EMIT changed();
}

void KlantenPageModel::select(const QString& customerId) {
    // Choosing the open customer again must not rebuild the form, since that would lose typed
    // text.
    if (!_nieuw && _selectedId && *_selectedId == customerId)
        return;
    _nieuw = false;
    _selectedId = customerId;
    _editing.reset();
    // An id that isn't in the list leaves _editing empty: detailOpen() is true but editorShown()
    // false, until a reload finds the customer.
    for (const CustomerEntry& customer : _customers)
        if (customer.id == customerId)
            _editing = customer;
    resetEditor();
    Q_EMIT changed();
}

// Also works during a save or delete, unlike cancel(). The request isn't stopped; its answer just
// meets a newer _editor number and is ignored.
void KlantenPageModel::back() {
    _nieuw = false;
    _selectedId.reset();
    _editing.reset();
    resetEditor();
    Q_EMIT changed();
}

void KlantenPageModel::cancel() {
    if (_busy)
        return;
    back();
}

void KlantenPageModel::save() {
    saveTask();
}

QCoro::Task<void> KlantenPageModel::saveTask() {
    const QPointer<KlantenPageModel> self(this);
    VenquilCustomerAdminService* customers = service();
    if (!customers || !editable())
        co_return;
    const quint64 editor = _editor;
    const bool creating = _nieuw;
    // From here editable() is false, which blocks a second save and keeps the fields fixed.
    _busy = true;
    Q_EMIT changed();

    const std::optional<QString> allergens =
        AllergenCatalog::formatCustomerField(_codes, _fields.value(QStringLiteral("allergens")).toString());
    // Text that isn't a whole number converts to 0, and 0 or less means no term: "14" stores 14,
    // an empty field nothing.
    const qint64 term = _fields.value(QStringLiteral("paymentTermDays")).toString().trimmed().toLongLong();
    const std::optional<qint64> paymentTerm = term > 0 ? std::optional<qint64>(term) : std::nullopt;
    const qint64 limit = euroTekstNaarCenten(_fields.value(QStringLiteral("creditLimit")).toString());
    const std::optional<qint64> creditLimit = limit >= 1 ? std::optional<qint64>(limit) : std::nullopt;

    TaskOutcome<CommandResult<QString>> outcome =
        TaskOutcome<CommandResult<QString>>::success(CommandResult<QString>::success(QString()));
    if (creating) {
        CustomerCreateFields fields;
        fields.allergens = allergens;
        fields.allowAccountSales = _allowAccountSales;
        fields.city = fieldValue(QStringLiteral("city"));
        fields.companyName = fieldValue(QStringLiteral("company"));
        fields.creditLimitCents = creditLimit;
        fields.defaultPaymentTermDays = paymentTerm;
        fields.email = fieldValue(QStringLiteral("email"));
        fields.firstName = fieldValue(QStringLiteral("firstName"));
        fields.houseNumber = fieldValue(QStringLiteral("houseNumber"));
        fields.invoiceEmail = fieldValue(QStringLiteral("invoiceEmail"));
        fields.lastName = fieldValue(QStringLiteral("lastName"));
        fields.note = fieldValue(QStringLiteral("note"));
        fields.phone = fieldValue(QStringLiteral("phone"));
        fields.postalCode = fieldValue(QStringLiteral("postalCode"));
        fields.street = fieldValue(QStringLiteral("street"));
        auto running = asOutcome(customers->createCustomer(fields));
        outcome = co_await guard(this, running);
    } else {
        // editable() already asked for an entry, but handlers of changed ran since then and may
        // have called back().
        if (!_editing) {
            _busy = false;
            Q_EMIT changed();
            co_return;
        }
        // An emptied field clears the stored text; an empty credit limit or payment term stores none.
        const auto text = [this](const char* name) {
            return CustomerFieldUpdate<QString>::fromOptional(fieldValue(QString::fromLatin1(name)));
        };
        CustomerUpdateFields fields;
        fields.allergens = CustomerFieldUpdate<QString>::fromOptional(allergens);
        fields.allowAccountSales = _allowAccountSales;
        fields.city = text("city");
        fields.companyName = text("company");
        fields.creditLimitCents = CustomerFieldUpdate<qint64>::fromOptional(creditLimit);
        fields.defaultPaymentTermDays = CustomerFieldUpdate<qint64>::fromOptional(paymentTerm);
        fields.email = text("email");
        fields.firstName = text("firstName");
        fields.houseNumber = text("houseNumber");
        fields.invoiceEmail = text("invoiceEmail");
        fields.lastName = text("lastName");
        fields.note = text("note");
        fields.phone = text("phone");
        fields.postalCode = text("postalCode");
        fields.street = text("street");
        auto running = asOutcome(customers->updateCustomer(*_editing, fields));
        outcome = co_await guard(this, running);
    }
    // The order matters: _editor may only be read once self shows that the object still exists.
    if (!self || editor != _editor)
        co_return;
    _busy = false;
    Q_EMIT changed();
    // value() may be read only if the task succeeded, so !outcome comes first. On failure the form
    // keeps the typed text for another try.
    if (!outcome || outcome.value().isFailure()) {
        showSnack(customerFailureText(QStringLiteral("Opslaan mislukt: "), outcome), QStringLiteral("error"));
        co_return;
    }
    showSnack(creating ? QStringLiteral("Klant aangemaakt.") : QStringLiteral("Klant opgeslagen."));
    auto reloading = reloadTask();
    co_await guard(this, reloading);
    if (!self)
        co_return;
    // reloadTask() leaves a new-customer form alone, so it is closed here. The number check spares
    // a second new form opened during the reload.
    if (creating && _nieuw && editor == _editor)
        back();
}

void KlantenPageModel::askDelete() {
    if (!_editing || _nieuw || !editable())
        return;
    _confirmDelete = true;
    Q_EMIT changed();
}

void KlantenPageModel::answerDelete(bool confirmed) {
    if (!_confirmDelete)
        return;
    // Cleared before acting, so a second answer to the same question does nothing.
    _confirmDelete = false;
    Q_EMIT changed();
    if (confirmed)
        deleteTask();
}

QCoro::Task<void> KlantenPageModel::deleteTask() {
    const QPointer<KlantenPageModel> self(this);
    VenquilCustomerAdminService* customers = service();
    if (!customers || !_editing || _nieuw || !editable())
        co_return;
    const quint64 editor = _editor;
    _busy = true;
    Q_EMIT changed();
    auto deleting = asOutcome(customers->deleteCustomer(*_editing));
    const TaskOutcome<CommandResult<QString>> outcome = co_await guard(this, deleting);
    if (!self || editor != _editor)
        co_return;
    _busy = false;
    Q_EMIT changed();
    if (!outcome || outcome.value().isFailure()) {
        showSnack(customerFailureText(QStringLiteral("Verwijderen mislukt: "), outcome),
                  QStringLiteral("error"));
        co_return;
    }
    // Once the list comes back without the customer, reloadTask() empties _editing and the editor
    // closes.
    auto reloading = reloadTask();
    co_await reloading;
}

void KlantenPageModel::showSnack(const QString& text, const QString& kind) {
    Q_EMIT snack(text, kKlantenSnackMs, kind);
    if (_context)
        _context->showSnack(text, kKlantenSnackMs, kind);
}

} // namespace venquil
