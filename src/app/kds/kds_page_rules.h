#pragma once

// The rules of the kitchen display page's header and bodies: the screen title, the open count and the
// average wait, the connection pill and the main-register pill, which body shows, and what the empty state
// shows (connection help or the idle clock, the connection instructions' lines). Pure functions, so the
// page and its tests share them.

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

enum class NetworkUiStatus;

// The port a screen shows when it has no listener.
inline constexpr int kKdsDefaultPort = 9100;
// How long a new ticket's card is marked new.
inline constexpr int kKdsFlashMilliseconds = 6000;

// Seconds as minutes (no leading zero), ":" and two-digit seconds: 125 gives "2:05", 59 gives "0:59".
QString kdsWaitDuration(qint64 seconds);

// The average wait of the visible orders at `now` (whole seconds from each creation, summed, divided with
// integer division) as kdsWaitDuration; none without visible orders.
std::optional<QString> kdsAverageWait(const KitchenOrderList& visible, const QDateTime& now);

// The screen title: the screen's name, else the name of the filtered station, else "Keuken".
// The business and the location the screen works for, under its title: "<business> · <location>", either
// alone when the other is blank, empty when both are.
QString kdsZaakRegel(const std::optional<QString>& business, const std::optional<QString>& location);
QString kdsSchermTitel(const std::optional<KdsSettingsView>& settings, const KdsRoutingConfig& config,
                       const KdsStrings& strings);

// A ticket the listener dropped is told on the display at most once a minute: due when none was told yet
// or the last was told at least kKdsDroppedNoticeSeconds before `now`.
inline constexpr qint64 kKdsDroppedNoticeSeconds = 60;
inline constexpr int kKdsDroppedNoticeMilliseconds = 15'000;
bool kdsDroppedNoticeDue(const std::optional<QDateTime>& lastTold, const QDateTime& now);

// Hours and minutes of the local time, two digits each ("09:05"); the archive's time label too.
QString kdsTimeLabel(const QDateTime& moment);

// ---- The header's layout ----
// The widths the header's parts need, measured by the screen on probes of each part in its full and compact
// form; the rule decides how they share the header's width so that every item stays whole on the screen at
// every window size.
struct KdsHeaderMaten {
    double breedte = 0;      // the header's width
    double icoon = 0;        // the decorative icon before the title
    double titel = 0;        // the title's own width
    double chips = 0;        // the chips with their texts
    double chipsCompact = 0; // the chips as numbers only
    double info = 0;         // the clock and the pills with their texts
    double infoCompact = 0;  // the clock and the pills as dots only
    double knop = 44;        // one header button
};

struct KdsHeaderIndeling {
    // 1: one row; 2: title and chips above, the rest below; 3: the buttons on a row of their own.
    int rijen = 1;
    bool icoon = true;          // the decorative icon shows
    bool chipsCompact = false;  // the chips show their numbers only (the text in the tooltip)
    bool pillenCompact = false; // the pills show their dots only (the text in the tooltip)
    bool knoppenInMenu = false; // totals, archive, language and theme behind a "more" button
    double titelBreedte = 0;    // the width the title gets (it elides within it)

    bool operator==(const KdsHeaderIndeling&) const = default;
};

// Margins and spacing of the header's rows, and what the title keeps at least (or its whole width).
inline constexpr double kKdsHeaderMarge = 24;
inline constexpr double kKdsHeaderTussenruimte = 10;
inline constexpr double kKdsHeaderTitelMinimum = 120;
inline constexpr double kKdsHeaderTitelMaximum = 360;
// The header buttons: totals, archive, language, theme and settings.
inline constexpr int kKdsHeaderKnoppen = 5;

KdsHeaderIndeling kdsHeaderIndeling(const KdsHeaderMaten& maten);
// The header's height: 60 for one row, 44 more for each further row.
double kdsHeaderHoogte(const KdsHeaderIndeling& indeling);

// A rounded pill: a green dot when ok, else red; the tooltip is empty when the pill has none.
struct KdsPill {
    QString text;
    bool ok = false;
    QString tooltip;

    bool operator==(const KdsPill&) const = default;
};

// What the connection pill reads of the service.
struct KdsConnectionFacts {
    bool started = false;
    // An extra screen: the service has a screen-link client.
    bool extraScreen = false;
    bool linkConnected = false;
    // The screen link's host and port, "host:port".
    QString linkAddress;
    std::optional<QString> listenerError;
    bool listening = false;
    // The runtime info's addresses; none when the runtime info is absent.
    std::optional<QStringList> addresses;
    int port = kKdsDefaultPort;
};

KdsPill kdsConnectionPill(const KdsConnectionFacts& facts, const KdsStrings& strings);

// The main-register pill for the LAN status; none while the network is off or the device stands alone.
std::optional<KdsPill> kdsHoofdkassaPil(NetworkUiStatus status, const KdsStrings& strings);

// Which body the page shows, in this order of precedence.
enum class KdsPageBody { startError, grid, empty, starting };
KdsPageBody kdsPageBody(bool hasStartError, bool ready, bool hasVisibleOrders);

// Whether there was activity: a finished order, or a non-empty payload on the listener.
bool kdsHadActivity(int finishedCount, int receivedPayloadCount);

// What the empty state shows.
struct KdsEmptyStateFacts {
    bool extraScreen = false;
    bool listenerFailed = false;
    bool hadActivity = false;
    // The settings name a picture and that file exists.
    bool pictureShown = false;
};
struct KdsEmptyStateChoice {
    // The connection instructions in the centre; else the idle clock.
    bool connectionHelp = false;
    // A black layer at 35 % over the picture.
    bool dimPicture = false;

    bool operator==(const KdsEmptyStateChoice&) const = default;
};
KdsEmptyStateChoice kdsEmptyState(const KdsEmptyStateFacts& facts);

// The connection instructions' box.
struct KdsConnectInstructions {
    // The bordered box with the title, the help lines and the addresses (listener up, addresses known).
    bool showBox = false;
    QString title;
    // The help lines for the register and for other till systems, each empty when switched off.
    QString venquilHelp;
    QString printerHelp;
    // "<address>  ·  poort <port>" per local address.
    QStringList addressLines;
    // The error box's text when the listener failed; empty otherwise.
    QString error;
};
KdsConnectInstructions kdsConnectInstructions(const std::optional<KdsSettingsView>& settings,
                                              const QStringList& addresses,
                                              const std::optional<QString>& listenerError, int port,
                                              const KdsStrings& strings);

// The idle picture's path when the settings name one and the file exists; empty otherwise.
QString kdsIdlePicture(const std::optional<KdsSettingsView>& settings);

// Finished orders newest first by archive time (see kdsArchiveTime).
void kdsSortFinished(std::vector<KitchenOrder>& finished);
void kdsSortFinished(KitchenOrderList& finished);

// The archive time of an order: its served time; else the latest ready time of its lines (lines without
// one skipped, cancelled ones included); else its last update.
QDateTime kdsArchiveTime(const KitchenOrder& order);

} // namespace venquil
