#include "support/screen_fit_check.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtCore/qnamespace.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>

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

bool isButton(const QQuickItem* item) {
    return item->inherits("QQuickAbstractButton");
}

bool isTextInput(const QQuickItem* item) {
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// What an operator reads or taps: a label with text, a button, a text field.
bool isContent(const QQuickItem* item) {
    return isButton(item) || isTextInput(item) ||
           (isText(item) && !item->property("text").toString().trimmed().isEmpty());
}

bool cuts(const QQuickItem* item) {
    return item->clip() || item->inherits("QQuickFlickable");
}

QRectF sceneRectOf(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// A word of a wrapping label (at its set size: a label that fits its size to the width is left out) that is
// wider than the label, so that it breaks inside itself or spills over the side; empty when none is.
QString brokenWord(const QQuickItem* item) {
    // Text.NoWrap is 0; Text.FixedSize is 0; Text.StyledText is 2, Text.RichText 1.
    if (item->property("wrapMode").toInt() == 0 || item->property("fontSizeMode").toInt() != 0)
        return {};
    const QString text = item->property("text").toString();
    const int format = item->property("textFormat").toInt();
    if ((format == 1 || format == 2 || format == 4) && text.contains(QLatin1Char('<')))
        return {};
    const QFontMetricsF metrics(item->property("font").value<QFont>());
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const qreal width =
        item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
    for (const QString& word : text.split(space, Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > width + kSlack)
            return word;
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
    if (hasArea && isText(item)) {
        const QString word = brokenWord(item);
        if (!word.isEmpty())
            findings.append({ScreenFitFinding::Kind::brokenWord, where(item), textOf(item), inScene});
    }
    const bool childrenMayLieOutside = mayLieOutside || item->clip() || item->inherits("QQuickFlickable");
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        walk(child, windowRect, childrenMayLieOutside, findings);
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
    if (isContent(item)) {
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

// A scroll bar or scroll indicator of the viewport along the orientation: shown, with content beyond the
// view (a size below 1), and drawn as the view stands: always on, or active (an idle bar "as needed" only
// shows while one scrolls). A Flickable that scrolls without a bar by design carries
// `scrollsWithoutBar: true`.
bool hasScrollBar(const QQuickItem* viewport, Qt::Orientation orientation) {
    if (viewport->property("scrollsWithoutBar").toBool())
        return true;
    const auto isBar = [orientation](const QQuickItem* bar) {
        // ScrollBar.AlwaysOn is 2.
        const bool drawn = bar->property("policy").toInt() == 2 || bar->property("active").toBool();
        return (bar->inherits("QQuickScrollBar") || bar->inherits("QQuickScrollIndicator")) &&
               bar->isVisible() && bar->opacity() > 0 && drawn &&
               bar->property("orientation").toInt() == orientation && bar->property("size").toReal() < 1;
    };
    // An attached bar lies in the Flickable, a ScrollView's bar beside it.
    for (const QQuickItem* holder : {viewport, static_cast<const QQuickItem*>(viewport->parentItem())}) {
        if (!holder)
            continue;
        const QList<QQuickItem*> children = holder->childItems();
        if (std::any_of(children.begin(), children.end(), isBar))
            return true;
    }
    return false;
}

struct Viewport {
    const QQuickItem* item;
    QRectF rect;
};

// Whether a clipping edge at `edge` cuts a border that lies on it: the edge is off the pixel grid (the clip
// is rounded to whole pixels, taking part of the border's pixel away) and the border is within a pixel.
bool cutsBorderAt(qreal edge, qreal border) {
    return std::abs(edge - std::round(edge)) > 0.05 && std::abs(edge - border) < 1;
}

// At the sides only: a list's top and bottom edges move between pixels as it scrolls.
bool bordersCut(const QRectF& r, const QRectF& v) {
    return cutsBorderAt(v.left(), r.left()) || cutsBorderAt(v.right(), r.right());
}

// Content that a Flickable or a clipping item cuts off at an edge while nothing tells the operator it is
// there: no scroll bar along that edge. A label cut at the side counts with or without one (its cut word
// reads like a shortened label). One finding per viewport and direction.
void findCuts(QQuickItem* item, QList<Viewport>& viewports, QSet<QPair<const QQuickItem*, int>>& reported,
              QList<ScreenFitFinding>& findings) {
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (isContent(item) && item->width() > 0 && item->height() > 0) {
        const QRectF r = item->mapRectToScene(paintedRect(item));
        // A button or field (which draw a border) on an edge of the innermost clip.
        if (!isText(item) && !viewports.isEmpty() && bordersCut(r, viewports.last().rect) &&
            !reported.contains({viewports.last().item, 0})) {
            reported.insert({viewports.last().item, 0});
            findings.append({ScreenFitFinding::Kind::cutAtEdge,
                             where(item) + QStringLiteral(" on a clip edge between pixels of ") +
                                 where(viewports.last().item),
                             textOf(item), r});
        }
        for (qsizetype i = viewports.size() - 1; i >= 0; --i) {
            const QRectF& v = viewports[i].rect;
            const bool sideways = r.left() < v.left() - 1 || r.right() > v.right() + 1;
            const bool upDown = r.top() < v.top() - 1 || r.bottom() > v.bottom() + 1;
            if (!sideways && !upDown)
                continue;
            const QQuickItem* cutter = viewports[i].item;
            const bool partlyInView = (r & v).width() > 1 && (r & v).height() > 1;
            const bool hidden =
                (sideways && (!hasScrollBar(cutter, Qt::Horizontal) || (isText(item) && partlyInView))) ||
                (upDown && !hasScrollBar(cutter, Qt::Vertical));
            const int direction = sideways ? Qt::Horizontal : Qt::Vertical;
            if (hidden && !reported.contains({cutter, direction})) {
                reported.insert({cutter, direction});
                findings.append({ScreenFitFinding::Kind::cutAtEdge,
                                 where(item) + QStringLiteral(" in ") + where(cutter), textOf(item), r});
            }
            break;
        }
    }
    const bool viewport = cuts(item);
    if (viewport)
        viewports.append({item, sceneRectOf(item)});
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        findCuts(child, viewports, reported, findings);
    if (viewport)
        viewports.removeLast();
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
    if (!root)
        return findings;
    screen_fit_check_detail::walk(root, windowRect, false, findings);
    QList<screen_fit_check_detail::Viewport> viewports;
    QSet<QPair<const QQuickItem*, int>> reported;
    screen_fit_check_detail::findCuts(root, viewports, reported, findings);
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
                          : finding.kind == ScreenFitFinding::Kind::cutAtEdge
                              ? QStringLiteral("cut at an edge without a scroll bar")
                          : finding.kind == ScreenFitFinding::Kind::brokenWord
                              ? QStringLiteral("a word wider than its label")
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
