/*
 * Supplies the general settings panel with its choices, its current values and the handlers for
 * each change. Many values are read afresh from the session's settings or controller, so the
 * changed signal is enough to bring the screen up to date. Others, such as the screensaver, the
 * kitchen screen rows and the cash management mode, are held in the panel and filled by coroutines
 * that start once the session is set. Changes go out through save or saveThrough; some are shown
 * in the panel before the save has finished.
 */
#include "app/backoffice/settings/settings_general_panel_model.h"

#include "app/controls/input/pos_form_text_controller.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/service_mode_rules.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/printer_role_keys.h"
#include "core/printing/printer_routing_mode.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/printing/kds_schermen_json.h"
#include "services/printing/kds_ticket_sender.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_mutation_service.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QVariantMap>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace venquil {

// ---- Rows ----

SettingsKdsRowItem::SettingsKdsRowItem(const KdsSchermRij& row, QObject* parent)
    : QObject(parent), _key(row.key), _naam(new PosTextController(this)), _host(new PosTextController(this)),
      _poort(new PosTextController(this)), _viaHub(row.viaHub) {
    // From here on the controllers hold the texts being edited; the key is kept beside them
    // unchanged, so row() can hand back the same row with new contents.
    _naam->setText(row.naam);
    _host->setText(row.host);
    _poort->setText(row.poort);
}

// Setting the value it already has sends no signal, so a switch bound both ways does not set off
// another round.
void SettingsKdsRowItem::setViaHub(bool on) {
    if (_viaHub == on)
        return;
    _viaHub = on;
    Q_EMIT viaHubChanged();
}

// Builds the row from what the fields contain at this moment, including text that has not been
// saved yet.
KdsSchermRij SettingsKdsRowItem::row() const {
    return KdsSchermRij{_key, _naam->text(), _host->text(), _poort->text(), _viaHub};
}

// ---- Options ----

namespace {

// Without an icon the map still has the "icon" key, with an empty text, so the screen can read the
// same three keys from every option.
QVariantMap option(const QString& value, const QString& label, const QString& icon = QString()) {
    return QVariantMap{
        {QStringLiteral("value"), value}, {QStringLiteral("label"), label}, {QStringLiteral("icon"), icon}};
}

// The value is the enum's toString text, which comes back from the screen and is turned into the
// enum again by parseEnum in the choose methods. The entries keep the order in which they are
// listed.
template <typename E> QVariantList enumOptions(const std::vector<std::pair<E, QString>>& entries) {
    QVariantList options;
    for (const auto& [value, label] : entries)
        options.append(option(toString(value), label));
    return options;
}

} // namespace

SettingsGeneralPanelModel::SettingsGeneralPanelModel(QObject* parent) : SettingsPanelModel(parent) {
    // The other registers report their cash management mode to the main register as they go.
    _kassasTimer.setInterval(5000);
    // The timer is only prepared here and starts in sessionSet, because the register list is read
    // through the session.
    connect(&_kassasTimer, &QTimer::timeout, this, &SettingsGeneralPanelModel::refreshKasbeheerKassas);
}

// Ends the links to the settings, the controller and the network providers before the panel's
// members are destroyed, so their lambdas cannot reach a half-destroyed panel.
SettingsGeneralPanelModel::~SettingsGeneralPanelModel() {
    for (const auto& connection : _connections)
        disconnect(connection);
}

QVariantList SettingsGeneralPanelModel::loginOptions() const {
    return enumOptions<VenquilPosLoginMode>(
        {{VenquilPosLoginMode::pinOnly, QStringLiteral("Alleen code")},
         {VenquilPosLoginMode::userSelectThenPinOptional, QStringLiteral("Naam + code")}});
}

// These values are written out as text rather than taken from the enum. chooseCategoryMode ignores
// a text that parseEnum does not know, so a value changed here must remain one the enum can parse,
// or the option does nothing when chosen.
QVariantList SettingsGeneralPanelModel::categoryOptions() const {
    QVariantList options;
    options.append(option(QStringLiteral("omzetgroepen"),
                          QStringLiteral("Op basis van groepen (automatisch)"), QStringLiteral("\u25A6")));
    options.append(option(QStringLiteral("eigenSchermcategorieen"),
                          QStringLiteral("Handmatig indelen per schermformaat"), QStringLiteral("\u25A4")));
    options.append(
        option(QStringLiteral("eigenSchermcategorieenOvernemen"),
               QStringLiteral("Handmatig indelen — overnemen naar alle formaten (breedbeeld is de bron)"),
               QStringLiteral("\u25A7")));
    options.append(
        option(QStringLiteral("manualGridLayout"),
               QStringLiteral("Op basis van groepen — zelf volgorde en positie, alleen artikelen uit "
                              "de gekozen omzetgroep"),
               QStringLiteral("\u25A9")));
    return options;
}

QVariantList SettingsGeneralPanelModel::tileOptions() const {
    return enumOptions<VenquilPosProductTileVisualMode>(
        {{VenquilPosProductTileVisualMode::colorOnly, QStringLiteral("Alleen kleur")},
         {VenquilPosProductTileVisualMode::imageOnly, QStringLiteral("Alleen foto")},
         {VenquilPosProductTileVisualMode::colorAndImage, QStringLiteral("Kleur + foto")}});
}

