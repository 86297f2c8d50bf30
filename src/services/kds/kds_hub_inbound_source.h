#pragma once

// Kitchen tickets relayed by the main register (hub event "kds.ticket"): filtered by this screen's key,
// repeats of a document dropped (the last 500 document ids are remembered), mapped like a register envelope
// and emitted to the kitchen engine. Every log line begins with "[KdsHub] ".

#include "core/kitchen/intake/venquil_ticket_mapper.h"
#include "core/kitchen/kitchen_broadcast.h"
#include "core/kitchen/kitchen_order_source.h"

#include <QSet>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <deque>
#include <functional>
#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

// Where relayed ticket payloads come from ({"screenKey", "documentId", "ticket"}): the main register's
// event stream once its relay route exists; a fake in tests.
class KdsHubTicketFeed {
public:
    using Handler = std::function<void(const Json& payload)>;
    virtual ~KdsHubTicketFeed() = default;
    // Returns a token for cancel().
    virtual int listen(Handler handler) = 0;
    virtual void cancel(int token) = 0;
};

class KdsHubInboundSource final : public KitchenOrderSource {
public:
    using LogFunction = std::function<void(const QString& line)>;
    static constexpr int kRememberedDocuments = 500;

    KdsHubInboundSource(LogFunction log, VenquilTicketMapper mapper,
                        std::optional<QString> kdsScreenKey = std::nullopt);
    ~KdsHubInboundSource() override;
    KdsHubInboundSource(const KdsHubInboundSource&) = delete;
    KdsHubInboundSource& operator=(const KdsHubInboundSource&) = delete;

    QString sourceSystemId() const override { return QStringLiteral("kds-hub"); }
    int subscribe(EventHandler onEvent, ErrorHandler onError) override;
    void unsubscribe(int token) override;

    // This screen's key; read anew for every payload (none or empty: every ticket is taken).
    const std::optional<QString>& kdsScreenKey() const { return _kdsScreenKey; }
    void setKdsScreenKey(std::optional<QString> key) { _kdsScreenKey = std::move(key); }

    // Takes one relay payload; true when a kitchen event was emitted. A ticket field of the wrong JSON
    // type throws KitchenCodecError (the ticket is dropped; its document id still counts as taken).
    bool neemAan(const Json& payload);

    // Takes every payload of the feed until detached (or destroyed); a failing payload is logged. The feed
    // must outlive the attachment. A second attach replaces the first.
    void attach(KdsHubTicketFeed& feed);
    void detach();

    // Closes the event stream: later tickets are delivered to no one.
    void dispose();

private:
    void log(const QString& line) const;

    LogFunction _log;
    VenquilTicketMapper _mapper;
    std::optional<QString> _kdsScreenKey;
    std::deque<QString> _takenOrder; // oldest first
    QSet<QString> _taken;
    KitchenBroadcast<KitchenEvent> _events;
    KdsHubTicketFeed* _feed = nullptr;
    int _feedToken = 0;
};

} // namespace venquil
