#pragma once

// The entry field for a gift-card code in the gift-card dialogs: typed on the on-screen keyboard below it,
// on a physical keyboard or by a barcode scanner that types the code and ends with Enter. Physical keys are
// taken wherever the focus is while the field is shown and no dialog lies over it. The field does not check
// the code; its owner looks it up when the entry ends.

#include "pos_hardware_keys.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace venquil {

// Width of the gift-card dialogs' content: the screen width minus 24 on a compact screen (as the sales screen
// decides it, posInputIsCompactScreen), else the smaller of 720 and the screen width minus 64.
double kadobonVensterBreedte(QSizeF screen);
// Height of the on-screen keyboard under the field: 360 on a compact screen, else 300.
int kadobonToetsenbordHoogte(bool compact);
// One letter A-Z in either case, a digit or "-".
bool kadobonCodeTeken(const QString& text);

// What a physical key does to the code: pass it on, or consume it and maybe change the text or confirm.
struct KadobonToetsUitkomst {
    bool verwerkt = false;
    bool bevestig = false;
    std::optional<QString> nieuweTekst;
};
// The key handling of the field for one physical key (as posKeyOf reads it) while the field is shown and its
// page is the top-most one.
KadobonToetsUitkomst kadobonFysiekeToets(const PosKey& key, const QString& huidigeTekst);

class KadobonCodeVeldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The text field of the code; physical keys edit its text at the end.
    Q_PROPERTY(QObject* veld READ veld WRITE setVeld NOTIFY veldChanged)
    Q_PROPERTY(double schermBreedte READ schermBreedte WRITE setSchermBreedte NOTIFY schermChanged)
    Q_PROPERTY(double schermHoogte READ schermHoogte WRITE setSchermHoogte NOTIFY schermChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY schermChanged)
    Q_PROPERTY(int toetsenbordHoogte READ toetsenbordHoogte NOTIFY schermChanged)
    Q_PROPERTY(int spinnerGrootte READ spinnerGrootte CONSTANT)
    Q_PROPERTY(int afstand READ afstand CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    explicit KadobonCodeVeldModel(QObject* parent = nullptr);
    ~KadobonCodeVeldModel() override;

    QObject* veld() const;
    void setVeld(QObject* veld);
    double schermBreedte() const { return _scherm.width(); }
    void setSchermBreedte(double breedte);
    double schermHoogte() const { return _scherm.height(); }
    void setSchermHoogte(double hoogte);
    bool compact() const;
    int toetsenbordHoogte() const { return kadobonToetsenbordHoogte(compact()); }
    int spinnerGrootte() const { return 16; }
    int afstand() const { return 12; }
    QString label() const { return QStringLiteral("Kadoboncode"); }

    // For the owner dialogs: the width of their content on a screen of this size.
    Q_INVOKABLE double vensterBreedte(double schermBreedte, double schermHoogte) const;

    // Whether physical keys reach the field now: it is shown and no dialog lies over its page.
    bool actief() const;

Q_SIGNALS:
    void veldChanged();
    void schermChanged();
    // Enter on a physical keyboard.
    void bevestig();

private:
    bool fysiekeToets(const PosKey& key);

    PosWindowKeyListener* _toetsen;
    QSizeF _scherm;
};

} // namespace venquil
