/*
 * Turns stored kitchen display settings into what the settings sheet edits and shows, and turns
 * the edited copy back into a plan for saving. The free functions here keep no state beyond two
 * constant lists of minutes, so the same arguments give the same result. kdsSettingsWorkingCopy()
 * fills the copy, the choice, hint and section functions derive the sheet's contents from it, and
 * kdsSettingsSavePlan() compares it with the settings the sheet opened with. Ports stay text in
 * the copy until the plan reads and clamps them. kdsIntakeStatement() runs that same plan, so what
 * it says about order sources follows the rules used for saving.
 */
#include "app/kds/settings/kds_settings_sheet_rules.h"

#include <algorithm>
#include <cmath>

namespace venquil {

namespace kds_settings_sheet_rules_detail {

QString portText(qint64 port) {
    return QString::number(port);
}

// Names at most six entries and marks a longer list with a trailing ", …", so eight groups give
// six names and the mark. An empty list would leave a bare label, which is why kdsIcrMelding()
// checks for that before calling.
QString joinedNames(const QString& label, const std::vector<TouchPointGroep>& list) {
    QStringList names;
    for (std::size_t i = 0; i < list.size() && i < 6; ++i)
        names.append(list[i].naam);
    QString line = label + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    if (list.size() > 6)
        line += QStringLiteral(", …");
    return line;
}

// Selection is an exact, case-sensitive text match, so numeric settings have to be passed as
// QString::number() writes them.
KdsSheetChoice choice(const QString& value, const QString& label, const QString& current) {
    return KdsSheetChoice{value, label, value == current};
}

// A stored value without an entry of its own stays visible (and so is kept at Save) as a last entry
// labelled with the value itself.
void keepUnknown(std::vector<KdsSheetChoice>& entries, const QString& current) {
    // Works on a finished list: it must run after the regular entries are in, otherwise a known
    // value would be added twice. An empty value adds nothing where the list already has an entry
    // with an empty value, such as "all stations".
    if (std::none_of(entries.begin(), entries.end(), [](const KdsSheetChoice& c) { return c.selected; }))
        entries.push_back({current, current, true});
}

} // namespace kds_settings_sheet_rules_detail

using namespace kds_settings_sheet_rules_detail;

// Halves round up for positive times: 89 seconds give 1 minute, 90 give 2, and 29 give 0. The save
// plan multiplies by 60 again, so the sheet works in whole minutes only.
int kdsRoundedMinutes(qint64 seconds) {
    return static_cast<int>(std::lround(static_cast<double>(seconds) / 60.0));
}

// Optional texts that are absent become empty strings, so the text fields always have something to
// show. The strings are needed only for the fetch status, which is worded in the language passed
// in.
KdsSettingsWorkingCopy kdsSettingsWorkingCopy(const KdsSettingsView& view, const KdsStrings& strings) {
    KdsSettingsWorkingCopy copy;
    copy.listenPort = portText(view.listenPort);
    copy.warnMinutes = kdsRoundedMinutes(view.warnSeconds);
    copy.lateMinutes = kdsRoundedMinutes(view.lateSeconds);
    copy.soundEnabled = view.soundEnabled;
    // Clamped while still 64 bits wide, so the narrowing to int cannot change the value. The range
    // is the slider's own: a stored 0 opens as 10.
    copy.soundVolume = static_cast<int>(std::clamp<qint64>(view.soundVolume, 10, 100));
    copy.bumpMode = view.bumpMode;
    copy.cardScalePct = static_cast<int>(view.cardScalePct);
    copy.columns = static_cast<int>(view.columnsOverride);
    copy.posSystem = view.posSystem;
    copy.icrHost = view.icrHost.value_or(QString());
    copy.icrSocketPort = portText(view.icrSocketPort);
    copy.icrSocketCode = view.icrSocketCode.value_or(QString());
    // The status of an earlier fetch is rebuilt from the stored groups and time. The time is
    // converted here because kdsIcrTijd() formats whatever it is given without converting.
    if (view.icrGroupsFetchedAt)
        copy.fetchStatus = kdsIcrMelding(view.icrGroups, view.icrKpCategories,
                                         view.icrGroupsFetchedAt->toLocalTime(), strings);
    copy.stationFilter = view.stationFilter;
    copy.lineGrouping = view.lineGrouping;
    copy.screenRole = view.screenRole;
    copy.screenPlace = view.kdsScreenKey.value_or(QString());
    copy.screenName = view.screenName.value_or(QString());
    copy.hostAddress = view.screenHost.value_or(QString());
    copy.hostPort = portText(view.screenHostPort);
    return copy;
}

QString kdsIcrTijd(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("dd-MM HH:mm"));
}

