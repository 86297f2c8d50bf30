#pragma once

// The inputs the settings are resolved from: the device source, the location source and the signed-in
// user. Every value of a source is optional; an absent value means this source does not set it and the
// reader applies its own default.

#include "core/settings/venquil_pos_table_tile_fields.h"
#include "core/settings/venquil_settings_enums.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// Device-level source.
struct DeviceSettingsPatch {
    QString deviceType = QStringLiteral("pos"); // "pos", "kiosk" or "kds"
    std::optional<QString> deviceSubType;       // no build sets it; carried into DeviceSettings unchanged

    // A new device type; the sub-type is kept.
    DeviceSettingsPatch copyWith(const QString& deviceType) const;
    bool operator==(const DeviceSettingsPatch&) const = default;
};

// Location-level source. Readers' defaults are in the comments.
struct SystemLocationSettingsPatch {
    std::optional<VenquilPosLoginMode> posLoginMode; // userSelectThenPinOptional
    std::optional<VenquilPosProductScreenCategoryMode> posProductScreenCategoryMode; // omzetgroepen
    std::optional<VenquilPosProductTileVisualMode> posProductTileVisualMode;         // colorOnly
    std::optional<VenquilPosTableViewMode> posTableViewMode;                         // tegels
    std::optional<std::vector<PosTableTileField>> posTableTileFields;                // klantnaam, saldo, duur
    std::optional<int> dagStartUur;                                                  // 0
    std::optional<qint64> orderNumberStartValue;                                     // absent (readers use 1)
    std::optional<VenquilBuzzerMode> buzzerMode;                                     // off
    std::optional<VenquilBuzzerInputMode> buzzerInputMode;                           // number
    std::optional<QStringList> buzzerRoleKeys;                                       // empty list
    std::optional<bool> tafelNaamVragen;                                             // false
    std::optional<QString> printerRoutingMode;                                       // "per_groep"
    std::optional<VenquilKasbeheerModus> kasbeheerModus;                             // cash management off
    std::optional<int> kpTopMarginLines;                                             // 0
    std::optional<QString> orderTicketArticleStyle;   // "dubbel_breed_dubbel_hoog_vet"
    std::optional<QString> orderTicketHighlightStyle; // "geen"
    std::optional<bool> werkbonToonPrijzen;           // false

    // Every key present in `changes` replaces this one's; absent keys keep theirs (a key once set cannot be
    // made absent again this way).
    SystemLocationSettingsPatch copyWith(const SystemLocationSettingsPatch& changes) const;
    bool operator==(const SystemLocationSettingsPatch&) const = default;
};

// The location source from start-up until stored values are merged in: every key absent.
SystemLocationSettingsPatch defaultSystemLocationSettingsPatchFromEnvironment();

// The signed-in user as the settings see it.
struct VenquilUserContext {
    std::optional<QString> userId; // absent or blank when nobody is signed in
    VenquilUserRole role = VenquilUserRole::cashier;
    QString displayName = QStringLiteral("Niet aangemeld");
    bool isSystemOwner = false;
    std::optional<QString> roleKey; // key of the role in the local role store

    // Nobody signed in: cashier, "Niet aangemeld", no user id, not the system owner.
    static VenquilUserContext signedOut();
    bool operator==(const VenquilUserContext&) const = default;
};

} // namespace venquil
