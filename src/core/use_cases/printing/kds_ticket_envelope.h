#pragma once

// The kitchen ticket envelope: how a register hands an order ticket to a kitchen screen over TCP.

#include "core/json/qt_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace venquil {

// "fwd-<order id>-<trigger>-<screen key>-<command time in whole milliseconds since the epoch>": the same
// change for the same screen always gets the same id.
QString kdsForwardDocumentId(const QString& orderId, const QString& trigger, const QString& screenKey,
                             const QDateTime& commandTime);

// {"venquil_kds": 1, "kind": "order_ticket", "document_id": …, "ticket": …}
Json kdsTicketEnvelope(const QString& documentId, const Json& ticket);

// The envelope as compact UTF-8 JSON, without a line end.
QByteArray kdsTicketEnvelopeBytes(const QString& documentId, const Json& ticket);

} // namespace venquil
