/*
 * Stores a location's device preferences in one wide row in which nearly every setting is its own
 * nullable column. Writers collect just their own columns in a companion and hand it to
 * writeColumns, which adds the location id, stamps the update time if asked and runs a single
 * upsert, so settings written by different screens don't overwrite each other. Readers fetch the
 * row by location id and treat a missing row like unset columns. Enumerations and lists are stored
 * as text, so each writer's format has to match the parser used in loadForLocation.
 */
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/device_local_tables.h"

namespace venquil {

namespace {

using Row = schema::LocalPosPresentationPref;
using Companion = schema::LocalPosPresentationPrefsCompanion;

// Says whether a write also moves updated_at. With none the column stays out of the upsert and an
// existing row keeps its old time.
enum class Stamp { updatedAt, none };

// Every reader goes through this lookup and runs its own query; an empty result means that nothing
// has been written for the location yet.
std::optional<Row> findRow(sql::Connection& connection, const QString& locationId) {
    return schema::localPosPresentationPrefsTable().selectOne(connection, "WHERE location_id = ?",
                                                              locationId);
}

// Insert of the location id and the given columns; on an existing row only those columns change.
void writeColumns(AppDatabase& database, const Clock& clock, const QString& locationId, Companion columns,
                  Stamp stamp) {
    // The id has to be among the values: it is the key on which the upsert finds the existing row,
    // and a first write needs it for the insert. The callers leave it out and rely on this line.
    columns.set(&Row::locationId, locationId);
    if (stamp == Stamp::updatedAt)
        columns.set(&Row::updatedAt, clock.nowUtc());
    schema::localPosPresentationPrefsTable().upsert(database.connection(), columns);
}

// Blank or unknown texts read as not set; the trimmed text must equal a value name exactly.
template <NamedEnum E> std::optional<E> parseTrimmedName(const std::optional<QString>& text) {
    // NULL, blank text and an unknown name all give nullopt, so a caller can't tell a damaged
    // value from one that was never set.
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return parseEnum<E>(trimmed);
}

// Reverses the comma join of upsertBuzzerSettings and drops blank pieces: "a, ,b," gives the keys
// a and b, while ", ," gives nullopt. A key must not contain a comma itself, or it comes back as
// two keys.
std::optional<QStringList> parseRolKeys(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QStringList keys;
    for (const QString& piece : trimmed.split(QLatin1Char(','))) {
        const QString key = piece.trimmed();
        if (!key.isEmpty())
            keys.append(key);
    }
    // Text made up of separators alone counts as not set, so a returned list holds at least one
    // key.
    if (keys.isEmpty())
        return std::nullopt;
    return keys;
}

// A kept column is left out of the companion, and the upsert then doesn't touch it. A cleared
// write does report writes(), with an absent value, and so sets the column to NULL.
void setIfWritten(Companion& columns, std::optional<QString> Row::*member,
                  const ColumnWrite<QString>& write) {
    if (write.writes())
        columns.set(member, write.value());
}

} // namespace

// Using store for every column, rather than the default keep, is what lets an absent preference
// erase an older stored value. A new PIN column needs a line here, in upsertPresentationModes and
// in loadForLocation.
PinColumnWrites PinColumnWrites::storeAll(const VenquilPinIntegrationPrefs& prefs) {
    using W = ColumnWrite<QString>;
    PinColumnWrites pin;
    pin.ccvItsConfigJson = W::store(prefs.ccvItsConfigJson);
    pin.electronicProvider = W::store(prefs.electronicProviderCode);
    pin.mspApp2AppPackage = W::store(prefs.mspApp2AppPackage);
    pin.mspTerminalId = W::store(prefs.mspTerminalId);
    pin.mspTerminalLabel = W::store(prefs.mspTerminalLabel);
    pin.paymentMethodProviderMapJson = W::store(prefs.paymentMethodProviderMapJson());
    pin.vivaTerminalId = W::store(prefs.vivaTerminalId);
    return pin;
}

// Gathers most columns in one query; the theme, sold-out, invoice, customer-display advertising
// and kitchen-screen columns have their own readers and are not in this snapshot. Plain values are
// copied unchecked, and the named modes are parsed from their text. Without a row the result
// equals a default-constructed snapshot.
PresentationPrefsSnapshot LocalPosPresentationPrefsRepository::loadForLocation(const QString& locationId) {
    const auto row = findRow(_database.connection(), locationId);
    if (!row)
        return {};
    PresentationPrefsSnapshot s;
    s.autoReceiptPrint = row->autoReceiptPrint;
    s.buzzerInputMode = parseTrimmedName<VenquilBuzzerInputMode>(row->buzzerInputMode);
    s.buzzerMode = parseTrimmedName<VenquilBuzzerMode>(row->buzzerMode);
    s.buzzerRoleKeys = parseRolKeys(row->buzzerRoleKeys);
    s.cachedCompanyName = row->cachedCompanyName;
    s.cachedLocationName = row->cachedLocationName;
    s.cashDrawerPrinterSlotId = row->cashDrawerPrinterSlotId;
    s.categoryMode = parseTrimmedName<VenquilPosProductScreenCategoryMode>(row->posProductScreenCategoryMode);
    s.dagStartUur = row->dagStartUur;
    s.deviceType = row->deviceType;
    s.giftCardRedemptionScope = row->giftCardRedemptionScope;
    s.giftCardValidityDays = row->giftCardValidityDays;
    s.giftCardsEnabled = row->giftCardsEnabled;
    // The parser runs only for a stored value, so a NULL column stays absent in the snapshot.
    if (row->kasbeheerModus)
        s.kasbeheerModus = parseVenquilKasbeheerModus(row->kasbeheerModus);
    s.klantendisplayResultaatSeconden = row->klantendisplayResultaatSeconden;
    s.orderNumberStartValue = row->orderNumberStartValue;
    s.pinCcvItsConfigJson = row->pinCcvItsConfigJson;
    s.pinElectronicProvider = row->pinElectronicProvider;
    s.pinMspApp2AppPackage = row->pinMspApp2AppPackage;
    s.pinMspTerminalId = row->pinMspTerminalId;
    s.pinMspTerminalLabel = row->pinMspTerminalLabel;
    s.pinPaymentMethodProviderMapJson = row->pinPaymentMethodProviderMapJson;
    s.pinVivaTerminalId = row->pinVivaTerminalId;
    s.screensaverConfigJson = row->screensaverConfigJson;
    // Tests for presence, not for content: an empty text still goes to the parser, because it
    // records the choice to show no fields, whereas NULL leaves the field absent.
    if (row->posTableTileFields)
        s.tableTileFields = parseTafelVelden(row->posTableTileFields);
    s.tableViewMode = parseVenquilPosTableViewMode(row->posTableViewMode);
    s.tafelNaamVragen = row->tafelNaamVragen;
    s.tileVisualMode = parseTrimmedName<VenquilPosProductTileVisualMode>(row->posProductTileVisualMode);
    return s;
}

// Three outcomes: true, false, or nullopt for both a NULL column and a missing row.
// upsertUitverkochtTochVerkopen compares against this result.
std::optional<bool>
LocalPosPresentationPrefsRepository::loadUitverkochtTochVerkopen(const QString& locationId) {
    const auto row = findRow(_database.connection(), locationId);
    return row ? row->uitverkochtTochVerkopen : std::nullopt;
}

std::optional<QString>
LocalPosPresentationPrefsRepository::loadFactuurgegevensJson(const QString& locationId) {
    const auto row = findRow(_database.connection(), locationId);
    return row ? row->factuurgegevensJson : std::nullopt;
}

std::optional<QString>
LocalPosPresentationPrefsRepository::loadKlantdisplayReclameConfig(const QString& locationId) {
    const auto row = findRow(_database.connection(), locationId);
    return row ? row->klantdisplayReclameConfigJson : std::nullopt;
}

// Not part of the loadForLocation snapshot, so the theme can be read without parsing the other
// preferences.
std::optional<QString> LocalPosPresentationPrefsRepository::loadThemeMode(const QString& locationId) {
    const auto row = findRow(_database.connection(), locationId);
    return row ? row->uiThemeMode : std::nullopt;
}

// Each column falls back on its own: a row with only the enabled flag set to true gives enabled,
// an empty host, port 9100 and no screens. These fallbacks must stay equal to the member defaults
// of KdsForwardValues, which are returned when there is no row.
KdsForwardValues LocalPosPresentationPrefsRepository::readKdsForward(const QString& locationId) {
    KdsForwardValues values;
    const auto row = findRow(_database.connection(), locationId);
    if (!row)
        return values;
    values.enabled = row->kdsForwardEnabled.value_or(false);
    values.host = row->kdsForwardHost.value_or(QString());
    values.port = row->kdsForwardPort.value_or(9100);
    values.schermenJson = row->kdsScreensJson.value_or(QString());
    return values;
}

// Modes and PIN columns go into one companion and thus one upsert, so they change together. With
// the default argument all seven PIN columns are kept.
void LocalPosPresentationPrefsRepository::upsertPresentationModes(
    const QString& locationId, VenquilPosProductScreenCategoryMode categoryMode,
    VenquilPosProductTileVisualMode tileVisualMode, const PinColumnWrites& pin) {
    Companion columns;
    columns.set(&Row::posProductScreenCategoryMode, toString(categoryMode));
    columns.set(&Row::posProductTileVisualMode, toString(tileVisualMode));
    setIfWritten(columns, &Row::pinCcvItsConfigJson, pin.ccvItsConfigJson);
    setIfWritten(columns, &Row::pinElectronicProvider, pin.electronicProvider);
    setIfWritten(columns, &Row::pinMspApp2AppPackage, pin.mspApp2AppPackage);
    setIfWritten(columns, &Row::pinMspTerminalId, pin.mspTerminalId);
    setIfWritten(columns, &Row::pinMspTerminalLabel, pin.mspTerminalLabel);
    setIfWritten(columns, &Row::pinPaymentMethodProviderMapJson, pin.paymentMethodProviderMapJson);
    setIfWritten(columns, &Row::pinVivaTerminalId, pin.vivaTerminalId);
    writeColumns(_database, _clock, locationId, std::move(columns), Stamp::updatedAt);
}

void LocalPosPresentationPrefsRepository::upsertBuzzerSettings(const QString& locationId,
                                                               VenquilBuzzerInputMode inputMode,
                                                               VenquilBuzzerMode mode,
                                                               const std::optional<QStringList>& roleKeys) {
    Companion columns;
    columns.set(&Row::buzzerInputMode, toString(inputMode));
    columns.set(&Row::buzzerMode, toString(mode));
    // An absent list leaves the column out, so the stored keys survive a change of mode.
    if (roleKeys) {
        // Stays absent for an empty list, which makes the set below write NULL; the keys a and b
        // become "a,b".
        std::optional<QString> joined;
        if (!roleKeys->isEmpty())
            joined = roleKeys->join(QLatin1Char(','));
        columns.set(&Row::buzzerRoleKeys, joined);
    }
    writeColumns(_database, _clock, locationId, std::move(columns), Stamp::updatedAt);
}

// An absent json overwrites the stored text with NULL, after which loadFactuurgegevensJson answers
// as if nothing was ever set.
void LocalPosPresentationPrefsRepository::upsertFactuurgegevens(const QString& locationId,
                                                                const std::optional<QString>& json) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::factuurgegevensJson, json),
                 Stamp::updatedAt);
}

