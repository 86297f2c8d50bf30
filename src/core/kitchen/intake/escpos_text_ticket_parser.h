#pragma once

// Kitchen tickets that a till prints as plain ESC/POS output: printer commands removed, the text read line
// by line into the same ticket as a KPPRINT document.

#include "core/kitchen/intake/kp_print_ticket.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

// The printable text of printer output and what was not text in it.
struct EscposTextScan {
    QString text;                // line breaks as "\n"
    qsizetype commandBytes = 0;  // printer commands with their arguments, images and codes
    qsizetype controlBytes = 0;  // control bytes outside commands (dropped)
    bool codePageChosen = false; // an ESC t selected the character table
};

// Why a payload gave no ticket.
enum class EscposTextRefusal {
    none,
    noItem,     // no product line
    notText,    // mostly control bytes and symbols
    notLetters, // most product lines are no words
};

struct EscposTextParse {
    std::optional<KpPrintTicket> ticket;
    EscposTextRefusal refusal = EscposTextRefusal::none;
};

class EscposTextTicketParser {
public:
    // The ticket, or none when the output holds no product line or is no text. `fallbackConsec` numbers a
    // ticket that carries no six-digit number of its own.
    static std::optional<KpPrintTicket> parse(const QByteArray& bytes, const QString& fallbackConsec);
    static EscposTextParse read(const QByteArray& bytes, const QString& fallbackConsec);

    // The printable text: commands skipped by their real lengths (images, codes and barcodes by their
    // length fields), CR and LF each one line break, bytes from 0x80 in the table ESC t chose; without
    // ESC t valid UTF-8 is read as UTF-8, anything else as Latin-1.
    static QString stripEscpos(const QByteArray& bytes);
    static EscposTextScan scan(const QByteArray& bytes);
};

} // namespace venquil