QVariantList SettingsGeneralPanelModel::tableViewOptions() const {
    return {option(QStringLiteral("tegels"), QStringLiteral("Tegels"), QStringLiteral("\u25A6")),
            option(QStringLiteral("plattegrond"), QStringLiteral("Plattegrond"), QStringLiteral("\u25F0"))};
}

// "Off" is not among the choices: buzzerMode can return it, but it is set with the separate
// switch, through setBuzzerOn.
QVariantList SettingsGeneralPanelModel::buzzerModeOptions() const {
    return enumOptions<VenquilBuzzerMode>(
        {{VenquilBuzzerMode::everyOrder, QStringLiteral("Alle bestellingen")},
         {VenquilBuzzerMode::directSalesOnly, QStringLiteral("Alleen directe verkoop")}});
}

QVariantList SettingsGeneralPanelModel::buzzerInputOptions() const {
    return enumOptions<VenquilBuzzerInputMode>(
        {{VenquilBuzzerInputMode::number, QStringLiteral("Nummer (toetsenblok)")},
         {VenquilBuzzerInputMode::text, QStringLiteral("Tekst (naam)")}});
}

QVariantList SettingsGeneralPanelModel::kasbeheerOptions() const {
    return {
        option(QStringLiteral("uit"), kasbeheerLabel(VenquilKasbeheerModus::uit), QStringLiteral("\u2715")),
        option(QStringLiteral("optioneel"), kasbeheerLabel(VenquilKasbeheerModus::optioneel),
               QStringLiteral("\u25CB")),
        option(QStringLiteral("verplicht"), kasbeheerLabel(VenquilKasbeheerModus::verplicht),
               QStringLiteral("\u2713"))};
}

// Gives no rows until the register list has been read, or without a session. The rows are derived
// at each call from the last list and the mode held in the panel, so choosing another mode affects
// them without a new read.
std::vector<KasbeheerKassaRij> SettingsGeneralPanelModel::kasbeheerKassaRijen() const {
    if (!_kassasShown || !session())
        return {};
    // The namespace is needed: inside this method the bare name finds the member function, which
    // takes no arguments, and hides the free function.
    return venquil::kasbeheerKassaRijen(_kassas, session()->dependencies().deviceId, _kasbeheerModus);
}

QVariantList SettingsGeneralPanelModel::kasbeheerKassas() const {
    QVariantList rows;
    for (const KasbeheerKassaRij& row : kasbeheerKassaRijen())
        rows.append(QVariantMap{{QStringLiteral("deviceId"), row.deviceId},
                                {QStringLiteral("naam"), row.naam},
                                {QStringLiteral("tekst"), row.tekst},
                                {QStringLiteral("teltLade"), row.teltLade}});
    return rows;
}

// chooseRoutingMode accepts exactly these two values, so a new option has to be added there as
// well.
QVariantList SettingsGeneralPanelModel::routingOptions() const {
    return {option(QStringLiteral("per_groep"), QStringLiteral("Per printcategorie")),
            option(QStringLiteral("per_artikel"), QStringLiteral("Per artikel"))};
}

QVariantList SettingsGeneralPanelModel::articleOptions() const {
    return {
        option(QStringLiteral("normaal"), QStringLiteral("Normaal (zoals kassabon)")),
        option(QStringLiteral("dubbel_breed_vet"), QStringLiteral("Dubbel breed, vet")),
        option(QStringLiteral("dubbel_breed_dubbel_hoog_vet"), QStringLiteral("Dubbel breed + hoog, vet"))};
}

QVariantList SettingsGeneralPanelModel::highlightOptions() const {
    return {option(QStringLiteral("geen"), QStringLiteral("Geen uitlichting")),
            option(QStringLiteral("rood"), QStringLiteral("Rood")),
            option(QStringLiteral("inverted"), QStringLiteral("Invert (wit op zwart)"))};
}

// chooseDeviceType checks against the same three values; an option added only here would be
// ignored when chosen.
QVariantList SettingsGeneralPanelModel::deviceTypeOptions() const {
    return {option(QStringLiteral("pos"), QStringLiteral("Kassa (POS)"), QStringLiteral("\u25A3")),
            option(QStringLiteral("kiosk"), QStringLiteral("Kiosk"), QStringLiteral("\u25AF")),
            option(QStringLiteral("kds"), QStringLiteral("Keukenscherm (KDS)"), QStringLiteral("\u2630"))};
}

// ---- Watched values ----

QString SettingsGeneralPanelModel::loginMode() const {
    // Until there is a session the panel shows a fixed default, here name plus code; the getters
    // below do the same with their own defaults.
    return session() ? toString(session()->settings().posLoginMode())
                     : toString(VenquilPosLoginMode::userSelectThenPinOptional);
}

QString SettingsGeneralPanelModel::categoryMode() const {
    return session() ? toString(session()->settings().posProductScreenCategoryMode())
                     : toString(VenquilPosProductScreenCategoryMode::omzetgroepen);
}

QString SettingsGeneralPanelModel::tileMode() const {
    return session() ? toString(session()->settings().posProductTileVisualMode())
                     : toString(VenquilPosProductTileVisualMode::colorOnly);
}

// Compares the texts from tileMode, so the warning also follows the default used without a
// session, which does not show it.
bool SettingsGeneralPanelModel::tileWarningShown() const {
    return tileMode() == toString(VenquilPosProductTileVisualMode::colorAndImage);
}

