#pragma once

// What the ticket listener does with the bytes of one connection, without the socket: printer status
// queries taken out of each chunk, the extra-screen hello recognised, and a finished payload recognised
// (register envelope, KPPRINT documents, ESC/POS text) and turned into kitchen events.

#include "core/domain/kitchen/kitchen_event.h"
#include "core/kitchen/intake/kitchen_sender_tally.h"
#include "core/kitchen/intake/kp_print_ticket.h"
#include "core/kitchen/intake/venquil_ticket_mapper.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace venquil {

class Clock;

// The source switches, read anew for every payload.
struct KitchenIntakeFlags {
    bool sourceVenquilEnabled = true;
    bool sourcePrinterEnabled = true;
};

// Where the outcome of one payload goes, in the order it happens. Log messages come without a tag.
struct KitchenPayloadSink {
    std::function<void(const QString& message)> log;
    std::function<void(const KitchenEvent& event)> deliver;
    // A copy of every payload that is not an envelope, before it is parsed.
    std::function<void(const QByteArray& bytes)> raw;
    // A copy of a payload nothing could read.
    std::function<void(const QByteArray& bytes)> unrecognised;
    // A ticket payload recognised by its kind, before it is read further: taken, or dropped because its
    // source is off (an ESC/POS text is recognised as a ticket also while the printer source is off).
    std::function<void(KitchenPayloadKind kind, bool dropped)> recognised;
};

class KitchenPayloadReader {
public:
    // The mappers are copied; the clock (fallback ticket numbers) must outlive the reader.
    KitchenPayloadReader(VenquilTicketMapper envelopeMapper, KpPrintMapper printerMapper);
    KitchenPayloadReader(VenquilTicketMapper envelopeMapper, KpPrintMapper printerMapper, const Clock& clock);

    // One whole payload of `peer` ("address:port"). An empty payload does nothing. Never throws: every
    // failure of a document or envelope is logged with the peer.
    void process(const QByteArray& bytes, const QString& peer, KitchenIntakeFlags flags,
                 const KitchenPayloadSink& sink) const;

    // Control characters as "·", white space runs as one space, trimmed, cut to 300 characters + "…".
    static QString snippet(const QString& text);

private:
    void processEnvelope(const QString& text, const QString& peer, const KitchenPayloadSink& sink) const;
    void processKpPrintDocument(const QString& document, const QString& peer,
                                const KitchenPayloadSink& sink) const;
    void processTextTicket(KpPrintTicket ticket, const QString& peer, const KitchenPayloadSink& sink) const;

    VenquilTicketMapper _envelopeMapper;
    KpPrintMapper _printerMapper;
    const Clock* _clock;
    mutable qint64 _lastFallback = 0;
};

// ESC/POS real-time status requests DLE EOT n (n 1..8) complete within the chunk are removed from it;
// returns how many there were (each is answered with one byte 0x12).
int takeRealtimeStatusQueries(QByteArray& chunk);

// The first 21 bytes of every extra-screen connection: {"venquil_kds_screen"
const QByteArray& kdsScreenHelloPrefix();
bool matchesKdsScreenHello(const QByteArray& buffer);

} // namespace venquil
