/*
 * Supplies the Dutch screen texts about system printers, with the set chosen at compile time by
 * _WIN32. The one instance is built on the first call and lives until the program ends, so callers
 * may keep the reference.
 */
#include "core/printing/system_printer_texts.h"

namespace venquil {

const SystemPrinterTexts& systemPrinterTexts() {
#ifdef _WIN32
    // The values are matched to the members of SystemPrinterTexts by position. All are QString, so
    // two swapped texts still compile and simply show up in the wrong place on screen.
    static const SystemPrinterTexts texts{
        QStringLiteral("Windows"),
        QStringLiteral("Windows printer"),
        QStringLiteral("Geen Windows printers gevonden. Installeer een printer via Windows \"Printers en "
                       "scanners\". Een USB-printer koppel je op Windows zo (als Windows-printer)."),
        QStringLiteral(
            "De Windows-printerwachtrij antwoordt niet; de opgeslagen printer blijft staan. Open dit "
            "scherm opnieuw zodra de wachtrij weer werkt."),
        QStringLiteral(
            "Printers via netwerk (raw TCP, poort 9100) of via een geïnstalleerde Windows printer. "
            "Maximaal 8 printers."),
        QStringLiteral("kies een Windows-printer."),
    };
#else
    // Has to follow the same member order as the Windows set. A member added at the end of the
    // struct but not here would stay an empty string on this platform.
    static const SystemPrinterTexts texts{
        QStringLiteral("Systeem"),
        QStringLiteral("Printer van het systeem (CUPS)"),
        QStringLiteral("Geen printers in het printsysteem (CUPS) gevonden. Voeg de printer daar toe als raw "
                       "wachtrij (printerinstellingen of lpadmin); een USB-printer koppel je zo ook."),
        QStringLiteral("Het printsysteem (CUPS) antwoordt niet; de opgeslagen printer blijft staan. Open dit "
                       "scherm opnieuw zodra CUPS weer draait."),
        QStringLiteral(
            "Printers via netwerk (raw TCP, poort 9100) of via een printer van het systeem (CUPS). "
            "Maximaal 8 printers."),
        QStringLiteral("kies een printer van het systeem."),
    };
#endif
    return texts;
}

} // namespace venquil
