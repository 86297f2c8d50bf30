#include "support/screen_fit_check.h"

#include <QStringList>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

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

} // namespace screen_fit_check_detail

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
                     .arg(finding.kind == ScreenFitFinding::Kind::cutOffText
                              ? QStringLiteral("cut off")
                              : QStringLiteral("outside the window"),
                          finding.where, finding.text.left(80))
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace venquil::testing
