/*
 * Holds the fixed allergen table and turns free text into its codes and back. AllergenCatalog::all
 * is the one source: the index by code is built from it, and sorting walks it. parseCustomerField
 * splits a customer's text and sends each part through resolve; formatCustomerField does the
 * reverse by way of sortCodes. The tables are function-local statics, built on first use and not
 * changed afterwards.
 */
#include "core/domain/catalogue/allergen_catalog.h"

#include <QHash>
#include <QRegularExpression>

namespace venquil {

namespace {

// Maps each code to its position in all(). The positions stay valid because that list is constant.
const QHash<QString, qsizetype>& indexByCode() {
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> built;
        const std::vector<AllergenDef>& entries = AllergenCatalog::all();
        for (qsizetype i = 0; i < static_cast<qsizetype>(entries.size()); ++i)
            built.insert(entries[static_cast<std::size_t>(i)].code, i);
        return built;
    }();
    return index;
}

// Other spellings and their catalogue code. Keys must be trimmed and lower case, since resolve
// looks up a word in that form. Values must be codes that exist in all(), since resolve returns
// them unchecked and sortCodes would drop an unknown one.
const QHash<QString, QString>& aliases() {
    static const QHash<QString, QString> table = {
        {QStringLiteral("egg"), QStringLiteral("ei")},
        {QStringLiteral("eieren"), QStringLiteral("ei")},
        {QStringLiteral("schaald"), QStringLiteral("schaaldieren")},
        {QStringLiteral("crustaceans"), QStringLiteral("schaaldieren")},
        {QStringLiteral("fish"), QStringLiteral("vis")},
        {QStringLiteral("pindas"), QStringLiteral("pinda")},
        {QStringLiteral("pinda's"), QStringLiteral("pinda")},
        {QStringLiteral("peanut"), QStringLiteral("pinda")},
        {QStringLiteral("peanuts"), QStringLiteral("pinda")},
        {QStringLiteral("soy"), QStringLiteral("soja")},
        {QStringLiteral("milk"), QStringLiteral("melk")},
        {QStringLiteral("lactose"), QStringLiteral("melk")},
        {QStringLiteral("nuts"), QStringLiteral("noten")},
        {QStringLiteral("notenvruchten"), QStringLiteral("noten")},
        {QStringLiteral("celery"), QStringLiteral("selderij")},
        {QStringLiteral("mustard"), QStringLiteral("mosterd")},
        {QStringLiteral("sesamzaad"), QStringLiteral("sesam")},
        {QStringLiteral("sesame"), QStringLiteral("sesam")},
        {QStringLiteral("zwavel"), QStringLiteral("sulfiet")},
        {QStringLiteral("zwaveldioxide"), QStringLiteral("sulfiet")},
        {QStringLiteral("sulphites"), QStringLiteral("sulfiet")},
        {QStringLiteral("sulfieten"), QStringLiteral("sulfiet")},
        {QStringLiteral("lupin"), QStringLiteral("lupine")},
        {QStringLiteral("molluscs"), QStringLiteral("weekdieren")},
    };
    return table;
}

} // namespace

