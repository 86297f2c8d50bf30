#pragma once

// The panel below the sales screen's user button: who is signed in and with which role, handing the
// register to another user (tile, PIN where needed, a first PIN for a non-cashier without one), a code
// alone, and signing out. Every action goes through the callbacks the sales screen gives.

#include "app/controls/login/pos_login_gate.h"
#include "core/settings/venquil_settings_sources.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class EerstePincodeDialoogModel;

enum class PosUserMenuPanel { menu, userPick, pin };

// "Owner Admin" for the owner session; else the role table's name when known; else "Admin", "Manager" or
// "Kassier" by role.
QString posUserMenuRolLabel(const VenquilUserContext& context, const std::optional<QString>& roleName);
// Tile columns of the user choice: the widest width ÷ 128, rounded down, held between 2 and 4.
int posUserMenuKolommen(double maxWidth);
// "••••" while empty, else one "•" per digit.
QString posUserMenuGemaskeerd(const QString& pin);

class PosUserMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales screen")

    // "menu", "userPick" or "pin".
    Q_PROPERTY(QString panel READ panelName NOTIFY changed)
    Q_PROPERTY(QString titel READ titel NOTIFY changed)
    Q_PROPERTY(QString rolTekst READ rolTekst NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
    Q_PROPERTY(bool wisselZichtbaar READ wisselZichtbaar NOTIFY changed)
    Q_PROPERTY(bool menuKnoppenAan READ menuKnoppenAan NOTIFY changed)
    Q_PROPERTY(bool usersGeladen READ usersGeladen NOTIFY changed)
    // One map per tile: id, displayName, roleLabel.
    Q_PROPERTY(QVariantList users READ users NOTIFY changed)
    Q_PROPERTY(QString pinTitel READ pinTitel NOTIFY changed)
    Q_PROPERTY(QString gemaskeerd READ gemaskeerd NOTIFY changed)
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY changed)
    Q_PROPERTY(double panelBreedte READ panelBreedte NOTIFY changed)
    Q_PROPERTY(int kolommen READ kolommen NOTIFY changed)
    Q_PROPERTY(int tegelAfstand READ tegelAfstand CONSTANT)
    Q_PROPERTY(double tegelVerhouding READ tegelVerhouding CONSTANT)
    Q_PROPERTY(int rasterMaxHoogte READ rasterMaxHoogte CONSTANT)
    Q_PROPERTY(EerstePincodeDialoogModel* eerstePincode READ eerstePincode CONSTANT)
    Q_PROPERTY(QString wisselTekst READ wisselTekst CONSTANT)               // "Wissel gebruiker"
    Q_PROPERTY(QString codeTekst READ codeTekst CONSTANT)                   // "Aanmelden met code"
    Q_PROPERTY(QString afmeldenTekst READ afmeldenTekst CONSTANT)           // "Afmelden"
    Q_PROPERTY(QString kiesGebruikerTekst READ kiesGebruikerTekst CONSTANT) // "Kies gebruiker"
    Q_PROPERTY(QString geenGebruikersTekst READ geenGebruikersTekst CONSTANT)
    Q_PROPERTY(QString annulerenTekst READ annulerenTekst CONSTANT) // "Annuleren"
    Q_PROPERTY(QString aanmeldenTekst READ aanmeldenTekst CONSTANT) // "Aanmelden"
    Q_PROPERTY(QString terugIcoon READ terugIcoon CONSTANT)

