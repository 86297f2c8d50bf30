/*
 * Walks a receipt-linked return through the steps search, kiezen and select, and ends it through
 * close(). Typed text collects in _bonnummer; search() and kies() both lead to _toon(), which runs
 * the given fetch and turns its result into the next step or an error text. An accepted receipt
 * fills _retourable, _checked and _returned, three lists that share one index, and _confirm()
 * builds its request from them. _busy and _processing keep a second fetch or confirmation from
 * starting while one runs.
 */
#include "app/sales/dialogs/returns/pos_linked_retour_sheet_model.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_form_text_controller.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/use_cases/sales/returns/linked_retour_line_rules.h"
#include "services/runtime/task_outcome.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>

namespace venquil {

namespace pos_linked_retour_sheet_model_detail {

// Hands the key presses that reach a window to the sheet; a taken key goes no further. Only windows: the
// window passes the key on to its items, which would otherwise count it twice.
class RetourSheetKeyFilter final : public QObject {
public:
    explicit RetourSheetKeyFilter(PosLinkedRetourSheetModel& sheet) : QObject(nullptr), _sheet(&sheet) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!_sheet || event->type() != QEvent::KeyPress || !watched || !watched->isWindowType())
            return false;
        // The type test above makes this cast valid, since Qt delivers a KeyPress as a QKeyEvent.
        return _sheet->fysiekeToets(static_cast<const QKeyEvent&>(*event));
    }

private:
    // Turns null when the sheet is destroyed, so the filter then lets keys pass instead of calling
    // a dead object.
    QPointer<PosLinkedRetourSheetModel> _sheet;
};

} // namespace pos_linked_retour_sheet_model_detail

PosLinkedRetourSheetModel::PosLinkedRetourSheetModel(Fetch lookup, Fetch choose, Confirm confirm,
                                                     QObject* parent)
    : QObject(parent), _lookup(std::move(lookup)), _choose(std::move(choose)),
      _confirmOperation(std::move(confirm)), _reason(new PosTextController(this)) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Made without a parent, so the destructor has to delete it. Without an application object
        // there is nothing to install it on and _keyFilter stays null.
        _keyFilter = new pos_linked_retour_sheet_model_detail::RetourSheetKeyFilter(*this);
        app->installEventFilter(_keyFilter);
    }
}

PosLinkedRetourSheetModel::~PosLinkedRetourSheetModel() {
    // Whoever waits for the sheet goes on when it goes without closing (with its page).
    close(std::nullopt);
    // The filter is taken out of the application before it is deleted; when the application object
    // is already gone, only the delete is left to do.
    if (_keyFilter) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(_keyFilter);
        delete _keyFilter;
    }
}

QString PosLinkedRetourSheetModel::stepName() const {
    switch (_step) {
    case Step::search:
        return QStringLiteral("search");
    case Step::kiezen:
        return QStringLiteral("kiezen");
    case Step::select:
        return QStringLiteral("select");
    }
    // Reached only when _step holds a value outside the three enumerators; the function still has
    // to return something.
    return QStringLiteral("search");
}

void PosLinkedRetourSheetModel::setBonnummer(const QString& text) {
    if (text == _bonnummer)
        return;
    _bonnummer = text;
    // A changed text ends the selected state. The early return above leaves that state alone when
    // the text is equal, which fysiekeToets() has to allow for.
    _numberSelected = false;
    Q_EMIT changed();
}

QString PosLinkedRetourSheetModel::searchButtonText() const {
    return _busy ? QStringLiteral("Zoeken…") : QStringLiteral("Bon zoeken");
}

QVariantList PosLinkedRetourSheetModel::candidates() const {
    QVariantList list;
    for (const LinkedRetourKandidaat& candidate : _candidates)
        list << QVariantMap{{QStringLiteral("key"), QStringLiteral("retour-kandidaat-") + candidate.saleId},
                            {QStringLiteral("saleId"), candidate.saleId},
                            {QStringLiteral("titel"), linkedRetourKandidaatTitel(candidate)},
                            {QStringLiteral("onderregel"), linkedRetourKandidaatOnderregel(candidate)}};
    return list;
}

QString PosLinkedRetourSheetModel::headerTitle() const {
    if (!_result || !_result->sale)
        return QString();
    return linkedRetourKopTitel(*_result->sale, _result->otherRegisterName);
}

QString PosLinkedRetourSheetModel::receiptTitle() const {
    return _result && _result->sale ? linkedRetourBonTitel(*_result->sale) : QString();
}

QString PosLinkedRetourSheetModel::receiptDate() const {
    return _result && _result->sale ? linkedRetourDatum(_result->sale->createdAt) : QString();
}