QString SettingsGeneralPanelModel::tableViewMode() const {
    return session() ? toString(session()->settings().posTableViewMode())
                     : toString(VenquilPosTableViewMode::tegels);
}

QVariantList SettingsGeneralPanelModel::tableFields() const {
    // This list sets both the order on screen and which fields can be switched; the order in the
    // stored setting plays no part. With saldo and duur stored, the result is still six rows, with
    // the third and fourth on.
    static const std::vector<std::pair<PosTableTileField, const char*>> labels{
        {PosTableTileField::plaatsen, "Aantal plaatsen"},
        {PosTableTileField::klantnaam, "Klantnaam"},
        {PosTableTileField::saldo, "Saldo"},
        {PosTableTileField::duur, "Hoe lang open"},
        {PosTableTileField::laatsteActiviteit, "Laatste activiteit"},
        {PosTableTileField::rekening, "Rekening afgedrukt"}};
    const std::vector<PosTableTileField> current =
        session() ? session()->settings().posTableTileFields() : defaultPosTableTileFields();
    QVariantList fields;
    for (const auto& [field, label] : labels) {
        const bool on = std::find(current.begin(), current.end(), field) != current.end();
        fields.append(QVariantMap{{QStringLiteral("value"), toString(field)},
                                  {QStringLiteral("label"), QString::fromUtf8(label)},
                                  {QStringLiteral("subtitle"),
                                   field == PosTableTileField::rekening
                                       ? QStringLiteral("Verschijnt pas als de rekening echt is afgedrukt.")
                                       : QString()},
                                  {QStringLiteral("on"), on}});
    }
    return fields;
}

bool SettingsGeneralPanelModel::buzzerOn() const {
    return session() && session()->settings().buzzerMode() != VenquilBuzzerMode::off;
}

QString SettingsGeneralPanelModel::buzzerMode() const {
    return toString(session() ? session()->settings().buzzerMode() : VenquilBuzzerMode::off);
}

QString SettingsGeneralPanelModel::buzzerInputMode() const {
    return toString(session() ? session()->settings().buzzerInputMode() : VenquilBuzzerInputMode::number);
}

// Gives one chip for each possible printer role, whether or not it is in use. The labels come from
// a separate load, so until that finishes the chips are named with an empty label map, and its
// changed signal brings the stored names in.
QVariantList SettingsGeneralPanelModel::pagerChips() const {
    const QStringList keys = session() ? session()->settings().buzzerRoleKeys() : QStringList();
    QVariantList chips;
    for (int i = 0; i < PrinterRoleKeys::kMaxRoles; ++i) {
        const QString key = PrinterRoleKeys::forIndex(i);
        chips.append(QVariantMap{{QStringLiteral("key"), key},
                                 {QStringLiteral("label"), pagerChipLabel(i, _printerLabels)},
                                 {QStringLiteral("selected"), keys.contains(key)}});
    }
    return chips;
}

// The note belongs to an empty choice of printers, and having no session counts as an empty
// choice.
bool SettingsGeneralPanelModel::pagerNoteShown() const {
    return !session() || session()->settings().buzzerRoleKeys().isEmpty();
}

bool SettingsGeneralPanelModel::tafelNaamVragen() const {
    return session() && session()->settings().tafelNaamVragen();
}

// The controller's setting wins. The value held in the panel is used only while that setting has
// no on or off of its own, or while there is no session.
bool SettingsGeneralPanelModel::serviceModeOn() const {
    if (!session())
        return _serviceModeEnabled;
    return session()->controller().bestelwijzeInstelling().aan.value_or(_serviceModeEnabled);
}

// Any missing link, be it the session, the network providers or their settings, counts as not
// being an extra register. The service mode switches therefore stay usable on a register without
// network settings.
bool SettingsGeneralPanelModel::extraRegister() const {
    if (!session())
        return false;
    const VenquilNetworkProviders* network = session()->dependencies().networkProviders.get();
    return network && network->settings() && network->settings()->role == VenquilDeviceRole::satellite;
}

// Goes through all known modes, so one that is switched off still appears and can be turned on
// again. Whether a chip can be used depends on the modes offered now and on this being an extra
// register, which may not change them.
QVariantList SettingsGeneralPanelModel::serviceModeChips() const {
    const QStringList offered =
        session() ? session()->controller().bestelwijzeInstelling().wijzen : allServiceModes();
    const bool extra = extraRegister();
    QVariantList chips;
    for (const QString& mode : allServiceModes())
        chips.append(QVariantMap{{QStringLiteral("mode"), mode},
                                 {QStringLiteral("label"), serviceModeLabel(mode)},
                                 {QStringLiteral("selected"), offered.contains(mode)},
                                 {QStringLiteral("enabled"), serviceModeChipEnabled(offered, mode, extra)}});
    return chips;
}

bool SettingsGeneralPanelModel::autoReceipt() const {
    return session() && session()->settings().autoReceiptPrint();
}

QString SettingsGeneralPanelModel::routingMode() const {
    return session() ? session()->settings().printerRoutingMode() : defaultPrinterRoutingMode();
}

int SettingsGeneralPanelModel::topMargin() const {
    return session() ? session()->settings().kpTopMarginLines() : 0;
}

