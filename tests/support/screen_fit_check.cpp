#include "support/screen_fit_check.h"

#include <QStringList>
#include <QtCore/qnamespace.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>

namespace venquil::testing {

namespace screen_fit_check_detail {

// Half a pixel of rounding either way is no fault.
constexpr qreal kSlack = 0.5;

bool isText(const QQuickItem* item) {
    return item->inherits("QQuickText");
}

QString where(const QQuickItem* item) {
    QStringList names;
    for (const QQuickItem* up = item->parentItem(); up && names.size() < 3; up = up->parentItem())
        if (!up->objectName().isEmpty())
            names.prepend(up->objectName());
    QString self = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        self += QLatin1Char(' ') + item->objectName();
    names.append(self);
    return names.join(QStringLiteral(" / "));
}

// The item's own text, else the text of the first label below it (to tell a button or row in the report).
QString textOf(const QQuickItem* item) {
    if (isText(item))
        return item->property("text").toString();
    const QList<QQuickItem*> children = item->childItems();
    for (const QQuickItem* child : children) {
        const QString text = textOf(child);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

void walk(QQuickItem* item, const QRectF& windowRect, bool mayLieOutside, QList<ScreenFitFinding>& findings) {
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const bool hasArea = item->width() > 0 && item->height() > 0;
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (hasArea && !mayLieOutside &&
        !windowRect.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inScene)) {
        findings.append({ScreenFitFinding::Kind::outsideWindow, where(item), textOf(item), inScene});
        // What lies inside it is outside for the same reason.
        return;
    }
    if (hasArea && isText(item) && item->property("truncated").toBool() &&
        !item->property("mayElide").toBool())
        findings.append({ScreenFitFinding::Kind::cutOffText, where(item), textOf(item), inScene});
    const bool childrenMayLieOutside = mayLieOutside || item->clip() || item->inherits("QQuickFlickable");
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        walk(child, windowRect, childrenMayLieOutside, findings);
}

bool isButton(const QQuickItem* item) {
    return item->inherits("QQuickAbstractButton");
}

// The painted part of a label: its text's size, placed by its alignment.
QRectF paintedRect(const QQuickItem* item) {
    if (!isText(item))
        return QRectF(0, 0, item->width(), item->height());
    const qreal w = std::min(item->width(), item->property("contentWidth").toReal());
    const qreal h = std::min(item->height(), item->property("contentHeight").toReal());
    const int horizontal = item->property("horizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    const qreal x = (horizontal & Qt::AlignRight)     ? item->width() - w
                    : (horizontal & Qt::AlignHCenter) ? (item->width() - w) / 2
                                                      : 0;
    const qreal y = (vertical & Qt::AlignBottom)    ? item->height() - h
                    : (vertical & Qt::AlignVCenter) ? (item->height() - h) / 2
                                                    : 0;
    return QRectF(x, y, w, h);
}

struct Piece {
    const QQuickItem* item;
    QRectF inView;
};

void collect(QQuickItem* item, const QRectF& view, QList<Piece>& pieces) {
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const bool button = isButton(item);
    if (button || (isText(item) && !item->property("text").toString().trimmed().isEmpty())) {
        const QRectF inView = item->mapRectToScene(paintedRect(item)) & view;
        if (!inView.isEmpty())
            pieces.append({item, inView});
    }
    QRectF childView = view;
    if (item->clip() || item->inherits("QQuickFlickable"))
        childView &= item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, childView, pieces);
}

bool isAncestor(const QQuickItem* up, const QQuickItem* item) {
    for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem())
        if (p == up)
            return true;
    return false;
}

} // namespace screen_fit_check_detail

QList<ScreenFitFinding> screenFitOverlaps(QQuickItem* root, const QRectF& windowRect) {
    using namespace screen_fit_check_detail;
    QList<ScreenFitFinding> findings;
    if (!root)
        return findings;
    QList<Piece> pieces;
    collect(root, windowRect, pieces);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        for (qsizetype j = i + 1; j < pieces.size(); ++j) {
            const Piece& a = pieces[i];
            const Piece& b = pieces[j];
            if (isAncestor(a.item, b.item) || isAncestor(b.item, a.item))
                continue;
            const QRectF common = a.inView & b.inView;
            if (common.width() <= 1 || common.height() <= 1)
                continue;
            findings.append({ScreenFitFinding::Kind::overlapping,
                             where(a.item) + QStringLiteral(" \u2194 ") + where(b.item),
                             textOf(a.item) + QStringLiteral(" / ") + textOf(b.item), common});
        }
    return findings;
}

QList<ScreenFitFinding> screenFitFindings(QQuickItem* root, const QRectF& windowRect) {
    QList<ScreenFitFinding> findings;
    if (root)
        screen_fit_check_detail::walk(root, windowRect, false, findings);
    return findings;
}

QList<ScreenFitFinding> screenFitFindings(QQuickWindow& window) {
    return screenFitFindings(window.contentItem(), QRectF(QPointF(0, 0), QSizeF(window.size())));
}

bool isFullyInView(const QQuickItem* item, const QRectF& windowRect) {
    using screen_fit_check_detail::kSlack;
    if (!item || !item->isVisible())
        return false;
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    QRectF view = windowRect;
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->clip() || up->inherits("QQuickFlickable"))
            view &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    return view.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inScene);
}

QString describeScreenFitFindings(const QList<ScreenFitFinding>& findings) {
    QStringList lines;
    for (const ScreenFitFinding& finding : findings) {
        const QRectF& r = finding.sceneRect;
        lines << QStringLiteral("%1: %2 \"%3\" at %4,%5 %6x%7")
                     .arg(finding.kind == ScreenFitFinding::Kind::cutOffText ? QStringLiteral("cut off")
                          : finding.kind == ScreenFitFinding::Kind::outsideWindow
                              ? QStringLiteral("outside the window")
                              : QStringLiteral("overlapping"),
                          finding.where, finding.text.left(80))
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace venquil::testing