QString kdsIcrMelding(const std::vector<TouchPointGroep>& groups,
                      const std::vector<TouchPointGroep>& kpCategories, const QDateTime& localTime,
                      const KdsStrings& strings) {
    // The first line gives both counts even when they are zero; a line of names follows only for a
    // list that has entries. Twelve groups and no categories therefore give two lines.
    QStringList lines{strings.icrFetched(static_cast<int>(groups.size()),
                                         static_cast<int>(kpCategories.size()), kdsIcrTijd(localTime))};
    if (!kpCategories.empty())
        lines.append(joinedNames(strings.icrKpCategoriesLabel(), kpCategories));
    if (!groups.empty())
        lines.append(joinedNames(strings.icrGroupsLabel(), groups));
    return lines.join(QLatin1Char('\n'));
}

QString kdsIcrFoutMelding(TouchPointFout fout, const QString& host, int port, const KdsStrings& strings) {
    switch (fout) {
    case TouchPointFout::geenVerbinding:
        return strings.icrErrConnect(host + QLatin1Char(':') + QString::number(port));
    case TouchPointFout::socketcodeFout:
        return strings.icrErrCode();
    case TouchPointFout::geenAntwoord:
        return strings.icrErrNoAnswer();
    // Leaves the switch for the shared return below, which also answers a value outside the
    // enumerators. Without a default label the compiler can still warn when a new enumerator is
    // not handled.
    case TouchPointFout::onleesbaar:
        break;
    }
    return strings.icrErrUnreadable();
}

std::vector<KdsSheetChoice> kdsMinutesEntries(const std::vector<int>& choices, int current) {
    std::vector<int> values = choices;
    // Adding the current value first guarantees exactly one selected entry. The sort must come
    // before std::unique, which only drops neighbouring duplicates. With choices 3, 5, 8, 10, 15,
    // a current 7 gives six entries with 7 between 5 and 8, while a current 8 gives the original
    // five.
    values.push_back(current);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<KdsSheetChoice> entries;
    for (const int value : values)
        entries.push_back(
            {QString::number(value), QString::number(value) + QStringLiteral(" min"), value == current});
    return entries;
}

const std::vector<int>& kdsWarnMinuteChoices() {
    static const std::vector<int> choices{3, 5, 8, 10, 15};
    return choices;
}

const std::vector<int>& kdsLateMinuteChoices() {
    static const std::vector<int> choices{5, 8, 10, 12, 15, 20, 30};
    return choices;
}

std::vector<KdsSheetChoice> kdsCardSizeChoices(int current, const KdsStrings& strings) {
    const QString now = QString::number(current);
    std::vector<KdsSheetChoice> choices{choice(QStringLiteral("85"), strings.sizeSmall(), now),
                                        choice(QStringLiteral("100"), strings.sizeNormal(), now),
                                        choice(QStringLiteral("120"), strings.sizeLarge(), now),
                                        choice(QStringLiteral("140"), strings.sizeXLarge(), now)};
    // Does the same as keepUnknown(), but with a percent sign in the label: a stored 110 appears
    // after 140 as "110%".
    if (std::none_of(choices.begin(), choices.end(), [](const KdsSheetChoice& c) { return c.selected; }))
        choices.push_back({now, now + QLatin1Char('%'), true});
    return choices;
}

std::vector<KdsSheetChoice> kdsColumnChoices(int current, const KdsStrings& strings) {
    // The clamp only decides which entry is marked: 9 marks 6 and -1 marks 0. The number in the
    // working copy is not touched.
    const QString now = QString::number(std::clamp(current, 0, 6));
    std::vector<KdsSheetChoice> choices{choice(QStringLiteral("0"), strings.columnsAuto(), now)};
    for (int n = 1; n <= 6; ++n)
        choices.push_back(choice(QString::number(n), QString::number(n), now));
    return choices;
}

QString kdsColumnsHint(int current, const KdsStrings& strings) {
    return current != 0 ? strings.columnsFixedHint(current) : strings.columnsAutoHint();
}

// A mode outside these five marks no entry, and kdsWorkModeHint() answers it with the preparation
// hint.
std::vector<KdsSheetChoice> kdsWorkModeChoices(const QString& bumpMode, const KdsStrings& strings) {
    return {choice(QStringLiteral("ready"), strings.workModePrep(), bumpMode),
            choice(QStringLiteral("served"), strings.workModePrepServe(), bumpMode),
            choice(QStringLiteral("pass"), strings.workModePass(), bumpMode),
            choice(QStringLiteral("expedite"), strings.workModeExpedite(), bumpMode),
            choice(QStringLiteral("runner"), strings.workModeRunner(), bumpMode)};
}