QString PosLinkedRetourSheetModel::paymentLine() const {
    return _result ? linkedRetourBetaalRegel(_result->salePayments) : QString();
}

QString PosLinkedRetourSheetModel::totalText() const {
    return _result && _result->sale ? formatEuroNl(_result->sale->totalCents) : QString();
}

// The index in each map is the position in _retourable, which is also what setChecked() takes. The
// amount is worked out with all sale lines at hand, not from the row's line alone.
QVariantList PosLinkedRetourSheetModel::rows() const {
    QVariantList list;
    if (!_result)
        return list;
    for (std::size_t i = 0; i < _retourable.size(); ++i) {
        const SaleLineEntry& line = _retourable[i];
        list << QVariantMap{
            {QStringLiteral("key"), QStringLiteral("retour-regel-") + line.id},
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("name"), line.name},
            {QStringLiteral("detail"),
             returned(i) ? linkedRetourAlTeruggeboektDetail() : linkedRetourRegelDetail(line)},
            {QStringLiteral("amount"), formatEuroNl(linkedRetourTerugTeGevenCents(_result->saleLines, line))},
            {QStringLiteral("checked"), i < std::size_t(_checked.size()) && _checked[qsizetype(i)]},
            {QStringLiteral("returned"), returned(i)}};
    }
    return list;
}

bool PosLinkedRetourSheetModel::hasSelection() const {
    return _checked.contains(true);
}

QString PosLinkedRetourSheetModel::confirmButtonText() const {
    return _processing ? QStringLiteral("Verwerken…") : QStringLiteral("Retour bevestigen");
}

bool PosLinkedRetourSheetModel::hasMspOriginal() const {
    return _result && linkedRetourHeeftPinOrigineel(*_result);
}

bool PosLinkedRetourSheetModel::showPinTile() const {
    // hasMspOriginal() is false without a result, so _result is read here only when it is set.
    return hasMspOriginal() && _result->cardRefundAvailable;
}

QObject* PosLinkedRetourSheetModel::reasonInputObject() const {
    return _reason;
}

void PosLinkedRetourSheetModel::search() {
    if (_closed || _busy)
        return;
    // The task object is dropped on purpose: a QCoro task runs at once up to its first wait and
    // then carries on by itself. A lookup that has to wait has therefore set _busy before a second
    // tap can come in.
    [[maybe_unused]] auto searching = _search();
}

QCoro::Task<void> PosLinkedRetourSheetModel::_search() {
    // The number is checked and looked up without surrounding spaces, while _bonnummer keeps the
    // text as typed. A refused number never reaches the lookup.
    const QString typed = _bonnummer.trimmed();
    if (const std::optional<QString> refusal = linkedRetourBonnummerWeigering(typed)) {
        _searchError = refusal;
        Q_EMIT changed();
        co_return;
    }
    auto showing = _toon(_lookup, typed);
    co_await showing;
}

void PosLinkedRetourSheetModel::kies(const QString& saleId) {
    if (_closed || _busy)
        return;
    [[maybe_unused]] auto choosing = _kies(saleId);
}

// Fetches by sale id through _choose instead of by number. The result passes the same checks as a
// search, so a chosen receipt can still be refused and lead back to the search step.
QCoro::Task<void> PosLinkedRetourSheetModel::_kies(QString saleId) {
    const QString id = saleId;
    auto showing = _toon(_choose, id);
    co_await showing;
}

