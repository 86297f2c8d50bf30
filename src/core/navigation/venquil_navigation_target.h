#pragma once

#include "core/domain/enum_names.h"

#include <array>
#include <string_view>

namespace venquil {

// What the main area of the sales page shows: the till itself or one of the back-office pages.
enum class VenquilNavigationTarget {
    kassa,
    rapportage,
    kassaAfsluiting,
    kasBeheer,
    gebruikers,
    klanten,
    facturen,
    artikelen,
    groepen,
    btw,
    schermIndeling,
    opties,
    instellingen,
    ondersteuning,
    printersEnApparaten,
};
template <> struct EnumNames<VenquilNavigationTarget> {
    static constexpr std::string_view typeName = "VenquilNavigationTarget";
    static constexpr std::array<std::string_view, 15> names{
        "kassa",          "rapportage", "kassaAfsluiting", "kasBeheer",     "gebruikers",
        "klanten",        "facturen",   "artikelen",       "groepen",       "btw",
        "schermIndeling", "opties",     "instellingen",    "ondersteuning", "printersEnApparaten"};
};

} // namespace venquil