QString SettingsGeneralPanelModel::articleStyle() const {
    return session() ? session()->settings().orderTicketArticleStyle()
                     : QStringLiteral("dubbel_breed_dubbel_hoog_vet");
}

QString SettingsGeneralPanelModel::highlightStyle() const {
    return session() ? session()->settings().orderTicketHighlightStyle() : QStringLiteral("geen");
}

bool SettingsGeneralPanelModel::werkbonPrijzen() const {
    return session() && session()->settings().werkbonToonPrijzen();
}

// The list holds the row objects themselves, not copies of their contents, so the screen edits the
// same text controllers that kdsRijen reads when saving.
QVariantList SettingsGeneralPanelModel::kdsRows() const {
    QVariantList rows;
    for (SettingsKdsRowItem* row : _kdsRows)
        rows.append(QVariant::fromValue(static_cast<QObject*>(row)));
    return rows;
}

std::vector<KdsSchermRij> SettingsGeneralPanelModel::kdsRijen() const {
    std::vector<KdsSchermRij> rows;
    for (const SettingsKdsRowItem* row : _kdsRows)
        rows.push_back(row->row());
    return rows;
}

// A device type that was never filled in reads as an empty text and is treated as a register, just
// as having no session is.
QString SettingsGeneralPanelModel::deviceType() const {
    if (!session())
        return QStringLiteral("pos");
    const QString type = session()->settings().localDeviceSettings().deviceType;
    return type.isEmpty() ? QStringLiteral("pos") : type;
}

// Whole minutes, rounded down: 300 seconds is looked up as 5 and 150 seconds as 2. Where the
// lookup finds no matching segment the result is 0.
int SettingsGeneralPanelModel::screensaverMinutes() const {
    return selectedSegment(screensaverMinuteSegments(), _screensaver.inactivitySeconds / 60).value_or(0);
}

int SettingsGeneralPanelModel::screensaverAfterOrder() const {
    return selectedSegment(screensaverAfterOrderSegments(), _screensaver.afterOrderSeconds).value_or(0);
}

int SettingsGeneralPanelModel::screensaverSlide() const {
    return selectedSegment(screensaverSlideSegments(), _screensaver.slideDurationSeconds).value_or(0);
}

// ---- Loads ----

class SettingsGeneralPanelLoads {
public:
    using Panel = QPointer<SettingsGeneralPanelModel>;

