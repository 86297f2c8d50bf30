/*
 * Turns relayed payloads into kitchen events for its subscribers. attach hooks neemAan to a feed;
 * neemAan checks the screen key, then the document id, then the ticket itself, and publishes what
 * the mapper accepts. The remembered ids live in a set for lookup and a queue for age, which must
 * change together.
 */
#include "services/kds/kds_hub_inbound_source.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/json/qt_json.h"

namespace venquil {

KdsHubInboundSource::KdsHubInboundSource(LogFunction log, VenquilTicketMapper mapper,
                                         std::optional<QString> kdsScreenKey)
    : _log(std::move(log)), _mapper(std::move(mapper)), _kdsScreenKey(std::move(kdsScreenKey)) {}

// The feed's handler captures this object, so it must be cancelled before the object goes.
KdsHubInboundSource::~KdsHubInboundSource() {
    detach();
}

// The error handler is not kept; failures while reading a payload go to the log.
int KdsHubInboundSource::subscribe(EventHandler onEvent, ErrorHandler) {
    return _events.listen(std::move(onEvent));
}

void KdsHubInboundSource::unsubscribe(int token) {
    _events.cancel(token);
}

void KdsHubInboundSource::log(const QString& line) const {
    if (_log)
        _log(line);
}

void KdsHubInboundSource::dispose() {
    _events.close();
}

bool KdsHubInboundSource::neemAan(const Json& payload) {
    const auto screenKey = kitchen_json::optString(payload, "screenKey").value_or(QString()).trimmed();
    const QString ownKey = _kdsScreenKey.value_or(QString()).trimmed();
    // A mismatch needs two non-empty keys: a payload without a key is taken by every screen.
    // Leaving before the id is recorded keeps other screens' tickets from using up the memory.
    if (!screenKey.isEmpty() && !ownKey.isEmpty() && screenKey != ownKey)
        return false;

    const QString documentId = kitchen_json::optString(payload, "documentId").value_or(QString()).trimmed();
    // Tickets without a document id cannot be recognised as repeats, so they pass each time.
    if (!documentId.isEmpty()) {
        if (_taken.contains(documentId)) {
            log(QStringLiteral("[KdsHub] Bon ") + documentId +
                QStringLiteral(" kwam al binnen — overgeslagen."));
            return false;
        }
        _taken.insert(documentId);
        _takenOrder.push_back(documentId);
        // The 501st id pushes out the oldest, from both containers; that document would then be
        // accepted again.
        while (static_cast<int>(_takenOrder.size()) > kRememberedDocuments) {
            _taken.remove(_takenOrder.front());
            _takenOrder.pop_front();
        }
    }

    const auto ticket = payload.find("ticket");
    if (ticket == payload.end() || !ticket->is_object()) {
        log(QStringLiteral("[KdsHub] Uitzending zonder bruikbare bon."));
        return false;
    }
    // The mapper reads register envelopes, so the relayed ticket is wrapped in the same form.
    Json envelope = Json::object();
    envelope["venquil_kds"] = 1;
    envelope["kind"] = "order_ticket";
    envelope["document_id"] = documentId;
    envelope["ticket"] = *ticket;
    const auto event = _mapper.toKitchenEvent(envelope);
    if (!event) {
        log(QStringLiteral("[KdsHub] Bon ") + documentId + QStringLiteral(" had geen bruikbare regels."));
        return false;
    }
    _events.publish(*event);
    log(QStringLiteral("[KdsHub] Werkbon ") + documentId + QStringLiteral(" binnen via de hoofdkassa."));
    return true;
}

void KdsHubInboundSource::attach(KdsHubTicketFeed& feed) {
    detach();
    _feed = &feed;
    _feedToken = feed.listen([this](const Json& payload) {
        // Caught here so that one bad payload does not throw into the feed that is calling.
        try {
            neemAan(payload);
        } catch (const std::exception& e) {
            log(QStringLiteral("[KdsHub] Onleesbare bon van de hoofdkassa: ") + QString::fromUtf8(e.what()));
        }
    });
}

void KdsHubInboundSource::detach() {
    if (_feed)
        _feed->cancel(_feedToken);
    // Clearing the pointer makes a second detach harmless, as when the destructor follows an
    // explicit one.
    _feed = nullptr;
    _feedToken = 0;
}

} // namespace venquil
