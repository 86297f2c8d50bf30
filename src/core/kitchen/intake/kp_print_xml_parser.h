#pragma once

// KPPRINT XML documents as a TouchPoint till sends them to a network kitchen printer. Network XML is read
// without any DTD: a document that declares one (or entities) is refused, so nothing is ever expanded or
// fetched.

#include "core/kitchen/intake/kp_print_ticket.h"

#include <QString>
#include <QStringList>

namespace venquil {

class Clock;

class KpPrintXmlParser {
public:
    // Every complete <KPPRINT …>…</KPPRINT> in the text (tags in any letter case), in order; text around
    // and between them, and an unfinished last document, are left out.
    static QStringList extractDocuments(const QString& text);

    // One document; throws KpPrintParseException for XML that cannot be read, a DTD, or no element. A
    // document without CONSEC gets the clock's milliseconds since the epoch.
    static KpPrintTicket parse(const QString& document);
    static KpPrintTicket parse(const QString& document, const Clock& clock);
};

} // namespace venquil
