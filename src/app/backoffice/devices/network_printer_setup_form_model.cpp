/*
 * Holds the values of the printer setup form, stores them after each accepted edit and runs the
 * searches for printers. A setter checks the right to change, updates _values and calls
 * wijziging(), which notifies the view and starts save(). One save runs at a time; edits made
 * meanwhile are gathered into a following one. The searches share the _discovering flag and one
 * result dialog, and closeDialog() writes the choice into the card the search was started for. The
 * coroutines hold a QPointer to the form, because it can be destroyed while they wait.
 */
#include "app/backoffice/devices/network_printer_setup_form_model.h"

#include "core/printing/system_printer_texts.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "services/printing/internal_printer_print_adapter.h"
#include "services/printing/printer_config_backup.h"
#include "services/printing/printer_discovery.h"
#include "services/printing/serial_print_adapter.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>
#include <QVariantMap>

#include <exception>

namespace venquil {

namespace printer_setup_form_detail {

// The shape of the choices in the form's pickers. An empty value stands for "no choice" and comes
// back through a setter, where noneIfEmpty() turns it into an empty optional.
QVariantMap item(const QString& value, const QString& text) {
    return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), text}};
}

std::optional<QString> noneIfEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The portal copy runs on its own: it is stored even when the form has gone meanwhile.
QCoro::Task<void> pushBackup(std::shared_ptr<PrinterConfigBackupPort> port, QString routingJson) {
    // `port` is a by-value parameter and so lives in the coroutine frame, which keeps the port
    // alive until the push ends.
    auto pushing = port->pushPrinterConfigBackup(std::move(routingJson));
    co_await pushing;
}

} // namespace printer_setup_form_detail

// _values is built from the member _model, not from the moved-from parameter, so _model has to be
// declared before _values in the class: members are initialised in declaration order, whatever the
// order of this list.
NetworkPrinterSetupFormModel::NetworkPrinterSetupFormModel(NetworkPrinterSetupLoadModel model,
                                                           PrinterSetupFormServices services, bool canManage,
                                                           QObject* parent)
    : QObject(parent), _model(std::move(model)), _services(std::move(services)),
      _values(PrinterSetupFormValues::fromModel(_model)), _canManage(canManage) {
    // A QCoro task starts at once and goes on after its Task object is dropped. The part of
    // loadStart() before its first wait therefore runs inside this constructor; the device number
    // arrives later and is announced with changed().
    [[maybe_unused]] auto starting = loadStart();
}

NetworkPrinterSetupFormModel::~NetworkPrinterSetupFormModel() = default;

void NetworkPrinterSetupFormModel::setModel(const NetworkPrinterSetupLoadModel& model) {
    // Only the load model is replaced, from which cards() takes the role labels. _values is not
    // rebuilt, so what the operator has edited stays.
    _model = model;
    Q_EMIT changed();
}

void NetworkPrinterSetupFormModel::setCanManage(bool canManage) {
    if (_canManage == canManage)
        return;
    _canManage = canManage;
    Q_EMIT changed();
}

QCoro::Task<void> NetworkPrinterSetupFormModel::loadStart() {
    const QPointer<NetworkPrinterSetupFormModel> self(this);
    if (_services.builtInPrinter)
        _builtInAvailable = _services.builtInPrinter->isAvailable();
    if (_services.serialPorts) {
        // A failing port list is logged and leaves the choices empty; the device number below is
        // still loaded.
        try {
            for (const SerialPortInfo& port : _services.serialPorts->listPorts()) {
                _serialPorts.push_back(port.name);
                _serialDescriptions.push_back(port.description);
            }
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[Printers] seriële poorten niet gelezen: ") +
                 QString::fromUtf8(error.what()));
        }
    }
    // Leaving without changed() loses nothing: up to here the code has run inside the constructor,
    // before a view could connect.
    if (!_services.database)
        co_return;
    const QString location = _services.locationId;
    // The lambda gets a copy of the location and not `this`, so the database work does not depend
    // on the form still existing.
    auto reading = asOutcome<std::exception>(_services.database->run(
        [location](AppDatabase& d) { return DeviceReceiptSequenceRepository(d).getDeviceNumber(location); }));
    const TaskOutcome<std::optional<qint64>> number = co_await guard(this, reading);
    // After the wait no member may be touched before this check.
    if (!self)
        co_return;
    if (number.ok()) {
        // Kept apart from the text field so that save() can tell whether the number was changed.
        // When loading fails it stays empty, and a valid number in the field then counts as a
        // change.
        _loadedDeviceNumber = number.value();
        // Pads to three digits: 7 is shown as 007, while 1234 stays 1234.
        if (_loadedDeviceNumber)
            _values.registerNumber = QStringLiteral("%1").arg(*_loadedDeviceNumber, 3, 10, QLatin1Char('0'));
    }
    Q_EMIT changed();
}

