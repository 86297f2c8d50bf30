/*
 * Builds the data behind the printer and kitchen screen chips, so that QML only draws them. Both
 * chip methods turn the QML label map into a std::map, walk a fixed range of positions and take
 * the text from the shared rules. The object keeps no state: the caller passes in the chosen keys
 * and stores the list that toggled() returns.
 */
#include "app/backoffice/products/screens/article_pickers_qml.h"

#include "app/backoffice/products/screens/article_management_rules.h"

namespace venquil {

namespace {

// The rule functions take a std::map, so the variants are read as text here.
std::map<QString, QString> labelMap(const QVariantMap& labels) {
    std::map<QString, QString> out;
    for (auto it = labels.begin(); it != labels.end(); ++it)
        out[it.key()] = it.value().toString();
    return out;
}

} // namespace

QVariantList ArticlePickersQml::printerRoleChips(const QVariantMap& labels, const QStringList& chosen) const {
    const std::map<QString, QString> map = labelMap(labels);
    QVariantList out;
    // Position 3 gives key "p3". A chosen key outside p1 to p8 gets no chip, but toggled() still
    // keeps it in the list.
    for (int n = 1; n <= 8; ++n) {
        const QString key = QStringLiteral("p%1").arg(n);
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("text"), printerRoleChipText(n, map)},
                               {QStringLiteral("selected"), chosen.contains(key)}});
    }
    return out;
}

QVariantList ArticlePickersQml::kdsScreenChips(const QVariantMap& labels, const QStringList& chosen) const {
    const std::map<QString, QString> map = labelMap(labels);
    QVariantList out;
    for (int n = 1; n <= 4; ++n) {
        const QString key = QStringLiteral("k%1").arg(n);
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("text"), kdsScreenChipText(n, map)},
                               {QStringLiteral("selected"), chosen.contains(key)}});
    }
    return out;
}

QStringList ArticlePickersQml::toggled(const QStringList& chosen, const QString& key, bool selected) const {
    return toggledPickerKeys(chosen, key, selected);
}

} // namespace venquil
