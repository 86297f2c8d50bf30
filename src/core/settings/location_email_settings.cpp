/*
 * Converts a location's e-mail settings between the portal's JSON object and the struct, and
 * classifies tenant ids by their form. Reading is strict for the single texts, which throw on a
 * wrong type, and lenient for the recipients. Writing gives null for an absent text, which reads
 * back as absent, so settings survive a round trip unchanged. The two tenant tests look at the
 * trimmed id text alone.
 */
#include "core/settings/location_email_settings.h"

#include <QRegularExpression>

#include <stdexcept>

namespace venquil {

namespace {

// An empty text is a value and stays distinct from an absent one. The exception names the key, so
// the caller can tell which field was wrong.
std::optional<QString> readText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument(std::string("LocationEmailSettings: ") + key + " is geen tekst");
    return QString::fromStdString(it->get<std::string>());
}

Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(*text) : Json();
}

} // namespace

LocationEmailSettings LocationEmailSettings::fromJson(const Json& object) {
    LocationEmailSettings settings;
    if (!object.is_object())
        throw std::invalid_argument("LocationEmailSettings: geen JSON-object");
    settings.reportFromName = readText(object, "reportFromName");
    settings.reportReplyTo = readText(object, "reportReplyTo");
    settings.reportSubjectTemplate = readText(object, "reportSubjectTemplate");
    settings.receiptSubjectTemplate = readText(object, "receiptSubjectTemplate");
    settings.receiptIntroText = readText(object, "receiptIntroText");
    settings.receiptFooterText = readText(object, "receiptFooterText");
    settings.logoUrl = readText(object, "logoUrl");
    // A value that is not a list leaves the recipients empty instead of throwing. ["a", 5, "b"]
    // gives "a" and "b".
    const auto recipients = object.find("reportDefaultRecipients");
    if (recipients != object.end() && recipients->is_array()) {
        for (const auto& item : *recipients)
            if (item.is_string())
                settings.reportDefaultRecipients.push_back(QString::fromStdString(item.get<std::string>()));
    }
    return settings;
}

Json LocationEmailSettings::toJson() const {
    Json recipients = Json::array();
    for (const auto& r : reportDefaultRecipients)
        recipients.push_back(r);
    Json json = Json::object();
    json["reportFromName"] = textOrNull(reportFromName);
    json["reportReplyTo"] = textOrNull(reportReplyTo);
    json["reportDefaultRecipients"] = std::move(recipients);
    json["reportSubjectTemplate"] = textOrNull(reportSubjectTemplate);
    json["receiptSubjectTemplate"] = textOrNull(receiptSubjectTemplate);
    json["receiptIntroText"] = textOrNull(receiptIntroText);
    json["receiptFooterText"] = textOrNull(receiptFooterText);
    json["logoUrl"] = textOrNull(logoUrl);
    return json;
}

// The pattern is compiled once and anchored at both ends, so a UUID inside a longer text or in
// braces does not count.
bool heeftCloudTenant(const QString& tenantId) {
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return uuid.match(tenantId.trimmed()).hasMatch();
}

// Not the negation of heeftCloudTenant(): no id passes both tests, but an empty id or "shop-1"
// fails both. The prefix is case-sensitive, so "Lokaal-1" is not local.
bool isLocalBusinessTenant(const QString& tenantId) {
    return tenantId.trimmed().startsWith(QLatin1String("lokaal-"));
}

} // namespace venquil