// The pointer leads into _values.cards. Use it at once and do not keep it across adding or
// removing a card.
PrinterSetupCard* NetworkPrinterSetupFormModel::card(int index) {
    if (index < 0 || index >= int(_values.cards.size()))
        return nullptr;
    return &_values.cards[std::size_t(index)];
}

QVariantMap NetworkPrinterSetupFormModel::systemPrinterTexts() const {
    const SystemPrinterTexts& texts = venquil::systemPrinterTexts();
    return {{QStringLiteral("pickerLabel"), texts.pickerLabel},
            {QStringLiteral("noneFound"), texts.noneFound},
            {QStringLiteral("formIntro"), texts.formIntro}};
}

QStringList NetworkPrinterSetupFormModel::windowsPrinters() const {
    return _services.windowsPrinters ? _services.windowsPrinters() : QStringList();
}

bool NetworkPrinterSetupFormModel::windowsPrintersAnswered() const {
    // Without this callback the list counts as answered, so an empty list is then reported as
    // "none found" and not as "no answer".
    return !_services.windowsPrintersAnswered || _services.windowsPrintersAnswered();
}

QString NetworkPrinterSetupFormModel::systemPrintersNote() const {
    // Has to come first: while the spooler has not answered, the list may be empty too, and the
    // form would wrongly say that no printer was found.
    if (!windowsPrintersAnswered())
        return venquil::systemPrinterTexts().noAnswer;
    return windowsPrinters().isEmpty() ? venquil::systemPrinterTexts().noneFound : QString();
}

QStringList NetworkPrinterSetupFormModel::serialPortNames() const {
    return _serialPorts;
}

