/*
 * Converts the customer display's message to and from JSON text, and builds one from the open
 * sale. On the sending side vanState fills the message and toJson writes it through the nested
 * toMap methods; on the receiving side vanJson parses the text and vanMap reads it back. The
 * helpers at the top set how strict reading is: a scalar of the wrong type throws and sinks the
 * whole message, whereas a list of another type, or an entry of the wrong type within it, is
 * passed over. Fields are left out in writing only where reading restores the same default.
 */
#include "app/customer_display/klantendisplay_bericht.h"

#include "app/pos_shell/pos_shell_state.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace venquil {

namespace {

// Treats null like a missing key, so the readers below need one test for absence. The pointer
// refers into map and is valid only while that map lives unchanged.
const Json* veld(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A number truncated toward zero; absent or null gives none; another type is an error.
std::optional<qint64> geheelGetal(const Json& map, const char* key) {
    const Json* value = veld(map, key);
    if (!value)
        return std::nullopt;
    // Integers are read directly, since a detour through double would lose precision above 2^53.
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // The bound lies just under 2^63 (about 9.22e18), so the cast below stays within qint64;
        // infinity and NaN are refused too. 1250.9 becomes 1250 and -1250.9 becomes -1250.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            throw std::invalid_argument(key);
        return static_cast<qint64>(std::trunc(number));
    }
    throw std::invalid_argument(key);
}

// Accepts integers as well as fractions, so a quantity written as 2 reads as 2.0.
std::optional<double> reeelGetal(const Json& map, const char* key) {
    const Json* value = veld(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw std::invalid_argument(key);
    return value->get<double>();
}

// An empty string counts as present; only a missing or null field gives none.
std::optional<QString> tekst(const Json& map, const char* key) {
    const Json* value = veld(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw std::invalid_argument(key);
    return QString::fromStdString(value->get<std::string>());
}

// Unlike the scalar readers, this takes a value of another type as absent instead of throwing, so
// a malformed list costs only its own content.
const Json* lijst(const Json& map, const char* key) {
    const Json* value = veld(map, key);
    return value && value->is_array() ? value : nullptr;
}

// Entries that are not strings are skipped and the others keep their order: "a", 3, "b" gives "a",
// "b".
QStringList teksten(const Json& map, const char* key) {
    QStringList result;
    if (const Json* values = lijst(map, key))
        for (const Json& entry : *values)
            if (entry.is_string())
                result.append(QString::fromStdString(entry.get<std::string>()));
    return result;
}

Json tekstLijst(const QStringList& values) {
    Json array = Json::array();
    for (const QString& value : values)
        array.push_back(value);
    return array;
}

} // namespace

Json KlantendisplayOnderregel::toMap() const {
    Json map = Json::object();
    map["tekst"] = tekst;
    // Left out rather than written as 0, so the reader can tell a missing amount from a zero one.
    if (bedragCent)
        map["bedragCent"] = *bedragCent;
    return map;
}

KlantendisplayOnderregel KlantendisplayOnderregel::vanMap(const Json& map) {
    // The qualified name is needed: inside this struct plain tekst means the field, not the helper
    // function.
    return {venquil::tekst(map, "tekst").value_or(QString()), geheelGetal(map, "bedragCent")};
}

Json KlantendisplayRegel::toMap() const {
    Json map = Json::object();
    map["naam"] = naam;
    // Always with a fraction part: the JSON writer gives 1.0 for a double.
    map["aantal"] = static_cast<double>(aantal);
    map["totaalCent"] = totaalCent;
    // The default kind is left out here and put back by vanMap; the two must name the same
    // default.
    if (soort != QLatin1String("product"))
        map["soort"] = soort;
    if (!onder.isEmpty()) {
        Json array = Json::array();
        for (const KlantendisplayOnderregel& sub : onder)
            array.push_back(sub.toMap());
        map["onder"] = std::move(array);
    }
    return map;
}

// Missing fields fall back on quantity 1, total 0 and kind "product". A wrongly typed scalar
// throws, also one inside a sub-line.
KlantendisplayRegel KlantendisplayRegel::vanMap(const Json& map) {
    KlantendisplayRegel regel;
    regel.naam = tekst(map, "naam").value_or(QString());
    regel.aantal = reeelGetal(map, "aantal").value_or(1.0);
    regel.totaalCent = geheelGetal(map, "totaalCent").value_or(0);
    regel.soort = tekst(map, "soort").value_or(QStringLiteral("product"));
    if (const Json* onder = lijst(map, "onder"))
        for (const Json& entry : *onder)
            if (entry.is_object())
                regel.onder.append(KlantendisplayOnderregel::vanMap(entry));
    return regel;
}

Json KlantendisplayUitgelicht::toMap() const {
    Json map = Json::object();
    map["naam"] = naam;
    map["prijsCent"] = prijsCent;
    map["fotoUrl"] = fotoUrl;
    if (!allergenen.isEmpty())
        map["allergenen"] = tekstLijst(allergenen);
    return map;
}

KlantendisplayUitgelicht KlantendisplayUitgelicht::vanMap(const Json& map) {
    KlantendisplayUitgelicht uitgelicht;
    uitgelicht.naam = tekst(map, "naam").value_or(QString());
    uitgelicht.prijsCent = geheelGetal(map, "prijsCent").value_or(0);
    uitgelicht.fotoUrl = tekst(map, "fotoUrl").value_or(QString());
    uitgelicht.allergenen = teksten(map, "allergenen");
    return uitgelicht;
}

// Json is nlohmann's ordered_json, which writes keys in the order they were inserted. The order of
// these assignments is therefore part of the text, and KlantendisplayZender::stuur compares texts
// to skip repeats. regels and totaalCent are written even when empty or 0.
Json KlantendisplayBericht::toMap() const {
    Json map = Json::object();
    Json lines = Json::array();
    for (const KlantendisplayRegel& regel : regels)
        lines.push_back(regel.toMap());
    map["regels"] = std::move(lines);
    map["totaalCent"] = totaalCent;
    if (bedrijfsnaam)
        map["bedrijfsnaam"] = *bedrijfsnaam;
    if (afgerekendTotaalCent)
        map["afgerekendTotaalCent"] = *afgerekendTotaalCent;
    if (afgerekendBetaalwijze)
        map["afgerekendBetaalwijze"] = *afgerekendBetaalwijze;
    if (afgerekendWisselgeldCent)
        map["afgerekendWisselgeldCent"] = *afgerekendWisselgeldCent;
    if (uitgelicht)
        map["uitgelicht"] = uitgelicht->toMap();
    if (wachtOpPinCent)
        map["wachtOpPinCent"] = *wachtOpPinCent;
    if (apparaatModel)
        map["apparaatModel"] = *apparaatModel;
    if (!reclameAfbeeldingen.isEmpty())
        map["reclameAfbeeldingen"] = tekstLijst(reclameAfbeeldingen);
    return map;
}

QString KlantendisplayBericht::toJson() const {
    return QString::fromStdString(toMap().dump());
}

KlantendisplayBericht KlantendisplayBericht::vanMap(const Json& map) {
    KlantendisplayBericht bericht;
    if (const Json* lines = lijst(map, "regels"))
        for (const Json& entry : *lines)
            if (entry.is_object())
                bericht.regels.append(KlantendisplayRegel::vanMap(entry));
    bericht.totaalCent = geheelGetal(map, "totaalCent").value_or(0);
    bericht.bedrijfsnaam = tekst(map, "bedrijfsnaam");
    bericht.apparaatModel = tekst(map, "apparaatModel");
    bericht.reclameAfbeeldingen = teksten(map, "reclameAfbeeldingen");
    bericht.afgerekendTotaalCent = geheelGetal(map, "afgerekendTotaalCent");
    bericht.afgerekendBetaalwijze = tekst(map, "afgerekendBetaalwijze");
    bericht.afgerekendWisselgeldCent = geheelGetal(map, "afgerekendWisselgeldCent");
    // Anything but an object is ignored, like a malformed list; a wrongly typed scalar inside the
    // object still throws.
    if (const Json* uitgelicht = veld(map, "uitgelicht"); uitgelicht && uitgelicht->is_object())
        bericht.uitgelicht = KlantendisplayUitgelicht::vanMap(*uitgelicht);
    bericht.wachtOpPinCent = geheelGetal(map, "wachtOpPinCent");
    return bericht;
}

// Brings the ways of failing together as none: text that does not parse, a top level that is not
// an object, such as [1], and exceptions from the field readers. KlantendisplayAppState::ontvang
// relies on this to keep its earlier picture.
std::optional<KlantendisplayBericht> KlantendisplayBericht::vanJson(const QString& text) {
    const Json parsed = parsePeerJson(text);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    try {
        return vanMap(parsed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Fills the receipt part only; KlantendisplayZender::stuurBasis then adds the highlighted article,
// the card wait, the device model and the advertising.
KlantendisplayBericht KlantendisplayBericht::vanState(const PosShellState& state,
                                                      const std::optional<QString>& bedrijfsnaam) {
    KlantendisplayBericht bericht;
    for (const PosReceiptLineView& line : state.receiptLines()) {
        KlantendisplayRegel regel;
        regel.naam = line.name;
        regel.aantal = line.quantity;
        regel.totaalCent = line.totalCents;
        regel.soort = line.lineType;
        // A sub-line total of 0 becomes no amount, so a free option shows without a price; a
        // negative total is kept.
        for (const PosOrderLineView& child : line.children)
            regel.onder.append(
                {child.name, child.totalCents != 0 ? std::optional<qint64>(child.totalCents) : std::nullopt});
        bericht.regels.append(std::move(regel));
    }
    bericht.totaalCent = state.totalCents();
    bericht.bedrijfsnaam = bedrijfsnaam;
    return bericht;
}

} // namespace venquil
