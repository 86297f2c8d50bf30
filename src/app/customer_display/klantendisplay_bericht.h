#pragma once

// The one message the customer display shows, sent as JSON text over the channel "venquil/klantendisplay".
// Every message is complete and replaces the previous one. The written form has a fixed key order and fixed
// omissions, so two equal messages always give the same text (the sender skips unchanged texts by it).

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

using Json = nlohmann::ordered_json;

class PosShellState;

// A sub-line (option or attached line) under a line.
struct KlantendisplayOnderregel {
    QString tekst;
    std::optional<qint64> bedragCent;

    Json toMap() const;
    // Throws std::invalid_argument on a wrongly typed field.
    static KlantendisplayOnderregel vanMap(const Json& map);
    bool operator==(const KlantendisplayOnderregel&) const = default;
};

// One line of the open sale.
struct KlantendisplayRegel {
    QString naam;
    double aantal = 1.0;
    qint64 totaalCent = 0;
    QString soort = QStringLiteral("product");
    QList<KlantendisplayOnderregel> onder;

    Json toMap() const;
    static KlantendisplayRegel vanMap(const Json& map);
    bool operator==(const KlantendisplayRegel&) const = default;
};

// The highlighted article: the last main article with a photo.
struct KlantendisplayUitgelicht {
    QString naam;
    qint64 prijsCent = 0;
    QString fotoUrl;
    QStringList allergenen; // Dutch names in catalogue order

    Json toMap() const;
    static KlantendisplayUitgelicht vanMap(const Json& map);
    bool operator==(const KlantendisplayUitgelicht&) const = default;
};

struct KlantendisplayBericht {
    QList<KlantendisplayRegel> regels;
    qint64 totaalCent = 0;
    std::optional<QString> bedrijfsnaam;
    std::optional<QString> apparaatModel;
    QStringList reclameAfbeeldingen;
    // Present only in a result message: switches the display to the payment result.
    std::optional<qint64> afgerekendTotaalCent;
    std::optional<QString> afgerekendBetaalwijze;
    std::optional<qint64> afgerekendWisselgeldCent;
    std::optional<KlantendisplayUitgelicht> uitgelicht;
    // Present while the card terminal waits: switches the display to the card-payment view.
    std::optional<qint64> wachtOpPinCent;

    Json toMap() const;
    // Compact JSON, characters outside ASCII as they are.
    QString toJson() const;
    // None for text that is not a JSON object or holds a wrongly typed scalar.
    static std::optional<KlantendisplayBericht> vanJson(const QString& text);
    static KlantendisplayBericht vanMap(const Json& map);

    // The lines and total of the open sale, with the company name; nothing else.
    static KlantendisplayBericht vanState(const PosShellState& state,
                                          const std::optional<QString>& bedrijfsnaam);

    bool operator==(const KlantendisplayBericht&) const = default;
};

} // namespace venquil
