#pragma once

// The card refund notice of the sales page: a refund goes back to the card the customer paid with. One
// dialog ("pin-teruggestort-melding") with a card icon, the title, the amount's text and "OK"; a tap beside
// it closes it too. The page shows it through `toonPinTeruggestortMelding`, which completes when it closed.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

template <typename T> class QPromise;

namespace venquil {

// "€ 12,50 gaat terug op de pas waarmee de klant betaalde. De klant hoeft niet te pinnen; de pinautomaat
// doet niets." followed by an empty line and the note about the 14 working days.
QString pinTeruggestortTekst(qint64 amountCents);

class PosCardRefundNoticeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString titel READ titel CONSTANT)
    Q_PROPERTY(QString tekst READ tekst NOTIFY changed)
    Q_PROPERTY(QString okTekst READ okTekst CONSTANT)

public:
    explicit PosCardRefundNoticeModel(QObject* parent = nullptr);
    // A notice still shown completes.
    ~PosCardRefundNoticeModel() override;

    bool isOpen() const { return _open; }
    static QString titel() { return QStringLiteral("Teruggestort op de pas"); }
    const QString& tekst() const { return _tekst; }
    static QString okTekst() { return QStringLiteral("OK"); }

    // Shows the notice for the amount (one still shown closes first); completes when it is closed.
    QCoro::Task<void> toon(qint64 amountCents);
    // "OK", or a tap beside the dialog.
    Q_INVOKABLE void sluit();

Q_SIGNALS:
    void changed();

private:
    bool _open = false;
    QString _tekst;
    // Resumes the waiting flow, also when this model goes while it waits.
    std::shared_ptr<QPromise<void>> _closed;
};

} // namespace venquil
