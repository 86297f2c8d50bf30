#pragma once

// The only reader and writer of local_pos_presentation_prefs: one row per location id, created by the first
// write and never deleted. Every write is one insert-or-update that sets only the operation's columns.
// Synchronous; call it inside a database job.

#include "core/runtime/clock.h"
#include "core/settings/venquil_pin_integration_prefs.h"
#include "core/settings/venquil_pos_table_tile_fields.h"
#include "core/settings/venquil_settings_enums.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// A location's stored preferences; every field is absent when not set (or when there is no row).
struct PresentationPrefsSnapshot {
    std::optional<bool> autoReceiptPrint;
    std::optional<VenquilBuzzerInputMode> buzzerInputMode;
    std::optional<VenquilBuzzerMode> buzzerMode;
    std::optional<QStringList> buzzerRoleKeys;
    std::optional<QString> cachedCompanyName;
    std::optional<QString> cachedLocationName;
    std::optional<QString> cashDrawerPrinterSlotId;
    std::optional<VenquilPosProductScreenCategoryMode> categoryMode;
    std::optional<qint64> dagStartUur;
    std::optional<QString> deviceType;
    std::optional<QString> giftCardRedemptionScope;
    std::optional<qint64> giftCardValidityDays;
    std::optional<bool> giftCardsEnabled;
    std::optional<VenquilKasbeheerModus> kasbeheerModus;
    std::optional<qint64> klantendisplayResultaatSeconden;
    std::optional<qint64> orderNumberStartValue;
    std::optional<QString> pinCcvItsConfigJson;
    std::optional<QString> pinElectronicProvider;
    std::optional<QString> pinMspApp2AppPackage;
    std::optional<QString> pinMspTerminalId;
    std::optional<QString> pinMspTerminalLabel;
    std::optional<QString> pinPaymentMethodProviderMapJson;
    std::optional<QString> pinVivaTerminalId;
    std::optional<QString> screensaverConfigJson;
    std::optional<std::vector<PosTableTileField>> tableTileFields; // an empty list is an explicit choice
    std::optional<VenquilPosTableViewMode> tableViewMode;
    std::optional<bool> tafelNaamVragen;
    std::optional<VenquilPosProductTileVisualMode> tileVisualMode;
    bool operator==(const PresentationPrefsSnapshot&) const = default;
};

// Kitchen-screen forwarding, defaults filled in: off, no host, port 9100, no screens.
struct KdsForwardValues {
    bool enabled = false;
    QString host;
    qint64 port = 9100;
    QString schermenJson;
    bool operator==(const KdsForwardValues&) const = default;
};

// What a write does with one nullable column: keep what is stored (the default), or store a value, where an
// absent value stores NULL.
template <typename T> class ColumnWrite {
public:
    ColumnWrite() = default;
    ColumnWrite(T value) : _writes(true), _value(std::move(value)) {} // implicit: a plain value is stored
    static ColumnWrite keep() { return {}; }
    static ColumnWrite store(std::optional<T> value) {
        ColumnWrite write;
        write._writes = true;
        write._value = std::move(value);
        return write;
    }
    static ColumnWrite cleared() { return store(std::nullopt); }

    bool writes() const { return _writes; }
    const std::optional<T>& value() const { return _value; }

private:
    bool _writes = false;
    std::optional<T> _value;
};

// The PIN (card-payment) columns of a presentation-modes write; each one is kept unless given.
struct PinColumnWrites {
    ColumnWrite<QString> ccvItsConfigJson;
    ColumnWrite<QString> electronicProvider;
    ColumnWrite<QString> mspApp2AppPackage;
    ColumnWrite<QString> mspTerminalId;
    ColumnWrite<QString> mspTerminalLabel;
    ColumnWrite<QString> paymentMethodProviderMapJson;
    ColumnWrite<QString> vivaTerminalId;

    // Every PIN column exactly as the preferences hold it: an absent field (a cleared Viva terminal, an
    // emptied override map) is stored as NULL, so it stays cleared after a restart.
    static PinColumnWrites storeAll(const VenquilPinIntegrationPrefs& prefs);
};

class LocalPosPresentationPrefsRepository {
public:
    explicit LocalPosPresentationPrefsRepository(AppDatabase& database,
                                                 const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    PresentationPrefsSnapshot loadForLocation(const QString& locationId);
    std::optional<bool> loadUitverkochtTochVerkopen(const QString& locationId);
    std::optional<QString> loadFactuurgegevensJson(const QString& locationId);
    std::optional<QString> loadKlantdisplayReclameConfig(const QString& locationId);
    // The stored theme text, unparsed.
    std::optional<QString> loadThemeMode(const QString& locationId);
    KdsForwardValues readKdsForward(const QString& locationId);

    // Both modes always; each PIN column only when its write says so.
    void upsertPresentationModes(const QString& locationId, VenquilPosProductScreenCategoryMode categoryMode,
                                 VenquilPosProductTileVisualMode tileVisualMode,
                                 const PinColumnWrites& pin = {});
    // Role keys: absent keeps the stored keys, an empty list stores NULL, otherwise joined with ",".
    void upsertBuzzerSettings(const QString& locationId, VenquilBuzzerInputMode inputMode,
                              VenquilBuzzerMode mode, const std::optional<QStringList>& roleKeys);
    void upsertFactuurgegevens(const QString& locationId, const std::optional<QString>& json);
    void upsertTafelNaamVragen(const QString& locationId, bool value);
    // Leaves updated_at as it is.
    void upsertKasbeheerModus(const QString& locationId, VenquilKasbeheerModus modus);
    // Writes nothing when the stored value (absent without a row) already equals the new one.
    void upsertUitverkochtTochVerkopen(const QString& locationId, std::optional<bool> value);
    // Leaves updated_at as it is; the caller keeps the value in range.
    void upsertKlantendisplayResultaatSeconden(const QString& locationId, qint64 seconds);
    void upsertThemeMode(const QString& locationId, const QString& themeMode);
    void upsertAutoReceiptPrint(const QString& locationId, bool value);
    void upsertKlantdisplayReclameConfig(const QString& locationId, const std::optional<QString>& json);
    void upsertScreensaverConfig(const QString& locationId, const QString& json);
    // All three stored as given: an absent value clears its column.
    void upsertGiftCardsSettings(const QString& locationId, const std::optional<QString>& redemptionScope,
                                 std::optional<qint64> validityDays, std::optional<bool> enabled);
    // An empty list stores the empty text (no fields), unlike NULL (the default fields).
    void upsertTableTileFields(const QString& locationId, const std::vector<PosTableTileField>& fields);
    void upsertTableViewMode(const QString& locationId, VenquilPosTableViewMode mode);
    void upsertOrderNumberStartValue(const QString& locationId, qint64 value);
    void upsertDagStartUur(const QString& locationId, qint64 hour);
    void upsertCashDrawerPrinterSlotId(const QString& locationId, const std::optional<QString>& slotId);
    void upsertDeviceType(const QString& locationId, const QString& deviceType);
    // Leaves updated_at as it is.
    void upsertKdsSchermen(const QString& locationId, const QString& json);
    // The host is stored trimmed.
    void upsertKdsForward(const QString& locationId, bool enabled, const QString& host, qint64 port);
    // Both stored as given: an absent name clears its column.
    void upsertCachedLocationInfo(const QString& locationId, const std::optional<QString>& companyName,
                                  const std::optional<QString>& locationName);

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