    // The pattern of the loads in this class: take what is needed from the session, wait for the
    // database, then check the guarded pointer before touching the panel, because it may have been
    // closed meanwhile. The session must be set when this starts. The database lambda has its own
    // copy of the location id, so it does not depend on the panel.
    static QCoro::Task<void> screensaver(Panel panelArgument) {
        const Panel panel = panelArgument;
        PosShellDependencies& deps = panel->session()->dependencies();
        const QString locationId = deps.locationId;
        auto loading = asOutcome<std::exception>(deps.database.run([locationId](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId).screensaverConfigJson;
        }));
        const TaskOutcome<std::optional<QString>> stored = co_await loading;
        if (!panel)
            co_return;
        // After a failed read the panel keeps the configuration it had; the failure is only
        // logged.
        if (!stored) {
            vlog(QStringLiteral("[Instellingen] schermbeveiliging laden mislukt: ") + stored.errorMessage());
            co_return;
        }
        // The stored text is merged with the configuration held so far, and the device type is
        // asked for at this point, after the wait, so a change made in the meantime counts.
        panel->_screensaver = screensaverNaLaden(panel->_screensaver, stored.value(), panel->deviceType());
        Q_EMIT panel->changed();
    }

    // Loads the forwarding switch and the screen rows together. When the read fails, both stay as
    // they are.
    static QCoro::Task<void> kdsForward(Panel panelArgument) {
        const Panel panel = panelArgument;
        PosShellDependencies& deps = panel->session()->dependencies();
        const QString locationId = deps.locationId;
        auto loading = asOutcome<std::exception>(deps.database.run([locationId](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).readKdsForward(locationId);
        }));
        const TaskOutcome<KdsForwardValues> stored = co_await loading;
        if (!panel)
            co_return;
        if (!stored) {
            vlog(QStringLiteral("[Instellingen] keukenscherm laden mislukt: ") + stored.errorMessage());
            co_return;
        }
        const KdsForwardValues values = stored.value();
        // Set before the rows are replaced, because replaceKdsRows sends the changed signal for
        // both; that is why no signal follows here.
        panel->_kdsForwardEnabled = values.enabled;
        panel->replaceKdsRows(
            kdsRijenNaLaden(leesKdsSchermen(values.schermenJson), values.host, values.port));
    }

    static QCoro::Task<void> serviceMode(Panel panelArgument) {
        const Panel panel = panelArgument;
        auto loading = asOutcome<std::exception>(panel->session()->controller().laadBestelwijze());
        const TaskOutcome<bool> loaded = co_await loading;
        if (!panel)
            co_return;
        if (!loaded) {
            vlog(QStringLiteral("[Instellingen] bestelwijze laden mislukt: ") + loaded.errorMessage());
            co_return;
        }
        // This is the fallback serviceModeOn uses as long as the controller's setting does not say
        // on or off itself.
        panel->_serviceModeEnabled = loaded.value();
        Q_EMIT panel->changed();
    }

    static QCoro::Task<void> kasbeheer(Panel panelArgument) {
        const Panel panel = panelArgument;
        PosShellDependencies& deps = panel->session()->dependencies();
        const QString locationId = deps.locationId;
        auto loading = asOutcome<std::exception>(deps.database.run([locationId](AppDatabase& d) {
            return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId).kasbeheerModus;
        }));
        const TaskOutcome<std::optional<VenquilKasbeheerModus>> stored = co_await loading;
        if (!panel)
            co_return;
        if (!stored) {
            vlog(QStringLiteral("[Instellingen] kasbeheer laden mislukt: ") + stored.errorMessage());
            co_return;
        }
        // No stored mode means cash management is off. The same value goes into the stored copy,
        // which chooseKasbeheerModus returns to when a save fails.
        panel->_kasbeheerModus = stored.value().value_or(VenquilKasbeheerModus::uit);
        panel->_storedKasbeheerModus = panel->_kasbeheerModus;
        Q_EMIT panel->changed();
    }

    // Runs when the session is set, at every timer tick and on request, so unlike the other loads
    // it checks for a missing session itself.
    static QCoro::Task<void> kassas(Panel panelArgument) {
        const Panel panel = panelArgument;
        if (!panel || !panel->session())
            co_return;
        HubNetworkRuntimeNotifier* lan = panel->session()->dependencies().hubNetworkRuntime.get();
        if (!lan || !lan->servesAsMainRegister()) {
            // A register that does not serve as main register has no list to show. The list is
            // cleared and announced once; later ticks find it already hidden and send nothing.
            if (panel->_kassasShown) {
                panel->_kassasShown = false;
                panel->_kassas.clear();
                Q_EMIT panel->changed();
            }
            co_return;
        }
        auto listing = asOutcome<std::exception>(lan->hubRegisteredDevices());
        const TaskOutcome<std::vector<HubRegisteredDevice>> listed = co_await listing;
        if (!panel)
            co_return;
        if (!listed) {
            // The list shown stays until a read succeeds.
            vlog(QStringLiteral("[Instellingen] kassa's van de locatie lezen mislukt: ") +
                 listed.errorMessage());
            co_return;
        }
        const bool wasShown = panel->_kassasShown;
        // The old rows have to be built before the new list is stored, since they are derived from
        // that same member; taken afterwards, the comparison below would never see a difference.
        const std::vector<KasbeheerKassaRij> before = panel->kasbeheerKassaRijen();
        panel->_kassas = listed.value();
        panel->_kassasShown = true;
        // Presence times change at every report: the screen is drawn again only when a row changed.
        if (!wasShown || panel->kasbeheerKassaRijen() != before)
            Q_EMIT panel->changed();
    }

    // Without a routing repository, or after a failed read, the label map stays as it was and the
    // chips keep the names they had. A missing settings entry counts as an empty map.
    static QCoro::Task<void> printerLabels(Panel panelArgument) {
        const Panel panel = panelArgument;
        PosShellDependencies& deps = panel->session()->dependencies();
        PrintRoutingSettingsRepository* routing = deps.printRoutingSettings.get();
        if (!routing)
            co_return;
        auto loading = asOutcome<std::exception>(deps.database.run([routing](AppDatabase&) {
            const std::optional<PrintRoutingSettingEntry> entry = routing->load();
            return entry ? printerRoleLabelsOf(*entry) : QMap<QString, QString>();
        }));
        const TaskOutcome<QMap<QString, QString>> stored = co_await loading;
        if (!panel || !stored)
            co_return;
        panel->_printerLabels = stored.value();
        Q_EMIT panel->changed();
    }

    // Sends one test message to a kitchen screen and puts the result in the status text. The
    // screen is passed as a value, so editing or deleting its row during the test does not change
    // where the message goes.
    static QCoro::Task<void> kdsTest(Panel panelArgument, KdsScherm schermArgument) {
        const Panel panel = panelArgument;
        const KdsScherm scherm = schermArgument;
        if (!panel)
            co_return;
        // A screen that cannot be used gets its message at once and nothing is sent.
        if (!scherm.isBruikbaar()) {
            panel->_kdsTestStatus = QString::fromUtf8(kKdsTestGeenAdres);
            Q_EMIT panel->changed();
            co_return;
        }
        PosShellDependencies& deps = panel->session()->dependencies();
        TcpKdsTicketSender* sender = deps.kdsTicketSender.get();
        // The message is complete before the job starts, with the time taken from the session's
        // clock, so the sending lambda needs neither the panel nor the session.
        const QByteArray bytes = QByteArray::fromStdString(
            kdsTestEnvelope(panel->session()->clock().nowUtc().toMSecsSinceEpoch()).dump());
        auto sending = asOutcome<std::exception>(
            deps.database.run([sender, host = scherm.host, port = scherm.port, bytes](AppDatabase&) {
                // A missing sender is reported as an error text, in the same form as a failed
                // send, so the code below handles both alike.
                return sender ? sender->send(host, port, bytes)
                              : std::optional<QString>(QStringLiteral("geen keukenscherm-verbinding"));
            }));
        const TaskOutcome<std::optional<QString>> sent = co_await sending;
        if (!panel)
            co_return;
        // Three outcomes: the job itself threw, the sender returned an error text, or it returned
        // nothing, which means success. The middle case must be tested on the inner optional,
        // because the job did complete.
        if (!sent)
            panel->_kdsTestStatus = QStringLiteral("Mislukt: ") + sent.errorMessage();
        else if (sent.value())
            panel->_kdsTestStatus = QStringLiteral("Mislukt: ") + *sent.value();
        else
            panel->_kdsTestStatus = QString::fromUtf8(kKdsTestGelukt);
        Q_EMIT panel->changed();
    }
};