void LocalPosPresentationPrefsRepository::upsertTafelNaamVragen(const QString& locationId, bool value) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::tafelNaamVragen, value),
                 Stamp::updatedAt);
}

// On a location without a row this inserts one holding just the id and this mode; updated_at is
// not supplied then either.
void LocalPosPresentationPrefsRepository::upsertKasbeheerModus(const QString& locationId,
                                                               VenquilKasbeheerModus modus) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::kasbeheerModus, toString(modus)),
                 Stamp::none);
}

void LocalPosPresentationPrefsRepository::upsertUitverkochtTochVerkopen(const QString& locationId,
                                                                        std::optional<bool> value) {
    // Compares optionals, so absent and false count as different: storing false over NULL does
    // write. Clearing a value that is already absent returns here, which creates no row and leaves
    // updated_at alone.
    if (loadUitverkochtTochVerkopen(locationId) == value)
        return;
    writeColumns(_database, _clock, locationId, Companion().set(&Row::uitverkochtTochVerkopen, value),
                 Stamp::updatedAt);
}

// The number is stored as passed, and loadForLocation returns it without a check.
void LocalPosPresentationPrefsRepository::upsertKlantendisplayResultaatSeconden(const QString& locationId,
                                                                                qint64 seconds) {
    writeColumns(_database, _clock, locationId,
                 Companion().set(&Row::klantendisplayResultaatSeconden, seconds), Stamp::none);
}

