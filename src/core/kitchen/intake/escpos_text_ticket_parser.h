#pragma once

// Kitchen tickets that a till prints as plain ESC/POS output: printer commands removed, the text read line
// by line into the same ticket as a KPPRINT document.

#include "core/kitchen/intake/kp_print_ticket.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

class EscposTextTicketParser {
public:
    // The ticket, or none when the output holds no product line. `fallbackConsec` numbers a ticket that
    // carries no six-digit number of its own.
    static std::optional<KpPrintTicket> parse(const QByteArray& bytes, const QString& fallbackConsec);

    // The printable text: commands skipped, CR and LF each one line break, bytes from 0x80 read as Latin-1.
    static QString stripEscpos(const QByteArray& bytes);
};

} // namespace venquil
