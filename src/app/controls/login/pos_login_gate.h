#pragma once

// The full-screen sign-in layer of the register: while nobody is signed in it lists the users of this
// device, starts a sign-in by tile or by a code alone through the sign-in service, and shows what the
// service answered. It takes no sign-in decision itself. A non-cashier without a PIN signs in by choosing
// one in the first-PIN dialog.

#include "app/pos_shell/session/pos_auth_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class EerstePincodeDialoogModel;
class VenquilSettingsProviders;

// The sign-in operations a screen starts; `of` wires them to the register's sign-in service.
struct PosSignInPort {
    std::function<QCoro::Task<std::vector<VenquilSelectableUser>>()> listUsers;
    std::function<QCoro::Task<VenquilLoginResult>(QString userId)> loginAsUser;
    std::function<QCoro::Task<VenquilLoginResult>(QString pin, std::optional<QString> forUserId)>
        loginWithPin;
    std::function<QCoro::Task<VenquilLoginResult>(QString userId, QString pin)> setFirstPin;

    static PosSignInPort of(VenquilPosAuthService& service);
};

// PIN fields hold at most this many digits (the support code fits), a new PIN 4 to 8.
inline constexpr int kPosPinFieldMaxDigits = 12;
inline constexpr int kPosNewPinMinDigits = 4;
inline constexpr int kPosNewPinMaxDigits = 8;

// One key of a PIN keypad on an entry: "CLEAR" empties it, "BACKSPACE" drops the last digit, a single
// decimal digit is appended while fewer than `maxDigits` are there; anything else changes nothing.
QString posPinNaToets(const QString& pin, const QString& key, int maxDigits);
// One "●" per entered character; the digits are never shown.
QString posPinStippen(const QString& pin);
// The user tiles as QML reads them ("id", "displayName", "roleLabel"); empty before a list is loaded.
QVariantList posGebruikerTegels(const std::optional<std::vector<VenquilSelectableUser>>& users);
// The tile of `userId` in a loaded list; none when the list is not loaded or lacks the user.
std::optional<VenquilSelectableUser>
posGekozenGebruiker(const std::optional<std::vector<VenquilSelectableUser>>& users, const QString& userId);

// The gate's headings.
QString posLoginGateKop(bool kioskMode);
QString posLoginGateSubkop(bool kioskMode, VenquilPosLoginMode mode);
// The tile grid over `width`: as many columns as fit tiles of at most 220 pixels 12 apart (at least one),
// and the width of a tile then.
int posLoginGateKolommen(double width);
double posLoginGateTegelBreedte(double width);

class PosLoginGateModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales screen")

    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool kioskMode READ kioskMode WRITE setKioskMode NOTIFY modeChanged)
    Q_PROPERTY(bool pinOnly READ pinOnly NOTIFY modeChanged)
    Q_PROPERTY(QString kop READ kop NOTIFY modeChanged)
    Q_PROPERTY(QString subkop READ subkop NOTIFY modeChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // Why this register's operator was signed out from elsewhere (their account signed in on another
    // device); shown on the gate until someone signs in.
    Q_PROPERTY(QString afgemeldMelding READ afgemeldMelding NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // "loading", "users", "empty", "failed" or "none" (code-only mode: no tiles).
    Q_PROPERTY(QString lijstWeergave READ lijstWeergave NOTIFY stateChanged)
    // One map per tile: id, displayName, roleLabel.
    Q_PROPERTY(QVariantList users READ users NOTIFY stateChanged)
    Q_PROPERTY(bool pinDialogOpen READ pinDialogOpen NOTIFY pinChanged)
    Q_PROPERTY(QString pinTitel READ pinTitel NOTIFY pinChanged)
    Q_PROPERTY(QString pinStippen READ pinStippen NOTIFY pinChanged)
    Q_PROPERTY(bool pinLeeg READ pinLeeg NOTIFY pinChanged)
    Q_PROPERTY(bool aanmeldenMag READ aanmeldenMag NOTIFY pinChanged)
    Q_PROPERTY(EerstePincodeDialoogModel* eerstePincode READ eerstePincode CONSTANT)
    Q_PROPERTY(QString codeKnopTekst READ codeKnopTekst CONSTANT)     // "Aanmelden met code"
    Q_PROPERTY(QString afsluitenTekst READ afsluitenTekst CONSTANT)   // "Venquil afsluiten"
    Q_PROPERTY(QString herladenTekst READ herladenTekst CONSTANT)     // "Opnieuw laden"
    Q_PROPERTY(QString leegTekst READ leegTekst CONSTANT)             // no users on this register yet
    Q_PROPERTY(QString pinPlaatshouder READ pinPlaatshouder CONSTANT) // "Voer PIN in"
    Q_PROPERTY(QString annulerenTekst READ annulerenTekst CONSTANT)   // "Annuleren"
    Q_PROPERTY(QString aanmeldenTekst READ aanmeldenTekst CONSTANT)   // "Aanmelden"
    // Tile measures: at most 220 wide, 12 apart, width to height 1.6.
    Q_PROPERTY(int tegelMaxBreedte READ tegelMaxBreedte CONSTANT)
    Q_PROPERTY(int tegelAfstand READ tegelAfstand CONSTANT)
    Q_PROPERTY(double tegelVerhouding READ tegelVerhouding CONSTANT)
    Q_PROPERTY(QString codeIcoon READ codeIcoon CONSTANT)
    Q_PROPERTY(QString afsluitIcoon READ afsluitIcoon CONSTANT)
    Q_PROPERTY(int pinDialogBreedte READ pinDialogBreedte CONSTANT)
    Q_PROPERTY(int keypadHoogte READ keypadHoogte CONSTANT)

public:
    static constexpr const char* kLadenMislukt = "Gebruikers laden mislukt";
    static constexpr const char* kLijstBijgewerkt = "De lijst met gebruikers is bijgewerkt. Kies opnieuw.";
    static constexpr const char* kPinVereist = "PIN vereist";

    // `session` is the register's session holder; the gate shows while it has nobody signed in.
    PosLoginGateModel(PosSignInPort port, VenquilSettingsProviders& session, QObject* parent = nullptr);
    ~PosLoginGateModel() override;

    bool shown() const { return _shown; }
    bool kioskMode() const { return _kioskMode; }
    void setKioskMode(bool kioskMode);
    VenquilPosLoginMode loginMode() const { return _loginMode; }
    void setLoginMode(VenquilPosLoginMode mode);
    bool pinOnly() const { return _loginMode == VenquilPosLoginMode::pinOnly; }
    QString kop() const { return posLoginGateKop(_kioskMode); }
    QString subkop() const { return posLoginGateSubkop(_kioskMode, _loginMode); }
    QString error() const { return _error.value_or(QString()); }
    const QString& afgemeldMelding() const { return _afgemeldMelding; }
    void setAfgemeldMelding(const QString& text);
    bool busy() const { return _busy; }
    QString lijstWeergave() const;
    QVariantList users() const;
    const std::optional<std::vector<VenquilSelectableUser>>& userList() const { return _users; }
    bool pinDialogOpen() const { return _pinDialogOpen; }
    QString pinTitel() const;
    QString pinStippen() const { return posPinStippen(_pin); }
    bool pinLeeg() const { return _pin.isEmpty(); }
    bool aanmeldenMag() const { return !_pin.isEmpty(); }
    EerstePincodeDialoogModel* eerstePincode() const { return _eerstePincode; }
    static QString codeKnopTekst();
    static QString afsluitenTekst();
    static QString herladenTekst();
    static QString leegTekst();
    static QString pinPlaatshouder();
    static QString annulerenTekst();
    static QString aanmeldenTekst();
    static int tegelMaxBreedte() { return 220; }
    static int tegelAfstand() { return 12; }
    static double tegelVerhouding() { return 1.6; }
    static QString codeIcoon() { return QStringLiteral("\u2837"); }
    static QString afsluitIcoon() { return QStringLiteral("\u2715"); }
    static int pinDialogBreedte() { return 280; }
    Q_INVOKABLE static int kolommen(double width) { return posLoginGateKolommen(width); }
    Q_INVOKABLE static double tegelBreedte(double width) { return posLoginGateTegelBreedte(width); }
    static int keypadHoogte() { return 262; }

    // The first load after the first frame ("after the gate's first frame, if still shown").
    Q_INVOKABLE void start();
    // "Opnieuw laden".
    Q_INVOKABLE void reload();
    // Users may have been added since the list was read (the sales session start creates the default
    // operators): a shown gate whose list is empty, or still loading, reads it again.
    void usersMayHaveChanged();
    // The register's users or roles changed: a shown gate reads its list again in the background (the
    // gate stays usable meanwhile), once more after a read that was running.
    void usersChanged();
    // A tap on a user tile.
    Q_INVOKABLE void tapUser(const QString& userId);
    // "Aanmelden met code".
    Q_INVOKABLE void openCodeDialog();
    // A key of the PIN dialog's keypad.
    Q_INVOKABLE void pinKey(const QString& value);
    // "Annuleren" and "Aanmelden" of the PIN dialog.
    Q_INVOKABLE void cancelPin();
    Q_INVOKABLE void submitPin();

Q_SIGNALS:
    void shownChanged();
    void modeChanged();
    void stateChanged();
    void pinChanged();

private:
    void followSession();
    void setBusy(bool busy, std::optional<QString> error);
    QCoro::Task<void> load();
    QCoro::Task<void> signInByTile(VenquilSelectableUser user);
    QCoro::Task<void> signInWithPin(QString pin, std::optional<QString> forUserId);
    QCoro::Task<void> handlePinResult(VenquilLoginResult result);
    QCoro::Task<void> lijstVerouderd();
    QCoro::Task<void> chooseFirstPin(VenquilSelectableUser user);

    PosSignInPort _port;
    VenquilSettingsProviders& _session;
    bool _shown = false;
    bool _kioskMode = false;
    VenquilPosLoginMode _loginMode = VenquilPosLoginMode::userSelectThenPinOptional;
    std::optional<std::vector<VenquilSelectableUser>> _users;
    std::optional<QString> _error;
    QString _afgemeldMelding;
    bool _busy = false;
    // A load in flight may have read the list before the change: read it again when it ends.
    bool _reloadAfterLoad = false;
    // A change came while a list was being read: read it again when that ends, whatever it held.
    bool _reloadForChange = false;
    bool _refreshing = false;
    QCoro::Task<void> refreshQuietly();
    bool _pinDialogOpen = false;
    std::optional<VenquilSelectableUser> _pinUser;
    std::optional<QString> _pinUserId;
    QString _pin;
    EerstePincodeDialoogModel* _eerstePincode = nullptr;
};

} // namespace venquil