QString kdsWorkModeHint(const QString& bumpMode, const KdsStrings& strings) {
    if (bumpMode == QLatin1String("served"))
        return strings.workModeServeHint();
    if (bumpMode == QLatin1String("pass"))
        return strings.workModePassHint();
    if (bumpMode == QLatin1String("expedite"))
        return strings.workModeExpediteHint();
    if (bumpMode == QLatin1String("runner"))
        return strings.workModeRunnerHint();
    return strings.workModePrepHint();
}

std::vector<KdsSheetChoice> kdsGroupingChoices(const QString& grouping, const QString& posSystem,
                                               const KdsStrings& strings) {
    // Only the label of "course" depends on the till system; its value stays the same, so
    // switching systems keeps the chosen grouping valid.
    const bool icr = posSystem == QLatin1String("icrtouch");
    return {choice(QStringLiteral("auto"), strings.groupingAuto(), grouping),
            choice(QStringLiteral("course"), icr ? strings.groupingKpCategory() : strings.groupingCourse(),
                   grouping),
            choice(QStringLiteral("category"), strings.groupingCategory(), grouping)};
}

QString kdsGroupingHint(const QString& grouping, const QString& posSystem, const KdsStrings& strings) {
    if (grouping == QLatin1String("course"))
        return posSystem == QLatin1String("icrtouch") ? strings.groupingKpCategoryHint()
                                                      : strings.groupingCourseHint();
    if (grouping == QLatin1String("category"))
        return strings.groupingCategoryHint();
    return strings.groupingAutoHint();
}

std::vector<KdsSheetChoice> kdsRoleChoices(const QString& role, const KdsStrings& strings) {
    return {choice(QStringLiteral("standalone"), strings.roleStandalone(), role),
            choice(QStringLiteral("client"), strings.roleClient(), role)};
}

QString kdsRoleHint(const QString& role, const KdsStrings& strings) {
    return role == QLatin1String("client") ? strings.roleClientHint() : strings.roleStandaloneHint();
}

std::vector<KdsSheetChoice> kdsPosSystemChoices(const QString& posSystem) {
    return {choice(QStringLiteral("venquil"), QStringLiteral("Venquil"), posSystem),
            choice(QStringLiteral("icrtouch"), QStringLiteral("ICRTouch"), posSystem)};
}

QString kdsPosSystemHint(const QString& posSystem, const KdsStrings& strings) {
    return posSystem == QLatin1String("icrtouch") ? strings.posSystemIcrHint()
                                                  : strings.posSystemVenquilHint();
}

std::vector<KdsSheetChoice> kdsScreenNameChips(const QString& name, const KdsRoutingConfig& config,
                                               const KdsStrings& strings) {
    // Suggestions come before station names, and removing duplicates keeps the first occurrence,
    // so a station named like a suggestion yields one chip in the suggestion's place. The typed
    // name is trimmed before comparing: " Bar " selects the chip "Bar". A name without a chip
    // selects none.
    QStringList texts = strings.screenNameSuggestions();
    for (const KdsStationView& station : config.stations())
        texts.append(station.name);
    texts.removeDuplicates();
    const QString trimmed = name.trimmed();
    std::vector<KdsSheetChoice> chips;
    for (const QString& text : texts)
        chips.push_back({text, text, text == trimmed});
    return chips;
}

// The empty value stands for all places, then k1 to k4. A stored "k7" is kept as a last entry
// labelled "k7".
std::vector<KdsSheetChoice> kdsScreenPlaceEntries(const QString& place, const KdsStrings& strings) {
    std::vector<KdsSheetChoice> entries{choice(QString(), strings.screenPlaceAll(), place)};
    for (int n = 1; n <= 4; ++n)
        entries.push_back(choice(QStringLiteral("k%1").arg(n),
                                 QStringLiteral("K%1 · ").arg(n) + strings.screenPlaceLabel(n), place));
    keepUnknown(entries, place);
    return entries;
}

std::vector<KdsSheetChoice> kdsStationFilterEntries(const std::optional<QString>& filter,
                                                    const KdsRoutingConfig& config,
                                                    const KdsStrings& strings) {
    // Without stations the list is empty, even when a filter is stored. Otherwise an absent filter
    // and an empty one both select the "all stations" entry, and a stored id that is no longer
    // configured stays as a last entry showing that id.
    if (config.stations().empty())
        return {};
    const QString current = filter.value_or(QString());
    std::vector<KdsSheetChoice> entries{choice(QString(), strings.allStations(), current)};
    for (const KdsStationView& station : config.stations())
        entries.push_back(choice(station.id, station.name, current));
    keepUnknown(entries, current);
    return entries;
}

