/*
 * Builds a kitchen ticket's document id and its JSON envelope; kdsTicketEnvelopeBytes serialises
 * what kdsTicketEnvelope assembles.
 */
#include "core/use_cases/printing/kds_ticket_envelope.h"

namespace venquil {

QString kdsForwardDocumentId(const QString& orderId, const QString& trigger, const QString& screenKey,
                             const QDateTime& commandTime) {
    // One arg call with all four texts replaces the markers in a single pass, so a "%2" inside an
    // order id is not replaced.
    return QStringLiteral("fwd-%1-%2-%3-%4")
        .arg(orderId, trigger, screenKey, QString::number(commandTime.toMSecsSinceEpoch()));
}

Json kdsTicketEnvelope(const QString& documentId, const Json& ticket) {
    Json envelope = Json::object();
    envelope["venquil_kds"] = 1;
    envelope["kind"] = "order_ticket";
    envelope["document_id"] = documentId;
    envelope["ticket"] = ticket;
    return envelope;
}

QByteArray kdsTicketEnvelopeBytes(const QString& documentId, const Json& ticket) {
    return QByteArray::fromStdString(kdsTicketEnvelope(documentId, ticket).dump());
}

} // namespace venquil