// The text is not compared with known theme names here, and loadThemeMode hands it back unparsed,
// so interpreting it is up to the callers.
void LocalPosPresentationPrefsRepository::upsertThemeMode(const QString& locationId,
                                                          const QString& themeMode) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::uiThemeMode, themeMode),
                 Stamp::updatedAt);
}

void LocalPosPresentationPrefsRepository::upsertAutoReceiptPrint(const QString& locationId, bool value) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::autoReceiptPrint, value),
                 Stamp::updatedAt);
}

// An absent json sets the column to NULL; loadKlantdisplayReclameConfig reads it back, as the
// snapshot doesn't carry it.
void LocalPosPresentationPrefsRepository::upsertKlantdisplayReclameConfig(
    const QString& locationId, const std::optional<QString>& json) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::klantdisplayReclameConfigJson, json),
                 Stamp::updatedAt);
}

void LocalPosPresentationPrefsRepository::upsertScreensaverConfig(const QString& locationId,
                                                                  const QString& json) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::screensaverConfigJson, json),
                 Stamp::updatedAt);
}

// No parameter means "keep": passing just enabled = true sets the scope and the validity to NULL.
// To change one setting, pass the current values of the other two along.
void LocalPosPresentationPrefsRepository::upsertGiftCardsSettings(
    const QString& locationId, const std::optional<QString>& redemptionScope,
    std::optional<qint64> validityDays, std::optional<bool> enabled) {
    Companion columns;
    columns.set(&Row::giftCardRedemptionScope, redemptionScope);
    columns.set(&Row::giftCardValidityDays, validityDays);
    columns.set(&Row::giftCardsEnabled, enabled);
    writeColumns(_database, _clock, locationId, std::move(columns), Stamp::updatedAt);
}

