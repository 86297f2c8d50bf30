#pragma once

// The set-up steps the sales page runs after a register's first start: the dialog for an incomplete first
// download, the first manager PIN and the one-time adoption of a built-in receipt printer. The dialogs sit
// behind small interfaces; the sales page hands in the real ones.

#include "services/portal_sync/volledige_download_uitkomst.h"
#include "services/printing/ingebouwde_bonprinter_eerste_start.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace venquil {

class AppDatabase;
class SunmiInternalPrinterService;

enum class EersteSyncMisluktKeuze { opnieuwProberen, later };

// The texts of the incomplete-download dialog (key "eerste-sync-mislukt-dialoog").
struct EersteSyncMisluktTeksten {
    static QString titel();      // "Nog niet alles opgehaald"
    static QString tekst();      // "Je artikelen en instellingen konden nog niet worden opgehaald. ..."
    static QString hint();       // "Zodra alles binnen is, vraagt de kassa om een herstart."
    static QString detailsKop(); // "Details voor support"
    static QString later();      // "Later"
    static QString opnieuw();    // "Opnieuw proberen"
};

// Shows the incomplete-download dialog with a support detail; none when it was closed without a choice.
class EersteSyncMisluktDialoog {
public:
    virtual ~EersteSyncMisluktDialoog() = default;
    virtual QCoro::Task<std::optional<EersteSyncMisluktKeuze>> toon(QString supportDetail) = 0;
};

// Shows the dialog; closing it without a choice gives `later`.
QCoro::Task<EersteSyncMisluktKeuze> toonEersteSyncMisluktDialoog(EersteSyncMisluktDialoog& dialoog,
                                                                 VolledigeDownloadUitkomst uitkomst);

// The first-PIN dialog: `opslaan` takes the PIN and answers an error text (shown, entry starts again) or
// none (saved, the dialog closes). Answers whether a PIN was saved.
class EerstePincodeDialoog {
public:
    using Opslaan = std::function<QCoro::Task<std::optional<QString>>(QString pin)>;
    virtual ~EerstePincodeDialoog() = default;
    virtual QCoro::Task<bool> toon(QString displayName, Opslaan opslaan) = 0;
};

// What the two set-up steps read of the register.
struct EersteStartOmgeving {
    AppDatabase* database = nullptr;
    QString tenantId;
    QString deviceId;
    // The resolved device type ("pos", "kiosk", "kds").
    QString deviceType = QStringLiteral("pos");
    // Pushes the users section to the portal at once (at most 8 s) and answers whether it succeeded; empty
    // without a portal sync.
    std::function<QCoro::Task<bool>()> pushUsersToPortal;
    // Whether the page that asked is still shown; empty = always.
    std::function<bool()> pageShown;
};

// Asks the tenant's manager without a PIN for a first PIN, unless `skip`, the device is a satellite (its
// stored network settings) or a kitchen display. Never fails: failures are logged.
QCoro::Task<void> vraagEerstePincodeNaKoppelen(EersteStartOmgeving omgeving, EerstePincodeDialoog& dialoog,
                                               bool skip);

// Adopts a built-in receipt printer once, unless `skip`, satellite or kitchen display; none then, or on a
// failure (logged).
QCoro::Task<std::optional<IngebouwdeBonprinterUitkomst>>
stelIngebouwdeBonprinterInNaKoppelen(EersteStartOmgeving omgeving, const SunmiInternalPrinterService& printer,
                                     bool skip);

} // namespace venquil
