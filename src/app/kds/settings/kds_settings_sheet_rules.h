#pragma once

// The rules of the kitchen display's settings sheet: the working copy it edits (made from the stored
// settings when the sheet opens), the choices and hints it draws from that copy, and what pressing Save
// stores and applies. Nothing here touches the store or the service; the sheet's model and the page do.

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kds_routing_config.h"
#include "core/kitchen/display/kds_settings_view.h"
#include "core/kitchen/intake/kitchen_sender_tally.h"
#include "core/kitchen/touchpoint/touch_point_data.h"
#include "core/repositories/orders/kitchen_repository.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// What the sheet edits. Text fields hold what the operator typed; numbers are read at Save.
struct KdsSettingsWorkingCopy {
    QString listenPort;
    int warnMinutes = 8;
    int lateMinutes = 12;
    bool soundEnabled = true;
    int soundVolume = 70;
    QString bumpMode = QStringLiteral("ready");
    int cardScalePct = 100;
    int columns = 0;
    QString posSystem = QStringLiteral("venquil");
    QString icrHost;
    QString icrSocketPort;
    QString icrSocketCode;
    bool fetching = false;
    std::optional<QString> fetchStatus;
    bool fetchStatusIsError = false;
    std::optional<QString> stationFilter;
    QString lineGrouping = QStringLiteral("auto");
    QString screenRole = QStringLiteral("standalone");
    QString screenPlace;
    QString screenName;
    QString hostAddress;
    QString hostPort;

    bool isClient() const { return screenRole == QLatin1String("client"); }
    bool isIcrTouch() const { return posSystem == QLatin1String("icrtouch"); }
    bool operator==(const KdsSettingsWorkingCopy&) const = default;
};

// Seconds as whole minutes, halves away from zero.
int kdsRoundedMinutes(qint64 seconds);

// The copy a sheet opens with; `now` is not needed: the fetch status uses the stored fetch time.
KdsSettingsWorkingCopy kdsSettingsWorkingCopy(const KdsSettingsView& view, const KdsStrings& strings);

// "07-03 09:05": day, month, hours and minutes of a local time, two digits each.
QString kdsIcrTijd(const QDateTime& localTime);
// The status text of a TouchPoint fetch: the counts with the time, then up to six KP category names and
// up to six group names, each list with ", …" when there are more.
QString kdsIcrMelding(const std::vector<TouchPointGroep>& groups,
                      const std::vector<TouchPointGroep>& kpCategories, const QDateTime& localTime,
                      const KdsStrings& strings);
// The status text of a failed TouchPoint fetch, by its kind.
QString kdsIcrFoutMelding(TouchPointFout fout, const QString& host, int port, const KdsStrings& strings);

// One entry of a choice, a chip row or a drop-down.
struct KdsSheetChoice {
    QString value;
    QString label;
    bool selected = false;
    bool operator==(const KdsSheetChoice&) const = default;
};

// The minutes drop-down: the choices and the current value, each once, ascending, labelled "<n> min";
// the current value selected.
std::vector<KdsSheetChoice> kdsMinutesEntries(const std::vector<int>& choices, int current);
const std::vector<int>& kdsWarnMinuteChoices();
const std::vector<int>& kdsLateMinuteChoices();

// 85, 100, 120 and 140, plus "<n>%" at the end for a stored size that is none of them.
std::vector<KdsSheetChoice> kdsCardSizeChoices(int current, const KdsStrings& strings);
// Auto (0) and 1 to 6; the current value clamped to 0..6 is selected.
std::vector<KdsSheetChoice> kdsColumnChoices(int current, const KdsStrings& strings);
QString kdsColumnsHint(int current, const KdsStrings& strings);
// The five work modes in their order.
std::vector<KdsSheetChoice> kdsWorkModeChoices(const QString& bumpMode, const KdsStrings& strings);
QString kdsWorkModeHint(const QString& bumpMode, const KdsStrings& strings);
std::vector<KdsSheetChoice> kdsGroupingChoices(const QString& grouping, const QString& posSystem,
                                               const KdsStrings& strings);