// The serialised text is read back by parseTafelVelden in loadForLocation, so the two functions
// have to agree on the format.
void LocalPosPresentationPrefsRepository::upsertTableTileFields(
    const QString& locationId, const std::vector<PosTableTileField>& fields) {
    writeColumns(_database, _clock, locationId,
                 Companion().set(&Row::posTableTileFields, serialiseerTafelVelden(fields)), Stamp::updatedAt);
}

// Stores the name that toString gives; parseVenquilPosTableViewMode must recognise that same name
// on load.
void LocalPosPresentationPrefsRepository::upsertTableViewMode(const QString& locationId,
                                                              VenquilPosTableViewMode mode) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::posTableViewMode, toString(mode)),
                 Stamp::updatedAt);
}

void LocalPosPresentationPrefsRepository::upsertOrderNumberStartValue(const QString& locationId,
                                                                      qint64 value) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::orderNumberStartValue, value),
                 Stamp::updatedAt);
}

// The hour is written unchanged; keeping it within a day is up to the caller.
void LocalPosPresentationPrefsRepository::upsertDagStartUur(const QString& locationId, qint64 hour) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::dagStartUur, hour), Stamp::updatedAt);
}

// An absent slot id sets the column to NULL, which loads as no chosen slot.
void LocalPosPresentationPrefsRepository::upsertCashDrawerPrinterSlotId(
    const QString& locationId, const std::optional<QString>& slotId) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::cashDrawerPrinterSlotId, slotId),
                 Stamp::updatedAt);
}

void LocalPosPresentationPrefsRepository::upsertDeviceType(const QString& locationId,
                                                           const QString& deviceType) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::deviceType, deviceType),
                 Stamp::updatedAt);
}

// Replaces the whole screen list and leaves the forward switch, host and port as they are;
// readKdsForward returns all four together.
void LocalPosPresentationPrefsRepository::upsertKdsSchermen(const QString& locationId, const QString& json) {
    writeColumns(_database, _clock, locationId, Companion().set(&Row::kdsScreensJson, json), Stamp::none);
}

// The counterpart of upsertKdsSchermen: the stored screen list is not touched. A host of only
// spaces is trimmed to empty text, which readKdsForward returns just like a host that was never
// set.
void LocalPosPresentationPrefsRepository::upsertKdsForward(const QString& locationId, bool enabled,
                                                           const QString& host, qint64 port) {
    Companion columns;
    columns.set(&Row::kdsForwardEnabled, enabled);
    columns.set(&Row::kdsForwardHost, host.trimmed());
    columns.set(&Row::kdsForwardPort, port);
    writeColumns(_database, _clock, locationId, std::move(columns), Stamp::updatedAt);
}

// Both names are written each time, so a caller that knows only one of them must pass the stored
// other name to keep it.
void LocalPosPresentationPrefsRepository::upsertCachedLocationInfo(
    const QString& locationId, const std::optional<QString>& companyName,
    const std::optional<QString>& locationName) {
    Companion columns;
    columns.set(&Row::cachedCompanyName, companyName);
    columns.set(&Row::cachedLocationName, locationName);
    writeColumns(_database, _clock, locationId, std::move(columns), Stamp::updatedAt);
}

} // namespace venquil
