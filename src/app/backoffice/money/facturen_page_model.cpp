/*
 * Drives an invoice page with a list, one selected invoice, a payment form and mailing. select()
 * clears the detail and loads the invoice, its lines and its payments; openPay() and confirmPay()
 * lead to payTask(), which books the payment and then refreshes the list and the detail. The list
 * and the detail each have a generation number, so a late answer cannot overwrite newer state. The
 * detail number changes only when the selection does, which lets the pay and mail tasks use it to
 * see whether their invoice is still the selected one.
 */
#include "app/backoffice/money/facturen_page_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/money/money_page_texts.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/domain/money/euro_bedragen.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QVariantMap>

namespace venquil {

namespace {

constexpr int kFacturenSnackMs = 4000;

} // namespace

FacturenPageModel::FacturenPageModel(QObject* parent) : QObject(parent) {}

void FacturenPageModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    _context = context;
    setSession(context ? context->session() : nullptr);
}

void FacturenPageModel::setSession(PosShellSession* session) {
    // There is no early return for an unchanged session, so the old connection has to go first;
    // otherwise setting the same session twice would make each settings change emit changed()
    // twice.
    if (_session)
        disconnect(&_session->settings(), nullptr, this, nullptr);
    _session = session;
    if (_session)
        connect(&_session->settings(), &VenquilSettingsProviders::changed, this, &FacturenPageModel::changed);
    Q_EMIT changed();
    reload();
}

VenquilInvoiceAdminService* FacturenPageModel::service() const {
    return _session ? &_session->invoiceAdmin() : nullptr;
}

QDateTime FacturenPageModel::now() const {
    // The session's clock decides what is overdue; the system clock only stands in while there is
    // no session.
    return _session ? _session->clock().nowUtc() : QDateTime::currentDateTimeUtc();
}

void FacturenPageModel::setAlleenOpen(bool alleenOpen) {
    if (_alleenOpen == alleenOpen)
        return;
    // The flag changes before the reload because reloadTask() reads it when it starts. An answer
    // still under way for the former filter is then dropped by its generation number.
    _alleenOpen = alleenOpen;
    Q_EMIT changed();
    reload();
}

QString FacturenPageModel::emptyText() const {
    return _alleenOpen ? QStringLiteral("Geen openstaande facturen.") : QStringLiteral("Nog geen facturen.");
}

QVariantList FacturenPageModel::rows() const {
    QVariantList list;
    // One moment is used for the whole list, so two rows with the same due date cannot differ
    // because time passed between them.
    const QDateTime at = now();
    for (const FactuurRegel& row : _rows) {
        const bool overdue = row.isVervallen(at);
        const InvoiceStatusChip chip = invoiceStatusChip(row.factuur.status, overdue);
        // The row shows what is still open, or the full total once nothing is. With a total of
        // 10000 cents and 2500 open it shows 2500; with 0 open it shows 10000.
        const qint64 open = row.openCents();
        list.append(QVariantMap{
            {QStringLiteral("id"), row.factuur.id},
            {QStringLiteral("title"), row.klantNaam},
            {QStringLiteral("subtitle"), invoiceDisplayNumber(row.factuur) + QStringLiteral(" · ") +
                                             invoiceDateText(row.factuur.invoiceDate)},
            {QStringLiteral("amount"), formatteerEuroUitCenten(open > 0 ? open : row.factuur.totalCents)},
            {QStringLiteral("amountError"), overdue},
            {QStringLiteral("chip"), chip.text},
            {QStringLiteral("chipError"), chip.error},
            {QStringLiteral("selected"), _selectedId && *_selectedId == row.factuur.id},
        });
    }
    return list;
}

QString FacturenPageModel::detailHeading() const {
    return _detail.invoice ? invoiceDisplayNumber(*_detail.invoice) : QString();
}

QString FacturenPageModel::detailDates() const {
    if (!_detail.invoice)
        return QString();
    return QStringLiteral("Factuurdatum ") + invoiceDateText(_detail.invoice->invoiceDate) +
           QStringLiteral(" · vervalt ") + invoiceDateText(_detail.invoice->dueDate);
}

