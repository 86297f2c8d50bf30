#pragma once

// The rules and texts of the settings page's panels, computed on values so that the view models only apply
// them: table tile fields, pager printer chips, ordering-mode chips, cash management texts, steppers,
// the registers' cash management on the main register, kitchen screen rows and the test ticket, screensaver
// segments, device type lines, the customer display's hold time, the CCV form and the portal's terminal
// answers.

#include "app/controls/kiosk_screensaver.h"
#include "core/domain/print_entries.h"
#include "core/hub/hub_state_records.h"
#include "core/json/qt_json.h"
#include "core/settings/venquil_pos_table_tile_fields.h"
#include "core/settings/venquil_settings_enums.h"
#include "core/use_cases/printing/kds_forward_config.h"
#include "services/payments/ccv_its_config.h"
#include "services/signage/signage_cut_notes.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

inline constexpr const char* kSettingsRefusalText =
    "Geen rechten om deze instelling te wijzigen. Meld aan met een manager of admin.";
inline constexpr int kSettingsRefusalMs = 2200;

// ---- Table tile fields ----
// Every field in canonical order: the toggled one when `on`, the others when in `current`.
std::vector<PosTableTileField> toggledTableTileFields(const std::vector<PosTableTileField>& current,
                                                      PosTableTileField field, bool on);

// ---- Pager printer chips ----
// The printer labels of the print routing settings: a JSON object of role key to label; blank labels and
// unreadable text are left out.
QMap<QString, QString> printerRoleLabelsFromJson(const std::optional<QString>& json);
// The labels of the roles "p1" to "p8": the stored label, else the name of the printer in the role's slot
// of the device's printer set-up (a register without a portal has only those).
QMap<QString, QString> printerRoleLabelsOf(const PrintRoutingSettingEntry& settings);
// "Printer N", with " — <label>" when the slot has a label that is not blank.
QString pagerChipLabel(int index, const QMap<QString, QString>& labels);
// `keys` with `key` added or removed, sorted.
QStringList toggledPagerRoleKeys(const QStringList& keys, const QString& key, bool selected);

// ---- Ordering modes ----
QString serviceModeLabel(const QString& mode);
// A chip can be changed when this is no extra register and it is not the only offered mode.
bool serviceModeChipEnabled(const QStringList& offered, const QString& mode, bool extraRegister);

// ---- Cash management ----
QString kasbeheerLabel(VenquilKasbeheerModus mode);
QString kasbeheerUitleg(VenquilKasbeheerModus mode);
// The cash management setting is stored per register: each register with a drawer of its own switches it on.
QString kasbeheerBereik();
// The heading of the main register's list of the location's registers.
QString kasbeheerKassasKop();
// What the main register says of a register's mode at its Z; none (the register did not report one, as an
// older version does): "onbekend".
QString kasbeheerVanKassa(std::optional<VenquilKasbeheerModus> mode);
// The mode a register reported by value name; none for anything but "uit", "optioneel" and "verplicht".
std::optional<VenquilKasbeheerModus> gemeldeKasbeheerModus(const std::optional<QString>& reported);
// One register of the location in the main register's list: its name and what it does at its Z.
struct KasbeheerKassaRij {
    QString deviceId;
    QString naam;
    QString tekst;
    // Known to count its drawer (on, counting optional or required).
    bool teltLade = false;
    bool operator==(const KasbeheerKassaRij&) const = default;
};
// The location's registers as the hub lists them, kitchen displays left out: the main register (`ownDeviceId`
// or the hub's record) first with its own mode, then the others in the hub's order with what they reported.
std::vector<KasbeheerKassaRij> kasbeheerKassaRijen(const std::vector<HubRegisteredDevice>& devices,
                                                   const QString& ownDeviceId, VenquilKasbeheerModus ownMode);

// ---- Kitchen screens ----
struct KdsSchermRij {
    QString key; // "k1".."k4"; never changes
    QString naam;
    QString host;
    QString poort; // decimal text
    bool viaHub = false;

