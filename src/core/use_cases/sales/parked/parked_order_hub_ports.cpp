/*
 * Turns the main register's answer to a pushed bill into a short Dutch text for the operator; an
 * accepted bill gives an empty one.
 */
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"

namespace venquil {

QString parkedPushReasonText(const ParkedPushAnswer& answer) {
    using Outcome = ParkedPushAnswer::Outcome;
    switch (answer.outcome) {
    case Outcome::accepted:
        return QString();
    case Outcome::finalized:
        return QStringLiteral("al afgerekend op een andere kassa");
    case Outcome::unanswered:
        return QStringLiteral("niet bereikbaar");
    // Only a refusal goes on to the reason codes below. A code not listed there, or none at all,
    // ends as "geweigerd", so a new code still gives a readable text.
    case Outcome::refused:
        break;
    }
    if (answer.reason == QLatin1String("device_full") || answer.reason == QLatin1String("full"))
        return QStringLiteral("geen ruimte meer");
    if (answer.reason == QLatin1String("too_large") || answer.reason == QLatin1String("too_deep"))
        return QStringLiteral("bon te groot");
    if (answer.reason == QLatin1String("not_owner"))
        return QStringLiteral("hoort bij een andere kassa");
    return QStringLiteral("geweigerd");
}

QString parkedPushNotSentText() {
    return QStringLiteral("nog niet verstuurd");
}

} // namespace venquil