qint64 FacturenPageModel::openCents() const {
    if (!_detail.invoice)
        return 0;
    // Never negative: a total of 10000 with 12000 paid gives 0, not -2000. The explicit qint64 is
    // needed because the literal 0 is an int and std::max wants both arguments of one type.
    return std::max<qint64>(0, _detail.invoice->totalCents - _detail.invoice->paidCents);
}

QString FacturenPageModel::totalText() const {
    return _detail.invoice ? formatteerEuroUitCenten(_detail.invoice->totalCents) : QString();
}

QString FacturenPageModel::paidText() const {
    return _detail.invoice ? formatteerEuroUitCenten(_detail.invoice->paidCents) : QString();
}

QString FacturenPageModel::openText() const {
    return _detail.invoice ? formatteerEuroUitCenten(openCents()) : QString();
}

QVariantList FacturenPageModel::lines() const {
    QVariantList list;
    for (const InvoiceLineEntry& line : _detail.lines)
        list.append(QVariantMap{
            {QStringLiteral("text"), invoiceQuantityText(line.quantity) + QStringLiteral(" x ") + line.name},
            {QStringLiteral("amount"), formatteerEuroUitCenten(line.totalCents)},
        });
    return list;
}

QVariantList FacturenPageModel::payments() const {
    QVariantList list;
    for (const InvoicePaymentEntry& payment : _detail.payments) {
        QString text = invoiceDateText(payment.receivedAt) + QStringLiteral(" · ") +
                       invoicePaymentMethodText(payment.paidVia);
        // A payment without a sync time gets an extra remark that it has not been passed on yet.
        if (!payment.syncedAt)
            text += QStringLiteral(" · nog niet doorgegeven");
        list.append(QVariantMap{
            {QStringLiteral("text"), text},
            {QStringLiteral("amount"), formatteerEuroUitCenten(payment.amountCents)},
        });
    }
    return list;
}

bool FacturenPageModel::magBoeken() const {
    return _session && _session->settings().settings().permissions.canChangeSettings;
}

// Booking needs the settings permission on top of what a reminder needs, so a user without it can
// still be offered the reminder.
bool FacturenPageModel::showPay() const {
    return magBoeken() && showReminder();
}

bool FacturenPageModel::showReminder() const {
    return _detail.invoice && isAfboekbaar(_detail.invoice->status) && openCents() > 0;
}

bool FacturenPageModel::kanMailen() const {
    const VenquilInvoiceAdminService* invoices = service();
    return invoices && invoices->kanMailen();
}

QString FacturenPageModel::payOpenText() const {
    // Uses the amount copied by openPay(), the same one payRefusal() checks against, so the text
    // and the check agree while the form is open.
    return QStringLiteral("Openstaand: ") + formatteerEuroUitCenten(_pay.openCents);
}

void FacturenPageModel::setPayAmountText(const QString& text) {
    // Stopping on equal text ends the round trip when an input field bound to this property writes
    // the same value back after changed().
    if (!_pay.open || _pay.amountText == text)
        return;
    _pay.amountText = text;
    Q_EMIT changed();
}

QString FacturenPageModel::payRefusal() const {
    // Empty means no objection, but a closed form gives empty as well. That is why confirmPay()
    // tests _pay.open separately.
    if (!_pay.open)
        return QString();
    return invoicePaymentRefusal(_pay.amountText, _pay.openCents).value_or(QString());
}

QString FacturenPageModel::payMethod() const {
    return valueName(_pay.method);
}

void FacturenPageModel::setPayMethod(const QString& method) {
    const std::optional<FactuurBetaalwijze> parsed = parseEnum<FactuurBetaalwijze>(method);
    // A name that does not parse to a payment method is ignored and the current choice stays.
    if (!_pay.open || !parsed || *parsed == _pay.method)
        return;
    _pay.method = *parsed;
    Q_EMIT changed();
}

QString FacturenPageModel::payMethodHint() const {
    return invoicePaymentMethodHint(_pay.method);
}

void FacturenPageModel::reload() {
    reloadTask();
}

