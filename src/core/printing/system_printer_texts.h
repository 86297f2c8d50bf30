#pragma once

// How the screens name the operating system's printers: Windows printers on Windows, the system's printers
// (CUPS) elsewhere.

#include <QString>

namespace venquil {

struct SystemPrinterTexts {
    QString transportLabel; // the transport's segment
    QString pickerLabel;    // the printer choice on a card
    QString noneFound;      // below the choice when the system lists no printers
    QString noAnswer;       // below the choice when the system's print spooler gives no answer
    QString formIntro;      // the form's first line
    QString pickOne;        // the end of a save refused for a card without a printer
};

// The texts of the platform this program was built for.
const SystemPrinterTexts& systemPrinterTexts();

} // namespace venquil