public:
    static constexpr const char* kLadenMislukt = "Gebruikers laden mislukt";
    static constexpr const char* kOnverwachtPin = "Onverwacht: PIN vereist";
    static constexpr const char* kGeenGebruikers = "Geen gebruikers gevonden";

    // The sales screen's sign-out action: closes the menu, asks the session whether it may sign out, then
    // signs out or shows the refusal.
    using Logout = std::function<QCoro::Task<void>()>;

    PosUserMenuModel(PosSignInPort port, Logout logout, QObject* parent = nullptr);
    ~PosUserMenuModel() override;

    // The sales screen's inputs; a new user (id or owner session) brings the panel back to the menu.
    void setUserContext(const VenquilUserContext& context);
    void setRoleName(std::optional<QString> roleName);
    void setLoginMode(VenquilPosLoginMode mode);
    void setMaxWidth(double maxWidth);

    PosUserMenuPanel panel() const { return _panel; }
    QString panelName() const;
    QString titel() const { return _context.displayName; }
    QString rolTekst() const;
    QString error() const { return _error.value_or(QString()); }
    bool busy() const { return _busy; }
    bool signingOut() const { return _signingOut; }
    bool wisselZichtbaar() const { return _loginMode != VenquilPosLoginMode::pinOnly; }
    bool menuKnoppenAan() const { return !_busy && !_signingOut; }
    bool usersGeladen() const { return _users.has_value(); }
    QVariantList users() const;
    QString pinTitel() const;
    QString gemaskeerd() const { return posUserMenuGemaskeerd(_pinBuffer); }
    const QString& pinBuffer() const { return _pinBuffer; }
    double maxWidth() const { return _maxWidth; }
    // At least 240, at most the widest width.
    double panelBreedte() const;
    int kolommen() const { return posUserMenuKolommen(_maxWidth); }
    static int tegelAfstand() { return 8; }
    static double tegelVerhouding() { return 2.4; }
    static int rasterMaxHoogte() { return 280; }
    EerstePincodeDialoogModel* eerstePincode() const { return _eerstePincode; }
    static QString wisselTekst() { return QStringLiteral("Wissel gebruiker"); }
    static QString codeTekst() { return QStringLiteral("Aanmelden met code"); }
    static QString afmeldenTekst() { return QStringLiteral("Afmelden"); }
    static QString kiesGebruikerTekst() { return QStringLiteral("Kies gebruiker"); }
    static QString geenGebruikersTekst() { return QString::fromUtf8(kGeenGebruikers); }
    static QString annulerenTekst() { return QStringLiteral("Annuleren"); }
    static QString aanmeldenTekst() { return QStringLiteral("Aanmelden"); }
    static QString terugIcoon() { return QStringLiteral("\u2190"); }

    Q_INVOKABLE void openUserPick();
    Q_INVOKABLE void backToMenu();
    Q_INVOKABLE void tapUser(const QString& userId);
    Q_INVOKABLE void openCodeEntry();
    Q_INVOKABLE void keypad(const QString& value);
    Q_INVOKABLE void submitPin();
    Q_INVOKABLE void leavePin();
    Q_INVOKABLE void logout();
    // The panel goes away (a tap outside, or after a sign-in): what runs then changes nothing on it.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    // The panel asks the sales screen to close it.
    void closeRequested();

private:
    void resetToMenu();
    void openPin(std::optional<QString> forUserId);
    QCoro::Task<void> loadUsers();
    QCoro::Task<void> signInByTile(VenquilSelectableUser user);
    QCoro::Task<void> signInWithPin(QString pin, std::optional<QString> forUserId);
    QCoro::Task<void> chooseFirstPin(VenquilSelectableUser user);
    QCoro::Task<void> signOut();
    void finish(const std::optional<QString>& error);

    PosSignInPort _port;
    Logout _logout;
    VenquilUserContext _context = VenquilUserContext::signedOut();
    std::optional<QString> _roleName;
    VenquilPosLoginMode _loginMode = VenquilPosLoginMode::userSelectThenPinOptional;
    double _maxWidth = 320;
    PosUserMenuPanel _panel = PosUserMenuPanel::menu;
    PosUserMenuPanel _returnPanel = PosUserMenuPanel::menu;
    QString _pinBuffer;
    std::optional<QString> _pinUserId;
    std::optional<QString> _error;
    bool _busy = false;
    bool _signingOut = false;
    std::optional<std::vector<VenquilSelectableUser>> _users;
    // Bumped on every reset and dismissal, so an answer that arrives later changes nothing.
    quint64 _generation = 0;
    EerstePincodeDialoogModel* _eerstePincode = nullptr;
};

} // namespace venquil