// Runs one fetch and moves the sheet by its result: candidates lead to kiezen, a missing or
// blocked sale to search with a text, and an accepted sale to select. A fetch that fails sets only
// the error and keeps the step, so a choice can be tried again from kiezen.
QCoro::Task<void> PosLinkedRetourSheetModel::_toon(Fetch fetchArgument, QString argumentText) {
    const Fetch fetch = fetchArgument;
    const QString argument = argumentText;
    const QPointer<PosLinkedRetourSheetModel> self(this);
    _busy = true;
    _searchError.reset();
    Q_EMIT changed();
    // The lambda holds references, so fetch and argument are locals of this coroutine, whose frame
    // keeps them alive during the wait.
    auto fetching = asOutcome([&fetch, &argument] { return fetch(argument); });
    const TaskOutcome<LinkedRetourLookupResult> outcome = co_await guard(this, fetching);
    // The sheet may be destroyed during the wait. The pointer is tested first, because reading
    // _closed from a destroyed object would touch freed memory.
    if (!self || _closed)
        co_return;
    _busy = false;
    if (!outcome) {
        _searchError = QStringLiteral("Fout bij ophalen bon. Probeer opnieuw.");
        Q_EMIT changed();
        co_return;
    }
    const LinkedRetourLookupResult& result = outcome.value();
    // Tested before the missing sale, so a result that asks for a choice is not reported as a
    // receipt that was not found.
    if (result.moetKiezen()) {
        _candidates = result.candidates;
        _step = Step::kiezen;
    } else if (!result.sale) {
        _searchError = result.message.value_or(QStringLiteral("Bon niet gevonden."));
        _step = Step::search;
    } else if (const std::optional<QString> blocked = retourOpBonBlokkade(*result.sale)) {
        _searchError = blocked;
        _step = Step::search;
    } else {
        _result = result;
        // showPinTile() reads _result, so the refund can be preset only after the assignment
        // above.
        const bool card = showPinTile();
        _refundMethodId = card ? QStringLiteral("card") : QStringLiteral("cash");
        _refundProviderId = card ? QStringLiteral("multisafepay") : QStringLiteral("manual");
        _retourable = linkedRetourRetourneerbareRegels(result.saleLines);
        // What came back before is shown so at once: unticked, and the receipt refused when nothing is left.
        _returned.clear();
        _checked.clear();
        // Each pass adds one entry to both lists, which keeps them as long as _retourable. With
        // two lines of which the first came back whole, _returned becomes [true, false] and
        // _checked [false, true].
        for (const SaleLineEntry& line : _retourable) {
            const bool returned = linkedRetourAlTeruggeboekt(line, result.returnedQuantities.value(line.id));
            _returned.append(returned);
            _checked.append(!returned);
        }
        _confirmError.reset();
        // An empty list contains no false either, so without the first test a receipt with no
        // returnable lines would be called already returned.
        if (!_retourable.empty() && !_returned.contains(false))
            _confirmError = linkedRetourBonAlTeruggeboekt();
        _step = Step::select;
    }
    Q_EMIT changed();
}

void PosLinkedRetourSheetModel::anderBonnummer() {
    if (_closed || _busy || _step != Step::kiezen)
        return;
    _candidates.clear();
    _step = Step::search;
    _numberSelected = !_bonnummer.isEmpty();
    Q_EMIT changed();
}

// Refused while a confirmation runs, so the step does not change under it. The loaded result stays
// in _result until another accepted receipt replaces it.
void PosLinkedRetourSheetModel::terug() {
    if (_closed || _processing || _step != Step::select)
        return;
    _confirmError.reset();
    _step = Step::search;
    _numberSelected = !_bonnummer.isEmpty();
    Q_EMIT changed();
}

bool PosLinkedRetourSheetModel::returned(std::size_t index) const {
    // An index past the end counts as not returned.
    return index < std::size_t(_returned.size()) && _returned[qsizetype(index)];
}

void PosLinkedRetourSheetModel::setChecked(int index, bool on) {
    // The range tests come first because _checked[index] needs a valid index. A line that came
    // back whole starts unticked and is refused here, so selectedLines() does not hand it to the
    // confirmation.
    if (_closed || _processing || index < 0 || index >= _checked.size() || _checked[index] == on ||
        returned(std::size_t(index)))
        return;
    _checked[index] = on;
    Q_EMIT changed();
}

// Method and provider change as a pair, because _confirm() passes on both and decides by the
// provider whether the sheet closes with an amount. An unknown id changes nothing and sends no
// signal.
void PosLinkedRetourSheetModel::kiesTerugbetaling(const QString& methodId) {
    if (_closed || _processing)
        return;
    if (methodId == QLatin1String("card")) {
        if (!showPinTile())
            return;
        _refundMethodId = QStringLiteral("card");
        _refundProviderId = QStringLiteral("multisafepay");
    } else if (methodId == QLatin1String("cash")) {
        _refundMethodId = QStringLiteral("cash");
        _refundProviderId = QStringLiteral("manual");
    } else {
        return;
    }
    Q_EMIT changed();
}

std::vector<SaleLineEntry> PosLinkedRetourSheetModel::selectedLines() const {
    std::vector<SaleLineEntry> chosen;
    for (std::size_t i = 0; i < _retourable.size(); ++i)
        if (i < std::size_t(_checked.size()) && _checked[qsizetype(i)])
            chosen.push_back(_retourable[i]);
    return chosen;
}

void PosLinkedRetourSheetModel::confirm() {
    if (_closed || _processing)
        return;
    [[maybe_unused]] auto confirming = _confirm();
}

