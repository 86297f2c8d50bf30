#include "gift_card_code_field.h"

#include "pos_input_dialogs.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace venquil {

namespace gift_card_code_field_detail {

// The popup (dialog, sheet, menu) drawn on top of all others in the window, or null when none is shown.
QQuickItem* topMostPopupItem(QQuickWindow* window) {
    QQuickItem* content = window->contentItem();
    if (!content)
        return nullptr;
    QQuickItem* top = nullptr;
    const QList<QQuickItem*> layers = content->childItems();
    for (QQuickItem* layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        QList<QQuickItem*> popups = layer->childItems();
        // Later children with the same z are drawn over earlier ones.
        std::stable_sort(popups.begin(), popups.end(),
                         [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
        for (QQuickItem* popup : popups) {
            if (popup->inherits("QQuickPopupItem") && popup->isVisible())
                top = popup;
        }
    }
    return top;
}

} // namespace gift_card_code_field_detail

double kadobonVensterBreedte(QSizeF screen) {
    if (posInputIsCompactScreen(screen))
        return std::max(0.0, screen.width() - 24);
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

KadobonToetsUitkomst kadobonFysiekeToets(QEvent::Type type, int key, const QString& eventText,
                                         const QString& huidigeTekst, bool actief) {
    KadobonToetsUitkomst uitkomst;
    if (type != QEvent::KeyPress || !actief)
        return uitkomst;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        uitkomst.verwerkt = true;
        uitkomst.bevestig = true;
        return uitkomst;
    }
    if (key == Qt::Key_Backspace) {
        uitkomst.verwerkt = true;
        if (!huidigeTekst.isEmpty())
            uitkomst.nieuweTekst = huidigeTekst.left(huidigeTekst.size() - 1);
        return uitkomst;
    }
    if (kadobonCodeTeken(eventText)) {
        uitkomst.verwerkt = true;
        uitkomst.nieuweTekst = huidigeTekst + eventText.toUpper();
    }
    return uitkomst;
}

KadobonCodeVeldModel::KadobonCodeVeldModel(QObject* parent) : QObject(parent) {}

KadobonCodeVeldModel::~KadobonCodeVeldModel() {
    if (_venster)
        _venster->removeEventFilter(this);
}

QObject* KadobonCodeVeldModel::veld() const {
    return _veld.data();
}

void KadobonCodeVeldModel::setVeld(QObject* veld) {
    QQuickItem* item = qobject_cast<QQuickItem*>(veld);
    if (_veld == item)
        return;
    if (_veld)
        disconnect(_veld, nullptr, this, nullptr);
    _veld = item;
    if (_veld)
        connect(_veld, &QQuickItem::windowChanged, this, &KadobonCodeVeldModel::volgVenster);
    volgVenster();
    Q_EMIT veldChanged();
}

void KadobonCodeVeldModel::setSchermBreedte(double breedte) {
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

// Key events reach the window before its focus item: listening there takes them wherever the focus is.
void KadobonCodeVeldModel::volgVenster() {
    QObject* venster = _veld ? _veld->window() : nullptr;
    if (_venster == venster)
        return;
    if (_venster)
        _venster->removeEventFilter(this);
    _venster = venster;
    if (_venster)
        _venster->installEventFilter(this);
}

bool KadobonCodeVeldModel::actief() const {
    if (!_veld || !_veld->isVisible() || !_veld->window())
        return false;
    QQuickItem* top = gift_card_code_field_detail::topMostPopupItem(_veld->window());
    return !top || top->isAncestorOf(_veld);
}

bool KadobonCodeVeldModel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _venster || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const QString huidig = _veld ? _veld->property("text").toString() : QString();
    const KadobonToetsUitkomst uitkomst =
        kadobonFysiekeToets(event->type(), keyEvent->key(), keyEvent->text(), huidig, actief());
    if (!uitkomst.verwerkt)
        return QObject::eventFilter(watched, event);
    if (uitkomst.nieuweTekst && _veld) {
        // Typed keys always go to the end, wherever the caret stands; the caret follows.
        _veld->setProperty("text", *uitkomst.nieuweTekst);
        _veld->setProperty("cursorPosition", int(uitkomst.nieuweTekst->size()));
    }
    if (uitkomst.bevestig)
        Q_EMIT bevestig();
    return true;
}

} // namespace venquil
