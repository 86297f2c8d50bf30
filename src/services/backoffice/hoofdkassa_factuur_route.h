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

// The current client, or nullptr while the LAN runtime has none. An empty function: no route.
using HoofdkassaRoute = std::function<HoofdkassaFactuurClient*()>;

} // namespace venquil
