/*
 * Turns pasted JSON text into checked host settings and, once accepted, into the record to store.
 * parseJsonEnvelope screens the raw text, parses it, checks the version and reads each host
 * through normalizeHost and then isPlausibleHost. Faults found inside the object pile up as Dutch
 * messages beside the config. supportDeploymentRecordFromImport yields a record only when
 * isAcceptable holds.
 */
#include "core/support/support_configuration.h"

#include "core/json/qt_json.h"

#include <QRegularExpression>

namespace venquil {

namespace {

// Words that suggest key material or credentials; such input is refused before it is decoded.
constexpr const char* kSupportSecretWords[] = {"private_key", "privatekey", "id_ed25519", "password",
                                               "secret",      "api_key",    "apikey"};

// Searches the whole raw text, keys and values alike. Only the input is lowered, so the words in
// the list must stay lower case.
bool supportEnvelopeMentionsSecret(const QString& text) {
    const QString lower = text.toLower();
    for (const char* word : kSupportSecretWords)
        if (lower.contains(QLatin1String(word)))
            return true;
    return false;
}

// The schema version as the envelope gives it: an integer, or a text that reads as one.
std::optional<qint64> supportEnvelopeSchemaVersion(const Json& root) {
    const auto member = root.find("schemaVersion");
    if (member != root.end() && member->is_number_integer())
        return member->get<qint64>();
    // An absent member becomes the text "null", which fails the number conversion and gives none;
    // the string "2" gives 2.
    const QString text = member == root.end()  ? QStringLiteral("null")
                         : member->is_string() ? QString::fromStdString(member->get<std::string>())
                                               : QString::fromStdString(member->dump());
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Absent and null both mean no host and raise no error; a present but unusable value gives none
// plus a message led by the field name.
std::optional<QString> supportEnvelopeReadHost(const Json& root, const char* name, QStringList& errors) {
    const auto member = root.find(name);
    if (member == root.end() || member->is_null())
        return std::nullopt;
    const QString label = QString::fromLatin1(name);
    if (!member->is_string()) {
        errors << label + QStringLiteral(" moet een string zijn.");
        return std::nullopt;
    }
    const QString host =
        SupportConfigurationParser::normalizeHost(QString::fromStdString(member->get<std::string>()));
    if (host.isEmpty()) {
        errors << label + QStringLiteral(" is leeg na normalisatie.");
        return std::nullopt;
    }
    if (!SupportConfigurationParser::isPlausibleHost(host)) {
        errors << label + QStringLiteral(" heeft een ongeldig formaat.");
        return std::nullopt;
    }
    return host;
}

std::optional<QString> supportHostTrimmedOrNone(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

ImportedSupportConfiguration SupportConfigurationParser::parseJsonEnvelope(const QString& text) {
    if (text.trimmed().isEmpty())
        return {std::nullopt, {QStringLiteral("Lege invoer.")}};
    // Comes before parsing, so malformed text that holds such a word gets this refusal and not a
    // parse error.
    if (supportEnvelopeMentionsSecret(text))
        return {std::nullopt, {QStringLiteral("Invoer bevat mogelijk geheime velden en wordt geweigerd.")}};
    try {
        const Json root = Json::parse(text.toStdString());
        if (!root.is_object())
            return {std::nullopt, {QStringLiteral("Root moet een JSON-object zijn.")}};
        QStringList errors;
        if (const std::optional<qint64> version = supportEnvelopeSchemaVersion(root); version && *version > 1)
            errors << QStringLiteral("Nieuwere schemaVersion dan deze build ondersteunt.");
        SupportServerConfig config;
        config.idServerHost = supportEnvelopeReadHost(root, "idServerHost", errors);
        config.relayHost = supportEnvelopeReadHost(root, "relayHost", errors);
        // An unusable host also counts as missing: if the only host given is malformed, the list
        // holds its format message and this one.
        if (!config.idServerHost && !config.relayHost)
            errors << QStringLiteral("Minstens één van idServerHost of relayHost is verplicht.");
        // The config goes back even with errors, so a caller must ask isAcceptable and not just
        // test whether config is set.
        return {config, errors};
    } catch (const std::exception& error) {
        return {std::nullopt, {QStringLiteral("JSON parse-fout: ") + QString::fromUtf8(error.what())}};
    }
}

// The scheme has to go first, because the cuts below stop at the first slash and the first colon,
// which would otherwise be its own. A remainder such as "host:21116/x" becomes "host:21116" and
// then "host".
QString SupportConfigurationParser::normalizeHost(const QString& text) {
    QString host = text.trimmed();
    if (host.startsWith(QLatin1String("https://")))
        host = host.mid(8);
    else if (host.startsWith(QLatin1String("http://")))
        host = host.mid(7);
    if (const qsizetype slash = host.indexOf(QLatin1Char('/')); slash >= 0)
        host.truncate(slash);
    if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0)
        host.truncate(colon);
    return host.trimmed();
}

bool SupportConfigurationParser::isPlausibleHost(const QString& host) {
    if (host.size() > 253)
        return false;
    static const QRegularExpression dotted(QStringLiteral("^[0-9.]+$"));
    // A label is one alphanumeric, optionally followed by up to 61 inner characters and a closing
    // alphanumeric, so 1 to 63 long; "a-b" passes, "a-" does not.
    static const QRegularExpression labels(QStringLiteral(
        "^[a-zA-Z0-9]([a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(\\.[a-zA-Z0-9]([a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"));
    return dotted.match(host).hasMatch() || labels.match(host).hasMatch();
}

std::optional<SupportLocalDeploymentRecord>
supportDeploymentRecordFromImport(const ImportedSupportConfiguration& configuration) {
    // Acceptance guarantees a config with at least one non-blank host, so the dereferences below
    // hold and at most one host is null in the envelope.
    if (!configuration.isAcceptable())
        return std::nullopt;
    SupportLocalDeploymentRecord record;
    record.idServerHost = supportHostTrimmedOrNone(configuration.config->idServerHost);
    record.relayHost = supportHostTrimmedOrNone(configuration.config->relayHost);
    record.source = SupportConfigurationSource::importedValidatedBundle;
    Json envelope = Json::object();
    envelope["schemaVersion"] = 1;
    envelope["idServerHost"] = jsonOrNull(record.idServerHost);
    envelope["relayHost"] = jsonOrNull(record.relayHost);
    record.importedEnvelopeJson = jsonText(envelope);
    return record;
}

} // namespace venquil
