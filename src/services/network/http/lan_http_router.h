#pragma once

// The route table of the LAN HTTP server. Paths match exactly, in the order routes were added; "<name>"
// matches one path segment and "<name|pattern>" matches the pattern (it may span segments). A GET route also
// answers HEAD.

#include "services/network/http/lan_http_message.h"

#include <QCoroTask>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

using LanHttpHandler = std::function<QCoro::Task<LanHttpResponse>(LanHttpRequest)>;

// Who may call a route: anyone, or only callers the server's guard lets through.
enum class LanHttpAccess { open, guarded };

// The strangers' line a route's requests wait in: the devices' own (health, discovery, pairing, ...) or the
// screens' (the signage player, its bundles and media), so neither waits behind the other.
enum class LanHttpLine { devices = 0, screens = 1 };

class LanHttpRouter {
public:
    struct Route {
        QString method;
        QString pattern;
        LanHttpAccess access = LanHttpAccess::guarded;
        // The largest body the route takes; 0: the server's `limits.bodyBytes`.
        qsizetype bodyBytes = 0;
        LanHttpLine line = LanHttpLine::devices;
        LanHttpHandler handler;
        QRegularExpression expression;
        QStringList names;
    };
    struct Match {
        const Route* route = nullptr;
        QMap<QString, QString> params;
    };

    void add(const QString& method, const QString& pattern, LanHttpHandler handler,
             LanHttpAccess access = LanHttpAccess::guarded);
    // The first route of the method (GET for HEAD) whose pattern matches the path.
    std::optional<Match> match(const QString& method, const QString& path) const;
    const std::vector<Route>& routes() const { return _routes; }
    // Sets every route's body cap to `capOf(route)`.
    void capBodies(const std::function<qsizetype(const Route&)>& capOf);
    // Sets every route's strangers' line to `lineOf(route)`.
    void assignLines(const std::function<LanHttpLine(const Route&)>& lineOf);

private:
    std::vector<Route> _routes;
};

} // namespace venquil
