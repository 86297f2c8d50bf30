/*
 * Reads stored texts into the settings enumerations without ever failing: text that is not
 * recognised becomes a fixed fallback value, or absent for the table view. The readers differ in
 * how strictly they treat case and surrounding blanks, so they are not interchangeable.
 */
#include "core/settings/venquil_settings_enums.h"

namespace venquil {

VenquilUserRole parseVenquilUserRole(const QString& text) {
    const QString normalized = text.trimmed().toLower();
    if (normalized == QLatin1String("admin"))
        return VenquilUserRole::admin;
    if (normalized == QLatin1String("manager"))
        return VenquilUserRole::manager;
    // An unknown role ends up as the role for which the settings resolver picks the basic cashier
    // permissions. " Admin " still matches above, since it is normalized to "admin".
    return VenquilUserRole::cashier;
}

VenquilKasbeheerModus parseVenquilKasbeheerModus(const std::optional<QString>& text) {
    const QString normalized = text.value_or(QString()).trimmed().toLower();
    if (normalized == QLatin1String("optioneel"))
        return VenquilKasbeheerModus::optioneel;
    if (normalized == QLatin1String("verplicht"))
        return VenquilKasbeheerModus::verplicht;
    return VenquilKasbeheerModus::uit;
}

VenquilBuzzerMode parseBuzzerMode(const std::optional<QString>& text) {
    // Case is kept here because the names contain capitals; lower-casing the text would make
    // "everyOrder" impossible to match.
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed == QLatin1String("everyOrder"))
        return VenquilBuzzerMode::everyOrder;
    if (trimmed == QLatin1String("directSalesOnly"))
        return VenquilBuzzerMode::directSalesOnly;
    return VenquilBuzzerMode::off;
}

VenquilBuzzerInputMode parseBuzzerInputMode(const std::optional<QString>& text) {
    if (text.value_or(QString()).trimmed() == QLatin1String("text"))
        return VenquilBuzzerInputMode::text;
    return VenquilBuzzerInputMode::number;
}

std::optional<VenquilPosTableViewMode> parseVenquilPosTableViewMode(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    // Absent and unrecognised texts give the same empty result, so the choice of a default stays
    // with the caller. " tegels" with its leading blank is not recognised.
    return parseEnum<VenquilPosTableViewMode>(*text);
}

VenquilThemeMode parseVenquilThemeMode(const std::optional<QString>& text) {
    if (text.value_or(QString()).trimmed().toLower() == QLatin1String("dark"))
        return VenquilThemeMode::dark;
    return VenquilThemeMode::light;
}

} // namespace venquil
