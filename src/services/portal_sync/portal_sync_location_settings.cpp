// The location settings object from the portal (with every pending-imports answer) or from the main
// register, spread over the device's stores in a fixed order. Every write is a column-wise upsert or the
// load-change-store of the routing settings inside one job, so two interleaved applies never undo each
// other's columns.

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/printer_routing_mode.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace venquil {

namespace portal_sync_location_settings_detail {

// The sections pushed after a local change; they leave the pending set when the portal is the master.
// "tables" and "print_categories" reach the portal through their own services.
std::vector<QString> debouncedSections() {
    // Derived from the push order, so a section added there is cleaned up here without a second
    // edit.
    std::vector<QString> sections;
    for (const QString& section : PortalSyncService::pushOrder()) {
        if (section != QLatin1String("tables") && section != QLatin1String("print_categories"))
            sections.push_back(section);
    }
    sections.push_back(QStringLiteral("kiosk_categories"));
    return sections;
}

// A non-empty text; another type or an empty text counts as missing.
std::optional<QString> presentName(const Json& settings, const char* key) {
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_string())
        return std::nullopt;
    QString text = it->get<QString>();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Unlike presentName, this lets an empty text through as a value; a missing key, null or another
// type still gives nullopt.
std::optional<QString> textOnly(const Json& settings, const char* key) {
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

// The buzzer role keys when the key is present: null gives an empty list; a text is split at ",".
std::optional<QStringList> buzzerRoleKeys(const Json& settings) {
    if (!locationSettingsHas(settings, "buzzerRoleKeys"))
        return std::nullopt;
    const std::optional<QString> text = locationSettingsText(settings, "buzzerRoleKeys");
    QStringList keys;
    if (text) {
        // The text " bar,,kitchen" splits into " bar", "" and "kitchen"; trimming and the empty
        // check leave bar and kitchen.
        for (const QString& part : text->split(QLatin1Char(','))) {
            const QString key = part.trimmed();
            if (!key.isEmpty())
                keys.push_back(key);
        }
    }
    return keys;
}

} // namespace portal_sync_location_settings_detail

// A missing text stays nullopt, which lets step 7 of the apply keep the stored mode instead of
// writing a default over it.
std::optional<VenquilPosProductScreenCategoryMode>
PortalSyncService::_parseScreenCategoryMode(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return parseEnum<VenquilPosProductScreenCategoryMode>(*text);
}

// Follows the same rule as _parseScreenCategoryMode: no text gives no mode, and the stored tile
// mode then stands.
std::optional<VenquilPosProductTileVisualMode>
PortalSyncService::_parseTileVisualMode(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return parseEnum<VenquilPosProductTileVisualMode>(*text);
}

// The settings can arrive before anyone listens; step 7 then parks the text, and the first usable
// handler set here receives it at once. Setting an empty handler leaves the parked text waiting.
void PortalSyncService::setBestelwijzenHandler(std::function<void(const QString&)> handler) {
    _bestelwijzenHandler = std::move(handler);
    if (_bestelwijzenHandler && _pendingBestelwijzen) {
        // The parked text is cleared before the call, so it is delivered once, even when the
        // handler leads back into this method.
        const QString text = *std::exchange(_pendingBestelwijzen, std::nullopt);
        _bestelwijzenHandler(text);
    }
}

// Runs after the pending imports. Settings that came along are applied; without them a price level
// link that is due for a retry gets its turn. With settings the retry is not started here, because
// _pasPrijslijstenToe looks at the same flag when price lists are among them.
QCoro::Task<void> PortalSyncService::_afterPendingImports(std::optional<Json> locationSettingsArgument) {
    const std::optional<Json> locationSettings = locationSettingsArgument;
    if (locationSettings) {
        auto applying = _applyLocationSettings(*locationSettings);
        co_await guard(this, applying);
    } else if (_priceLevelLinkRetryPending) {
        auto linking = asOutcome([this] { return koppelPrijsniveaus(); });
        const TaskOutcome<bool> linked = co_await guard(this, linking);
        if (!linked)
            vlog(QStringLiteral("portal_sync.price_levels failed: ") + linked.errorMessage());
    }
}

// Applies settings relayed by the main register. They are not forwarded again, and the terminal
// coupling and printer routing in them are skipped, as those belong to the device that received
// them from the portal. A failing step is logged and not thrown to the caller.
QCoro::Task<void> PortalSyncService::applyLocationSettingsVanHub(Json payloadArgument) {
    Json payload = payloadArgument;
    if (!payload.is_object())
        co_return;
    // The sender's location is replaced by this device's own, because the later steps store their
    // values under the locationId they find in the settings.
    payload["locationId"] = _locationId;
    const QPointer<PortalSyncService> self(this);
    // The lambda refers to payload in this frame, so payload must stay alive until the await below
    // has ended.
    auto applying = asOutcome(
        [this, &payload] { return _applyLocationSettingsSteps(payload, false, /*ownHardware=*/false); });
    const TaskOutcome<void> applied = co_await guard(this, applying);
    if (self && !applied)
        vlog(QStringLiteral("portal_sync.location_settings failed: ") + applied.errorMessage());
}

// The entry for settings from the portal: own hardware is included, and doorzetten decides whether
// step 12 forwards the object. An exception stops the remaining steps and ends here as a log line;
// what earlier steps wrote stays, since they ran as jobs of their own.
QCoro::Task<void> PortalSyncService::_applyLocationSettings(Json settingsArgument, bool doorzetten) {
    const Json settings = settingsArgument;
    const QPointer<PortalSyncService> self(this);
    auto applying = asOutcome(
        [this, &settings, doorzetten] { return _applyLocationSettingsSteps(settings, doorzetten, true); });
    const TaskOutcome<void> applied = co_await guard(this, applying);
    if (self && !applied)
        vlog(QStringLiteral("portal_sync.location_settings failed: ") + applied.errorMessage());
}

// Runs the numbered steps one after the other, with no rollback across them. A value the portal
// left out mostly means "leave as it is", which is why so much is kept as an optional until it is
// written. The service can be destroyed during a wait, so self is checked before the next step
// touches a member. A new step that waits needs the same check.
QCoro::Task<void> PortalSyncService::_applyLocationSettingsSteps(Json receivedArgument, bool doorzetten,
                                                                 bool ownHardware) {
    namespace detail = portal_sync_location_settings_detail;
    const Json received = receivedArgument;
    if (!received.is_object())
        co_return;
    const QPointer<PortalSyncService> self(this);

    // The local changes the portal has not accepted yet are laid over what it sent.
    auto loadingGroups = _laadPendingGroupPrintCategory();
    co_await guard(this, loadingGroups);
    if (!self)
        co_return;
    // Loaded before step 1, which tests the push part of these values and may empty it.
    auto loadingValues = _laadPendingLocationSettings();
    co_await guard(this, loadingValues);
    if (!self)
        co_return;

    // 1. The push flag: true only for JSON true. When the portal is the master, nothing local waits.
    const auto flag = received.find("masterdataPushEnabled");
    // A missing key, null, 1 and the text "true" all count as false, so pushing needs an explicit
    // JSON true.
    const bool pushEnabled = flag != received.end() && flag->is_boolean() && flag->get<bool>();
    // Read before setMasterdataPushEnabled replaces it; the clean-up below needs the old value to
    // see the change from on to off.
    const bool wasEnabled = _masterdataPushEnabled;
    // Testing and setting happen in one go before the next wait, so of two interleaved applies
    // just one counts as the first.
    const bool firstApply = !std::exchange(_locationSettingsAppliedOnce, true);
    setMasterdataPushEnabled(pushEnabled);
    // Just the push part is emptied, in memory first and then in the store; the overlay below
    // works with what is left of the pending values.
    if (!pushEnabled && !_pendingLocationSettings.push.empty()) {
        _pendingLocationSettings.push = Json::object();
        auto storing = _bewaarPendingLocationSettings();
        co_await guard(this, storing);
        if (!self)
            co_return;
    }
    // The marks are removed when pushing goes from on to off, and at the first apply, which
    // catches marks stored by an earlier run. Marks left behind would hold back the pull of their
    // sections as soon as pushing is turned on again. While pushing simply stays off, later cycles
    // skip this work.
    if (!pushEnabled && (wasEnabled || firstApply)) {
        for (const QString& section : detail::debouncedSections()) {
            auto removing = removePendingSectionPush(section);
            co_await guard(this, removing);
            if (!self)
                co_return;
        }
    }
    // From here on the steps read the overlaid object, so an older portal value does not overwrite
    // a local change that is still waiting. The push flag was read from the received object and is
    // not affected by the overlay.
    const Json settings = overlayPendingLocationSettings(received, _pendingLocationSettings);

    // 2. The print routing settings.
    PortalRoutingSettingsUpdate routing;
    routing.printerRoutingMode =
        printerRoutingModeOrDefault(locationSettingsText(settings, "printerRoutingMode"));
    const auto groups = settings.find("revenueGroupPrintCategoryIds");
    // Group categories have a pending set of their own, laid over the portal's map here. When the
    // portal sends no map the base is an empty object, so the pending ones are still written.
    routing.revenueGroupPrintCategoryJson = jsonText(overlayGroupPrintCategories(
        groups != settings.end() ? *groups : Json::object(), _pendingGroupPrintCategory));
    if (const auto labels = settings.find("printerRoleLabels");
        labels != settings.end() && labels->is_object())
        routing.printerRoleLabelsJson = jsonText(*labels);
    routing.kpTopMarginLines = locationSettingsWholeNumber(settings, "kpTopMarginLines", 0, 100);
    routing.orderTicketArticleStyle = locationSettingsText(settings, "orderTicketArticleStyle");
    routing.orderTicketHighlightStyle = locationSettingsText(settings, "orderTicketHighlightStyle");
    routing.werkbonToonPrijzen = locationSettingsBool(settings, "werkbonToonPrijzen");
    routing.updatedAt = QDateTime::currentDateTimeUtc();
    auto writingRouting = _database.run([routing](AppDatabase& database) {
        PrintRoutingSettingsRepository(database).updatePortalRoutingSettings(routing);
    });
    co_await guard(this, writingRouting);
    if (!self)
        co_return;

    // 3 to 5. The presentation values, the main-register flag and the location.
    const std::optional<QString> categoryText = locationSettingsText(settings, "posScreenCategoryMode");
    const std::optional<QString> tileText = locationSettingsText(settings, "posTileVisualMode");
    const std::optional<QString> buzzerMode = locationSettingsText(settings, "buzzerMode");
    const std::optional<QString> buzzerInputMode = locationSettingsText(settings, "buzzerInputMode");
    const std::optional<QStringList> roleKeys = detail::buzzerRoleKeys(settings);
    const std::optional<bool> tafelNaamVragen = locationSettingsBool(settings, "tafelNaamVragen");
    const auto mainRegister = settings.find("hoofdkassaOpFiliaal");
    // Here a missing key is not "leave as it is": it sets the flag to false.
    _hoofdkassaOpFiliaal =
        mainRegister != settings.end() && mainRegister->is_boolean() && mainRegister->get<bool>();
    const std::optional<QString> locationId = locationSettingsText(settings, "locationId");

    // 6. The price lists.
    if (const auto lists = settings.find("priceLists");
        lists != settings.end() && lists->is_array() && !lists->empty()) {
        std::vector<PortalPriceList> priceLists = parsePortalPriceLists(*lists);
        // An array that yields no price list is treated as if none was sent, so the levels now in
        // use stay.
        if (!priceLists.empty()) {
            // This wait can include a full price level link, a request to the portal included,
            // when the link has to go first.
            auto applyingLists = _pasPrijslijstenToe(std::move(priceLists),
                                                     locationSettingsText(settings, "defaultPriceListId"));
            co_await guard(this, applyingLists);
            if (!self)
                co_return;
        }
    }

    // 7. The location's presentation.
    if (locationId && (categoryText || tileText || buzzerMode || buzzerInputMode || tafelNaamVragen)) {
        // One of the five values in the condition opens this block. The cash management mode, the
        // invoice details, the buzzer role keys and bestelwijzen are handled along with them and
        // do not open it on their own.
        const std::optional<VenquilPosProductScreenCategoryMode> category =
            _parseScreenCategoryMode(categoryText);
        const std::optional<VenquilPosProductTileVisualMode> tile = _parseTileVisualMode(tileText);
        const std::optional<QString> kasbeheer = detail::textOnly(settings, "kasbeheerModus");
        const bool hasInvoiceDetails = locationSettingsHas(settings, "factuurgegevens");
        std::optional<QString> invoiceDetails;
        // Three cases come out of this: an absent key leaves the stored details alone, an object
        // is stored as text, and null or another type hands nullopt to the upsert. The presence
        // check must come first, because operator[] on a const JSON object requires the key to
        // exist.
        if (hasInvoiceDetails && settings["factuurgegevens"].is_object())
            invoiceDetails = jsonText(settings["factuurgegevens"]);
        // An empty role list is still a value: buzzerRoleKeys sent as null sets the optional, so
        // the buzzer settings are written with no keys.
        const bool writeBuzzer = buzzerMode || buzzerInputMode || roleKeys;
        const QString location = *locationId;
        auto writing = _database.run([=](AppDatabase& database) {
            LocalPosPresentationPrefsRepository prefs(database);
            // Up to five upserts belong together here; the transaction keeps a failure in a later
            // one from leaving the earlier ones behind.
            database.connection().transaction([&] {
                // The upsert takes both modes at once, so the one that was not sent is filled from
                // the stored row, and from the built-in default when the row has none. With a
                // category sent, no tile mode sent and none stored, the tile mode becomes
                // colorOnly.
                if (category || tile) {
                    const PresentationPrefsSnapshot stored = prefs.loadForLocation(location);
                    prefs.upsertPresentationModes(location,
                                                  category.value_or(stored.categoryMode.value_or(
                                                      VenquilPosProductScreenCategoryMode::omzetgroepen)),
                                                  tile.value_or(stored.tileVisualMode.value_or(
                                                      VenquilPosProductTileVisualMode::colorOnly)));
                }
                if (kasbeheer)
                    prefs.upsertKasbeheerModus(location, parseVenquilKasbeheerModus(*kasbeheer));
                if (tafelNaamVragen)
                    prefs.upsertTafelNaamVragen(location, *tafelNaamVragen);
                if (hasInvoiceDetails)
                    prefs.upsertFactuurgegevens(location, invoiceDetails);
                if (writeBuzzer)
                    prefs.upsertBuzzerSettings(location, parseBuzzerInputMode(buzzerInputMode),
                                               parseBuzzerMode(buzzerMode), roleKeys);
            });
        });
        co_await guard(this, writing);
        if (!self)
            co_return;
        // Passed on after the presentation values are stored. Without a handler the text is parked
        // for setBestelwijzenHandler, and a later text replaces an earlier one. An empty text
        // counts as a value and is passed on too.
        if (const std::optional<QString> modes = detail::textOnly(settings, "bestelwijzen")) {
            if (_bestelwijzenHandler)
                _bestelwijzenHandler(*modes);
            else
                _pendingBestelwijzen = *modes;
        }
    }

    // 8. Selling sold-out products.
    if (locationId) {
        // Kept apart from step 7, so the value is stored even when none of the values that open
        // that step were sent.
        if (const std::optional<bool> tochVerkopen =
                locationSettingsBool(settings, "uitverkochtTochVerkopen")) {
            const QString location = *locationId;
            const bool value = *tochVerkopen;
            auto writing = _database.run([location, value](AppDatabase& database) {
                LocalPosPresentationPrefsRepository(database).upsertUitverkochtTochVerkopen(location, value);
            });
            co_await guard(this, writing);
            if (!self)
                co_return;
        }
    }

    // 9 and 10. The payment terminal and the printers: the device's own only.
    if (ownHardware && locationId && locationSettingsHas(settings, "pinCouplingType") &&
        !settings["pinCouplingType"].is_null()) {
        auto coupling = _applyPinCoupling(settings, *locationId);
        co_await guard(this, coupling);
        if (!self)
            co_return;
    }
    // Needs own hardware but, unlike the terminal coupling above, no location id.
    if (const auto printers = settings.find("printerRouting");
        ownHardware && printers != settings.end() && printers->is_object()) {
        auto routingPrinters = _applyPrinterRouting(*printers);
        co_await guard(this, routingPrinters);
        if (!self)
            co_return;
    }

    // 11. The company and location names.
    const std::optional<QString> company = detail::presentName(settings, "companyName");
    const std::optional<QString> locationName = detail::presentName(settings, "locationName");
    if (locationId && (company || locationName)) {
        // The two names are replaced as a pair: if just one was sent, the other becomes nullopt
        // here and is passed to the cache that way. If neither was sent, the earlier names stay.
        _companyName = company;
        _locationName = locationName;
        const QString location = *locationId;
        auto writing = _database.run([location, company, locationName](AppDatabase& database) {
            LocalPosPresentationPrefsRepository(database).upsertCachedLocationInfo(location, company,
                                                                                   locationName);
        });
        co_await guard(this, writing);
        if (!self)
            co_return;
        if (onLocationInfo)
            onLocationInfo(company, locationName);
        // Checked although nothing was awaited since the last check: the callback is foreign code
        // and may have destroyed the service.
        if (!self)
            co_return;
    }

    // 12. Forwarding of a new object; compared and replaced without a wait in between.
    if (doorzetten) {
        const QString text = jsonText(settings);
        // The portal sends the object again with each pending-imports answer, so an unchanged one
        // is not forwarded twice. The text is of the overlaid settings, so a new pending local
        // change counts as a difference too.
        if (text != _lastForwardedLocationSettingsJson) {
            // Remembered before the callback runs, so an apply started from inside it with the
            // same settings does not forward them again.
            _lastForwardedLocationSettingsJson = text;
            if (onLocationSettingsForward)
                onLocationSettingsForward(settings);
            if (!self)
                co_return;
        }
    }

    // 13.
    if (onLocationSettingsApplied)
        onLocationSettingsApplied();
}

} // namespace venquil