QCoro::Task<void> FacturenPageModel::reloadTask() {
    const QPointer<FacturenPageModel> self(this);
    VenquilInvoiceAdminService* invoices = service();
    if (!invoices)
        co_return;
    // A second reload, for instance after a filter change, raises the number; the earlier one then
    // returns without touching the rows, the error or the loading flag.
    const quint64 generation = ++_listGeneration;
    _loading = true;
    Q_EMIT changed();
    auto listing = asOutcome(invoices->listFacturen(_alleenOpen));
    const TaskOutcome<std::vector<FactuurRegel>> outcome = co_await guard(this, listing);
    if (!self || generation != _listGeneration)
        co_return;
    _loading = false;
    if (outcome) {
        _rows = outcome.value();
        _listError.clear();
        // Read only after the list call has succeeded; a failed load leaves the former value in
        // place.
        _hoofdkassaWeg = invoices->hoofdkassaWeg();
    } else {
        _rows.clear();
        _listError = QStringLiteral("Laden mislukt: ") + outcome.errorMessage();
    }
    Q_EMIT changed();
}

void FacturenPageModel::select(const QString& invoiceId) {
    if (_selectedId && *_selectedId == invoiceId)
        return;
    _selectedId = invoiceId;
    // Raised here and in back(), not in loadDetailTask(). Selecting A gives 1 and going back gives
    // 2, so a load of A that ends afterwards sees 1 != 2 and is dropped. A refresh of the same
    // invoice keeps the number, and tasks working on that invoice remain valid.
    ++_detailGeneration;
    _detail = Detail{};
    _pay = Pay{};
    Q_EMIT changed();
    loadDetailTask();
}

void FacturenPageModel::back() {
    if (!_selectedId)
        return;
    _selectedId.reset();
    ++_detailGeneration;
    _detail = Detail{};
    _pay = Pay{};
    Q_EMIT changed();
}

QCoro::Task<void> FacturenPageModel::loadDetailTask() {
    const QPointer<FacturenPageModel> self(this);
    VenquilInvoiceAdminService* invoices = service();
    if (!invoices || !_selectedId)
        co_return;
    const quint64 generation = _detailGeneration;
    // Copied because _selectedId can change or be emptied during the waits, while all three reads
    // must concern the same invoice.
    const QString id = *_selectedId;
    _detail.loading = true;
    Q_EMIT changed();
    auto loadingInvoice = asOutcome(invoices->factuur(id));
    const TaskOutcome<std::optional<InvoiceEntry>> invoice = co_await guard(this, loadingInvoice);
    // Checked after each read, so a load whose invoice is no longer selected stops before it asks
    // for the next part.
    if (!self || generation != _detailGeneration)
        co_return;
    auto loadingLines = asOutcome(invoices->regels(id));
    const TaskOutcome<std::vector<InvoiceLineEntry>> lines = co_await guard(this, loadingLines);
    if (!self || generation != _detailGeneration)
        co_return;
    auto loadingPayments = asOutcome(invoices->ontvangsten(id));
    const TaskOutcome<std::vector<InvoicePaymentEntry>> payments = co_await guard(this, loadingPayments);
    if (!self || generation != _detailGeneration)
        co_return;
    // A refresh leaves the old invoice on screen, so the user can start a payment or mail during
    // it. Resetting the detail without keeping this flag would make that task look finished.
    const bool busy = _detail.busy;
    _detail = Detail{};
    _detail.busy = busy;
    // The three parts are shown together or not at all. When several fail, the first in reading
    // order supplies the message. A read that succeeds without finding an invoice gets its own
    // text below.
    if (!invoice || !lines || !payments) {
        const QString error =
            !invoice ? invoice.errorMessage() : (!lines ? lines.errorMessage() : payments.errorMessage());
        _detail.message = QStringLiteral("Laden mislukt: ") + error;
    } else if (!invoice.value()) {
        _detail.message = QStringLiteral("Factuur niet gevonden.");
    } else {
        _detail.invoice = invoice.value();
        _detail.lines = lines.value();
        _detail.payments = payments.value();
    }
    Q_EMIT changed();
}

void FacturenPageModel::openPay() {
    if (!showPay() || _detail.busy || _pay.open)
        return;
    _pay = Pay{};
    _pay.open = true;
    // The open amount is fixed when the form opens and also fills the input, so confirming without
    // typing pays the invoice in full.
    _pay.openCents = openCents();
    _pay.amountText = invoiceAmountInputText(_pay.openCents);
    Q_EMIT changed();
}

void FacturenPageModel::cancelPay() {
    if (!_pay.open)
        return;
    _pay = Pay{};
    Q_EMIT changed();
}