QVariantList NetworkPrinterSetupFormModel::cards() const {
    // Asked once before the loop, so that the cards in one result are judged against the same list
    // and the same answer.
    const QStringList installed = windowsPrinters();
    const bool answered = windowsPrintersAnswered();
    const bool satellite = _services.isSatellite && _services.isSatellite();
    QVariantList result;
    for (int i = 0; i < cardCount(); ++i) {
        const PrinterSetupCard& c = _values.cards[std::size_t(i)];
        QVariantList segments;
        segments.push_back(
            printer_setup_form_detail::item(QStringLiteral("network"), QStringLiteral("Netwerk")));
        segments.push_back(printer_setup_form_detail::item(QStringLiteral("windows"),
                                                           venquil::systemPrinterTexts().transportLabel));
        segments.push_back(
            printer_setup_form_detail::item(QStringLiteral("serial"), QStringLiteral("Serieel")));
        // The built-in printer is offered only on a device that has one, and the route through the
        // main register only on a satellite.
        if (_builtInAvailable)
            segments.push_back(printer_setup_form_detail::item(QStringLiteral("sunmi_internal"),
                                                               QStringLiteral("Ingebouwd")));
        if (satellite)
            segments.push_back(
                printer_setup_form_detail::item(QStringLiteral("hub"), QStringLiteral("Via hoofdkassa")));
        QVariantList fallbacks{printer_setup_form_detail::item(QString(), QStringLiteral("Geen back-up"))};
        for (int j = 0; j < cardCount(); ++j) {
            if (j == i)
                continue;
            // A card is not offered as its own fallback. A card without a name is called by its
            // position: the second card, j = 1, becomes "Printer 2".
            const PrinterSetupCard& other = _values.cards[std::size_t(j)];
            const QString name = other.label.trimmed();
            fallbacks.push_back(printer_setup_form_detail::item(
                other.id, name.isEmpty() ? QStringLiteral("Printer ") + QString::number(j + 1) : name));
        }
        // A stored fallback that names the card itself or a card that no longer exists is shown as
        // "no fallback". Only the display changes; the stored id is left alone.
        const bool fallbackShown =
            c.fallbackPrinterId && *c.fallbackPrinterId != c.id && _values.indexOf(*c.fallbackPrinterId) >= 0;
        QVariantList bauds;
        for (qint64 baud : _values.baudOptions(i))
            bauds.push_back(QString::number(baud));
        bool baudOk = false;
        // The stored baud is text. " 19200 " selects 19200; text that is not a number makes the
        // picker show 9600, without changing the card.
        const qint64 baud = c.baud.trimmed().toLongLong(&baudOk);
        // The system printer choice: the listed printers; while the spooler gives no answer the stored one
        // stays offered and chosen, since nothing says it is gone.
        QStringList systemNames = installed;
        if (!answered && c.windowsPrinterName && !c.windowsPrinterName->isEmpty() &&
            !systemNames.contains(*c.windowsPrinterName))
            systemNames.push_back(*c.windowsPrinterName);
        // Role keys count from 1, so the first card, i = 0, looks up "p1". Cards beyond
        // kMaxPrinters get no label.
        const QString roleKey = QStringLiteral("p") + QString::number(i + 1);
        const std::optional<QString> roleLabel =
            i < NetworkPrinterSetup::kMaxPrinters && _model.roleLabels.contains(roleKey)
                ? std::optional<QString>(_model.roleLabels.value(roleKey))
                : std::nullopt;
        // Built anew on each call, so the view holds a copy and changes go back through the
        // setters. windowsSelection is empty when the stored name is not among the offered ones.
        // Removing needs at least two cards, which keeps one card in the form.
        result.push_back(QVariantMap{
            {QStringLiteral("id"), c.id},
            {QStringLiteral("idText"), QStringLiteral("Id: ") + c.id},
            {QStringLiteral("label"), c.label},
            {QStringLiteral("host"), c.host},
            {QStringLiteral("port"), c.port},
            {QStringLiteral("comPort"), c.comPort.trimmed()},
            {QStringLiteral("transport"), c.transport},
            {QStringLiteral("roleBadge"), PrinterSetupFormValues::roleBadgeText(i, roleLabel)},
            {QStringLiteral("segments"), segments},
            {QStringLiteral("windowsNames"), systemNames},
            {QStringLiteral("windowsSelection"),
             c.windowsPrinterName && systemNames.contains(*c.windowsPrinterName) ? *c.windowsPrinterName
                                                                                 : QString()},
            {QStringLiteral("usbText"), c.usbLabel.value_or(QStringLiteral("Nog geen USB-printer gekozen"))},
            {QStringLiteral("usbChosen"), c.usbLabel.has_value()},
            {QStringLiteral("hubRoleKey"), c.hubRoleKey.value_or(QString())},
            {QStringLiteral("fallbackItems"), fallbacks},
            {QStringLiteral("fallbackSelection"), fallbackShown ? *c.fallbackPrinterId : QString()},
            {QStringLiteral("portOptions"), _values.portOptions(i, _serialPorts)},
            {QStringLiteral("baudOptions"), bauds},
            {QStringLiteral("baudSelection"), QString::number(baudOk ? baud : 9600)},
            {QStringLiteral("removeEnabled"), _canManage && cardCount() >= 2},
        });
    }
    return result;
}

QVariantList NetworkPrinterSetupFormModel::assignmentItems() const {
    QVariantList items{printer_setup_form_detail::item(QString(), QStringLiteral("Niet ingesteld"))};
    for (const PrinterSetupCard& c : _values.cards) {
        const QString name = c.label.trimmed();
        // A card without a name is listed by its id here, not by its position as in the fallback
        // choices.
        items.push_back(printer_setup_form_detail::item(c.id, name.isEmpty() ? c.id : name));
    }
    return items;
}

QVariantList NetworkPrinterSetupFormModel::drawerItems() const {
    QVariantList items = assignmentItems();
    // Relies on assignmentItems() putting the "not set" entry first; only its text is replaced,
    // and the empty value stays.
    items[0] = printer_setup_form_detail::item(QString(), QStringLiteral("Geen kassalade"));
    return items;
}

