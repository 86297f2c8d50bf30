/*
 * Decides what one physical key does to a gift-card code and carries that out on the bound text
 * field, beside the size rules of the surrounding dialogs. The window listener hands a key to the
 * model, which passes it on with the field's current text to a function without side effects. The
 * model then writes back the new text and caret, signals a confirm, and answers whether the key
 * was used.
 */
#include "gift_card_code_field.h"

#include "pos_input_dialogs.h"

#include <QQuickItem>

#include <algorithm>

namespace venquil {

double kadobonVensterBreedte(QSizeF screen) {
    if (posInputIsCompactScreen(screen))
        return std::max(0.0, screen.width() - 24);
    // A width of 700 gives 636; from 784 on the result stays 720. The outer max keeps very small
    // or unset screens from giving a negative width.
    return std::max(0.0, std::min(720.0, screen.width() - 64));
}

int kadobonToetsenbordHoogte(bool compact) {
    return compact ? 360 : 300;
}

bool kadobonCodeTeken(const QString& text) {
    if (text.size() != 1)
        return false;
    const QChar c = text.front();
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

KadobonToetsUitkomst kadobonFysiekeToets(const PosKey& key, const QString& huidigeTekst) {
    KadobonToetsUitkomst uitkomst;
    switch (key.action) {
    case PosKeyAction::enter:
        uitkomst.verwerkt = true;
        uitkomst.bevestig = true;
        break;
    case PosKeyAction::backspace:
        uitkomst.verwerkt = true;
        // Backspace on an empty code is still consumed, but without a new text, so the field is
        // not written.
        if (!huidigeTekst.isEmpty())
            uitkomst.nieuweTekst = huidigeTekst.left(huidigeTekst.size() - 1);
        break;
    case PosKeyAction::character:
        // Other characters stay unconsumed. Letters are stored as capitals: "ab" followed by "c"
        // gives "abC", since just the new key is converted.
        if (kadobonCodeTeken(key.text)) {
            uitkomst.verwerkt = true;
            uitkomst.nieuweTekst = huidigeTekst + key.text.toUpper();
        }
        break;
    case PosKeyAction::deleteForward:
    case PosKeyAction::paste:
    case PosKeyAction::escape:
    case PosKeyAction::none:
        break;
    }
    return uitkomst;
}

KadobonCodeVeldModel::KadobonCodeVeldModel(QObject* parent)
    : QObject(parent),
      _toetsen(new PosWindowKeyListener([this](const PosKey& key) { return fysiekeToets(key); }, this)) {}

KadobonCodeVeldModel::~KadobonCodeVeldModel() = default;

QObject* KadobonCodeVeldModel::veld() const {
    return _toetsen->item();
}

void KadobonCodeVeldModel::setVeld(QObject* veld) {
    // An object that is not a QQuickItem becomes null here and so unbinds the current field.
    QQuickItem* item = qobject_cast<QQuickItem*>(veld);
    if (_toetsen->item() == item)
        return;
    _toetsen->setItem(item);
    Q_EMIT veldChanged();
}

void KadobonCodeVeldModel::setSchermBreedte(double breedte) {
    // A default QSizeF holds -1 for both sides, so even a first width of 0 counts as a change.
    if (qFuzzyCompare(_scherm.width() + 1.0, breedte + 1.0))
        return;
    _scherm.setWidth(breedte);
    Q_EMIT schermChanged();
}

void KadobonCodeVeldModel::setSchermHoogte(double hoogte) {
    if (qFuzzyCompare(_scherm.height() + 1.0, hoogte + 1.0))
        return;
    _scherm.setHeight(hoogte);
    Q_EMIT schermChanged();
}

bool KadobonCodeVeldModel::compact() const {
    return posInputIsCompactScreen(_scherm);
}

double KadobonCodeVeldModel::vensterBreedte(double schermBreedte, double schermHoogte) const {
    return kadobonVensterBreedte(QSizeF(schermBreedte, schermHoogte));
}

bool KadobonCodeVeldModel::actief() const {
    return _toetsen->active();
}

bool KadobonCodeVeldModel::fysiekeToets(const PosKey& key) {
    QQuickItem* veld = _toetsen->item();
    const KadobonToetsUitkomst uitkomst =
        kadobonFysiekeToets(key, veld ? veld->property("text").toString() : QString());
    // The optional separates "no change" from "now empty": Backspace on "A" yields an empty string
    // that must still be written.
    if (uitkomst.nieuweTekst && veld) {
        // Typed keys always go to the end, wherever the caret stands; the caret follows.
        veld->setProperty("text", *uitkomst.nieuweTekst);
        veld->setProperty("cursorPosition", int(uitkomst.nieuweTekst->size()));
    }
    if (uitkomst.bevestig)
        Q_EMIT bevestig();
    return uitkomst.verwerkt;
}

} // namespace venquil
