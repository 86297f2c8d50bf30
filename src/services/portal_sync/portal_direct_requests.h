#pragma once

// The requests of the table and print-category portal services: straight to the customer API with only
// "x-tenant-id", "x-location-id" and, with a body, "content-type"; 5 seconds for the whole exchange; no
// failure reaches the caller. A push the portal does not accept puts the service's section into the
// portal sync's pending set, so the next cycle sends the whole section and a pull does not undo the
// local change meanwhile. Without a cloud tenant or a customer API address nothing is sent. Runs on the
// event loop.

#include "core/json/qt_json.h"
#include "core/runtime/owner_guard.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

// Adds a section to the portal sync's pending set (PortalSyncService::addPendingSectionPush).
using PendingSectionMark = std::function<QCoro::Task<void>(QString section)>;

class PortalDirectRequests {
public:
    static constexpr int kTimeoutMs = 5000;
    static constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;

    // `baseUrl` counts only for a tenant id that is a UUID; `collectionPath` is the list's path
    // ("/customer/v1/tables").
    PortalDirectRequests(const std::optional<QString>& baseUrl, QString tenantId, QString locationId,
                         QString section, QString collectionPath, PendingSectionMark markPending);
    ~PortalDirectRequests();
    PortalDirectRequests(const PortalDirectRequests&) = delete;
    PortalDirectRequests& operator=(const PortalDirectRequests&) = delete;

    // {"order": [{"id": …, "sortOrder": 0}, …]}: each id with its position in the list.
    static Json reorderBody(const QStringList& ids);

    // The base address in use; none without a cloud tenant or a configured address.
    const std::optional<QString>& baseUrl() const { return _baseUrl; }
    const QString& locationId() const { return _locationId; }

    // The pushes: POST to the collection, PUT and DELETE of one item (its id encoded as a path part), PUT
    // to a part below the collection ("reorder", "plan"). Each ignores the answer; anything but a 2xx
    // within the limit marks the section pending.
    QCoro::Task<void> create(Json body);
    QCoro::Task<void> update(const QString& id, Json body);
    QCoro::Task<void> remove(const QString& id);
    QCoro::Task<void> put(const QString& part, Json body);
    // The objects of the list under `key` of a status-200 object answer from the collection; an empty
    // list otherwise.
    QCoro::Task<std::vector<Json>> fetch(QString key);

private:
    QCoro::Task<void> push(QByteArray verb, QString path, std::optional<Json> body);

    std::optional<QString> _baseUrl;
    QString _tenantId;
    QString _locationId;
    QString _section;
    QString _collectionPath;
    PendingSectionMark _markPending;
    std::unique_ptr<QNetworkAccessManager> _network;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
