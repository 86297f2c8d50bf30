#pragma once

// The sender of the customer display: turns the sales state into display messages (KlantendisplayBericht)
// and hands their text to the channel only when it differs from the text sent last. It shows the running
// receipt, the last main article with photo, price and allergens, the amount the card terminal waits for,
// and after a sale the payment result for the result time, unless the next sale or a card wait starts
// first. Without a display (or without a channel) nothing is sent. UI thread only.

#include "app/customer_display/klantendisplay_bericht.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class PosShellState;
struct PosOrderLineView;
struct PosReceiptLineView;

// How the sales side reaches the customer-display channel "venquil/klantendisplay": whether the host shows a
// display, the device's model (none when the host does not know the method or fails), and one message
// text to it (true when the host accepted it). Empty functions: no display, no model.
struct KlantendisplayVerbinding {
    std::function<bool()> heeftKlantendisplay;
    std::function<bool(const QString& tekst)> toon;
    std::function<std::optional<QString>()> apparaatModel;
};

// The process's connection; the program entry fills it with the main window's channel.
KlantendisplayVerbinding& klantendisplayVerbinding();

class KlantendisplayZender : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kStandaardResultaatDuur{10};

    // `database` is read for the allergens of the highlighted article; `verbinding` must outlive the sender.
    explicit KlantendisplayZender(AppDatabase& database,
                                  const KlantendisplayVerbinding& verbinding = klantendisplayVerbinding(),
                                  QObject* parent = nullptr);
    ~KlantendisplayZender() override;

    std::chrono::seconds resultaatDuur() const { return _resultaatDuur; }
    // Limited to 0..120 s; 0 sends the result once and the next message replaces it.
    void setResultaatDuur(std::chrono::seconds duur);
    const QStringList& reclameAfbeeldingen() const { return _reclameAfbeeldingen; }
    void setReclameAfbeeldingen(QStringList paden);

    // Sends the message of `state` (or the result of a sale that just finished) when it changed. The future
    // finishes when the message is handled: sent, skipped as unchanged, or not sent for lack of a display.
    // Only an uncached allergen look-up makes it wait.
    QFuture<void> toon(const PosShellState& state, const std::optional<QString>& bedrijfsnaam);
    // Whether the host shows a display; asked once, a failed call counts as false.
    bool aanwezig();
    // Stops the result timer.
    void dispose();

    bool houdtResultaatVast() const { return _resultaatVast; }
    const std::optional<QString>& laatstVerzonden() const { return _laatstVerzonden; }

    // The order line of the last main article: walking the bill from its newest line back, the first order
    // line of type "product" with a product id.
    static std::optional<PosOrderLineView> laatsteHoofdartikel(const QList<PosReceiptLineView>& receiptLines,
                                                               const QList<PosOrderLineView>& lines);
    // The amount of the first card (not cash) attempt that is "in_progress" or "created" and above 0.
    static std::optional<qint64> wachtOpPinVan(const PosShellState& state);
    // "Contant", "Pin", "Bon", "Op rekening" for cash, card, voucher, account; "Betaald" otherwise.
    static QString betaalwijzeNaam(const QString& method);

private:
    void onthoudVoorAfrekenen(const PosShellState& state);
    QFuture<void> stuurBasis(const PosShellState& state, const std::optional<QString>& bedrijfsnaam);
    // The highlighted article without its allergens, and the product whose allergens it needs.
    std::optional<KlantendisplayUitgelicht> uitgelichtZonderAllergenen(const PosShellState& state,
                                                                       QString* productId) const;
    std::optional<QString> vraagApparaatModel();
    void stuur(const KlantendisplayBericht& bericht);
    void startResultaatVasthouden();
    void stopResultaatVasthouden();
    void resultaatVerlopen();

    AppDatabase& _database;
    const KlantendisplayVerbinding& _verbinding;
    QHash<QString, QStringList> _allergenen;
    std::optional<bool> _aanwezig;
    std::optional<QString> _apparaatModel;
    bool _apparaatModelGevraagd = false;
    std::optional<QString> _laatstVerzonden;
    QStringList _reclameAfbeeldingen;
    std::chrono::seconds _resultaatDuur = kStandaardResultaatDuur;
    std::optional<QString> _laatsteVerkoopId;
    qint64 _onthoudenTotaalCents = 0;
    QString _onthoudenBetaalwijze;
    qint64 _onthoudenWisselgeldCents = 0;
    QTimer _resultaatTimer;
    bool _resultaatVast = false;
    // The latest state and company name given, for the message sent when the result time ends.
    std::shared_ptr<const PosShellState> _laatsteState;
    std::optional<QString> _laatsteBedrijfsnaam;
};

} // namespace venquil