// Automatic grouping counts with "course" here, the same split kdsOrderColoursScope() makes, so
// label and scope must change together.
QString kdsOrderColoursLabel(const QString& posSystem, const QString& grouping, const KdsStrings& strings) {
    return posSystem == QLatin1String("icrtouch") && grouping != QLatin1String("category")
               ? strings.orderColoursKp()
               : strings.orderColoursGroups();
}

QString kdsOrderColoursScope(const QString& grouping) {
    return grouping == QLatin1String("category") ? QStringLiteral("category") : QStringLiteral("course");
}

// The role comes from the working copy, so choosing another role changes the sections before
// anything is saved. runsAsExtraScreen is passed in separately and can differ from that choice:
// with it true and a main role chosen, the listen port shows but the order colours and the
// stations tile do not.
KdsSheetSections kdsSheetSections(const KdsSettingsWorkingCopy& copy, bool runsAsExtraScreen,
                                  bool hasStations) {
    KdsSheetSections sections;
    const bool main = !copy.isClient();
    sections.hostFields = !main;
    sections.listenPort = main;
    sections.orderColours = main && !runsAsExtraScreen;
    sections.posSystem = main;
    sections.touchPoint = main && copy.isIcrTouch();
    sections.screenPlace = main && copy.posSystem == QLatin1String("venquil");
    sections.stationFilter = hasStations;
    sections.stationsTile = !runsAsExtraScreen;
    return sections;
}

QString kdsIdlePhotoName(const QString& path) {
    // Accepts both separators and cuts at the last of either. Without a separator both searches
    // give -1, so mid(0) returns the whole text.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

// Expects the oldest line first and walks back from the end: of 25 lines it returns indexes 24
// down to 5, newest on top.
QStringList kdsSheetLogLines(const QStringList& lines) {
    QStringList newest;
    for (qsizetype i = lines.size() - 1; i >= 0 && newest.size() < 20; --i)
        newest.append(lines[i]);
    return newest;
}

// Text that is empty, not a number or too large for 64 bits takes the fallback, which is clamped
// as well. With limits 1024 to 65535, "80" gives 1024 and "70000" gives 65535.
qint64 kdsReadPort(const QString& text, qint64 fallback, qint64 min, qint64 max) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return std::clamp(ok ? value : fallback, min, max);
}

