/*
 * Lets a flow open a dialog and wait for its end as a coroutine. Opening stores the contents and a
 * started promise, signals the change and awaits the future; closing clears the open state,
 * signals again and settles the promise, which releases the flow. A dialog that is opened while
 * already open differs by kind: a question or a stock report cancels the earlier one, print
 * management returns at once, and the list takes the new rows in place.
 */
#include "app/sales/page/pos_page_dialogs.h"
#include "core/runtime/owner_guard.h"

#include <QCoroFuture>
#include <QFuture>

#include <QVariantMap>
#include <utility>

namespace venquil {

PosPageQuestion uitverkochtMelding(const QString& text) {
    PosPageQuestion question;
    question.key = QStringLiteral("voorraad-uitverkocht-melding");
    question.title = QStringLiteral("Uitverkocht");
    question.text = text;
    question.confirmLabel = QStringLiteral("OK");
    question.confirmKey = QStringLiteral("voorraad-uitverkocht-ok");
    question.icon = QStringLiteral("\u2298");
    return question;
}

PosPageQuestion uitverkochtWaarschuwing(const QString& name) {
    // Starts from the notice, so title and icon stay shared; key and confirm texts are overwritten
    // and the cancel button is added.
    PosPageQuestion question = uitverkochtMelding(voorraadTochVerkopenVraag(name));
    question.key = QStringLiteral("voorraad-uitverkocht-waarschuwing");
    question.cancelLabel = QStringLiteral("Annuleren");
    question.cancelKey = QStringLiteral("voorraad-uitverkocht-annuleren");
    question.confirmLabel = QStringLiteral("Toch verkopen");
    question.confirmKey = QStringLiteral("voorraad-uitverkocht-toch");
    return question;
}

PosPageDialogs::PosPageDialogs(QObject* parent) : QObject(parent) {}

PosPageDialogs::~PosPageDialogs() {
    // Flows still waiting on a dialog end (as cancelled) instead of waiting for ever.
    closeAll();
}

namespace pos_page_dialogs_detail {

template <typename T> std::shared_ptr<QPromise<T>> startedAnswer() {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// Hands `value` to the waiting flow once; nothing when none waits.
template <typename T> void settleAnswer(std::shared_ptr<QPromise<T>>& promise, T value) {
    // The member is emptied before the flow is released: a resumed flow may open the same dialog
    // and store a new promise there, which a later reset would wipe. The local pointer keeps the
    // promise alive until finish, and a second call finds null.
    const std::shared_ptr<QPromise<T>> waiting = std::exchange(promise, nullptr);
    if (!waiting)
        return;
    // The result must go in before finish, as a finished promise takes no more results.
    waiting->addResult(std::move(value));
    waiting->finish();
}

} // namespace pos_page_dialogs_detail

using pos_page_dialogs_detail::settleAnswer;
using pos_page_dialogs_detail::startedAnswer;

QCoro::Task<bool> PosPageDialogs::ask(PosPageQuestion question) {
    const PosPageQuestion asked = question;
    // One question at a time: the earlier flow gets false before its promise is replaced.
    if (_question)
        answerQuestion(false);
    _questionAnswer = startedAnswer<bool>();
    // Kept in the coroutine's own frame, so the wait needs no member of this object.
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
    // Closed and announced before the flow is released, so a flow that asks again finds no open
    // question.
    _question.reset();
    Q_EMIT questionChanged();
    settleAnswer(_questionAnswer, confirmed);
}

QCoro::Task<void> PosPageDialogs::showPrintManagement() {
    // A second caller does not wait and returns while the dialog is still open; the first goes on
    // waiting.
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

QCoro::Task<std::optional<VoorraadMelding>>
PosPageDialogs::showMeld(QString productName, ProductAvailabilityStatus status, std::optional<qint64> count) {
    const QString name = productName;
    if (_meldOpen)
        cancelMeld();
    _meldAnswer = startedAnswer<std::optional<VoorraadMelding>>();
    QFuture<std::optional<VoorraadMelding>> answer = _meldAnswer->future();
    _meldName = name;
    // chooseMeld passes this status to voorraadMeldKeuze, so it must be set before the dialog
    // opens.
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
    const std::optional<VoorraadMelding> choice = voorraadMeldKeuze(status, countText, _meldStatus);
    // A refused choice leaves the dialog open and the flow waiting, so the user can choose again;
    // only an accepted one closes it.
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
    // No default, so a compiler can warn when a new status lacks a case; inStock takes the return
    // below the switch.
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

QCoro::Task<void> PosPageDialogs::showLijst(QList<VoorraadLijstRegel> rows, QList<VoorraadKeuzeChip> keuzes) {
    // Stored before the open test, so an already open list takes the new rows; that second call
    // then returns without waiting.
    _lijst = std::move(rows);
    _keuzes = std::move(keuzes);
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

void PosPageDialogs::setLijst(const QList<VoorraadLijstRegel>& rows, const QList<VoorraadKeuzeChip>& keuzes) {
    // Refreshing a closed list does nothing, and equal contents emit no signal, so the view is not
    // updated needlessly.
    if (!_lijstOpen || (rows == _lijst && keuzes == _keuzes))
        return;
    _lijst = rows;
    _keuzes = keuzes;
    Q_EMIT lijstChanged();
}

void PosPageDialogs::closeLijst() {
    if (!_lijstOpen)
        return;
    _lijstOpen = false;
    Q_EMIT lijstChanged();
    settleAnswer(_lijstClosed, true);
}

QVariantList PosPageDialogs::lijstRegels() const {
    QVariantList rows;
    // Low and in stock both give soldOut false here; the chips of lijstKeuzes carry the status by
    // name instead.
    for (const VoorraadLijstRegel& row : _lijst)
        rows.append(
            QVariantMap{{QStringLiteral("productId"), row.productId},
                        {QStringLiteral("naam"), row.naam},
                        {QStringLiteral("ondertitel"), row.ondertitel},
                        {QStringLiteral("soldOut"), row.status == ProductAvailabilityStatus::soldOut}});
    return rows;
}

QVariantList PosPageDialogs::lijstKeuzes() const {
    QVariantList chips;
    for (const VoorraadKeuzeChip& chip : _keuzes)
        chips.append(QVariantMap{{QStringLiteral("productId"), chip.productId},
                                 {QStringLiteral("label"), chip.label},
                                 {QStringLiteral("status"), valueName(chip.status)}});
    return chips;
}

QVariantMap PosPageDialogs::texts() {
    return QVariantMap{
        {QStringLiteral("meldSoldOut"), QStringLiteral("Uitverkocht")},
        {QStringLiteral("meldSoldOutUitleg"), QStringLiteral("Verdwijnt van de bestelsite en het menubord")},
        {QStringLiteral("meldLow"), QStringLiteral("Bijna op")},
        {QStringLiteral("meldLowUitleg"), QStringLiteral("Geef op hoeveel er nog zijn; telt af bij verkoop")},
        {QStringLiteral("meldInStock"), QStringLiteral("Weer op voorraad")},
        {QStringLiteral("meldInStockUitleg"),
         QStringLiteral("Haalt de melding weg; het artikel is gewoon te koop")},
        {QStringLiteral("meldCancel"), QStringLiteral("Annuleren")},
        {QStringLiteral("meldTelUitleg"),
         QStringLiteral("Telt af bij elke verkoop; op nul gaat het artikel automatisch op uitverkocht.")},
        {QStringLiteral("meldTelBevestig"), QStringLiteral("Melden")},
        {QStringLiteral("lijstTitle"), QStringLiteral("Voorraad melden")},
        {QStringLiteral("lijstOpVoorraad"), QStringLiteral("Op voorraad")},
        {QStringLiteral("lijstAllesOpVoorraad"), QStringLiteral("Alles weer op voorraad")},
        {QStringLiteral("keuzeTitel"), QStringLiteral("Sauzen en keuzes")},
        {QStringLiteral("keuzeUitleg"),
         QStringLiteral("Staan niet als knop op het scherm. Tik er een aan om te melden.")},
    };
}

void PosPageDialogs::closeAll() {
    // Each call returns at once when its dialog is closed, so this can be repeated; an open
    // question gives its flow false, an open stock report an empty choice.
    answerQuestion(false);
    closePrintManagement();
    cancelMeld();
    closeLijst();
}

} // namespace venquil
