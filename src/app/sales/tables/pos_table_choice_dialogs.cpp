/*
 * Makes each dialog an awaitable question. A show method fills the fields its dialog needs, then
 * _open sets the kind, pushes a modal on the page and suspends on a promise until _close delivers
 * the answer; answer and dismiss both end there. The properties share one signal, so a single emit
 * makes QML read them all again. The split choice stays in _splitChosen after closing, where the
 * caller can read it until the next showSplits clears it.
 */
#include "app/sales/tables/pos_table_choice_dialogs.h"
#include "core/runtime/owner_guard.h"

#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/tables/pos_split_bill_rules.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <algorithm>

namespace venquil {

namespace pos_table_choice_dialogs_detail {

// Pads to eight hex digits with alpha in front, the order QML reads: 0x0A112233 gives "#0a112233".
// Without the padding the leading zero would drop out and the text would no longer be a valid
// eight-digit colour.
QString colourText(quint32 argb) {
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

} // namespace pos_table_choice_dialogs_detail

// The page becomes the QObject parent as well as the target of pushModal and popModal.
PosTableChoiceDialogs::PosTableChoiceDialogs(PosShellPageState& page) : QObject(&page), _page(page) {}

// Does not go through _close. When the page deletes this object as its child, that happens in the
// QObject destructor, after the page's own part is gone, so popModal may no longer be called.
PosTableChoiceDialogs::~PosTableChoiceDialogs() {
    if (_pending && !_pending->future().isFinished()) {
        // A waiting caller needs a result to read; a QPromise destroyed unfinished would cancel
        // its future instead.
        _pending->addResult(QVariant());
        _pending->finish();
    }
}

QVariantMap PosTableChoiceDialogs::texts() {
    return {{QStringLiteral("annuleren"), QStringLiteral("Annuleren")},
            {QStringLiteral("sluiten"), QStringLiteral("Sluiten")},
            {QStringLiteral("zoekOpBonnummer"), QStringLiteral("Zoek op bonnummer")},
            {QStringLiteral("zoeken"), QStringLiteral("zoeken")},
            {QStringLiteral("bezet"), QStringLiteral("Bezet")},
            {QStringLiteral("vrij"), QStringLiteral("Vrij")},
            {QStringLiteral("opDeRekening"), QStringLiteral("Op de rekening")},
            {QStringLiteral("wordtAfgesplitst"), QStringLiteral("Wordt afgesplitst")},
            {QStringLiteral("geenArtikelen"), QStringLiteral("Geen artikelen")},
            {QStringLiteral("kiesHiernaast"), QStringLiteral("Kies hiernaast wat er apart moet.")},
            {QStringLiteral("eenMinder"), QStringLiteral("Eén minder")},
            {QStringLiteral("eenMeer"), QStringLiteral("Eén meer")},
            {QStringLiteral("alles"), QStringLiteral("Alles")},
            {QStringLiteral("geselecteerd"), QStringLiteral("Geselecteerd")},
            {QStringLiteral("naarNieuweRekening"), QStringLiteral("Naar nieuwe rekening op deze tafel")},
            {QStringLiteral("verhuizenNaarTafel"), QStringLiteral("Verhuizen naar tafel")},
            {QStringLiteral("ditDeelAfrekenen"), QStringLiteral("Dit deel afrekenen")}};
}

void PosTableChoiceDialogs::setScreenWidth(double width) {
    // An unchanged width emits nothing, so a binding that reacts to the signal does not keep
    // writing the same value.
    if (width == _screenWidth)
        return;
    _screenWidth = width;
    Q_EMIT changed();
}

void PosTableChoiceDialogs::setHost(QObject* host) {
    if (host == _host)
        return;
    // Held as a QPointer: it turns null by itself when the item is destroyed, without the changed
    // signal.
    _host = host;
    Q_EMIT changed();
}

double PosTableChoiceDialogs::contentWidth() const {
    // The count goes in without the new-bill tile, because posRekeningInhoudBreedte adds that one
    // itself.
    if (_dialog == QLatin1String("rekening"))
        return posRekeningInhoudBreedte(_billCount, _screenWidth);
    // The lower bound is applied last and so wins on a narrow screen: 1280 gives 640, 500 gives
    // 468 and 300 gives 280.
    if (_dialog == QLatin1String("doelTafel") || _dialog == QLatin1String("splitsen"))
        return std::max(280.0, std::min(_screenWidth - 32.0, 640.0));
    return tafelTerughalenLijstBreedte(_screenWidth);
}

// Built afresh from _split and _splitChosen on every read, so there is no second copy to keep in
// step.
QVariantList PosTableChoiceDialogs::splitLines() const {
    QVariantList list;
    for (const PosReceiptLineView& line : _split) {
        // A line without an entry has nothing chosen.
        const double chosen = _splitChosen.value(line.id, 0.0);
        list << QVariantMap{{QStringLiteral("key"), line.id},
                            {QStringLiteral("naam"), line.name},
                            {QStringLiteral("regel"), splitAantalTekst(chosen) + QStringLiteral(" / ") +
                                                          splitAantalTekst(line.quantity) +
                                                          QStringLiteral(" · ") + splitEuro(line.totalCents)},
                            {QStringLiteral("kanMinder"), chosen > 0},
                            {QStringLiteral("kanMeer"), chosen < line.quantity},
                            {QStringLiteral("gekozen"), chosen > 0}};
    }
    return list;
}

QVariantList PosTableChoiceDialogs::splitSelected() const {
    QVariantList list;
    for (const PosReceiptLineView& line : _split) {
        const double chosen = _splitChosen.value(line.id, 0.0);
        if (!(chosen > 0))
            continue;
        // The amount is that of the chosen part, whereas splitLines shows the total of the whole
        // line.
        list << QVariantMap{
            {QStringLiteral("key"), line.id},
            {QStringLiteral("tekst"), splitAantalTekst(chosen) + QStringLiteral("× ") + line.name},
            {QStringLiteral("bedrag"), splitEuro(splitDeelBedrag(line, chosen))}};
    }
    return list;
}

QString PosTableChoiceDialogs::splitSelectedTotal() const {
    return splitEuro(splitGeselecteerdTotaal(_split, _splitChosen));
}

bool PosTableChoiceDialogs::splitHasSelection() const {
    return splitIetsGekozen(_splitChosen);
}

QCoro::Task<QVariant> PosTableChoiceDialogs::showLijst(const QList<TafelTerughalenRij>& rows) {
    // QML reads these maps by key name, so a key renamed here must be renamed in the layer too.
    QVariantList list;
    for (const TafelTerughalenRij& row : rows)
        list << QVariantMap{{QStringLiteral("saleId"), row.saleId},
                            {QStringLiteral("key"), row.key},
                            {QStringLiteral("titel"), row.titel},
                            {QStringLiteral("onderregel"), row.onderregel},
                            {QStringLiteral("bedrag"), row.bedrag}};
    _rows = list;
    _title = QStringLiteral("Tafel terughalen");
    // Set whether or not there are rows.
    _text = QStringLiteral(
        "Geen afgerekende tafels om terug te halen. Een tafel die al is teruggehaald staat hier niet meer.");
    return _open(QStringLiteral("lijst"));
}

QCoro::Task<QVariant> PosTableChoiceDialogs::showMelding(const QString& title, const QString& text) {
    _title = title;
    _text = text;
    return _open(QStringLiteral("melding"));
}

QCoro::Task<QVariant> PosTableChoiceDialogs::showVraag(const TafelTerughalenVraag& question) {
    _title = question.title;
    _text = question.text;
    QVariantList list;
    for (const TafelTerughalenKnop& button : question.knoppen)
        list << QVariantMap{{QStringLiteral("key"), button.key},
                            {QStringLiteral("label"), button.label},
                            {QStringLiteral("answer"), button.answer},
                            {QStringLiteral("filled"), button.filled},
                            {QStringLiteral("outlined"), button.outlined}};
    _buttons = list;
    return _open(QStringLiteral("vraag"));
}

QCoro::Task<QVariant> PosTableChoiceDialogs::showRekening(const QString& title,
                                                          const QList<PosRekeningTegel>& tiles,
                                                          int billCount) {
    using pos_table_choice_dialogs_detail::colourText;
    _title = title;
    _billCount = billCount;
    QVariantList list;
    for (const PosRekeningTegel& tile : tiles) {
        // The colours are fixed when the dialog opens and travel with the tile as text.
        const PosRekeningTegelKleuren colours = posRekeningTegelKleuren(tile.bezet);
        list << QVariantMap{{QStringLiteral("key"), tile.key},
                            {QStringLiteral("label"), tile.label},
                            {QStringLiteral("bezet"), tile.bezet},
                            {QStringLiteral("klantnaam"), tile.klantnaam.value_or(QString())},
                            {QStringLiteral("regels"), tile.regels},
                            {QStringLiteral("answer"), tile.answer},
                            {QStringLiteral("background"), colourText(colours.background)},
                            {QStringLiteral("foreground"), colourText(colours.foreground)}};
    }
    _tiles = list;
    return _open(QStringLiteral("rekening"));
}

QCoro::Task<QVariant> PosTableChoiceDialogs::showDoelTafel(const QList<PosDoelTafelRij>& rows) {
    _title = QStringLiteral("Naar welke tafel?");
    QVariantList list;
    for (const PosDoelTafelRij& row : rows)
        list << QVariantMap{{QStringLiteral("tableId"), row.tableId},
                            {QStringLiteral("key"), QStringLiteral("split-target-table-") + row.tableId},
                            {QStringLiteral("titel"), row.titel},
                            {QStringLiteral("ondertitel"), row.ondertitel}};
    _tables = list;
    return _open(QStringLiteral("doelTafel"));
}

QCoro::Task<QVariant> PosTableChoiceDialogs::showSplits(const QList<PosReceiptLineView>& lines,
                                                        bool tableOrder) {
    // The sheet works on its own list, so the step and total methods keep to the lines given here
    // for as long as it is open.
    _split = lines;
    // Otherwise a choice from an earlier sheet would return for a line with the same id.
    _splitChosen.clear();
    _splitTableOrder = tableOrder;
    _title = QStringLiteral("Splitsen op artikel");
    return _open(QStringLiteral("splitsen"));
}

void PosTableChoiceDialogs::stepSplit(const QString& key, double step) {
    const auto found = std::find_if(_split.cbegin(), _split.cend(),
                                    [&key](const PosReceiptLineView& line) { return line.id == key; });
    // A step that arrives after closing is dropped; it would otherwise alter the choice the caller
    // is about to read.
    if (found == _split.cend() || _dialog != QLatin1String("splitsen"))
        return;
    const double current = _splitChosen.value(key, 0.0);
    const double next = splitGewijzigd(current, step, found->quantity);
    if (next == current)
        return;
    // Removing the entry at 0 keeps the rule that _splitChosen holds only quantities above 0.
    if (next > 0)
        _splitChosen.insert(key, next);
    else
        _splitChosen.remove(key);
    Q_EMIT changed();
}

void PosTableChoiceDialogs::splitAll(const QString& key) {
    const auto found = std::find_if(_split.cbegin(), _split.cend(),
                                    [&key](const PosReceiptLineView& line) { return line.id == key; });
    // The negated comparison keeps out zero, negative and NaN quantities, which may not enter
    // _splitChosen.
    if (found == _split.cend() || _dialog != QLatin1String("splitsen") || !(found->quantity > 0))
        return;
    // Stores the exact quantity, so a line of 0.35 is chosen as 0.35 in one go.
    _splitChosen.insert(key, found->quantity);
    Q_EMIT changed();
}

// With nothing open this has no effect, so a second tap on a button cannot answer twice.
void PosTableChoiceDialogs::answer(const QVariant& value) {
    _close(value);
}

void PosTableChoiceDialogs::dismiss() {
    _close(QVariant());
}

// The kind is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the suspension.
QCoro::Task<QVariant> PosTableChoiceDialogs::_open(QString kindArgument) {
    const QString kind = kindArgument;
    // One dialog at a time: one still open answers none.
    if (_pending)
        _close(QVariant());
    // Shared between this coroutine and _pending, so it survives _close emptying the member.
    auto promise = std::make_shared<QPromise<QVariant>>();
    promise->start();
    _pending = promise;
    _dialog = kind;
    // Balanced by the popModal in _close, which runs only while _pending is set.
    _page.pushModal();
    // Comes after the content, the kind and _pending are set, so QML sees a complete dialog and
    // can answer at once.
    Q_EMIT changed();
    // Read from the local pointer, not from _pending: a slot on changed may already have answered
    // and emptied the member. The future then simply holds its result.
    QFuture<QVariant> answered = promise->future();
    const QVariant value = co_await answered;
    co_return value;
}

void PosTableChoiceDialogs::_close(const QVariant& value) {
    if (!_pending)
        return;
    // The promise is moved out and the state cleared before the result is delivered. A caller that
    // resumes and opens its next dialog must not find this one still pending, or _open would close
    // it again and pop a second modal.
    const std::shared_ptr<QPromise<QVariant>> pending = std::move(_pending);
    _pending.reset();
    _dialog.clear();
    _page.popModal();
    Q_EMIT changed();
    // Has to precede finish, since a finished promise accepts no more results.
    pending->addResult(value);
    pending->finish();
}

} // namespace venquil