QString kdsGroupingHint(const QString& grouping, const QString& posSystem, const KdsStrings& strings);
std::vector<KdsSheetChoice> kdsRoleChoices(const QString& role, const KdsStrings& strings);
QString kdsRoleHint(const QString& role, const KdsStrings& strings);
std::vector<KdsSheetChoice> kdsPosSystemChoices(const QString& posSystem);
QString kdsPosSystemHint(const QString& posSystem, const KdsStrings& strings);

// The suggestion chips under the name field: the suggested names, then the station names, each text
// once; a chip is selected when the trimmed name equals it.
std::vector<KdsSheetChoice> kdsScreenNameChips(const QString& name, const KdsRoutingConfig& config,
                                               const KdsStrings& strings);
// "" (all screens), then "k1" to "k4" labelled "K1 · Scherm 1" and so on; a stored place that is none of
// these is added last, labelled with itself, so Save keeps it.
std::vector<KdsSheetChoice> kdsScreenPlaceEntries(const QString& place, const KdsStrings& strings);
// "" (all stations), then one per station (a stored filter of a station that is gone added last, labelled
// with its id); empty without stations (the section is not shown).
std::vector<KdsSheetChoice> kdsStationFilterEntries(const std::optional<QString>& filter,
                                                    const KdsRoutingConfig& config,
                                                    const KdsStrings& strings);

// The order and colour button: its label, and the scope its dialog opens with.
QString kdsOrderColoursLabel(const QString& posSystem, const QString& grouping, const KdsStrings& strings);
QString kdsOrderColoursScope(const QString& grouping);

// The sections that depend on the chosen role, the till system and what the service runs as.
struct KdsSheetSections {
    bool hostFields = false;   // main screen address and port (extra screen)
    bool listenPort = false;   // main screen
    bool orderColours = false; // not for an extra screen, nor while the device runs as one
    bool posSystem = false;
    bool touchPoint = false;
    bool screenPlace = false;
    bool stationFilter = false;
    bool stationsTile = false;
    bool operator==(const KdsSheetSections&) const = default;
};
KdsSheetSections kdsSheetSections(const KdsSettingsWorkingCopy& copy, bool runsAsExtraScreen,
                                  bool hasStations);

// The idle photo's file name: the part of the stored path after its last backslash or slash.
QString kdsIdlePhotoName(const QString& path);
// The recent log lines, newest first, at most 20.
QStringList kdsSheetLogLines(const QStringList& lines);

// A port text read as a whole number (surrounding spaces ignored), the fallback when it is none, then
// clamped to min..max.
qint64 kdsReadPort(const QString& text, qint64 fallback, qint64 min, qint64 max);

// What Save stores and applies, worked out from the copy and the settings the sheet opened with.
struct KdsSettingsSavePlan {
    // An extra screen without a main screen address: nothing is stored.
    bool needsHost = false;
    qint64 listenPort = 9100;
    qint64 hostPort = 9100;
    qint64 icrSocketPort = 5559;
    bool sourceVenquilEnabled = true;
    bool sourcePrinterEnabled = true;
    bool restart = false;
    // The one write of the settings; with a restart of a main screen whose port changed it carries the
    // listen port too.
    KdsSettingsUpdate update;
    std::optional<QString> stationFilter;
    // For the relayed-ticket source; none takes the tickets of every screen.
    std::optional<QString> screenKey;
    // Without restart, on a main screen: switch the running listener's sources, and reopen it on the
    // new port when that changed.
    bool applySourceToggles = false;
    std::optional<qint64> changePort;
};
KdsSettingsSavePlan kdsSettingsSavePlan(const KdsSettingsWorkingCopy& copy, const KdsSettingsView& opened);

// What the sheet says above Save about the ticket sources the choice keeps: what it takes, what it drops,
// and the tills of the last 24 hours it keeps and cuts off (at most five named each, the most tickets
// first). `cutsOff`: a till that sent in the last 24 hours would no longer reach the screen.
struct KdsIntakeStatement {
    QString takes;
    QString drops;
    QString cutOff;
    QString kept;
    bool cutsOff = false;
    bool operator==(const KdsIntakeStatement&) const = default;
};
KdsIntakeStatement kdsIntakeStatement(const KdsSettingsWorkingCopy& copy, const KdsSettingsView& opened,
                                      const std::vector<KitchenSenderCount>& senders,
                                      const KdsStrings& strings);

} // namespace venquil
