/*
 * Collects what is needed to put gift cards on the sale: a free amount or an article, a value per
 * card and a count. addToSale checks the input, sets the busy flag and starts _hand, which awaits
 * the given action and closes the dialog only when that succeeded. While busy or closed, the
 * methods that change the choice or the count do nothing, so the values handed over stay those on
 * screen. The dialog announces its end once through closed, at the latest from its destructor.
 */
#include "app/sales/dialogs/gift_cards/pos_gift_card_issue_dialog.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_form_text_controller.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace venquil {

qint64 posGiftCardIssueValueCents(const QString& text) {
    QString normalized = text.trimmed();
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    // Texts like "nan" or "inf" parse, but are no amount.
    if (!ok || !std::isfinite(value))
        return 0;
    // Rounded because the product can fall just short: 19.99 times 100 is slightly below 1999 as a
    // double, and cutting it off would give 1998.
    const double cents = std::round(value * 100);
    // Far beyond any card value; kept within what fits the cents.
    if (std::fabs(cents) > 1e15)
        return cents > 0 ? qint64(1e15) : -qint64(1e15);
    // The limit above has to come first, as converting a double outside the range of qint64 is
    // undefined.
    return qint64(cents);
}

QList<PosProductView> posGiftCardIssueSelectableProducts(QList<PosProductView> products) {
    // Products with the same name keep the order they came in. The comparison is case-sensitive,
    // so Zebra comes before appel.
    std::stable_sort(products.begin(), products.end(),
                     [](const PosProductView& a, const PosProductView& b) { return a.name < b.name; });
    return products;
}

QString posGiftCardIssueAddLabel(int count) {
    if (count == 1)
        return QStringLiteral("Op de bon");
    // A count of 3 gives Op de bon (3); a single card goes without the number.
    return QStringLiteral("Op de bon (%1)").arg(count);
}

PosGiftCardIssueDialogModel::PosGiftCardIssueDialogModel(QList<PosProductView> products, AddToSale addToSale,
                                                         QObject* parent)
    : QObject(parent), _products(posGiftCardIssueSelectableProducts(std::move(products))),
      _addToSale(std::move(addToSale)), _valueController(new PosTextController(this)) {}

PosGiftCardIssueDialogModel::~PosGiftCardIssueDialogModel() {
    // Whoever waits for the dialog hears that it has gone.
    if (!_closed) {
        _closed = true;
        Q_EMIT closed();
    }
}

// Gives -1 when nothing is chosen and also when the chosen id is not in the list.
int PosGiftCardIssueDialogModel::selectedProductIndex() const {
    if (!_selectedProductId)
        return -1;
    for (int i = 0; i < _products.size(); ++i)
        if (_products[i].id == *_selectedProductId)
            return i;
    return -1;
}

QVariantList PosGiftCardIssueDialogModel::products() const {
    QVariantList list;
    for (const PosProductView& product : _products)
        list.append(QVariantMap{{QStringLiteral("id"), product.id}, {QStringLiteral("name"), product.name}});
    return list;
}

QObject* PosGiftCardIssueDialogModel::valueControllerObject() const {
    return _valueController;
}

QVariantMap PosGiftCardIssueDialogModel::texts() {
    return {
        {QStringLiteral("title"), QStringLiteral("Kadobon uitgeven")},
        {QStringLiteral("freeAmount"), QStringLiteral("Vrij bedrag")},
        {QStringLiteral("articleSpecific"), QStringLiteral("Artikel-specifiek")},
        {QStringLiteral("article"), QStringLiteral("Artikel")},
        {QStringLiteral("value"), QStringLiteral("Waarde per bon")},
        {QStringLiteral("countLabel"), QStringLiteral("Aantal:")},
        {QStringLiteral("note"),
         QStringLiteral("Komt als aparte regel op de bon (geen omzet, geen BTW). Reken normaal af \u2014 de "
                        "kadobon wordt na afrekenen geprint.")},
        {QStringLiteral("cancel"), QStringLiteral("Annuleren")},
        {QStringLiteral("euroIcon"), QStringLiteral("\u20AC")},
        {QStringLiteral("bagIcon"), QStringLiteral("\u25A4")},
        {QStringLiteral("addIcon"), QStringLiteral("+")},
        {QStringLiteral("minusIcon"), QStringLiteral("\u2212")},
        {QStringLiteral("plusIcon"), QStringLiteral("+")},
    };
}

