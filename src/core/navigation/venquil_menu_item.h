#pragma once

#include "core/navigation/venquil_navigation_guard.h"
#include "core/navigation/venquil_navigation_target.h"

#include <QString>

#include <optional>

namespace venquil {

// One entry of the side drawer: its stable key ("kassa", "artikel-beheer", …; the control is named
// "menu-item-" + id), its Dutch label, its icon glyph, where a tap leads and the right it needs (none:
// everyone may use it).
struct VenquilMenuItem {
    QString id;
    QString label;
    QString icon;
    VenquilNavigationTarget target = VenquilNavigationTarget::kassa;
    std::optional<VenquilPermission> permission;

    bool operator==(const VenquilMenuItem&) const = default;
};

} // namespace venquil