QString NetworkPrinterSetupFormModel::statusText() const {
    // The order decides what is shown: a running save hides an older error, and an error hides an
    // earlier success. _saveError stays set while a new attempt runs and is cleared only when that
    // attempt succeeds.
    if (_saving)
        return QStringLiteral("Opslaan…");
    if (_saveError)
        return QStringLiteral("Niet opgeslagen: ") + *_saveError;
    if (_savedOnce)
        return QStringLiteral("Opgeslagen. Wijzigingen worden direct bewaard.");
    return QStringLiteral("Wijzigingen worden direct bewaard.");
}

QString NetworkPrinterSetupFormModel::dialogTitle() const {
    if (_dialogKind == QLatin1String("network"))
        return QStringLiteral("Gevonden adressen (poort 9100)");
    if (_dialogKind == QLatin1String("serial"))
        return QStringLiteral("Seriële poorten");
    if (_dialogKind == QLatin1String("usb"))
        return QStringLiteral("USB-printers");
    return QString();
}

QVariantList NetworkPrinterSetupFormModel::dialogRows() const {
    return _dialogRows;
}

// Not a plain query: a refusal also shows a notice. Call it in answer to an action of the
// operator; to enable or disable a control, read _canManage.
bool NetworkPrinterSetupFormModel::mayChange() {
    if (_canManage)
        return true;
    Q_EMIT snackShown(QString::fromUtf8(kNoRights), kNoRightsMs);
    return false;
}

void NetworkPrinterSetupFormModel::wijziging() {
    // Emitted before save() so the view shows the edit itself; save() emits again with its own
    // status or refusal.
    Q_EMIT changed();
    save();
}