const std::vector<AllergenDef>& AllergenCatalog::all() {
    // Codes must be unique and lower case: byCode lower-cases its input before the lookup, so a
    // code with a capital would not be found. Moving an entry changes the order of the text
    // formatCustomerField writes.
    static const std::vector<AllergenDef> entries = {
        {QStringLiteral("gluten"), QStringLiteral("Gluten"), QStringLiteral("Gluten"), true},
        {QStringLiteral("schaaldieren"), QStringLiteral("Schaaldieren"), QStringLiteral("Crustaceans"), true},
        {QStringLiteral("ei"), QStringLiteral("Ei"), QStringLiteral("Egg"), false},
        {QStringLiteral("vis"), QStringLiteral("Vis"), QStringLiteral("Fish"), true},
        {QStringLiteral("pinda"), QStringLiteral("Pinda"), QStringLiteral("Peanut"), true},
        {QStringLiteral("soja"), QStringLiteral("Soja"), QStringLiteral("Soy"), true},
        {QStringLiteral("melk"), QStringLiteral("Melk"), QStringLiteral("Milk"), true},
        {QStringLiteral("noten"), QStringLiteral("Noten"), QStringLiteral("Tree nuts"), true},
        {QStringLiteral("selderij"), QStringLiteral("Selderij"), QStringLiteral("Celery"), true},
        {QStringLiteral("mosterd"), QStringLiteral("Mosterd"), QStringLiteral("Mustard"), true},
        {QStringLiteral("sesam"), QStringLiteral("Sesamzaad"), QStringLiteral("Sesame"), true},
        {QStringLiteral("sulfiet"), QStringLiteral("Sulfiet (SO\u2082)"), QStringLiteral("Sulphites"), true},
        {QStringLiteral("lupine"), QStringLiteral("Lupine"), QStringLiteral("Lupin"), true},
        {QStringLiteral("weekdieren"), QStringLiteral("Weekdieren"), QStringLiteral("Molluscs"), true},
    };
    return entries;
}

std::optional<AllergenDef> AllergenCatalog::byCode(const QString& code) {
    const auto found = indexByCode().constFind(code.trimmed().toLower());
    if (found == indexByCode().constEnd())
        return std::nullopt;
    return all()[static_cast<std::size_t>(*found)];
}

bool AllergenCatalog::isKnownCode(const QString& code) {
    return byCode(code).has_value();
}

// Tries the code, then the aliases, then the labels, so the two hash lookups come before the scan
// of the list. "Peanuts" gives "pinda" through an alias, while "Tree nuts" gives "noten" only
// through its English label.
std::optional<QString> AllergenCatalog::resolve(const QString& text) {
    const QString word = text.trimmed().toLower();
    if (word.isEmpty())
        return std::nullopt;
    if (indexByCode().contains(word))
        return word;
    const auto alias = aliases().constFind(word);
    if (alias != aliases().constEnd())
        return *alias;
    for (const AllergenDef& entry : all()) {
        if (entry.labelNl.toLower() == word || entry.labelEn.toLower() == word)
            return entry.code;
    }
    return std::nullopt;
}

// Example: "Melk; nuts, geen ui, milk" gives the codes "melk" and "noten" and the note "geen ui".
// An absent or blank field gives no codes and an empty note.
AllergenCustomerField AllergenCatalog::parseCustomerField(const std::optional<QString>& field) {
    AllergenCustomerField parsed;
    if (!field || field->trimmed().isEmpty())
        return parsed;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList freeParts;
    for (const QString& rawPart : field->split(separators)) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        if (const std::optional<QString> code = resolve(part)) {
            // Two words can resolve to the same code, such as "melk" and "lactose", so a code is
            // added only once.
            if (!parsed.codes.contains(*code))
                parsed.codes.append(*code);
        } else {
            // Unknown text is kept with its own capitals, so nothing the customer stated is lost.
            freeParts.append(part);
        }
    }
    // Note parts are joined with a comma even where the field had a semicolon.
    parsed.note = freeParts.join(QStringLiteral(", "));
    return parsed;
}

std::optional<QString> AllergenCatalog::formatCustomerField(const QStringList& codes, const QString& note) {
    // Codes outside the catalogue are dropped here. The codes "noten" and "melk" with the note "
    // geen ui " give "melk, noten, geen ui".
    QStringList parts = sortCodes(codes);
    const QString trimmedNote = note.trimmed();
    if (!trimmedNote.isEmpty())
        parts.append(trimmedNote);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

QStringList AllergenCatalog::sortCodes(const QStringList& codes) {
    QStringList sorted;
    // Walking the catalogue instead of the input gives the order, removes duplicates and filters
    // unknown codes in one pass. The comparison is exact, so "Melk" with a capital is left out.
    for (const AllergenDef& entry : all()) {
        if (codes.contains(entry.code))
            sorted.append(entry.code);
    }
    return sorted;
}

} // namespace venquil