void FacturenPageModel::confirmPay() {
    if (!_pay.open || !payRefusal().isEmpty() || _detail.busy)
        return;
    // The text is converted only after payRefusal() has accepted it. Both values are taken out
    // before _pay is reset, which closes the form; the page hears of it when payTask() goes busy
    // and emits changed().
    const qint64 cents = euroTekstNaarCenten(_pay.amountText);
    const FactuurBetaalwijze method = _pay.method;
    _pay = Pay{};
    payTask(cents, method);
}

QCoro::Task<void> FacturenPageModel::payTask(qint64 cents, FactuurBetaalwijze method) {
    const QPointer<FacturenPageModel> self(this);
    VenquilInvoiceAdminService* invoices = service();
    // Checked again because this task can also be started without going through confirmPay(). With
    // a service present there is a session too, so _session can be used below without its own
    // test.
    if (!invoices || !_detail.invoice || _detail.busy)
        co_return;
    const quint64 generation = _detailGeneration;
    const QString id = _detail.invoice->id;
    _detail.busy = true;
    Q_EMIT changed();
    const bool kasbeheerAan = _session->settings().settings().modules.cashManagementEnabled;
    auto booking = asOutcome(invoices->boekOntvangst(cents, method, kasbeheerAan, id));
    const TaskOutcome<CommandResult<QString>> outcome = co_await guard(this, booking);
    // When another invoice has been selected meanwhile, busy is left alone: select() has already
    // reset it, and by now it may belong to a task of the new invoice.
    if (!self || generation != _detailGeneration)
        co_return;
    _detail.busy = false;
    Q_EMIT changed();
    // A task that did not complete and a refused booking end up in one message; only the refusal
    // can supply its own text, and an empty one falls back to the general line.
    if (!outcome || outcome.value().isFailure()) {
        const QString message = outcome ? outcome.value().error().message : QString();
        showSnack(message.isEmpty() ? QStringLiteral("Boeken mislukt.") : message, QStringLiteral("error"));
        co_return;
    }
    showSnack(QStringLiteral("Betaling van ") + formatteerEuroUitCenten(cents) + QStringLiteral(" geboekt."));
    auto listing = reloadTask();
    // The list goes first, and the selection is checked again afterwards, because loadDetailTask()
    // reads _selectedId itself and would otherwise reload whatever the user had picked in the
    // meantime.
    co_await guard(this, listing);
    if (!self || generation != _detailGeneration)
        co_return;
    auto detail = loadDetailTask();
    co_await detail;
}

void FacturenPageModel::mailInvoice() {
    mailTask(false);
}

void FacturenPageModel::mailReminder() {
    // The condition is tested here too, so a call from a button that should have been hidden sends
    // nothing. The invoice itself has no such condition and can also be mailed once it is paid.
    if (showReminder())
        mailTask(true);
}

QCoro::Task<void> FacturenPageModel::mailTask(bool herinnering) {
    const QPointer<FacturenPageModel> self(this);
    VenquilInvoiceAdminService* invoices = service();
    if (!invoices || !_detail.invoice || _detail.busy)
        co_return;
    const quint64 generation = _detailGeneration;
    const QString id = _detail.invoice->id;
    // The flag is shared with payTask(), so mailing and booking for the selected invoice exclude
    // each other.
    _detail.busy = true;
    Q_EMIT changed();
    auto sending = asOutcome(herinnering ? invoices->mailHerinnering(id) : invoices->mailFactuur(id));
    const TaskOutcome<bool> sent = co_await guard(this, sending);
    if (!self || generation != _detailGeneration)
        co_return;
    _detail.busy = false;
    Q_EMIT changed();
    // A false answer and a failed task are treated alike; the user gets the same advice for both.
    if (sent && sent.value())
        showSnack(herinnering ? QStringLiteral("Herinnering verstuurd.")
                              : QStringLiteral("Factuur verstuurd."));
    else
        showSnack(
            QStringLiteral("Versturen mislukt. Controleer de verbinding en het e-mailadres van de klant."),
            QStringLiteral("error"));
}

void FacturenPageModel::showSnack(const QString& text, const QString& kind) {
    Q_EMIT snack(text, kFacturenSnackMs, kind);
    // _context reads null when none was set or when it has been destroyed; the signal above goes
    // out either way.
    if (_context)
        _context->showSnack(text, kFacturenSnackMs, kind);
}

} // namespace venquil