void PosGiftCardIssueDialogModel::setArticleSpecific(bool on) {
    // Choosing the current mode again returns here, so it does not wipe the amount already
    // entered.
    if (_closed || _busy || on == _articleSpecific)
        return;
    // A real switch starts over in both directions: the errors, the chosen article and the amount
    // all go.
    _articleSpecific = on;
    _productError.reset();
    _amountError.reset();
    _selectedProductId.reset();
    _valueController->setText(QString());
    Q_EMIT changed();
}

void PosGiftCardIssueDialogModel::chooseProduct(const QString& productId) {
    if (_closed || _busy)
        return;
    const bool known = std::any_of(_products.begin(), _products.end(),
                                   [&productId](const PosProductView& p) { return p.id == productId; });
    // An unknown id is ignored and leaves the earlier choice standing, so the selection always
    // names a listed product.
    if (!known)
        return;
    _selectedProductId = productId;
    _productError.reset();
    Q_EMIT changed();
}

void PosGiftCardIssueDialogModel::increment() {
    // The limit is tested here too, so a call at the highest count changes nothing.
    if (_closed || _busy || !canIncrement())
        return;
    ++_count;
    Q_EMIT changed();
}

void PosGiftCardIssueDialogModel::decrement() {
    if (_closed || _busy || !canDecrement())
        return;
    --_count;
    Q_EMIT changed();
}

void PosGiftCardIssueDialogModel::valueEdited() {
    // Typing emits changed only when there is an amount error to remove.
    if (!_amountError)
        return;
    _amountError.reset();
    Q_EMIT changed();
}

void PosGiftCardIssueDialogModel::addToSale() {
    if (_closed || _busy)
        return;
    const bool articleMissing = _articleSpecific && !_selectedProductId;
    // Set before the amount is checked, so both errors can show at once: with an article required
    // but not chosen and an empty amount, one press reports the two together.
    _productError =
        articleMissing ? std::optional<QString>(QStringLiteral("Kies een artikel.")) : std::nullopt;
    const qint64 cents = posGiftCardIssueValueCents(_valueController->text());
    if (cents <= 0) {
        _amountError = QStringLiteral("Voer een bedrag in.");
        Q_EMIT changed();
        return;
    }
    _amountError.reset();
    // The amount is good at this point, so only the article error remains to be shown.
    if (articleMissing) {
        Q_EMIT changed();
        return;
    }
    // Stays empty for a free amount, which tells the action that the cards are tied to no article.
    std::optional<QString> linked;
    if (_articleSpecific && selectedProductIndex() >= 0)
        linked = _selectedProductId;
    // Set before the action starts, so a second press cannot add the same cards again.
    _busy = true;
    Q_EMIT changed();
    [[maybe_unused]] auto handing = _hand(std::move(linked), _count, cents);
}

QCoro::Task<void> PosGiftCardIssueDialogModel::_hand(std::optional<QString> linkedProductId, qint64 quantity,
                                                     qint64 valueCents) {
    const std::optional<QString> linked = linkedProductId;
    const qint64 cards = quantity;
    const qint64 cents = valueCents;
    const QPointer<PosGiftCardIssueDialogModel> self(this);
    // The action and the values it gets are locals of the coroutine, so they do not depend on the
    // model while the action runs.
    const AddToSale action = _addToSale;
    // Stays false when no action was given, which then counts as a failure and leaves the dialog
    // open.
    bool done = false;
    if (action) {
        auto adding = asOutcome([&] { return action(linked, cards, cents); });
        const TaskOutcome<void> outcome = co_await guard(this, adding);
        done = bool(outcome);
    }
    if (!self || _closed)
        co_return;
    _busy = false;
    // A failed action leaves the dialog open; the caller tells the operator what went wrong.
    if (done)
        _close();
    else
        Q_EMIT changed();
}

void PosGiftCardIssueDialogModel::cancel() {
    // Refused while the action runs, as the cards may already be on their way to the sale.
    if (_closed || _busy)
        return;
    _close();
}

// Has no test of its own: cancel and _hand both check _closed first, and the flag set here keeps
// the destructor from emitting closed again.
void PosGiftCardIssueDialogModel::_close() {
    _closed = true;
    Q_EMIT changed();
    Q_EMIT closed();
}

} // namespace venquil
