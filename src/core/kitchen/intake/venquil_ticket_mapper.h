#pragma once

// The kitchen ticket envelope of this system's registers ({"venquil_kds": 1, "kind": "order_ticket",
// "document_id", "ticket"}) turned into one kitchen event: an order-received event carrying the whole
// kitchen order, or, for a cancellation ticket, a line-cancelled event naming the register lines.

#include "core/domain/kitchen/kitchen_event.h"
#include "core/kitchen/intake/kitchen_station_resolver.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

class Clock;
class IdSource;

class VenquilTicketMapper {
public:
    // The clock gives the time stamped on orders, lines and events (as local time); the id source gives
    // event ids and the ids of what arrives without one. Both must outlive the mapper.
    explicit VenquilTicketMapper(KitchenStationResolver resolver = {});
    VenquilTicketMapper(KitchenStationResolver resolver, const Clock& clock, IdSource& ids);

    // Cheap pre-test: after leading white space the text begins with "{" and holds "venquil_kds" in quotes.
    static bool looksLikeEnvelope(const QString& text);

    // The kitchen order id of a document: UUID version 5 (URL namespace) of "venquil://ticket/" + id.
    static QString kitchenOrderIdFor(const QString& documentId);

    // One event, or none when the envelope carries nothing to show. A field of the wrong JSON type throws
    // KitchenCodecError (core/domain/kitchen/kitchen_json.h).
    // At most kKitchenTicketMaxLines product lines are taken; `droppedLines` (when given) counts the rest.
    std::optional<KitchenEvent> toKitchenEvent(const Json& envelope, int* droppedLines = nullptr) const;

private:
    KitchenStationResolver _resolver;
    const Clock* _clock;
    IdSource* _ids;
};

// The kitchen's whole quantity of a register quantity: half away from zero, and anything between 0 and 1
// counts as 1 (a half portion is never dropped). Booking and cancellation both use it. 0 for 0 and for
// what is not a finite number; the result keeps the sign and stays within ±999999.
int kitchenWholeQuantity(double quantity);

// The one-line head of an online order for the kitchen ("Bezorgen 18:30 · Dorpsstraat 1 · …").
QString onlineKopKorteTekst(const Json& online);

} // namespace venquil
