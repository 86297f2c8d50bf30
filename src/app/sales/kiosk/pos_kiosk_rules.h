#pragma once

// The rules of the kiosk's own parts of the sales page: who counts as staff on a kiosk, what a staff PIN
// answer leads to, when the screensaver may cancel an order a guest left behind, which payment method the
// kiosk pays with, and the measures of the thank-you screen and the kiosk checkout dialog. Pure functions;
// the page and its layer read them.

#include "app/pos_shell/session/pos_auth_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class PosShellState;
struct PosReceiptLineView;
struct PaymentMethodEntry;
struct VenquilUserContext;

namespace pos_kiosk_texts {
inline constexpr const char* kGeenPin = "Pin is niet ingericht op deze bestelzuil. Waarschuw het personeel.";
inline constexpr const char* kAanmeldenMisluktLog = "[kiosk] automatisch aanmelden mislukt: ";
inline constexpr const char* kBedankt = "Bedankt voor je bestelling!";
inline constexpr const char* kJeBestelnummer = "Je bestelnummer";
inline constexpr const char* kDoorgegeven = "Je bestelling is doorgegeven en wordt klaargemaakt.";
inline constexpr const char* kNieuweBestelling = "Nieuwe bestelling";
inline constexpr const char* kPinOpenen = "Openen";
inline constexpr const char* kPinAnnuleren = "Annuleren";
inline constexpr const char* kPinPlaatshouder = "Voer PIN in";
inline constexpr const char* kJeBestelling = "Je bestelling";
inline constexpr const char* kTerug = "Terug";
inline constexpr const char* kTotaal = "Totaal";
inline constexpr const char* kWaarEetJe = "Waar eet je?";
inline constexpr const char* kHierEten = "Hier eten";
inline constexpr const char* kMeenemen = "Meenemen";
inline constexpr const char* kBetaalMetPin = "Betaal met pin";
inline constexpr const char* kNogIetsToevoegen = "Nog iets toevoegen";
// The start of the sign-in service's text for a PIN refused during the wait after too many wrong ones.
inline constexpr const char* kTeVeelPogingen = "Te veel onjuiste pogingen.";
} // namespace pos_kiosk_texts

// The thank-you screen hides itself after this long.
inline constexpr int kKioskBedanktMs = 6000;
// Notices of the kiosk checkout.
inline constexpr int kKioskWeigeringMs = 4000;

// The device type that makes a register a kiosk ("kiosk", surrounding white space ignored).
bool posIsKioskDeviceType(const QString& deviceType);

// A staff member is signed in on the kiosk: the system-owner session, or a user who is not the device's
// kiosk user.
bool posKioskPersoneelAangemeld(const VenquilUserContext& context);

// What the page does with the answer to a staff PIN: open the drawer; or show the operator-required notice
// (a wrong PIN and every other refusal); or, while the sign-in service refuses every PIN after too many
// wrong ones, its own wait text as `melding` for `meldingMs`.
struct PosKioskPinGevolg {
    bool openLade = false;
    bool operatorMelding = false;
    QString melding;
    int meldingMs = 0;

    bool operator==(const PosKioskPinGevolg&) const = default;
};
PosKioskPinGevolg posKioskPinGevolg(const VenquilLoginResult& result);

// Whether the screensaver cancels the order on the screen so the next guest starts empty: a direct sale
// (no table bill) with lines, outside the checkout and any card payment, none of whose payment attempts
// (`attemptStatuses`) is anything but failed or cancelled. A paid, partly paid or still running payment
// keeps the order.
bool posKioskLaatOrderVallen(const PosShellState& state, const QStringList& attemptStatuses);

// The kiosk pays with the first method (in the given order, by name) whose behaviour is "electronic".
std::optional<PaymentMethodEntry> posKioskBetaalmethode(const std::vector<PaymentMethodEntry>& methods);

// The kiosk checkout dialog's image of a receipt line: the first image address of the state's products
// that one of the line's order lines leads to (the kiosk products' own photos are not used here).
std::optional<QString> posKioskBeeldVoorRegel(const PosShellState& state, const PosReceiptLineView& line);

// The thank-you screen on a screen `breedte` logical pixels wide (wide from 1200).
struct PosKioskBedanktMaten {
    bool breed = false;
    double cirkel = 140;
    double vinkje = 0; // 68 % of the circle
    double knopBreedte = 280;
    double knopHoogte = 64;

    bool operator==(const PosKioskBedanktMaten&) const = default;
};
PosKioskBedanktMaten posKioskBedanktMaten(double breedte);

// The kiosk checkout dialog on a screen of `breedte` × `hoogte` logical pixels: at most 900 wide when wide
// (else 640) and 80 % of the height, 24 from the edges; the service-mode buttons and their icons.
struct PosKioskAfrekenMaten {
    bool breed = false;
    double breedte = 0;
    double maxHoogte = 0;
    double keuzeHoogte = 64;
    double keuzeIcoon = 26;
    double totaalLetter = 28;

    bool operator==(const PosKioskAfrekenMaten&) const = default;
};
PosKioskAfrekenMaten posKioskAfrekenMaten(double breedte, double hoogte);

} // namespace venquil
