/*
 * Turns what the portal, the printer settings and the kitchen screen list hold into the values the
 * print categories tab shows, and prepares moved rows and change versions for writing. The
 * functions keep no state and do no I/O: the caller passes in the time, the tenant and the rows,
 * so the same input gives the same result. A portal object passes through the helpers in the
 * detail namespace first. A required or structural field of the wrong kind throws there, while an
 * unusable sort value or date falls back to a default.
 */
#include "app/backoffice/products/screens/printing/print_categories_tab_rules.h"

#include "app/backoffice/settings/settings_page_rules.h"
#include "core/json/peer_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/printing/printer_role_keys.h"
#include "core/printing/printer_routing_mode.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace venquil {

namespace print_categories_tab_rules_detail {

// A JSON null counts as missing. The result refers into `item`, so it may be used only while
// `item` lives.
const Json& requiredField(const Json& item, const char* key) {
    const auto found = item.find(key);
    if (found == item.end() || found->is_null())
        throw PrintCategoryPortalFormatError(std::string("print category without \"") + key + "\"");
    return *found;
}

QString requiredText(const Json& item, const char* key) {
    const Json& value = requiredField(item, key);
    if (!value.is_string())
        throw PrintCategoryPortalFormatError(std::string("print category \"") + key + "\" is no text");
    return value.get<QString>();
}

// A fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and infinity are kept away
// from the conversion and, like text or a flag, end in the format error.
qint64 wholePart(const Json& value) {
    std::optional<std::int64_t> whole;
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number))
            whole = peerJsonInt64(Json(std::trunc(number)));
    } else if (value.is_number()) {
        whole = peerJsonInt64(value);
    }
    if (!whole)
        throw PrintCategoryPortalFormatError("print category \"sortOrder\" is no usable number");
    return *whole;
}

// A bad date never rejects the category: a missing, non-text, unparsable or invalid "updatedAt"
// all give `now`. The catch is needed because one throwing date would otherwise abort the whole
// row.
QDateTime portalTime(const Json& item, const QDateTime& now) {
    const auto found = item.find("updatedAt");
    if (found == item.end() || !found->is_string())
        return now;
    try {
        const QDateTime parsed = MasterdataSnapshotCodec::parseIso8601(found->get<QString>());
        return parsed.isValid() ? parsed : now;
    } catch (const std::exception&) {
        return now;
    }
}

} // namespace print_categories_tab_rules_detail

// The match is exact and case-sensitive, so "Article_Number" and an empty text both become
// "tap_order".
QString printCategoryNormalizeSort(const QString& value) {
    return value == QLatin1String(kPrintCategorySortArticleNumber)
               ? QString::fromLatin1(kPrintCategorySortArticleNumber)
               : QString::fromLatin1(kPrintCategorySortTapOrder);
}

std::vector<std::pair<QString, QString>> printCategorySortChoices() {
    return {{QString::fromLatin1(kPrintCategorySortTapOrder), QStringLiteral("Volgorde tikken")},
            {QString::fromLatin1(kPrintCategorySortArticleNumber), QStringLiteral("Artikelnummer")}};
}

