#pragma once

// The first-PIN dialog: the operator types a new PIN twice (keypad or physical keyboard) and it is handed
// to a save callback; "Later" skips it. The view model is the dialog the first start after linking uses,
// and the one the login gate opens for a non-cashier who has no PIN yet.

#include "app/pos_shell/session/eerste_start_na_koppelen.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace venquil {

// "Hiermee open je straks het beheer op de kassa. Kies 4 tot 8 cijfers."
QString eerstePincodeInstructie(int minLength, int maxLength);
// "Zonder pincode kan iedereen als <naam> inloggen. Later wijzigen kan bij Gebruikers of in de portal."
QString eerstePincodeNoot(const QString& displayName);

class EerstePincodeDialoogModel : public QObject, public EerstePincodeDialoog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the screen that asks for a first PIN")

    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY openChanged)
    Q_PROPERTY(bool tweedeStap READ tweedeStap NOTIFY changed)
    Q_PROPERTY(QString titel READ titel NOTIFY changed)
    Q_PROPERTY(QString instructie READ instructie NOTIFY changed)
    Q_PROPERTY(QString plaatshouder READ plaatshouder NOTIFY changed)
    Q_PROPERTY(QString stippen READ stippen NOTIFY changed)
    Q_PROPERTY(bool leeg READ leeg NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool verderMag READ verderMag NOTIFY changed)
    Q_PROPERTY(bool laterMag READ laterMag NOTIFY changed)
    Q_PROPERTY(QString verderTekst READ verderTekst NOTIFY changed) // "Volgende" / "Opslaan"
    Q_PROPERTY(QString laterTekst READ laterTekst CONSTANT)         // "Later"
    Q_PROPERTY(QString noot READ noot NOTIFY openChanged)
    Q_PROPERTY(int inhoudBreedte READ inhoudBreedte CONSTANT)
    Q_PROPERTY(int keypadHoogte READ keypadHoogte CONSTANT)

public:
    static constexpr const char* kNietGelijk = "De pincodes zijn niet gelijk. Kies er opnieuw een.";

    explicit EerstePincodeDialoogModel(QObject* parent = nullptr);
    ~EerstePincodeDialoogModel() override;

    // Opens the dialog (4 to 8 digits) and answers whether a PIN was saved; "Later" answers false. A
    // dialog still open is closed with false first.
    QCoro::Task<bool> toon(QString displayName, Opslaan opslaan) override;

    bool isOpen() const { return _open; }
    QString displayName() const { return _displayName; }
    bool tweedeStap() const { return _first.has_value(); }
    QString titel() const;
    QString instructie() const;
    QString plaatshouder() const;
    QString stippen() const;
    bool leeg() const { return _pin.isEmpty(); }
    QString error() const { return _error.value_or(QString()); }
    bool saving() const { return _saving; }
    // At least the least number of digits, and not saving.
    bool genoeg() const { return _pin.size() >= _minLength; }
    bool verderMag() const { return genoeg() && !_saving; }
    bool laterMag() const { return !_saving; }
    QString verderTekst() const;
    static QString laterTekst();
    QString noot() const { return eerstePincodeNoot(_displayName); }
    static int inhoudBreedte() { return 300; }
    static int keypadHoogte() { return 262; }

    // A keypad key ("0".."9", "CLEAR", "BACKSPACE"; others are ignored).
    Q_INVOKABLE void key(const QString& value);
    // "Volgende" / "Opslaan".
    Q_INVOKABLE void verder();
    // "Later", and closing the dialog any other way.
    Q_INVOKABLE void later();

Q_SIGNALS:
    void openChanged();
    void changed();
    void gesloten(bool opgeslagen);

private:
    QCoro::Task<void> opslaan(QString pin);
    void sluit(bool opgeslagen);

    bool _open = false;
    QString _displayName;
    Opslaan _opslaan;
    int _minLength = 4;
    int _maxLength = 8;
    QString _pin;
    std::optional<QString> _first;
    std::optional<QString> _error;
    bool _saving = false;
    // Bumped on each opening, so a save answered after the dialog closed changes nothing.
    quint64 _generation = 0;
};

} // namespace venquil