// Called once there is a session. It first links the three sources of change to the one changed
// signal, then starts the loads. The loads do not wait for each other, so their results can arrive
// in any order, each with its own signal.
void SettingsGeneralPanelModel::sessionSet() {
    const auto notify = [this] { Q_EMIT changed(); };
    _connections.push_back(connect(&session()->settings(), &VenquilSettingsProviders::changed, this, notify));
    _connections.push_back(
        connect(&session()->controller(), &PosShellController::bestelwijzeInstellingChanged, this, notify));
    // The network providers may be absent; their settings matter because extraRegister depends on
    // the role in them.
    if (VenquilNetworkProviders* network = session()->dependencies().networkProviders.get())
        _connections.push_back(connect(network, &VenquilNetworkProviders::settingsChanged, this, notify));
    const QPointer<SettingsGeneralPanelModel> self(this);
    [[maybe_unused]] auto screensaver = SettingsGeneralPanelLoads::screensaver(self);
    [[maybe_unused]] auto kds = SettingsGeneralPanelLoads::kdsForward(self);
    [[maybe_unused]] auto serviceMode = SettingsGeneralPanelLoads::serviceMode(self);
    [[maybe_unused]] auto kasbeheer = SettingsGeneralPanelLoads::kasbeheer(self);
    // The first read happens now, as the timer's first tick comes five seconds later.
    [[maybe_unused]] auto kassas = SettingsGeneralPanelLoads::kassas(self);
    _kassasTimer.start();
    [[maybe_unused]] auto labels = SettingsGeneralPanelLoads::printerLabels(self);
}

// ---- Changes ----

void SettingsGeneralPanelModel::chooseLoginMode(const QString& modeText) {
    // A text that is not a known mode is ignored, so nothing is saved. The other choose methods
    // that parse an enum keep the same rule.
    const auto mode = parseEnum<VenquilPosLoginMode>(modeText);
    if (!mode)
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setPosLoginMode(*mode); });
}

void SettingsGeneralPanelModel::chooseCategoryMode(const QString& modeText) {
    const auto mode = parseEnum<VenquilPosProductScreenCategoryMode>(modeText);
    if (!mode || !session())
        return;
    VenquilSettingsMutationService* service = &session()->settingsMutation();
    // The follow-up refreshes the product grid through a guarded pointer to the session rather
    // than through the panel, since it is the session's controller that rebuilds the grid for the
    // new mode.
    QPointer<PosShellSession> owner(session());
    save([=] { return service->setPosProductScreenCategoryMode(*mode); },
         [owner] {
             if (owner) {
                 [[maybe_unused]] auto refreshing = owner->controller().refreshProductGrid();
             }
         });
}

void SettingsGeneralPanelModel::chooseTileMode(const QString& modeText) {
    const auto mode = parseEnum<VenquilPosProductTileVisualMode>(modeText);
    if (!mode)
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setPosProductTileVisualMode(*mode); });
}

void SettingsGeneralPanelModel::chooseTableViewMode(const QString& modeText) {
    const auto mode = parseEnum<VenquilPosTableViewMode>(modeText);
    if (!mode)
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setPosTableViewMode(*mode); });
}

void SettingsGeneralPanelModel::toggleTableField(const QString& fieldText, bool on) {
    const auto field = parseEnum<PosTableTileField>(fieldText);
    if (!field || !session())
        return;
    // The setting is saved as a whole list, so the new list is made from the current one with this
    // single field switched.
    const std::vector<PosTableTileField> fields =
        toggledTableTileFields(session()->settings().posTableTileFields(), *field, on);
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setPosTableTileFields(fields); });
}

void SettingsGeneralPanelModel::setBuzzerOn(bool on) {
    // Switching on means every order. The earlier choice is not remembered: from direct sales only
    // to off and on again ends at all orders.
    const VenquilBuzzerMode mode = on ? VenquilBuzzerMode::everyOrder : VenquilBuzzerMode::off;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setBuzzerMode(mode); });
}

void SettingsGeneralPanelModel::chooseBuzzerMode(const QString& modeText) {
    const auto mode = parseEnum<VenquilBuzzerMode>(modeText);
    if (!mode)
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setBuzzerMode(*mode); });
}

void SettingsGeneralPanelModel::chooseBuzzerInputMode(const QString& modeText) {
    const auto mode = parseEnum<VenquilBuzzerInputMode>(modeText);
    if (!mode)
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setBuzzerInputMode(*mode); });
}

void SettingsGeneralPanelModel::togglePagerRole(const QString& key, bool selected) {
    // A key that does not belong to a printer role is dropped before it can enter the stored list.
    if (!session() || !PrinterRoleKeys::indexFor(key))
        return;
    const QStringList keys = toggledPagerRoleKeys(session()->settings().buzzerRoleKeys(), key, selected);
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setBuzzerRoleKeys(keys); });
}

