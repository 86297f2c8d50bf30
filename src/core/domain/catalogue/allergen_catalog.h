#pragma once

// The 14 allergens that must be declared on food in the EU, and the free allergen field of a customer (known
// allergens and free notes separated by "," or ";").

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

struct AllergenDef {
    QString code; // lower case, the stored key
    QString labelNl;
    QString labelEn;
    bool hasImage = true; // false: the views draw a generic symbol

    QString assetPath() const { return QStringLiteral("assets/allergens/") + code + QStringLiteral(".png"); }

    bool operator==(const AllergenDef&) const = default;
};

// A customer's allergen field split into known codes (in order of first mention) and the remaining note.
struct AllergenCustomerField {
    QStringList codes;
    QString note;

    bool operator==(const AllergenCustomerField&) const = default;
};

class AllergenCatalog {
public:
    // The catalogue in its fixed order, which is the order of every sorted output.
    static const std::vector<AllergenDef>& all();

    // The entry of a code, trimmed and lower-cased first.
    static std::optional<AllergenDef> byCode(const QString& code);
    static bool isKnownCode(const QString& code);

    // The code a free word stands for: a code, an alias, or a Dutch or English label (any case).
    static std::optional<QString> resolve(const QString& text);

    static AllergenCustomerField parseCustomerField(const std::optional<QString>& field);

    // The known codes in catalogue order followed by the trimmed note, joined with ", "; none when empty.
    static std::optional<QString> formatCustomerField(const QStringList& codes, const QString& note);

    // The catalogue codes among the given texts (exactly as written), in catalogue order, each once.
    static QStringList sortCodes(const QStringList& codes);
};

} // namespace venquil
