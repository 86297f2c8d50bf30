#include "core/kitchen/intake/kitchen_payload_reader.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/kitchen/intake/escpos_text_ticket_parser.h"
#include "core/kitchen/intake/kp_print_xml_parser.h"
#include "core/runtime/clock.h"

#include <QRegularExpression>

#include <algorithm>

namespace venquil {

namespace kitchen_payload_reader_detail {

void tell(const std::function<void(const QString&)>& log, const QString& message) {
    if (log)
        log(message);
}

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace kitchen_payload_reader_detail

using namespace kitchen_payload_reader_detail;

KitchenPayloadReader::KitchenPayloadReader(VenquilTicketMapper envelopeMapper, KpPrintMapper printerMapper)
    : KitchenPayloadReader(std::move(envelopeMapper), std::move(printerMapper), SystemClock::instance()) {}

KitchenPayloadReader::KitchenPayloadReader(VenquilTicketMapper envelopeMapper, KpPrintMapper printerMapper,
                                           const Clock& clock)
    : _envelopeMapper(std::move(envelopeMapper)), _printerMapper(std::move(printerMapper)), _clock(&clock) {}

QString KitchenPayloadReader::snippet(const QString& text) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString cleaned = text;
    for (QChar& c : cleaned)
        if (c.unicode() < 0x20)
            c = QChar(0x00B7);
    cleaned = cleaned.replace(whiteSpace, QStringLiteral(" ")).trimmed();
    if (cleaned.size() > 300)
        return cleaned.left(300) + QStringLiteral("…");
    return cleaned;
}

void KitchenPayloadReader::process(const QByteArray& bytes, const QString& peer, KitchenIntakeFlags flags,
                                   const KitchenPayloadSink& sink) const {
    if (bytes.isEmpty())
        return;
    const QString text = QString::fromUtf8(bytes);
    const auto recognised = [&sink](KitchenPayloadKind kind, bool dropped) {
        if (sink.recognised)
            sink.recognised(kind, dropped);
    };
    if (VenquilTicketMapper::looksLikeEnvelope(text)) {
        recognised(KitchenPayloadKind::envelope, !flags.sourceVenquilEnabled);
        if (flags.sourceVenquilEnabled)
            processEnvelope(text, peer, sink);
        else
            tell(sink.log,
                 QStringLiteral("Venquil-envelope van ") + peer + QStringLiteral(" genegeerd (bron uit)"));
        return;
    }
    if (sink.raw)
        sink.raw(bytes);

    const QStringList documents = KpPrintXmlParser::extractDocuments(text);
    if (!documents.isEmpty()) {
        recognised(KitchenPayloadKind::kpPrint, !flags.sourcePrinterEnabled);
        if (!flags.sourcePrinterEnabled) {
            tell(sink.log,
                 QStringLiteral("KPPRINT van ") + peer + QStringLiteral(" genegeerd (printerbron uit)"));
            return;
        }
        for (const QString& document : documents)
            processKpPrintDocument(document, peer, sink);
        return;
    }
    {
        // Read also while the printer source is off, so that a dropped till's ticket is told as one. The
        // time in milliseconds, made unique: two tickets without a number of their own that arrive in
        // the same millisecond (a rush) are two orders, never one.
        _lastFallback = std::max(_clock->nowUtc().toMSecsSinceEpoch(), _lastFallback + 1);
        const QString fallback = QString::number(_lastFallback);
        EscposTextParse parsed = EscposTextTicketParser::read(bytes, fallback);
        if (parsed.ticket) {
            recognised(KitchenPayloadKind::escposText, !flags.sourcePrinterEnabled);
            if (!flags.sourcePrinterEnabled) {
                tell(sink.log, QStringLiteral("ESC/POS-tekstbon van ") + peer +
                                   QStringLiteral(" genegeerd (printerbron uit)"));
                return;
            }
            processTextTicket(std::move(*parsed.ticket), peer, sink);
            return;
        }
        // Why it is no text ticket, told only while such tickets are taken.
        if (flags.sourcePrinterEnabled && parsed.refusal == EscposTextRefusal::notText)
            tell(sink.log, QStringLiteral("Payload van ") + peer +
                               QStringLiteral(" is grotendeels geen tekst — geen bon"));
        else if (flags.sourcePrinterEnabled && parsed.refusal == EscposTextRefusal::notLetters)
            tell(sink.log, QStringLiteral("Payload van ") + peer +
                               QStringLiteral(": de regels zijn grotendeels geen woorden — geen bon"));
    }
    tell(sink.log, QStringLiteral("Onherkenbare payload van ") + peer + QStringLiteral(" (") +
                       QString::number(bytes.size()) + QStringLiteral(" bytes) — genegeerd. Fragment: ") +
                       snippet(text));
    if (sink.unrecognised)
        sink.unrecognised(bytes);
}

void KitchenPayloadReader::processEnvelope(const QString& text, const QString& peer,
                                           const KitchenPayloadSink& sink) const {
    try {
        const Json envelope = parsePeerJsonOrThrow(text.trimmed());
        if (!envelope.is_object())
            throw std::invalid_argument("JSON-object verwacht");
        int droppedLines = 0;
        const auto event = _envelopeMapper.toKitchenEvent(envelope, &droppedLines);
        if (!event) {
            tell(sink.log,
                 QStringLiteral("Venquil-envelope van ") + peer + QStringLiteral(" zonder bruikbare regels"));
            return;
        }
        if (sink.deliver)
            sink.deliver(*event);
        tell(sink.log, QStringLiteral("Venquil-werkbon verwerkt van ") + peer);
        if (droppedLines > 0)
            tell(sink.log, QStringLiteral("Venquil-werkbon van ") + peer + QStringLiteral(" begrensd: ") +
                               QString::number(droppedLines) + QStringLiteral(" regels weggelaten (max. ") +
                               QString::number(kKitchenTicketMaxLines) + QStringLiteral(" regels per bon)"));
    } catch (const std::exception& e) {
        tell(sink.log,
             QStringLiteral("Venquil-envelope-fout van ") + peer + QStringLiteral(": ") + errorText(e));
    }
}

void KitchenPayloadReader::processKpPrintDocument(const QString& document, const QString& peer,
                                                  const KitchenPayloadSink& sink) const {
    try {
        KpPrintTicket ticket = KpPrintXmlParser::parse(document, *_clock);
        const KitchenTicketCut cut = boundKitchenTicket(ticket);
        const auto event = _printerMapper.toKitchenEvent(ticket);
        if (!event) {
            tell(sink.log,
                 QStringLiteral("KPPRINT ") + ticket.consec + QStringLiteral(": geen actieve regels"));
            return;
        }
        if (sink.deliver)
            sink.deliver(*event);
        tell(sink.log, QStringLiteral("KPPRINT ") + ticket.consec + QStringLiteral(" verwerkt (") +
                           QString::number(ticket.mainItems().size()) + QStringLiteral(" regels) van ") +
                           peer);
        if (cut.any())
            tell(sink.log,
                 QStringLiteral("KPPRINT ") + ticket.consec + QStringLiteral(" begrensd: ") + cut.text());
    } catch (const KpPrintParseException& e) {
        tell(sink.log, QStringLiteral("KPPRINT parse-fout van ") + peer + QStringLiteral(": ") + e.message() +
                           QStringLiteral(". Fragment: ") + snippet(document));
    } catch (const std::exception& e) {
        tell(sink.log, QStringLiteral("Onverwachte fout bij KPPRINT van ") + peer + QStringLiteral(": ") +
                           errorText(e) + QStringLiteral(". Fragment: ") + snippet(document));
    }
}

void KitchenPayloadReader::processTextTicket(KpPrintTicket ticket, const QString& peer,
                                             const KitchenPayloadSink& sink) const {
    try {
        const KitchenTicketCut cut = boundKitchenTicket(ticket);
        const auto event = _printerMapper.toKitchenEvent(ticket);
        if (!event) {
            tell(sink.log,
                 QStringLiteral("Tekstbon ") + ticket.consec + QStringLiteral(": geen actieve regels"));
            return;
        }
        if (sink.deliver)
            sink.deliver(*event);
        tell(sink.log, QStringLiteral("ESC/POS-tekstbon ") + ticket.consec + QStringLiteral(" verwerkt (") +
                           QString::number(ticket.mainItems().size()) + QStringLiteral(" regels) van ") +
                           peer);
        if (cut.any())
            tell(sink.log, QStringLiteral("ESC/POS-tekstbon ") + ticket.consec +
                               QStringLiteral(" begrensd: ") + cut.text());
    } catch (const std::exception& e) {
        tell(sink.log, QStringLiteral("Fout bij tekstbon van ") + peer + QStringLiteral(": ") + errorText(e));
    }
}

int takeRealtimeStatusQueries(QByteArray& chunk) {
    if (!chunk.contains('\x10'))
        return 0;
    QByteArray kept;
    kept.reserve(chunk.size());
    int count = 0;
    qsizetype i = 0;
    while (i < chunk.size()) {
        if (i + 2 < chunk.size() && chunk.at(i) == '\x10' && chunk.at(i + 1) == '\x04' &&
            chunk.at(i + 2) >= 1 && chunk.at(i + 2) <= 8) {
            ++count;
            i += 3;
            continue;
        }
        kept.append(chunk.at(i));
        ++i;
    }
    chunk = kept;
    return count;
}

const QByteArray& kdsScreenHelloPrefix() {
    static const QByteArray prefix = QByteArrayLiteral("{\"venquil_kds_screen\"");
    return prefix;
}

bool matchesKdsScreenHello(const QByteArray& buffer) {
    return buffer.startsWith(kdsScreenHelloPrefix());
}

} // namespace venquil
