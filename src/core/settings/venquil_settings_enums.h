#pragma once

// The small enumerations the settings carry. Each is stored and exchanged by the exact name of its value
// (toString / parseEnum of enum_names.h); the parse functions below are the lenient readers the settings use.

#include "core/domain/enum_names.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

// Role of the signed-in user.
enum class VenquilUserRole { cashier, manager, admin };
template <> struct EnumNames<VenquilUserRole> {
    static constexpr std::string_view typeName = "VenquilUserRole";
    static constexpr std::array<std::string_view, 3> names{"cashier", "manager", "admin"};
};

// Cash management of the location: off, optional, required.
enum class VenquilKasbeheerModus { uit, optioneel, verplicht };
template <> struct EnumNames<VenquilKasbeheerModus> {
    static constexpr std::string_view typeName = "VenquilKasbeheerModus";
    static constexpr std::array<std::string_view, 3> names{"uit", "optioneel", "verplicht"};
};

// When a customer buzzer (pager) number is asked.
enum class VenquilBuzzerMode { off, everyOrder, directSalesOnly };
template <> struct EnumNames<VenquilBuzzerMode> {
    static constexpr std::string_view typeName = "VenquilBuzzerMode";
    static constexpr std::array<std::string_view, 3> names{"off", "everyOrder", "directSalesOnly"};
};

// Whether the buzzer entry is a number pad or free text.
enum class VenquilBuzzerInputMode { number, text };
template <> struct EnumNames<VenquilBuzzerInputMode> {
    static constexpr std::string_view typeName = "VenquilBuzzerInputMode";
    static constexpr std::array<std::string_view, 2> names{"number", "text"};
};

// Tables shown as tiles or as a floor plan.
enum class VenquilPosTableViewMode { tegels, plattegrond };
template <> struct EnumNames<VenquilPosTableViewMode> {
    static constexpr std::string_view typeName = "VenquilPosTableViewMode";
    static constexpr std::array<std::string_view, 2> names{"tegels", "plattegrond"};
};

// How the sales screen builds its category tabs.
enum class VenquilPosProductScreenCategoryMode {
    omzetgroepen,
    eigenSchermcategorieen,
    eigenSchermcategorieenOvernemen,
    manualGridLayout
};
template <> struct EnumNames<VenquilPosProductScreenCategoryMode> {
    static constexpr std::string_view typeName = "VenquilPosProductScreenCategoryMode";
    static constexpr std::array<std::string_view, 4> names{
        "omzetgroepen", "eigenSchermcategorieen", "eigenSchermcategorieenOvernemen", "manualGridLayout"};
};

// How a product tile looks.
enum class VenquilPosProductTileVisualMode { colorOnly, imageOnly, colorAndImage };
template <> struct EnumNames<VenquilPosProductTileVisualMode> {
    static constexpr std::string_view typeName = "VenquilPosProductTileVisualMode";
    static constexpr std::array<std::string_view, 3> names{"colorOnly", "imageOnly", "colorAndImage"};
};

// How staff sign in: pick a user and always enter a PIN, or enter a PIN only when the user has one.
enum class VenquilPosLoginMode { pinOnly, userSelectThenPinOptional };
template <> struct EnumNames<VenquilPosLoginMode> {
    static constexpr std::string_view typeName = "VenquilPosLoginMode";
    static constexpr std::array<std::string_view, 2> names{"pinOnly", "userSelectThenPinOptional"};
};

// Theme of the screens, stored as "light" or "dark".
enum class VenquilThemeMode { light, dark };
template <> struct EnumNames<VenquilThemeMode> {
    static constexpr std::string_view typeName = "VenquilThemeMode";
    static constexpr std::array<std::string_view, 2> names{"light", "dark"};
};

// Trimmed and lower-cased: "admin" and "manager"; everything else (the empty text too) is cashier.
VenquilUserRole parseVenquilUserRole(const QString& text);

// Absent counts as empty; trimmed and lower-cased: "optioneel" and "verplicht"; everything else is uit.
VenquilKasbeheerModus parseVenquilKasbeheerModus(const std::optional<QString>& text);

// Absent counts as empty; trimmed, case-sensitive: "everyOrder" and "directSalesOnly"; everything else is
// off.
VenquilBuzzerMode parseBuzzerMode(const std::optional<QString>& text);

// Absent counts as empty; trimmed, case-sensitive: "text"; everything else is number.
VenquilBuzzerInputMode parseBuzzerInputMode(const std::optional<QString>& text);

// The value whose name equals the text exactly (untrimmed, case-sensitive); absent otherwise.
std::optional<VenquilPosTableViewMode> parseVenquilPosTableViewMode(const std::optional<QString>& text);

// Absent counts as empty; trimmed and lower-cased: "dark"; everything else is light.
VenquilThemeMode parseVenquilThemeMode(const std::optional<QString>& text);

} // namespace venquil
