/*
 * Compiles route patterns into regular expressions and finds the route for a method and path. The
 * table is filled by add(), after which capBodies() and assignLines() set a value on the routes
 * present at that moment. A Match points into the table, so a later add() may leave it dangling.
 */
#include "services/network/http/lan_http_router.h"

#include <QUrl>

namespace venquil {

void LanHttpRouter::add(const QString& method, const QString& pattern, LanHttpHandler handler,
                        LanHttpAccess access) {
    Route route;
    route.method = method;
    route.pattern = pattern;
    route.access = access;
    route.handler = std::move(handler);
    // The pattern as one anchored expression: literal text escaped, each "<name>" a named group.
    QString expression = QStringLiteral("^");
    qsizetype at = 0;
    while (at < pattern.size()) {
        // For "/files/<id>/raw" the first round adds the literal "/files/" and a group "id" of
        // "[^/]+"; the second finds no further "<" and adds "/raw".
        const qsizetype open = pattern.indexOf(QLatin1Char('<'), at);
        const qsizetype close = open < 0 ? -1 : pattern.indexOf(QLatin1Char('>'), open);
        if (open < 0 || close < 0) {
            expression += QRegularExpression::escape(pattern.mid(at));
            break;
        }
        expression += QRegularExpression::escape(pattern.mid(at, open - at));
        const QString inner = pattern.mid(open + 1, close - open - 1);
        // Only the first bar separates name from pattern: "<kind|a|b>" is the group "kind"
        // matching "a|b".
        const qsizetype bar = inner.indexOf(QLatin1Char('|'));
        const QString name = bar < 0 ? inner : inner.left(bar);
        const QString part = bar < 0 ? QStringLiteral("[^/]+") : inner.mid(bar + 1);
        expression += QStringLiteral("(?<%1>%2)").arg(name, part);
        route.names.push_back(name);
        at = close + 1;
    }
    route.expression = QRegularExpression(expression + QStringLiteral("$"));
    _routes.push_back(std::move(route));
}

void LanHttpRouter::capBodies(const std::function<qsizetype(const Route&)>& capOf) {
    for (Route& route : _routes)
        route.bodyBytes = capOf(route);
}

void LanHttpRouter::assignLines(const std::function<LanHttpLine(const Route&)>& lineOf) {
    for (Route& route : _routes)
        route.line = lineOf(route);
}

std::optional<LanHttpRouter::Match> LanHttpRouter::match(const QString& method, const QString& path) const {
    const QString wanted = method == QLatin1String("HEAD") ? QStringLiteral("GET") : method;
    for (const Route& route : _routes) {
        if (route.method != wanted)
            continue;
        const QRegularExpressionMatch found = route.expression.match(path);
        if (!found.hasMatch())
            continue;
        Match match;
        match.route = &route;
        // Decoding comes after matching, so an encoded slash does not split a segment: "a%2Fb"
        // matches "[^/]+" and is handed on as "a/b".
        for (const QString& name : route.names)
            match.params.insert(name, QUrl::fromPercentEncoding(found.captured(name).toUtf8()));
        return match;
    }
    return std::nullopt;
}

} // namespace venquil