void NetworkPrinterSetupFormModel::setLabel(int index, const QString& text) {
    // The right is checked before the index, so an operator without rights gets the notice in any
    // case. With an unknown index nothing changes and nothing is saved. The other card setters
    // keep this order.
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        // Stored as typed. The readers trim it, so a space in the middle of typing is not taken
        // away from the field.
        c->label = text;
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setHost(int index, const QString& text) {
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        c->host = text;
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setPort(int index, const QString& text) {
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        c->port = text;
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setComPort(int index, const QString& text) {
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        c->comPort = text;
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setBaud(int index, const QString& text) {
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        c->baud = text;
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setTransport(int index, const QString& transport) {
    // changeTransport() works by index, so card() serves only as the range check here.
    if (!mayChange() || !card(index))
        return;
    _values.changeTransport(index, transport);
    wijziging();
}

void NetworkPrinterSetupFormModel::setWindowsPrinter(int index, const QString& name) {
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        // An empty selection is stored as "no printer", not as a printer with an empty name.
        c->windowsPrinterName = printer_setup_form_detail::noneIfEmpty(name);
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setHubRole(int index, const QString& roleKey) {
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        c->hubRoleKey = printer_setup_form_detail::noneIfEmpty(roleKey);
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setFallback(int index, const QString& printerId) {
    if (!mayChange())
        return;
    if (PrinterSetupCard* c = card(index)) {
        c->fallbackPrinterId = printer_setup_form_detail::noneIfEmpty(printerId);
        wijziging();
    }
}

void NetworkPrinterSetupFormModel::setReceiptPrinter(const QString& printerId) {
    if (!mayChange())
        return;
    _values.receiptPrinterId = printer_setup_form_detail::noneIfEmpty(printerId);
    wijziging();
}

void NetworkPrinterSetupFormModel::setReportPrinter(const QString& printerId) {
    if (!mayChange())
        return;
    _values.reportPrinterId = printer_setup_form_detail::noneIfEmpty(printerId);
    wijziging();
}

void NetworkPrinterSetupFormModel::setOrderNumberTicketPrinter(const QString& printerId) {
    if (!mayChange())
        return;
    _values.orderNumberTicketPrinterId = printer_setup_form_detail::noneIfEmpty(printerId);
    wijziging();
}

void NetworkPrinterSetupFormModel::setCashDrawerPrinter(const QString& printerId) {
    if (!mayChange())
        return;
    _values.cashDrawerPrinterSlotId = printer_setup_form_detail::noneIfEmpty(printerId);
    wijziging();
}

void NetworkPrinterSetupFormModel::setPrintTable(bool on) {
    if (!mayChange())
        return;
    _values.printTable = on;
    wijziging();
}

void NetworkPrinterSetupFormModel::setRegisterNumber(const QString& text) {
    if (!mayChange())
        return;
    // The field holds the padded text; save() turns it back into a number.
    _values.registerNumber = PrinterSetupFormValues::paddedRegisterNumber(text.trimmed());
    wijziging();
}

void NetworkPrinterSetupFormModel::addPrinter() {
    if (!mayChange())
        return;
    // The id is made before it is known whether a card can be added, so _services.ids has to be
    // set. When addPrinter() returns false there is no signal and no save; removePrinter() below
    // works the same way.
    if (_values.addPrinter(NetworkPrinterSetup::newPrinterId(*_services.ids)))
        wijziging();
}

void NetworkPrinterSetupFormModel::removePrinter(int index) {
    if (!mayChange())
        return;
    if (_values.removePrinter(index))
        wijziging();
}

void NetworkPrinterSetupFormModel::retry() {
    if (!mayChange())
        return;
    // Goes straight to save(), since no value has changed.
    save();
}

void NetworkPrinterSetupFormModel::testPrint(int index) {
    const PrinterSetupCard* c = card(index);
    // Asks for no right to change, because the setup stays as it is. The target follows from the
    // card's id, so it does not depend on the card's position.
    if (c && _services.testPrint)
        _services.testPrint(NetworkPrinterMaterializer::receiptTargetId(c->id));
}

void NetworkPrinterSetupFormModel::save() {
    // A second save is not started beside the running one; only a flag is set. Three edits during
    // one save therefore lead to one further save, which holds all three.
    if (_saving) {
        _saveAgain = true;
        return;
    }
    // A refused set of values is not sent. The edits stay in the form with the reason as status,
    // and the next edit tries again.
    if (const std::optional<QString> refusal = _values.saveRefusal()) {
        _saveError = refusal;
        Q_EMIT changed();
        return;
    }
    // The request is a full copy of the form's values at this moment; later edits do not reach it
    // and go into the next save.
    PrinterSetupSaveRequest request;
    request.metadata.commandId = _services.ids->newId();
    request.metadata.sourceDeviceId = _services.deviceId;
    request.metadata.createdAt = _services.clock->nowUtc();
    request.locationId = _services.locationId;
    request.printers = _values.slots();
    request.receiptPrinterId = _values.receiptPrinterId;
    request.printOrderTicketsOnTableBooking = _values.printTable;
    request.reportPrinterId = _values.reportPrinterId;
    request.orderNumberTicketPrinterId = _values.orderNumberTicketPrinterId;
    request.cashDrawerPrinterSlotId = _values.cashDrawerPrinterSlotId;
    const std::optional<qint64> number = PrinterSetupFormValues::registerNumberOf(_values.registerNumber);
    // The number is sent only when it can be read and differs from the stored one. With 7 loaded,
    // a field that reads as 7 leaves it out of the request.
    if (number && number != _loadedDeviceNumber)
        request.registerNumber = number;
    // Set before changed() and before the coroutine starts: a slot that edits a value in answer to
    // changed() then ends up in the _saveAgain branch and does not start a second save.
    _saving = true;
    ++_savesStarted;
    Q_EMIT changed();
    [[maybe_unused]] auto saving = runSave(std::move(request));
}

QCoro::Task<void> NetworkPrinterSetupFormModel::runSave(PrinterSetupSaveRequest requestArgument) {
    const QPointer<NetworkPrinterSetupFormModel> self(this);
    const PrinterSetupSaveRequest request = requestArgument;
    // Local copies, because the form may be gone after the wait while the backup step below still
    // needs its port.
    AppDatabase* database = _services.database;
    RuntimeCommandHandler* bus = _services.bus;
    const std::shared_ptr<PrinterConfigBackupPort> backup = _services.backup;
    auto storing = asOutcome<std::exception>(
        database->run([bus, request](AppDatabase& d) { return savePrinterSetup(d, *bus, request); }));
    const TaskOutcome<PrinterSetupSaveOutcome> outcome = co_await guard(this, storing);
    // Two separate questions: ok() says that the database run itself completed, isSuccess() that
    // the command was accepted. ok() has to be tested first, since value() is meaningful only
    // then.
    const bool stored = outcome.ok() && outcome.value().result.isSuccess();
    // Stands before the check of `self` and uses only locals, so closing the form does not stop
    // it. Its result does not reach the form's status: a stored setup counts as saved whatever
    // happens to the copy.
    if (stored && backup && outcome.value().storedRoutingJson) {
        [[maybe_unused]] auto pushing =
            printer_setup_form_detail::pushBackup(backup, *outcome.value().storedRoutingJson);
    }
    if (!self)
        co_return;
    if (!outcome.ok()) {
        _saveError = QStringLiteral("Opslaan mislukt: ") + outcome.errorMessage();
    } else if (!stored) {
        const QString message = outcome.value().result.error().message;
        _saveError = message.isEmpty() ? QStringLiteral("Opslaan mislukt.") : message;
    } else {
        // The number just stored becomes the new basis for comparison, so the next save does not
        // send it again.
        if (request.registerNumber)
            _loadedDeviceNumber = request.registerNumber;
        _saveError.reset();
        _savedOnce = true;
        // _saving is still true here, so an edit made from this callback is picked up by the
        // _saveAgain step at the end.
        if (_services.onSaved)
            _services.onSaved();
    }
    // Cleared before changed(), otherwise statusText() would go on reporting a running save.
    _saving = false;
    Q_EMIT changed();
    if (stored)
        Q_EMIT saved();
    // `self` is tested again because a slot of the signals above may have destroyed the form. The
    // flag is cleared before save(), which may set it again. This also runs after a failed save,
    // so newer values get their own attempt.
    if (self && _saveAgain) {
        _saveAgain = false;
        save();
    }
}

QCoro::Task<void> NetworkPrinterSetupFormModel::scan(int index) {
    const QPointer<NetworkPrinterSetupFormModel> self(this);
    // The card is remembered by id, because cards can be added or removed during the scan and an
    // index could then point at another one. The index itself has been checked by runDiscovery().
    const QString cardId = _values.cards[std::size_t(index)].id;
    // Held here as a shared_ptr because the discovery gets a plain reference to the source; both
    // live in the coroutine frame until the scan has ended.
    const std::shared_ptr<PrinterProbeAddressSource> source =
        _services.probeAddresses ? _services.probeAddresses : std::make_shared<LocalSubnetProbeAddresses>();
    const quint16 port = _services.probePort;
    const int timeoutMs = _services.probeTimeoutMs;
    NetworkPrinterDiscovery discovery(*source, port, timeoutMs);
    auto scanning = asOutcome<std::exception>(discovery.scanLocalSubnets());
    const TaskOutcome<QStringList> found = co_await guard(this, scanning);
    if (!self)
        co_return;
    if (!found.ok()) {
        vlog(QStringLiteral("[Printers] netwerk zoeken mislukt: ") + found.errorMessage());
        // A failed scan is only logged, but the search still has to be ended, or the buttons would
        // stay blocked.
        finishSearch();
        co_return;
    }
    if (found.value().isEmpty()) {
        finishSearch();
        Q_EMIT snackShown(
            QStringLiteral(
                "Geen open poort 9100 gevonden op dit subnet. Vul handmatig een IP of hostnaam in."),
            kSearchMessageMs);
        co_return;
    }
    // A filled _dialogKind is what makes the dialog open. _discovering stays true while it is
    // shown, so no other search can overwrite its rows; closeDialog() releases it.
    _dialogKind = QStringLiteral("network");
    _dialogCardId = cardId;
    _dialogValues = found.value();
    _dialogRows.clear();
    for (const QString& address : found.value())
        _dialogRows.push_back(
            QVariantMap{{QStringLiteral("title"), address}, {QStringLiteral("subtitle"), QString()}});
    Q_EMIT changed();
}

void NetworkPrinterSetupFormModel::runDiscovery(int index) {
    if (!mayChange() || _discovering || !card(index))
        return;
    // Set before scan() is called, since the coroutine starts running within that call.
    _discovering = true;
    Q_EMIT changed();
    [[maybe_unused]] auto scanning = scan(index);
}

void NetworkPrinterSetupFormModel::runSerialDiscovery(int index) {
    if (!mayChange() || _discovering || !card(index))
        return;
    _discovering = true;
    std::vector<SerialPortInfo> ports;
    try {
        // Without a port service the list stays empty and gives the same message as a search that
        // finds nothing.
        if (_services.serialPorts)
            ports = _services.serialPorts->listPorts();
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[Printers] seriële poorten zoeken mislukt: ") + QString::fromUtf8(error.what()));
        finishSearch();
        return;
    }
    if (ports.empty()) {
        finishSearch();
        Q_EMIT snackShown(
            QStringLiteral("Geen seriële poorten gevonden. Sluit de printer (USB-)serieel aan; op "
                           "Android is mogelijk USB-permissie nodig."),
            kSearchMessageMs);
        return;
    }
    _dialogKind = QStringLiteral("serial");
    _dialogCardId = _values.cards[std::size_t(index)].id;
    _dialogRows.clear();
    _dialogValues.clear();
    for (const SerialPortInfo& port : ports) {
        // The description is what the operator reads, but the port name is the value that ends up
        // in the card. Rows and values have to stay in the same order, because closeDialog() picks
        // by row number.
        _dialogRows.push_back(QVariantMap{{QStringLiteral("title"), port.description},
                                          {QStringLiteral("subtitle"), port.name}});
        _dialogValues.push_back(port.name);
    }
    Q_EMIT changed();
}

void NetworkPrinterSetupFormModel::runUsbDiscovery(int index) {
    if (!mayChange() || _discovering || !card(index))
        return;
    _discovering = true;
    const std::vector<UsbPrinterDevice> devices =
        _services.usbPrinters ? _services.usbPrinters->listDevices() : std::vector<UsbPrinterDevice>{};
    if (devices.empty()) {
        finishSearch();
        Q_EMIT snackShown(
            QStringLiteral(
                "Geen USB-apparaten gevonden. Sluit de USB-printer aan en controleer de kabel/hub."),
            kSearchMessageMs);
        return;
    }
    _dialogKind = QStringLiteral("usb");
    _dialogCardId = _values.cards[std::size_t(index)].id;
    _dialogRows.clear();
    _dialogValues.clear();
    for (const UsbPrinterDevice& device : devices) {
        // The ids are written in decimal: vendor 1234 and product 56 read "1234:56".
        _dialogRows.push_back(
            QVariantMap{{QStringLiteral("title"), device.name},
                        {QStringLiteral("subtitle"), QString::number(device.vendorId) + QLatin1Char(':') +
                                                         QString::number(device.productId)}});
        // Keeps both lists the same length; closeDialog() treats an empty value as no choice.
        _dialogValues.push_back(QString());
    }
    Q_EMIT changed();
}

void NetworkPrinterSetupFormModel::closeDialog(int row) {
    // Closing again when no dialog is open does nothing, so a view that reports its closing twice
    // does not end a search that is still running.
    if (_dialogKind.isEmpty())
        return;
    // Kind, card and choice are read first, because the lines below clear the fields they come
    // from.
    const QString kind = _dialogKind;
    const int index = _values.indexOf(_dialogCardId);
    // A row outside the list, such as -1, means that nothing was chosen.
    const QString chosen = row >= 0 && row < _dialogValues.size() ? _dialogValues.at(row) : QString();
    _dialogKind.clear();
    _dialogCardId.clear();
    _dialogRows.clear();
    _dialogValues.clear();
    finishSearch();
    // The card may have been removed since the search began, and the right to change may have been
    // withdrawn. _canManage is read directly, so closing the dialog shows no notice about rights.
    if (chosen.isEmpty() || index < 0 || !_canManage)
        return;
    if (kind == QLatin1String("network"))
        _values.cards[std::size_t(index)].host = chosen;
    else if (kind == QLatin1String("serial"))
        _values.cards[std::size_t(index)].comPort = chosen;
    else
        return;
    wijziging();
}

// Each way out of a search has to pass here: while _discovering is true, the three search methods
// return at once.
void NetworkPrinterSetupFormModel::finishSearch() {
    _discovering = false;
    Q_EMIT changed();
}

} // namespace venquil