PrintCategoryEntry printCategoryFromPortal(const Json& item, const QString& tenantId,
                                           const std::optional<QStringList>& fallbackScreenKeys,
                                           const QDateTime& now) {
    namespace d = print_categories_tab_rules_detail;
    // Checked first, because a lookup in an array or a number finds nothing and the error would
    // then blame a missing "id".
    if (!item.is_object())
        throw PrintCategoryPortalFormatError("print category is no object");
    PrintCategoryEntry entry;
    entry.id = d::requiredText(item, "id");
    entry.tenantId = tenantId;
    if (const auto location = item.find("locationId"); location != item.end() && !location->is_null()) {
        if (!location->is_string())
            throw PrintCategoryPortalFormatError("print category \"locationId\" is no text");
        entry.locationId = location->get<QString>();
    }
    entry.name = d::requiredText(item, "name");
    entry.sortOrder = d::wholePart(d::requiredField(item, "sortOrder"));
    entry.printEnabled = true;
    if (const auto enabled = item.find("printEnabled"); enabled != item.end() && !enabled->is_null()) {
        if (!enabled->is_boolean())
            throw PrintCategoryPortalFormatError("print category \"printEnabled\" is no flag");
        entry.printEnabled = enabled->get<bool>();
    }
    // Unlike "printEnabled", a value of the wrong kind does not throw here; it leaves the default
    // in place.
    QString sort = QString::fromLatin1(kPrintCategorySortTapOrder);
    if (const auto within = item.find("withinCategorySort"); within != item.end() && within->is_string())
        sort = within->get<QString>();
    entry.withinCategorySort = printCategoryNormalizeSort(sort);
    if (const auto roles = item.find("printerRoleKeys"); roles != item.end())
        entry.printerRoleKeys = coercePrinterRoleKeys(*roles);
    // Only an absent key brings in the fallback. A key that is present, even with null, is coerced
    // and replaces the shown category's screens.
    if (const auto screens = item.find("kdsScreenKeys"); screens != item.end())
        entry.kdsScreenKeys = coercePrinterRoleKeys(*screens);
    else if (fallbackScreenKeys)
        entry.kdsScreenKeys = *fallbackScreenKeys;
    // Both times get the same value; no creation time is read from the portal object.
    entry.createdAt = entry.updatedAt = d::portalTime(item, now);
    return entry;
}

PrintCategoryRoleContext printCategoryRoleContext(const std::optional<PrintRoutingSettingEntry>& settings) {
    PrintCategoryRoleContext context;
    // Without stored settings the struct's defaults hold: per group, no labels.
    if (!settings)
        return context;
    context.perGroep =
        printerRoutingModeOrDefault(settings->printerRoutingMode) == defaultPrinterRoutingMode();
    for (const auto& [key, label] : printerRoleLabelsOf(*settings).asKeyValueRange())
        context.roleLabels[key] = label;
    return context;
}

std::map<QString, QString> printCategoryScreenLabels(const std::vector<KdsScherm>& screens) {
    std::map<QString, QString> labels;
    for (const KdsScherm& screen : screens)
        labels[screen.key] = screen.name;
    return labels;
}

bool printCategoryShowsScreens(const std::map<QString, QString>& screenLabels,
                               const std::vector<PrintCategoryEntry>& categories) {
    if (!screenLabels.empty())
        return true;
    // A key still stored on a category keeps the picker visible after the last screen is removed
    // from the configuration.
    for (const PrintCategoryEntry& category : categories)
        if (!category.kdsScreenKeys.isEmpty())
            return true;
    return false;
}

std::optional<std::vector<PrintCategoryEntry>>
printCategoriesMovedUp(const std::vector<PrintCategoryEntry>& shown, int index, const QDateTime& at) {
    // Index 0 has no row before it, and `index - 1` would wrap to a huge position once cast to
    // size_t.
    if (index <= 0 || index >= int(shown.size()))
        return std::nullopt;
    std::vector<PrintCategoryEntry> moved = shown;
    std::swap(moved[std::size_t(index)], moved[std::size_t(index - 1)]);
    // All rows are renumbered, not just the two swapped, which also removes gaps and duplicates.
    // Rows A, B, C with orders 0, 5, 5 and index 2 become A 0, C 1, B 2, and A gets the new time
    // as well.
    for (std::size_t i = 0; i < moved.size(); ++i) {
        moved[i].sortOrder = qint64(i);
        moved[i].updatedAt = at;
    }
    return moved;
}

// Rounds down on both sides of the epoch, where plain division would round negative times up: 1500
// ms gives 1, -1 ms gives -1 and -1001 ms gives -2. Two changes within the same second get the
// same version.
qint64 printCategoryHubVersion(const QDateTime& updatedAt) {
    const qint64 ms = updatedAt.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QString printCategoryDeleteQuestion(const QString& name) {
    return QStringLiteral("\"%1\" verwijderen?").arg(name);
}

} // namespace venquil