// Only works out what saving involves; the caller carries it out. Unreadable port texts fall back
// to the values the sheet opened with.
KdsSettingsSavePlan kdsSettingsSavePlan(const KdsSettingsWorkingCopy& copy, const KdsSettingsView& opened) {
    KdsSettingsSavePlan plan;
    const bool client = copy.isClient();
    plan.listenPort = kdsReadPort(copy.listenPort, opened.listenPort, 1024, 65535);
    const QString host = copy.hostAddress.trimmed();
    // An extra screen cannot be saved without a host address. Only the listen port and needsHost
    // are filled at this point, so a caller has to check needsHost before using the rest of the
    // plan.
    if (client && host.isEmpty()) {
        plan.needsHost = true;
        return plan;
    }
    plan.hostPort = kdsReadPort(copy.hostPort, opened.screenHostPort, 1, 65535);
    plan.icrSocketPort = kdsReadPort(copy.icrSocketPort, opened.icrSocketPort, 1, 65535);
    // An extra screen keeps the source switches it opened with, since the till choice is hidden
    // for that role. On a main screen the chosen system turns its own source on and the other off.
    if (client) {
        plan.sourceVenquilEnabled = opened.sourceVenquilEnabled;
        plan.sourcePrinterEnabled = opened.sourcePrinterEnabled;
    } else {
        plan.sourceVenquilEnabled = copy.posSystem == QLatin1String("venquil");
        plan.sourcePrinterEnabled = copy.posSystem == QLatin1String("icrtouch");
    }
    const QString openedHost = opened.screenHost.value_or(QString()).trimmed();
    // A role change needs a restart, and so does a new host address or port on an extra screen.
    // Host fields edited under the main role do not count. Both addresses are trimmed, so added
    // spaces alone cause no restart.
    plan.restart = copy.screenRole != opened.screenRole ||
                   (client && (host != openedHost || plan.hostPort != opened.screenHostPort));

    KdsSettingsUpdate& u = plan.update;
    u.warnSeconds = qint64(copy.warnMinutes) * 60;
    u.lateSeconds = qint64(copy.lateMinutes) * 60;
    u.soundEnabled = copy.soundEnabled;
    u.soundVolume = std::clamp(copy.soundVolume, 10, 100);
    u.bumpMode = copy.bumpMode;
    u.cardScalePct = copy.cardScalePct;
    u.columnsOverride = copy.columns;
    u.sourceVenquilEnabled = plan.sourceVenquilEnabled;
    u.sourcePrinterEnabled = plan.sourcePrinterEnabled;
    u.lineGrouping = copy.lineGrouping;
    u.screenRole = copy.screenRole;
    u.screenHost = host;
    u.screenHostPort = plan.hostPort;
    u.kdsScreenKey = copy.screenPlace;
    u.screenName = copy.screenName;
    u.icrHost = copy.icrHost;
    u.icrSocketPort = plan.icrSocketPort;
    u.icrSocketCode = copy.icrSocketCode;
    // A changed listen port takes one of two routes on a main screen: stored with the update when
    // a restart follows, or handed over as changePort when the screen keeps running. Opened with
    // 5000 and now reading 5001, an unchanged main role gives changePort 5001 and leaves the
    // update's port alone. On an extra screen neither is set.
    const bool portChanged = plan.listenPort != opened.listenPort;
    if (plan.restart && !client && portChanged)
        u.listenPort = plan.listenPort;

    plan.stationFilter = copy.stationFilter;
    const QString place = copy.screenPlace.trimmed();
    // A blank place becomes no key at all in the plan, while the update above carries the text as
    // it stands in the copy.
    plan.screenKey = place.isEmpty() ? std::nullopt : std::optional(place);
    // Source switches are applied directly only when a main screen keeps running.
    if (!plan.restart && !client) {
        plan.applySourceToggles = true;
        if (portChanged)
            plan.changePort = plan.listenPort;
    }
    return plan;
}

namespace {

// "67 bonnen van 192.168.1.30, 3 bonnen van 192.168.1.31", at most five, then ", …".
QString kdsIntakeSenderList(const std::vector<KitchenSenderCount>& senders, const KdsStrings& strings) {
    QStringList parts;
    for (const KitchenSenderCount& sender : senders) {
        // Reached only when a sixth sender exists, so exactly five senders get no mark. Appending
        // to the fifth text avoids an extra separator from the join.
        if (parts.size() == 5) {
            parts.back() += QStringLiteral(", …");
            break;
        }
        parts.append(strings.intakeSenderCount(sender.lastDay, sender.address));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

KdsIntakeStatement kdsIntakeStatement(const KdsSettingsWorkingCopy& copy, const KdsSettingsView& opened,
                                      const std::vector<KitchenSenderCount>& senders,
                                      const KdsStrings& strings) {
    KdsIntakeStatement statement;
    // An extra screen gets this one sentence; the senders are not looked at.
    if (copy.isClient()) {
        statement.takes = strings.intakeExtraScreen();
        return statement;
    }
    // Used only for its source switches; nothing is saved. The client case has already returned,
    // so the plan cannot stop early for a missing host.
    const KdsSettingsSavePlan plan = kdsSettingsSavePlan(copy, opened);
    statement.takes = plan.sourcePrinterEnabled ? strings.intakeTakesPrinter() : strings.intakeTakesVenquil();
    if (!plan.sourceVenquilEnabled)
        statement.drops = strings.intakeDropsVenquil();
    else if (!plan.sourcePrinterEnabled)
        statement.drops = strings.intakeDropsPrinter();
    std::vector<KitchenSenderCount> cutOff;
    std::vector<KitchenSenderCount> kept;
    for (const KitchenSenderCount& sender : senders) {
        // Each sender is judged by the kind of payload it sends: with ICRTouch chosen, printer
        // senders are kept and the others are cut off. The input order is preserved within both
        // lists, so it also decides which five are named.
        const bool taken =
            isPrinterPayload(sender.kind) ? plan.sourcePrinterEnabled : plan.sourceVenquilEnabled;
        (taken ? kept : cutOff).push_back(sender);
    }
    statement.cutsOff = !cutOff.empty();
    if (!cutOff.empty())
        statement.cutOff = strings.intakeCutOffSenders(kdsIntakeSenderList(cutOff, strings));
    if (!kept.empty())
        statement.kept = strings.intakeKeptSenders(kdsIntakeSenderList(kept, strings));
    return statement;
}

} // namespace venquil
