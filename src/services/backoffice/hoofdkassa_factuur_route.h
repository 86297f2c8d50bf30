#pragma once

// How an extra register reaches the main register's invoices: a client that lists them and asks for one
// to be mailed, and the route that hands out the client. Only a satellite register with a main-register
// address has a route; the LAN runtime supplies the client while it has a connection.

#include "core/json/qt_json.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

namespace venquil {

class HoofdkassaFactuurClient {
public:
    static constexpr std::chrono::milliseconds kDefaultWachttijd{8000};

    virtual ~HoofdkassaFactuurClient() = default;

    // GET "/hub/v1/invoices" with "alleenOpen" and, when given, "customerId", waiting at most `wachttijd`:
    // the answer's "invoices" list, or none on any other status, error, time-out or shape.
    virtual QCoro::Task<std::optional<Json>> facturenOpvragen(bool alleenOpen,
                                                              std::optional<QString> customerId,
                                                              std::chrono::milliseconds wachttijd) = 0;
    // POST "/hub/v1/invoices/<id>/email" with {"herinnering": flag}: true only for status 200.
    virtual QCoro::Task<bool> factuurMailen(QString invoiceId, bool herinnering) = 0;
};

// The route to the main register's invoices: it exists while `exists` says so (an extra register with a
// main-register address, asked at each use, as the role may change while the program runs); calling it
// gives the current client, or nullptr while the LAN runtime has none. Default: no route.
class HoofdkassaRoute {
public:
    HoofdkassaRoute() = default;
    HoofdkassaRoute(std::function<bool()> exists, std::function<HoofdkassaFactuurClient*()> client)
        : _exists(std::move(exists)), _client(std::move(client)) {}
    // A route that always exists, over a function that gives the client.
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, HoofdkassaRoute> &&
             std::is_invocable_r_v<HoofdkassaFactuurClient*, F&>) HoofdkassaRoute(F client)
        : _exists([] { return true; }), _client(std::move(client)) {}

    explicit operator bool() const { return _client && _exists && _exists(); }
    HoofdkassaFactuurClient* operator()() const { return _client ? _client() : nullptr; }

private:
    std::function<bool()> _exists;
    std::function<HoofdkassaFactuurClient*()> _client;
};

} // namespace venquil
