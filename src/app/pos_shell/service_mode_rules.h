#pragma once

// How a direct sale is taken ("bestelwijze"): eat in, take away or delivery. PosServiceModeStore remembers
// the chosen mode per order in memory; the BestelwijzeInstelling functions are the rules of the location's
// setting (on/off and the offered modes), computed on a value so that the holder that stores it in the
// key-value table only has to apply the writes they return.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace venquil {

// The modes in their fixed order.
inline constexpr const char* kServiceModeEatIn = "eat_in";
inline constexpr const char* kServiceModeTakeAway = "take_away";
inline constexpr const char* kServiceModeDelivery = "delivery";
QStringList allServiceModes();
bool isServiceMode(const QString& text);

// The chosen mode per order id, at most kCapacity orders (the ones that most recently got their first mode),
// plus a choice made before the order exists. Nothing is persisted.
class PosServiceModeStore {
public:
    static constexpr qsizetype kCapacity = 200;

    // The choice made while the sale has no order yet; the selector writes it directly.
    std::optional<QString> pending;

    std::optional<QString> modeFor(const std::optional<QString>& orderId) const;
    // A text that is none of the three modes (or none) removes the order's mode. A first mode for an order
    // evicts the oldest order beyond the capacity; changing a mode keeps the order's place.
    void setMode(const QString& orderId, const std::optional<QString>& mode);
    // Moves the pending choice onto the order, unless the order already has a mode (then the choice is
    // dropped).
    void promotePending(const QString& orderId);

    // Order ids with a mode, oldest first.
    const QStringList& insertionOrder() const { return _insertionOrder; }

private:
    QList<std::pair<QString, QString>> _byOrderId; // in insertion order
    QStringList _insertionOrder;
};

// Keys of the setting in the key-value table.
inline constexpr const char* kServiceModeEnabledKey = "pos_service_mode_enabled";
inline constexpr const char* kServiceModeWijzenKey = "pos_service_mode_wijzen";

// The location's setting as held on the device.
struct BestelwijzeInstellingWaarde {
    std::optional<bool> aan;                // none until loaded or set
    QStringList wijzen = allServiceModes(); // the offered modes, in the fixed order
    bool bekend = false;                    // settled: the on/off value was stored or set

    bool operator==(const BestelwijzeInstellingWaarde&) const = default;
};

// One key-value row to store.
struct BestelwijzeOpslag {
    QString key;
    QString value;

    bool operator==(const BestelwijzeOpslag&) const = default;
};

// A new setting value and the rows to store for it, in order.
struct BestelwijzeWijziging {
    BestelwijzeInstellingWaarde waarde;
    QList<BestelwijzeOpslag> opslag;

    bool operator==(const BestelwijzeWijziging&) const = default;
};

class BestelwijzeInstelling {
public:
    // The modes named in a comma-separated text, in the fixed order, without repeats; pieces are trimmed and
    // compared case-sensitively.
    static QStringList leesWijzen(const QString& text);

    // The value after loading the two stored texts (none when the key is absent). A value that already has
    // its on/off state is returned unchanged: loading happens once.
    static BestelwijzeInstellingWaarde laad(const BestelwijzeInstellingWaarde& current,
                                            const std::optional<QString>& storedEnabled,
                                            const std::optional<QString>& storedWijzen);

    // The setting as passed on: the offered modes joined by "," when on, "" when off, none when not settled.
    static std::optional<QString> alsLijst(const BestelwijzeInstellingWaarde& waarde);
    // The on/off value as passed on to extra registers; none when not settled.
    static std::optional<bool> voorExtraKassas(const BestelwijzeInstellingWaarde& waarde);

    // Switches the feature on or off.
    static BestelwijzeWijziging zet(const BestelwijzeInstellingWaarde& waarde, bool on);
    // Offers the given modes; a list naming no mode changes nothing.
    static BestelwijzeWijziging zetWijzen(const BestelwijzeInstellingWaarde& waarde,
                                          const QStringList& modes);
    // Applies a setting received as a comma-separated text: modes switch the feature on and offer them; an
    // empty or unusable text switches it off and keeps the last offered modes.
    static BestelwijzeWijziging zetVanLijst(const BestelwijzeInstellingWaarde& waarde, const QString& text);
};

} // namespace venquil