void SettingsGeneralPanelModel::setTafelNaamVragen(bool on) {
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setTafelNaamVragen(on); });
}

// Reports the service modes as the controller holds them now. It therefore runs as the follow-up
// of a save, not before it, or the previous list would be sent. When alsLijst gives no list,
// nothing is reported.
void SettingsGeneralPanelModel::pushBestelwijzen() {
    if (!session())
        return;
    const std::optional<QString> list =
        BestelwijzeInstelling::alsLijst(session()->controller().bestelwijzeInstelling());
    if (!list)
        return;
    PosPresentationPush push;
    push.bestelwijzen = *list;
    session()->settingsMutation().reportPresentationValues(push);
}

void SettingsGeneralPanelModel::setServiceModeOn(bool on) {
    // An extra register does not change the service modes itself, so the call has no effect there.
    if (!session() || extraRegister())
        return;
    // The panel's own value changes and is announced before the save, so the switch can respond
    // without waiting for it.
    _serviceModeEnabled = on;
    Q_EMIT changed();
    PosShellController* controller = &session()->controller();
    save([=] { return controller->zetBestelwijze(on); }, [this] { pushBestelwijzen(); });
}

void SettingsGeneralPanelModel::toggleServiceMode(const QString& mode, bool selected) {
    if (!session() || extraRegister() || !isServiceMode(mode))
        return;
    QStringList modes = session()->controller().bestelwijzeInstelling().wijzen;
    if (selected) {
        // A mode already in the list is not added twice; a new one goes to the end.
        if (!modes.contains(mode))
            modes.append(mode);
    } else {
        modes.removeAll(mode);
    }
    // At least one mode has to remain. With a single mode in the list, deselecting it gives an
    // empty list and the call stops here, leaving the setting as it was.
    if (modes.isEmpty())
        return;
    PosShellController* controller = &session()->controller();
    save([=] { return controller->zetBestelwijzen(modes); }, [this] { pushBestelwijzen(); });
}

void SettingsGeneralPanelModel::setAutoReceipt(bool on) {
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setAutoReceiptPrint(on); });
}

void SettingsGeneralPanelModel::refreshKasbeheerKassas() {
    [[maybe_unused]] auto kassas =
        SettingsGeneralPanelLoads::kassas(QPointer<SettingsGeneralPanelModel>(this));
}

void SettingsGeneralPanelModel::chooseKasbeheerModus(const QString& modeText) {
    const auto mode = parseEnum<VenquilKasbeheerModus>(modeText);
    if (!mode || !session())
        return;
    // The choice shows at once, also in the register rows, which are computed with this value,
    // while the stored copy still holds the previous mode.
    _kasbeheerModus = *mode;
    Q_EMIT changed();
    VenquilSettingsMutationService* service = &session()->settingsMutation();
    // The second callback makes the new mode the one to fall back on; the third puts the previous
    // one back on screen. If "uit" was stored and saving "verplicht" fails, the panel returns to
    // "uit".
    save([=] { return service->setKasbeheerModus(*mode); }, [this, mode] { _storedKasbeheerModus = *mode; },
         [this] {
             _kasbeheerModus = _storedKasbeheerModus;
             Q_EMIT changed();
         });
}

void SettingsGeneralPanelModel::chooseRoutingMode(const QString& mode) {
    if (mode != QLatin1String("per_groep") && mode != QLatin1String("per_artikel"))
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setPrinterRoutingMode(mode); });
}

void SettingsGeneralPanelModel::topMarginMinus() {
    // Read once, so the limit check and the saved number use the same value. The margin runs from
    // 0 to 10 lines: at 0 this does nothing, and topMarginPlus goes from 9 to 10 and stops there.
    const int lines = topMargin();
    if (lines <= 0)
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setKpTopMarginLines(lines - 1); });
}

void SettingsGeneralPanelModel::topMarginPlus() {
    const int lines = topMargin();
    if (lines >= 10)
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setKpTopMarginLines(lines + 1); });
}

void SettingsGeneralPanelModel::chooseArticleStyle(const QString& style) {
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setOrderTicketArticleStyle(style); });
}

void SettingsGeneralPanelModel::chooseHighlightStyle(const QString& style) {
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setOrderTicketHighlightStyle(style); });
}

void SettingsGeneralPanelModel::setWerkbonPrijzen(bool on) {
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setWerkbonToonPrijzen(on); });
}

void SettingsGeneralPanelModel::replaceKdsRows(const std::vector<KdsSchermRij>& rows) {
    // The screen may still be using the old row objects, possibly inside one of their own
    // handlers, so they are removed later by the event loop instead of being deleted on the spot.
    for (SettingsKdsRowItem* row : _kdsRows)
        row->deleteLater();
    _kdsRows.clear();
    for (const KdsSchermRij& row : rows)
        _kdsRows.push_back(new SettingsKdsRowItem(row, this));
    // One signal after the whole list is in place, so the screen does not see it half filled.
    Q_EMIT changed();
}