// Hands the ticked lines to the given operation. An answer without a text means success and closes
// the sheet; a text becomes the error and clears _processing, so the operator can try again.
QCoro::Task<void> PosLinkedRetourSheetModel::_confirm() {
    const QPointer<PosLinkedRetourSheetModel> self(this);
    if (!hasSelection()) {
        _confirmError = QStringLiteral("Selecteer minimaal één artikel.");
        Q_EMIT changed();
        co_return;
    }
    if (!_result || !_result->sale)
        co_return;
    _processing = true;
    _confirmError.reset();
    Q_EMIT changed();
    const std::vector<SaleLineEntry> all(_result->saleLines.begin(), _result->saleLines.end());
    // The request is a local of the coroutine: the lambda's reference to it stays valid during the
    // wait, and the closing amount is computed from the very lines that were sent.
    LinkedRetourSelection selection;
    selection.sale = *_result->sale;
    selection.lines = linkedRetourRegelsVoor(all, selectedLines());
    selection.paymentMethodId = _refundMethodId;
    selection.paymentProviderId = _refundProviderId;
    // A reason of only spaces trims to nothing and leaves selection.reason unset.
    const QString reason = _reason->text().trimmed();
    if (!reason.isEmpty())
        selection.reason = reason;
    const Confirm confirmOperation = _confirmOperation;
    auto confirming = asOutcome([&confirmOperation, &selection] { return confirmOperation(selection); });
    const TaskOutcome<std::optional<QString>> outcome = co_await guard(this, confirming);
    if (!self || _closed)
        co_return;
    if (!outcome) {
        _processing = false;
        _confirmError = QStringLiteral("Onverwachte fout. Probeer opnieuw.");
        Q_EMIT changed();
        co_return;
    }
    if (const std::optional<QString>& message = outcome.value()) {
        _processing = false;
        _confirmError = message;
        Q_EMIT changed();
        co_return;
    }
    // Only a card refund reports an amount. If the lines add up to 1250 cents, the sheet closes
    // with 1250 for "multisafepay" and with no amount for "manual".
    const bool toCard = selection.paymentProviderId == QLatin1String("multisafepay");
    close(toCard ? std::optional<qint64>(linkedRetourSomCents(selection.lines)) : std::nullopt);
}

void PosLinkedRetourSheetModel::sleepNaar(double fraction, bool released) {
    if (_closed)
        return;
    // Only letting go can close the sheet; while dragging, the share just passes through
    // linkedRetourSheetFractie(), and a signal follows only when the outcome differs.
    if (released && linkedRetourSheetWegGesleept(fraction)) {
        dismiss();
        return;
    }
    const double next = linkedRetourSheetFractie(fraction);
    if (next == _sheetFraction)
        return;
    _sheetFraction = next;
    Q_EMIT changed();
}

void PosLinkedRetourSheetModel::dismiss() {
    close(std::nullopt);
}

// The flag and the amount are set before the signals, so a listener reads the final result and a
// nested call returns at once. The first call wins: the destructor's own close() does nothing on a
// sheet that closed earlier.
void PosLinkedRetourSheetModel::close(std::optional<qint64> cents) {
    if (_closed)
        return;
    _closed = true;
    _resultCents = cents;
    Q_EMIT changed();
    Q_EMIT closed();
}

// Returning false leaves the key to the rest of the application. That happens outside the search
// step, when the gate refuses, and for keys the rules do not handle.
bool PosLinkedRetourSheetModel::fysiekeToets(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || _closed || _step != Step::search)
        return false;
    if (_keyGate && !_keyGate())
        return false;
    const PosKey key = posKeyOf(event.type(), event.key(), event.text(), event.modifiers());
    const LinkedRetourToetsUitkomst outcome = linkedRetourToets(_bonnummer, key);
    if (!outcome.handled)
        return false;
    if (outcome.search) {
        // While a fetch runs, search() returns without doing anything, but the key still counts as
        // taken.
        search();
        return true;
    }
    // A selected number is replaced by what is typed (Backspace clears it).
    if (_numberSelected) {
        // The key is applied again to an empty text, so the old number does not take part in the
        // outcome.
        const LinkedRetourToetsUitkomst replaced = linkedRetourToets(QString(), key);
        const QString text = replaced.handled ? replaced.text : QString();
        _numberSelected = false;
        // setBonnummer() stays silent on an equal text. If "7" stands selected and the key gives
        // "7" again, this signal is the only one that reports the lost selection.
        if (text == _bonnummer)
            Q_EMIT changed();
        setBonnummer(text);
        return true;
    }
    setBonnummer(outcome.text);
    return true;
}

} // namespace venquil
