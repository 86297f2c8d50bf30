/*
 * Classifies lines by comparing their type text with one shared constant, and filters VAT summary
 * rows held as JSON into a new vector, leaving the input untouched.
 */
#include "core/domain/sales/statiegeld_regel.h"

namespace venquil {

namespace {

const QString& deposit() {
    static const QString value = QStringLiteral("deposit");
    return value;
}

bool hasValue(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && !it->is_null();
}

// Amounts that are not numbers count as 0, like absent ones.
bool isNonZeroAmount(const Json& row, const char* key) {
    // A number is read in the type it is stored in, so a fraction such as 0.4 is not cut to 0 and
    // its row lost.
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return false;
    if (it->is_number_float())
        return it->get<double>() != 0.0;
    if (it->is_number_unsigned())
        return it->get<quint64>() != 0;
    return it->get<qint64>() != 0;
}

} // namespace

bool isStatiegeldArtikelType(const std::optional<QString>& articleType) {
    return articleType && *articleType == deposit();
}

bool isStatiegeldRegel(const QString& lineType) {
    return lineType == deposit();
}

bool isVolgregel(const QString& lineType, const std::optional<QString>& parentLineId) {
    if (lineType == QLatin1String("modifier"))
        return true;
    if (isStatiegeldRegel(lineType))
        return parentLineId.has_value();
    return false;
}

std::vector<Json> btwRegelsZonderLegeOnbekende(const std::vector<Json>& rows) {
    std::vector<Json> kept;
    kept.reserve(rows.size());
    for (const Json& row : rows) {
        // A known rate keeps its row even with both amounts 0. Without a rate one non-zero amount
        // is enough: base 0 with tax -5 stays.
        if (hasValue(row, "taxRateId") || isNonZeroAmount(row, "baseCents") ||
            isNonZeroAmount(row, "taxCents"))
            kept.push_back(row);
    }
    return kept;
}

} // namespace venquil