    static KdsSchermRij nieuw(const QString& key, const QString& naam, const QString& host = QString(),
                              qint64 port = 9100);
    static KdsSchermRij van(const KdsScherm& scherm);
    // Name trimmed or the key in capitals; host trimmed; port 9100 when not a whole number, then 1..65535.
    KdsScherm naarScherm() const;

    bool operator==(const KdsSchermRij&) const = default;
};
inline constexpr int kMaxKdsSchermen = 4;
// The rows a panel opens with: one per stored screen, or the single "Keuken" row with the stored host/port.
std::vector<KdsSchermRij> kdsRijenNaLaden(const std::vector<KdsScherm>& stored, const QString& host,
                                          qint64 port);
// The row to add: the first free key of "k1".."k4", named "Scherm N"; none when all four are taken.
std::optional<KdsSchermRij> nieuweKdsRij(const std::vector<KdsSchermRij>& rows);
// The usable screens of the rows, in order.
std::vector<KdsScherm> bruikbareKdsSchermen(const std::vector<KdsSchermRij>& rows);
// The test ticket envelope, keys in their order.
Json kdsTestEnvelope(qint64 nowMs);
inline constexpr const char* kKdsTestGelukt = "Gelukt — controleer het keukenscherm (bon \"TEST\").";
inline constexpr const char* kKdsTestGeenAdres = "Vul eerst het adres van het scherm in.";

// ---- Device type and screensaver ----
QString deviceTypeStatusLine(const QString& deviceType);
// The configuration a panel shows after loading: the stored one when there is text, else the register
// default (900 s) unless the device is a kiosk (then `initial`).
KioskScreensaverConfig screensaverNaLaden(const KioskScreensaverConfig& initial,
                                          const std::optional<QString>& storedJson,
                                          const QString& deviceType);
// The selected segment of `segments` for a value, none when the value is not one of them.
std::optional<int> selectedSegment(const std::vector<int>& segments, int value);
const std::vector<int>& screensaverMinuteSegments();     // 1, 5, 15, 30, 60
const std::vector<int>& screensaverAfterOrderSegments(); // 5, 10, 30, 60
const std::vector<int>& screensaverSlideSegments();      // 3, 5, 10

// ---- Customer display ----
QString holdTimeText(int seconds);
int holdTimeMinus(int seconds); // minus 5, within 0..60
int holdTimePlus(int seconds);  // plus 5, within 0..60
QString reclameSubtitle(int imageCount);
// What a signage screen leaves out for lack of time, as its players say: "Scherm 1, dia Dranken: 6 van 12
// artikelen, te weinig tijd" (the slide's id when it has no title), with "(2 schermen)" when more than one
// player reports that count.
QString signageCutText(const SignageCut& cut);
// A product slide that leaves the products beyond its maximum out, for the page "Menuborden".
QString signageOverMaximumText(const SignageOverMaximum& over);

// ---- PIN and CCV ----
// A trimmed whole number within 1..65535, else `fallback`.
qint64 portOrDefault(const QString& text, qint64 fallback);
CcvItsConfig ccvConfigFromForm(const QString& ip, const QString& payPort, const QString& adminPort,
                               const QString& workStationId, const QString& listenPort, bool refund);
QString ccvTestReachable(const QString& ip, qint64 port);
QString ccvTestUnreachable(const QString& ip, qint64 port, const QString& socketMessage);
inline constexpr const char* kCcvTestNoIp = "Voer eerst een IP-adres in.";

struct PortalTerminal {
    QString id;
    QString terminalId;
    QString displayName;
    bool operator==(const PortalTerminal&) const = default;
};
// The active terminals of a terminal list answer; none when the answer is unusable.
std::optional<std::vector<PortalTerminal>> parsePortalTerminals(const Json& answer);
// The assigned terminal (id, label) of a configuration answer when it differs from `storedId`.
std::optional<std::pair<QString, QString>> assignedTerminalToStore(const Json& answer,
                                                                   const std::optional<QString>& storedId);
QString portalTerminalLabel(const PortalTerminal& terminal);

} // namespace venquil