// Saves the switch and the screens as one setting. Without a session it returns without calling
// the given follow-up.
void SettingsGeneralPanelModel::saveKdsForward(std::function<void()> then) {
    if (!session())
        return;
    // Rows that are not usable yet are left out of what is saved but stay in the panel, so a
    // half-typed row is not lost.
    const std::vector<KdsScherm> screens = bruikbareKdsSchermen(kdsRijen());
    // The first usable screen is also saved as a separate host and port beside the full list. If
    // the first row is unusable and the second is fine, the second supplies them; with no usable
    // screen they are an empty host and 9100.
    const QString host = screens.empty() ? QString() : screens.front().host;
    const qint64 port = screens.empty() ? 9100 : screens.front().port;
    const QString json = schrijfKdsSchermen(screens);
    const bool enabled = _kdsForwardEnabled;
    VenquilSettingsMutationService* service = &session()->settingsMutation();
    // The same follow-up is passed for both outcomes, so it runs whether or not the save succeeds.
    // sendKdsTest relies on this to send its test either way.
    save([=] { return service->setKdsForward(enabled, host, port, json); }, then, then);
}

void SettingsGeneralPanelModel::setKdsForwardEnabled(bool on) {
    _kdsForwardEnabled = on;
    Q_EMIT changed();
    saveKdsForward();
}

// No changed signal is needed: the edited text already sits in the row's own controllers, from
// which the save reads it.
void SettingsGeneralPanelModel::kdsRowEdited() {
    saveKdsForward();
}

void SettingsGeneralPanelModel::setKdsRowViaHub(int index, bool on) {
    if (index < 0 || index >= int(_kdsRows.size()))
        return;
    _kdsRows[std::size_t(index)]->setViaHub(on);
    // The row announces its own switch; this signal covers the values the panel derives from the
    // rows.
    Q_EMIT changed();
    saveKdsForward();
}

void SettingsGeneralPanelModel::addKdsRow() {
    // nieuweKdsRij decides from the present rows whether another may be added; without a result
    // the list stays as it is. The added row is not saved here, only at the next save of the rows.
    const std::optional<KdsSchermRij> row = nieuweKdsRij(kdsRijen());
    if (!row)
        return;
    _kdsRows.push_back(new SettingsKdsRowItem(*row, this));
    Q_EMIT changed();
}

void SettingsGeneralPanelModel::deleteKdsRow(int index) {
    // The last row cannot be deleted, so the list keeps at least one to fill in.
    if (index < 0 || index >= int(_kdsRows.size()) || _kdsRows.size() <= 1)
        return;
    SettingsKdsRowItem* row = _kdsRows[std::size_t(index)];
    // Taken out of the list before the signal and the save, so neither the screen nor the stored
    // list still includes it; the object itself goes later through the event loop.
    _kdsRows.erase(_kdsRows.begin() + index);
    row->deleteLater();
    Q_EMIT changed();
    saveKdsForward();
}

void SettingsGeneralPanelModel::sendKdsTest(int index) {
    if (!session() || index < 0 || index >= int(_kdsRows.size()))
        return;
    // The address is taken from the fields as they are when the button is pressed, before the
    // save, so the test uses exactly these values.
    const KdsScherm scherm = _kdsRows[std::size_t(index)]->row().naarScherm();
    const QPointer<SettingsGeneralPanelModel> self(this);
    // The test starts only after the save has finished. The panel can be closed by then, hence the
    // guarded pointer instead of this.
    saveKdsForward([self, scherm] {
        if (self) {
            [[maybe_unused]] auto testing = SettingsGeneralPanelLoads::kdsTest(self, scherm);
        }
    });
}

void SettingsGeneralPanelModel::chooseDeviceType(const QString& type) {
    if (type != QLatin1String("pos") && type != QLatin1String("kiosk") && type != QLatin1String("kds"))
        return;
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setDeviceType(type); });
}

// All screensaver changes end here. The configuration is replaced and announced first, then saved
// as one JSON text, so each change writes all fields together.
void SettingsGeneralPanelModel::saveScreensaver(const KioskScreensaverConfig& config) {
    _screensaver = config;
    Q_EMIT changed();
    const QString json = config.toJson();
    saveThrough([=](VenquilSettingsMutationService& s) { return s.setScreensaverConfig(json); });
}

void SettingsGeneralPanelModel::setScreensaverEnabled(bool on) {
    // Changes a copy of the current configuration, so the fields not touched here keep their
    // values in the saved text.
    KioskScreensaverConfig config = _screensaver;
    config.enabled = on;
    saveScreensaver(config);
}

void SettingsGeneralPanelModel::chooseScreensaverMinutes(int minutes) {
    // Only a value offered as a segment is accepted; another number leaves the configuration
    // alone.
    if (!selectedSegment(screensaverMinuteSegments(), minutes))
        return;
    KioskScreensaverConfig config = _screensaver;
    // Held in seconds, chosen in minutes: 5 becomes 300, which screensaverMinutes divides by 60
    // again.
    config.inactivitySeconds = minutes * 60;
    saveScreensaver(config);
}

void SettingsGeneralPanelModel::chooseScreensaverAfterOrder(int seconds) {
    if (!selectedSegment(screensaverAfterOrderSegments(), seconds))
        return;
    KioskScreensaverConfig config = _screensaver;
    config.afterOrderSeconds = seconds;
    saveScreensaver(config);
}

void SettingsGeneralPanelModel::chooseScreensaverSlide(int seconds) {
    if (!selectedSegment(screensaverSlideSegments(), seconds))
        return;
    KioskScreensaverConfig config = _screensaver;
    config.slideDurationSeconds = seconds;
    saveScreensaver(config);
}

} // namespace venquil
