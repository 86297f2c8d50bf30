#pragma once

// The sender of the customer display: turns the sales state into the display message (JSON text) and hands
// it to the customer-display channel only when the text differs from the one sent last. After a sale it
// sends the payment result and keeps it on the display for the result time, unless the next sale starts
// first. Without a display (or without a channel) nothing is sent. UI thread only.
//
// The message: "regels" (per bill line "naam", "aantal", "totaalCent", "soort" when not "product", "onder"
// with "tekst" and "bedragCent" when the line has children), "totaalCent", then "bedrijfsnaam" when known,
// on a result "afgerekendTotaalCent", "afgerekendBetaalwijze" and "afgerekendWisselgeldCent" (above 0
// only), and last "reclameAfbeeldingen" when there are any (never on a result).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

class AppDatabase;
class PosShellState;

// How the sales side reaches the customer-display channel "venquil/klantendisplay": whether the host shows a
// display, and one message text to it (true when the host accepted it). Empty functions: no display.
struct KlantendisplayVerbinding {
    std::function<bool()> heeftKlantendisplay;
    std::function<bool(const QString& tekst)> toon;
};

// The process's connection; the program entry fills it with the main window's channel.
KlantendisplayVerbinding& klantendisplayVerbinding();

class KlantendisplayZender : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kStandaardResultaatDuur{10};

    // `database` is kept for the display's later needs; `verbinding` must outlive the sender.
    explicit KlantendisplayZender(AppDatabase& database,
                                  const KlantendisplayVerbinding& verbinding = klantendisplayVerbinding(),
                                  QObject* parent = nullptr);
    ~KlantendisplayZender() override;

    std::chrono::seconds resultaatDuur() const { return _resultaatDuur; }
    // Below 0 counts as 0 (the result is sent once and the next message replaces it).
    void setResultaatDuur(std::chrono::seconds duur);
    const QStringList& reclameAfbeeldingen() const { return _reclameAfbeeldingen; }
    void setReclameAfbeeldingen(QStringList paden);

    // Sends the message of `state` (or the result of a sale that just finished) when it changed.
    void toon(const PosShellState& state, const std::optional<QString>& bedrijfsnaam);
    // Whether the host shows a display; asked once.
    bool aanwezig();
    // Stops the result timer.
    void dispose();

    bool houdtResultaatVast() const { return _resultaatVast; }
    const std::optional<QString>& laatstVerzonden() const { return _laatstVerzonden; }

    // The ordinary message of a sales state (lines, total, company name, advertising).
    static Json basisBericht(const PosShellState& state, const std::optional<QString>& bedrijfsnaam,
                             const QStringList& reclameAfbeeldingen);
    // "Contant", "Pin", "Bon", "Op rekening" for cash, card, voucher, account; "Betaald" otherwise.
    static QString betaalwijzeNaam(const QString& method);

private:
    void onthoudVoorAfrekenen(const PosShellState& state);
    void stuurBasis();
    void stuur(const Json& bericht);
    void stopResultaatVasthouden();

    AppDatabase& _database;
    const KlantendisplayVerbinding& _verbinding;
    std::optional<bool> _aanwezig;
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
