/*
 * Reads invoice details from stored JSON text, writes them back as JSON and lays them out as
 * receipt lines. Reading drops unusable fields one by one, so the two writers only have to test
 * whether a field is present.
 */
#include "core/domain/money/factuurgegevens.h"
#include "core/json/peer_json.h"

namespace venquil {

namespace {

// A value of another type is treated like a missing key: a number under "kvk" is dropped, not
// converted to text.
std::optional<QString> textField(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const QString value = it->get<QString>().trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Factuurgegevens> Factuurgegevens::uitJson(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const Json parsed = parsePeerJson(*text);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    Factuurgegevens details;
    details.iban = textField(parsed, "iban");
    details.tenaamstelling = textField(parsed, "tenaamstelling");
    details.kvk = textField(parsed, "kvk");
    details.btw = textField(parsed, "btw");
    // An object such as {"iban": " "} parses well but leaves all four fields absent, so it counts
    // as no details.
    if (!details.iban && !details.tenaamstelling && !details.kvk && !details.btw)
        return std::nullopt;
    return details;
}

Json Factuurgegevens::toJson() const {
    // Starting from an object makes details without fields come out as {} instead of null.
    Json json = Json::object();
    if (iban)
        json["iban"] = *iban;
    if (tenaamstelling)
        json["tenaamstelling"] = *tenaamstelling;
    if (kvk)
        json["kvk"] = *kvk;
    if (btw)
        json["btw"] = *btw;
    return json;
}

QStringList Factuurgegevens::bonRegels() const {
    QStringList lines;
    if (kvk)
        lines.append(QStringLiteral("KvK: ") + *kvk);
    if (btw)
        lines.append(QStringLiteral("BTW: ") + *btw);
    // The account holder shares the IBAN's line: IBAN X with holder Y gives "IBAN: X (Y)".
    if (iban) {
        QString line = QStringLiteral("IBAN: ") + *iban;
        if (tenaamstelling)
            line += QStringLiteral(" (") + *tenaamstelling + QLatin1Char(')');
        lines.append(line);
    }
    return lines;
}

} // namespace venquil
