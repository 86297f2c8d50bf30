#pragma once

// The gift-card dialogs of the sales page: the balance check ("Kadobon saldo check") and the redemption
// ("Kadobon inwisselen"). The model holds one showing's code, error text and found card; the page opens it
// and waits until it closes. Looking a card up is the given lookup (the controller's); the dialog only
// collects the code and shows the result. The dialog in QML reads the properties and calls the invokables.

#include "core/domain/sales/gift_card_entry.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

struct GiftCardValidationResult;

class PosGiftCardDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // "saldo" (balance check) or "inwisselen" (redemption); empty while closed.
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString titel READ titel NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString foutmelding READ foutmelding NOTIFY changed)
    // A balance lookup runs (the redemption keeps no such state).
    Q_PROPERTY(bool bezig READ bezig NOTIFY changed)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(bool heeftKaart READ heeftKaart NOTIFY changed)
    Q_PROPERTY(QString kaartCode READ kaartCode NOTIFY changed)
    Q_PROPERTY(QString saldoLabel READ saldoLabel NOTIFY changed)
    Q_PROPERTY(QString saldoWaarde READ saldoWaarde NOTIFY changed)
    Q_PROPERTY(QString beginwaardeLabel READ beginwaardeLabel CONSTANT)
    Q_PROPERTY(QString beginwaardeWaarde READ beginwaardeWaarde NOTIFY changed)
    Q_PROPERTY(QString geldigTotLabel READ geldigTotLabel CONSTANT)
    // Empty when the card has no expiry.
    Q_PROPERTY(QString geldigTotWaarde READ geldigTotWaarde NOTIFY changed)
    // The buttons: "Sluiten" / "Annuleren", and "Controleer" / "Controleren" / "Inwisselen".
    Q_PROPERTY(QString sluitTekst READ sluitTekst NOTIFY changed)
    Q_PROPERTY(QString actieTekst READ actieTekst NOTIFY changed)
    Q_PROPERTY(bool actieIsInwisselen READ actieIsInwisselen NOTIFY changed)
    Q_PROPERTY(bool actieEnabled READ actieEnabled NOTIFY changed)

public:
    using Lookup = std::function<QCoro::Task<GiftCardValidationResult>(QString code)>;

    explicit PosGiftCardDialogModel(QObject* parent = nullptr);
    ~PosGiftCardDialogModel() override;

    bool isOpen() const { return !_mode.isEmpty(); }
    const QString& mode() const { return _mode; }
    QString titel() const;
    const QString& code() const { return _code; }
    void setCode(const QString& code);
    const QString& foutmelding() const { return _foutmelding; }
    bool bezig() const { return _bezig; }
    static QString hint() { return QStringLiteral("XXXX-XXXX-XXXX of scan de barcode"); }
    bool heeftKaart() const { return _kaart.has_value(); }
    QString kaartCode() const;
    QString saldoLabel() const;
    QString saldoWaarde() const;
    static QString beginwaardeLabel() { return QStringLiteral("Beginwaarde: "); }
    QString beginwaardeWaarde() const;
    static QString geldigTotLabel() { return QStringLiteral("Geldig t/m: "); }
    QString geldigTotWaarde() const;
    QString sluitTekst() const;
    QString actieTekst() const;
    bool actieIsInwisselen() const;
    bool actieEnabled() const;
    const std::optional<GiftCardEntry>& kaart() const { return _kaart; }

    // Shows the balance check; completes when it closes.
    QCoro::Task<void> toonSaldo(Lookup lookup);
    // Shows the redemption; completes when it closes, with the card when "Inwisselen" closed it.
    QCoro::Task<std::optional<GiftCardEntry>> toonInwisselen(Lookup lookup);

    // The dialog's second button: the check ("Controleer" / "Controleren") or, once a card was found in the
    // redemption, "Inwisselen".
    Q_INVOKABLE void actie();
    // Enter in the code field: the balance check unless one runs; the redemption always validates.
    Q_INVOKABLE void bevestig();
    // "Sluiten" / "Annuleren" or a tap outside.
    Q_INVOKABLE void sluit();

Q_SIGNALS:
    void changed();
    void gesloten();

private:
    void begin(QString mode, Lookup lookup);
    void controleer();
    QCoro::Task<void> zoek(QString code);

    QString _mode;
    QString _code;
    QString _foutmelding;
    bool _bezig = false;
    std::optional<GiftCardEntry> _kaart;
    std::optional<GiftCardEntry> _ingewisseld;
    Lookup _lookup;
    // Grows with each showing and each lookup: an answer for an older one is dropped.
    quint64 _showing = 0;
    quint64 _lookupNumber = 0;
};

} // namespace venquil
