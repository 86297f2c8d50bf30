/*
 * Lets sales flows wait for the page's dialogs. Opening one stores its state, emits its change
 * signal and suspends the flow on a promise; the matching answer, cancel or close method clears
 * the open state, emits again and settles that promise, which resumes the flow. Each of the four
 * dialogs has its own promise and open state, so they do not disturb each other. A second question
 * or stock report ends the first as refused or cancelled, while a second print management or list
 * call returns at once.
 */
#include "app/sales/pos_page_dialogs.h"

#include <QCoroFuture>
#include <QFuture>

#include <QVariantMap>
#include <utility>

namespace venquil {

PosPageDialogs::PosPageDialogs(QObject* parent) : QObject(parent) {}

PosPageDialogs::~PosPageDialogs() {
    // Flows still waiting on a dialog end (as cancelled) instead of waiting for ever.
    closeAll();
}

namespace pos_page_dialogs_detail {

// Starts the promise before its future is handed out, so the waiting flow sees a running
// computation until settleAnswer finishes it.
template <typename T> std::shared_ptr<QPromise<T>> startedAnswer() {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// Hands `value` to the waiting flow once; nothing when none waits.
template <typename T> void settleAnswer(std::shared_ptr<QPromise<T>>& promise, T value) {
    // Empties the member before finishing, so a resumed flow can open the same dialog again
    // without its new promise being cleared, and a second settle finds nothing.
    const std::shared_ptr<QPromise<T>> waiting = std::exchange(promise, nullptr);
    if (!waiting)
        return;
    waiting->addResult(std::move(value));
    waiting->finish();
}

} // namespace pos_page_dialogs_detail

using pos_page_dialogs_detail::settleAnswer;
using pos_page_dialogs_detail::startedAnswer;

QCoro::Task<bool> PosPageDialogs::ask(PosPageQuestion question) {
    const PosPageQuestion asked = question;
    // The earlier flow gets its answer before the members are overwritten; otherwise its promise
    // would be dropped without a result.
    if (_question)
        answerQuestion(false);
    _questionAnswer = startedAnswer<bool>();
    QFuture<bool> answer = _questionAnswer->future();
    _question = asked;
    Q_EMIT questionChanged();
    // The object may be gone once this resumes.
    const bool confirmed = co_await answer;
    co_return confirmed;
}

void PosPageDialogs::answerQuestion(bool confirmed) {
    if (!_question)
        return;
    // Settling comes last, so the resumed flow finds the question closed and can ask a new one.
    _question.reset();
    Q_EMIT questionChanged();
    settleAnswer(_questionAnswer, confirmed);
}

QCoro::Task<void> PosPageDialogs::showPrintManagement() {
    // A second caller does not wait for the close; only the first one does.
    if (_printManagementOpen)
        co_return;
    _printManagementClosed = startedAnswer<bool>();
    QFuture<bool> closed = _printManagementClosed->future();
    _printManagementOpen = true;
    Q_EMIT printManagementChanged();
    co_await closed;
}

void PosPageDialogs::closePrintManagement() {
    if (!_printManagementOpen)
        return;
    _printManagementOpen = false;
    Q_EMIT printManagementChanged();
    settleAnswer(_printManagementClosed, true);
}

// Completes with the chosen report, or with none when it is cancelled or replaced by a newer one.
QCoro::Task<std::optional<VoorraadMelding>>
PosPageDialogs::showMeld(QString productName, ProductAvailabilityStatus status, std::optional<qint64> count) {
    const QString name = productName;
    if (_meldOpen)
        cancelMeld();
    _meldAnswer = startedAnswer<std::optional<VoorraadMelding>>();
    QFuture<std::optional<VoorraadMelding>> answer = _meldAnswer->future();
    _meldName = name;
    _meldStatus = status;
    _meldCount = count;
    _meldOpen = true;
    Q_EMIT meldChanged();
    const std::optional<VoorraadMelding> melding = co_await answer;
    co_return melding;
}

bool PosPageDialogs::chooseMeld(const QString& status, const QString& countText) {
    if (!_meldOpen)
        return false;
    // Without a usable choice the dialog stays open and the flow keeps waiting, so the operator
    // can try again.
    const std::optional<VoorraadMelding> choice = voorraadMeldKeuze(status, countText, _meldStatus);
    if (!choice)
        return false;
    _meldOpen = false;
    Q_EMIT meldChanged();
    settleAnswer(_meldAnswer, choice);
    return true;
}

void PosPageDialogs::cancelMeld() {
    if (!_meldOpen)
        return;
    _meldOpen = false;
    Q_EMIT meldChanged();
    settleAnswer(_meldAnswer, std::optional<VoorraadMelding>());
}

QString PosPageDialogs::meldStatus() const {
    switch (_meldStatus) {
    case ProductAvailabilityStatus::soldOut:
        return QStringLiteral("soldOut");
    case ProductAvailabilityStatus::low:
        return QStringLiteral("low");
    case ProductAvailabilityStatus::inStock:
        break;
    }
    return QStringLiteral("inStock");
}

QCoro::Task<void> PosPageDialogs::showLijst(QList<VoorraadLijstRegel> rows) {
    _lijst = std::move(rows);
    // An open list takes the new rows and this call ends at once; the first caller keeps waiting
    // for the close.
    if (_lijstOpen) {
        Q_EMIT lijstChanged();
        co_return;
    }
    _lijstClosed = startedAnswer<bool>();
    QFuture<bool> closed = _lijstClosed->future();
    _lijstOpen = true;
    Q_EMIT lijstChanged();
    co_await closed;
}

void PosPageDialogs::setLijstRegels(const QList<VoorraadLijstRegel>& rows) {
    // Equal rows emit nothing, so a refresh without changes does not make QML read the list again.
    if (!_lijstOpen || rows == _lijst)
        return;
    _lijst = rows;
    Q_EMIT lijstChanged();
}

void PosPageDialogs::closeLijst() {
    if (!_lijstOpen)
        return;
    _lijstOpen = false;
    Q_EMIT lijstChanged();
    settleAnswer(_lijstClosed, true);
}

// Sold out goes along as its own flag, so QML does not have to compare the label text.
QVariantList PosPageDialogs::lijstRegels() const {
    QVariantList rows;
    for (const VoorraadLijstRegel& row : _lijst)
        rows.append(
            QVariantMap{{QStringLiteral("productId"), row.productId},
                        {QStringLiteral("naam"), row.naam},
                        {QStringLiteral("statusLabel"), row.statusLabel},
                        {QStringLiteral("soldOut"), row.status == ProductAvailabilityStatus::soldOut}});
    return rows;
}

QVariantMap PosPageDialogs::texts() {
    return QVariantMap{
        {QStringLiteral("meldSoldOut"), QStringLiteral("Uitverkocht")},
        {QStringLiteral("meldLow"), QStringLiteral("Bijna op")},
        {QStringLiteral("meldInStock"), QStringLiteral("Weer op voorraad")},
        {QStringLiteral("meldCancel"), QStringLiteral("Annuleren")},
        {QStringLiteral("meldCountTitle"), QStringLiteral("Hoeveel zijn er nog?")},
        {QStringLiteral("meldCurrent"), QStringLiteral("Nu: ")},
        {QStringLiteral("lijstTitle"), QStringLiteral("Voorraad")},
        {QStringLiteral("lijstClose"), QStringLiteral("Sluiten")},
    };
}

// Each of these calls does nothing when its dialog is closed, so this may run at any moment, also
// twice.
void PosPageDialogs::closeAll() {
    answerQuestion(false);
    closePrintManagement();
    cancelMeld();
    closeLijst();
}

} // namespace venquil
