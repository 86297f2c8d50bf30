#pragma once

// The client of the online shop's order operations: the queue of active orders, one order, accepting
// (first), status changes and cancelling, over an online API transport it owns. Network failures give
// none / false / `mislukt`; a present value of the wrong JSON type in an answer fails the read with
// std::invalid_argument. Runs on the event loop.

#include "core/online/online_order_records.h"
#include "core/runtime/owner_guard.h"
#include "services/online/online_api.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace venquil {

class OnlineOrdersService {
public:
    explicit OnlineOrdersService(std::unique_ptr<OnlineApi> api);
    ~OnlineOrdersService();

    // A service over `maakOnlineApi`, or none without a transport.
    static std::unique_ptr<OnlineOrdersService> tryCreate(const QString& deviceId, const QString& locationId,
                                                          const QString& tenantId,
                                                          OnlineHubClientGetter hubClient,
                                                          const std::optional<QString>& customerApiBaseUrl);

    QCoro::Task<std::optional<OnlineWachtrij>> fetchWachtrij();
    QCoro::Task<std::optional<OnlineOrderDetail>> fetchDetail(QString orderId);
    // Changes the preparation time of an order that is already accepted.
    QCoro::Task<bool> accept(QString orderId, int prepMinutes);
    QCoro::Task<OnlineAcceptUitkomst> acceptEerste(QString orderId, int prepMinutes, QString deviceId,
                                                   bool automatisch = false);
    QCoro::Task<bool> setStatus(QString orderId, QString status);
    QCoro::Task<OnlineAnnuleerUitkomst> annuleer(QString orderId, bool onlyIfNew, QString operatorName,
                                                 QString deviceId, QString reason,
                                                 OnlineTerugstorten terugstorten);
    void dispose();

private:
    std::unique_ptr<OnlineApi> _api;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
