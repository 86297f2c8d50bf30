#pragma once

// What the kiosk layer over the sales page shows: the thank-you screen (on a kiosk, once the checkout panel
// has closed and while the screensaver is not up) with its texts and measures, and the measures of the staff
// PIN dialog and the kiosk checkout dialog. QML creates `PosKioskLayerModel { page: root.page }`.

#include "app/sales/page/pos_page_watch.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;

class PosKioskLayerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(bool bedanktZichtbaar READ bedanktZichtbaar NOTIFY changed)
    Q_PROPERTY(bool heeftBonnummer READ heeftBonnummer NOTIFY changed)
    Q_PROPERTY(QString bonnummer READ bonnummer NOTIFY changed)
    Q_PROPERTY(QString bedanktTekst READ bedanktTekst CONSTANT)
    Q_PROPERTY(QString bestelnummerLabel READ bestelnummerLabel CONSTANT)
    Q_PROPERTY(QString doorgegevenTekst READ doorgegevenTekst CONSTANT)
    Q_PROPERTY(QString nieuweBestellingTekst READ nieuweBestellingTekst CONSTANT)
    Q_PROPERTY(QString pinOpenenTekst READ pinOpenenTekst CONSTANT)
    Q_PROPERTY(QString pinAnnulerenTekst READ pinAnnulerenTekst CONSTANT)
    Q_PROPERTY(QString pinPlaatshouder READ pinPlaatshouder CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor opAccent READ opAccent CONSTANT)
    // The service-mode button's chosen look: the accent at 10 %.
    Q_PROPERTY(QColor accentZacht READ accentZacht CONSTANT)
    Q_PROPERTY(int pinDialoogBreedte READ pinDialoogBreedte CONSTANT)
    Q_PROPERTY(int pinKeypadHoogte READ pinKeypadHoogte CONSTANT)

public:
    explicit PosKioskLayerModel(QObject* parent = nullptr);
    ~PosKioskLayerModel() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);

    bool bedanktZichtbaar() const;
    bool heeftBonnummer() const { return !bonnummer().isEmpty(); }
    QString bonnummer() const;
    static QString bedanktTekst();
    static QString bestelnummerLabel();
    static QString doorgegevenTekst();
    static QString nieuweBestellingTekst();
    static QString pinOpenenTekst();
    static QString pinAnnulerenTekst();
    static QString pinPlaatshouder();
    static QColor accent();
    static QColor opAccent();
    static QColor accentZacht();
    static int pinDialoogBreedte() { return 320; }
    static int pinKeypadHoogte() { return 262; }

    // The thank-you screen on a screen `breedte` wide: breed, cirkel, vinkje, knopBreedte, knopHoogte.
    Q_INVOKABLE static QVariantMap bedanktMaten(double breedte);
    // The checkout dialog: breed, breedte, maxHoogte, keuzeHoogte, keuzeIcoon, totaalLetter.
    Q_INVOKABLE static QVariantMap afrekenMaten(double breedte, double hoogte);

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
};

} // namespace venquil
