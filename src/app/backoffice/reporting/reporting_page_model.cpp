/*
 * Loads the sales figures of this device for a chosen period and turns them into display-ready
 * tiles and table sections. Every change of period, clock, day start, context or settings goes
 * through refresh(), which works out the bounds, starts an asynchronous load and lets its result
 * in only if no newer load or shown snapshot has replaced it. The chosen period lives in one
 * process-wide object rather than in the page model, so it outlasts a model. The free functions
 * hold no state of their own apart from that shared choice, and do all the formatting, so the
 * model just stores what they return.
 */
#include "app/backoffice/reporting/reporting_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/reporting/z_report_headless.h"
#include "core/database/app_database.h"
#include "core/use_cases/reporting/sales_dashboard_query.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QLocale>
#include <QVariantMap>

#include <cmath>
#include <utility>

namespace venquil {

namespace reporting_page_detail {

QVariantMap column(const QString& label, int flex) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("flex"), flex}};
}

// Cells carry no column name, their position alone ties them to the section's columns. Adding or
// moving a column therefore means changing the cells of each row in that section as well.
QVariantMap row(const QString& id, const QStringList& cells) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("cells"), cells}};
}

QVariantMap section(const QString& key, const QString& title, int height, const QVariantList& columns,
                    const QVariantList& rows) {
    return {{QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("height"), height},
            {QStringLiteral("columns"), columns},
            {QStringLiteral("rows"), rows}};
}

QVariantList amountColumns(const QString& first) {
    return {column(first, 2), column(QStringLiteral("Aantal"), 1), column(QStringLiteral("Excl."), 1),
            column(QStringLiteral("BTW"), 1), column(QStringLiteral("Incl."), 1)};
}

// Custom and any value outside the enum both end at the final return. Without a default label, a
// compiler with switch warnings on can point out a newly added preset here.
QString presetKey(SalesReportPeriodPreset preset) {
    switch (preset) {
    case SalesReportPeriodPreset::today:
        return QStringLiteral("today");
    case SalesReportPeriodPreset::yesterday:
        return QStringLiteral("yesterday");
    case SalesReportPeriodPreset::thisWeek:
        return QStringLiteral("thisWeek");
    case SalesReportPeriodPreset::thisMonth:
        return QStringLiteral("thisMonth");
    case SalesReportPeriodPreset::custom:
        break;
    }
    return QStringLiteral("custom");
}

// Result of one load: a snapshot on success, otherwise the error text. Test the snapshot to tell
// them apart, since a failure may come with an empty text.
struct Loaded {
    std::optional<SalesDashboardSnapshot> snapshot;
    QString error;
};

// Runs in two steps: first the booking ids, then the dashboard query on the database, and a
// failure in either ends the load with its message. The input is taken by value because the
// coroutine still fills and reads it after its caller has returned. deps is a plain pointer used
// again after the first wait, so it has to outlive that wait.
QCoro::Task<Loaded> loadSnapshot(PosShellDependencies* deps, SalesDashboardLoadInput input) {
    auto booking = asOutcome(boekIds(*deps));
    const TaskOutcome<BoekIds> boek = co_await booking;
    if (!boek)
        co_return Loaded{std::nullopt, boek.errorMessage()};
    input.boekLocationId = boek.value().locationId;
    input.boekTenantId = boek.value().tenantId;
    // The lambda takes its own copy of the input, ids included, so the query does not depend on
    // this coroutine's frame.
    auto loading =
        asOutcome(deps->database.run([input](AppDatabase& d) { return SalesDashboardQuery(d).load(input); }));
    const TaskOutcome<SalesDashboardSnapshot> loaded = co_await loading;
    if (!loaded)
        co_return Loaded{std::nullopt, loaded.errorMessage()};
    co_return Loaded{loaded.value(), QString()};
}

} // namespace reporting_page_detail

using namespace reporting_page_detail;

QString reportingPresetKey(SalesReportPeriodPreset preset) {
    return presetKey(preset);
}

// Always two decimals with a comma and no thousands separator: 1250 gives "12,50 €" and -1250
// gives "-12,50 €". Unlike closeoutEur, the sign of the currency comes after the amount.
QString reportingFormatEur(qint64 cents) {
    return QString::number(static_cast<double>(cents) / 100.0, 'f', 2)
               .replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" €");
}

// Whole quantities lose their decimals, so 3.0 becomes "3", while 2.5 keeps the shortest exact
// form "2.5", with a point. The finite test comes first because infinity equals its own truncation
// and must not reach the integer cast.
QString reportingFormatQty(double quantity) {
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

// Month names come from a fixed Dutch table, so the label does not follow the system language. 5
// March 14:07 local time reads "5 mrt 14:07": the day is unpadded, hour and minute have two
// digits.
QString reportingBoundaryTime(const QDateTime& time) {
    static const char* const months[] = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                         "jul", "aug", "sep", "okt", "nov", "dec"};
    // An invalid time has no month to look up; this return keeps the table index within 0 to 11.
    if (!time.isValid())
        return QString();
    const QDateTime local = time.toLocalTime();
    return QStringLiteral("%1 %2 %3:%4")
        .arg(local.date().day())
        .arg(QLatin1String(months[local.date().month() - 1]))
        .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QString reportingBoundaryText(const SalesReportPeriodBounds& bounds, int dagStartUur,
                              SalesReportPeriodPreset preset) {
    // No bounds yet (nothing loaded): no label rather than a made-up date.
    if (preset == SalesReportPeriodPreset::custom || !bounds.start.isValid() ||
        !bounds.endExclusive.isValid())
        return QString();
    // The end bound is exclusive, so the label shows the last minute that still counts. A period
    // ending on 6 March at 05:00 is shown as running until "6 mrt 04:59".
    QString text = reportingBoundaryTime(bounds.start) + QStringLiteral(" – ") +
                   reportingBoundaryTime(bounds.endExclusive.addSecs(-60));
    if (dagStartUur >= 1)
        text += QStringLiteral(" (+%1 uur verschuiving)").arg(dagStartUur);
    return text;
}

QString reportingIntroText() {
    return QStringLiteral("Verkoopinzicht op dit apparaat (scope: device) per gekozen periode. Afsluiten van "
                          "een kasperiode (X/Z) doe je op het scherm Kassa-afsluiting; dit dashboard wordt "
                          "nooit leeggemaakt.");
}

// The "custom" key is not accepted by choosePreset; that choice takes effect through
// chooseCustomRange, which needs dates.
QVariantList reportingChips() {
    QVariantList chips;
    for (const auto& [key, label] : {std::pair{"today", "Vandaag"}, std::pair{"yesterday", "Gisteren"},
                                     std::pair{"thisWeek", "Deze week"}, std::pair{"custom", "Periode…"}})
        chips.append(QVariantMap{{QStringLiteral("key"), QString::fromUtf8(key)},
                                 {QStringLiteral("label"), QString::fromUtf8(label)}});
    return chips;
}

// From 560 wide, five tiles share what is left after taking off 32: 560 gives (560 - 32) / 5 =
// 105.6. Below that each tile takes the full width.
double reportingTileWidth(double availableWidth) {
    return availableWidth >= 560 ? (availableWidth - 32) / 5 : availableWidth;
}

QVariantList reportingTiles(const SalesDashboardSnapshot& s) {
    auto tile = [](const QString& label, const QString& value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    QVariantList tiles{tile(QStringLiteral("Omzet incl. BTW"), reportingFormatEur(s.totals.omzetInclCents)),
                       tile(QStringLiteral("Omzet excl. BTW"), reportingFormatEur(s.totals.omzetExclCents)),
                       tile(QStringLiteral("BTW totaal"), reportingFormatEur(s.totals.omzetBtwCents)),
                       tile(QStringLiteral("Aantal bonnen"), QString::number(s.totals.aantalVerkopen)),
                       tile(QStringLiteral("Fooi"), reportingFormatEur(s.tipTotalCents))};
    // A rounding total of zero gets no tile, so the list has five or six entries. A negative total
    // does show.
    if (s.roundingTotalCents != 0)
        tiles.push_back(tile(QStringLiteral("Afronding (5 cent)"), reportingFormatEur(s.roundingTotalCents)));
    return tiles;
}

// Builds the tables in display order, reusing one rows list. Each finished section holds its own
// value of that list, so clearing it for the next table leaves earlier sections untouched. Revenue
// groups, tax rates, articles and payments appear even without rows, while the not-turnover and
// drawer tables are left out when they have nothing to show.
QVariantList reportingSections(const SalesDashboardSnapshot& s) {
    const auto eur = reportingFormatEur;
    QVariantList sections;
    QVariantList rows;
    for (const auto& g : s.revenueGroups)
        rows.push_back(row(g.revenueGroupId, {g.name, reportingFormatQty(g.quantity), eur(g.exclCents),
                                              eur(g.btwCents), eur(g.inclCents)}));
    sections.push_back(section(QStringLiteral("revenue-groups"), QStringLiteral("Omzet per omzetgroep"), 220,
                               amountColumns(QStringLiteral("Groep")), rows));
    rows.clear();
    for (const auto& t : s.taxRates)
        rows.push_back(
            row(t.taxRateId, {t.displayName + QStringLiteral(" (") + t.percentLabel + QLatin1Char(')'),
                              eur(t.grondslagExclCents), eur(t.btwCents), eur(t.totaalInclCents)}));
    sections.push_back(
        section(QStringLiteral("tax-rates"), QStringLiteral("BTW per tarief"), 220,
                {column(QStringLiteral("Tarief"), 2), column(QStringLiteral("Grondslag excl."), 1),
                 column(QStringLiteral("BTW"), 1), column(QStringLiteral("Totaal incl."), 1)},
                rows));
    rows.clear();
    for (const auto& a : s.verkochteArtikelen)
        rows.push_back(row(a.productKey, {a.name, reportingFormatQty(a.quantity), eur(a.exclCents),
                                          eur(a.btwCents), eur(a.inclCents)}));
    sections.push_back(section(QStringLiteral("articles"), QStringLiteral("Verkochte artikelen"), 280,
                               amountColumns(QStringLiteral("Artikel")), rows));
    // Gift cards and deposits are kept apart from turnover, and each gets a row only when its
    // amount is not zero.
    if (s.giftCardsIssuedCents != 0 || s.statiegeldCents != 0) {
        rows.clear();
        if (s.giftCardsIssuedCents != 0)
            rows.push_back(
                row(QStringLiteral("gift-cards-issued"),
                    {QStringLiteral("Kadobonnen verkocht (geen omzet)"), eur(s.giftCardsIssuedCents)}));
        if (s.statiegeldCents != 0)
            rows.push_back(
                row(QStringLiteral("deposit-total"),
                    {QStringLiteral("Statiegeld op de bonnen (geen omzet)"), eur(s.statiegeldCents)}));
        // Ties turnover to what the receipts add up to. With 10000 turnover, 250 deposit and 2500
        // in gift cards, this row shows 12750 cents as "127,50 €". A part that is zero has no row
        // of its own but does no harm in the sum.
        rows.push_back(row(QStringLiteral("receipts-total"),
                           {QStringLiteral("Omzet + statiegeld + kadobonnen"),
                            eur(s.statiegeldCents + s.totals.omzetInclCents + s.giftCardsIssuedCents)}));
        sections.push_back(
            section(QStringLiteral("not-turnover"), QStringLiteral("Niet in de omzet"), 200,
                    {column(QStringLiteral("Op de bonnen"), 2), column(QStringLiteral("Bedrag"), 1)}, rows));
    }
    rows.clear();
    for (const auto& p : s.betaalwijzen)
        rows.push_back(row(p.paymentMethodId, {p.name, eur(p.amountCents)}));
    sections.push_back(section(QStringLiteral("payments"), QStringLiteral("Betaalwijzen"), 200,
                               {column(QStringLiteral("Methode"), 2), column(QStringLiteral("Bedrag"), 1)},
                               rows));
    if (!s.ladesaldo.empty()) {
        rows.clear();
        for (const auto& d : s.ladesaldo)
            rows.push_back(row(d.drawerKey, {d.name, eur(d.balanceCents)}));
        sections.push_back(
            section(QStringLiteral("drawers"), QStringLiteral("Ladesaldo"), 200,
                    {column(QStringLiteral("Ladesaldo"), 2), column(QStringLiteral("Saldo"), 1)}, rows));
    }
    sections.push_back(
        section(QStringLiteral("change"), QStringLiteral("Wisselgeld"), 120,
                {column(QStringLiteral("Wisselgeld"), 2), column(QStringLiteral("Totaal"), 1)},
                {row(QStringLiteral("change-total"),
                     {QStringLiteral("Gegeven wisselgeld (uit kas)"), eur(s.changeTotalCents)})}));
    rows = {row(QStringLiteral("tip-total"),
                {QStringLiteral("Ontvangen fooi (niet-omzet)"), eur(s.tipTotalCents)})};
    if (s.roundingTotalCents != 0)
        rows.push_back(
            row(QStringLiteral("rounding-total"),
                {QStringLiteral("Afrondingsverschil 5 cent (niet-omzet)"), eur(s.roundingTotalCents)}));
    sections.push_back(section(QStringLiteral("tips"), QStringLiteral("Fooi"), 120,
                               {column(QStringLiteral("Fooi"), 2), column(QStringLiteral("Totaal"), 1)},
                               rows));
    return sections;
}

// One instance for the whole process, created at first use and shared by each page model. There is
// no locking around its fields, so keep its use on one thread. Changing it notifies nobody; the
// method that writes it must call refresh() itself.
ReportingChoice& reportingChoice() {
    static ReportingChoice choice;
    return choice;
}

ReportingPageModel::ReportingPageModel(QObject* parent) : QObject(parent) {}

QObject* ReportingPageModel::contextObject() const {
    return _context.data();
}

// An object of another type casts to null and clears the context, just as passing null does.
// Setting the current context again does nothing, not even a reload.
void ReportingPageModel::setContextObject(QObject* context) {
    auto* typed = qobject_cast<VenquilBackofficeContext*>(context);
    if (typed == _context)
        return;
    // Must happen before the new connection overwrites the handle, otherwise the previous
    // session's settings would go on triggering refreshes here.
    QObject::disconnect(_settingsWatch);
    _context = typed;
    if (_context && _context->session())
        _settingsWatch = connect(&_context->session()->settings(), &VenquilSettingsProviders::changed, this,
                                 [this] { refresh(); });
    Q_EMIT contextChanged();
    refresh();
}

// Pins the clock used to work out preset periods. An invalid time hands it back to the system
// clock, see currentTime().
void ReportingPageModel::setNow(const QDateTime& now) {
    _now = now;
    refresh();
}

// An hour set through setDagStartUur wins over the settings, and without either the day starts at
// 0. Once set, that hour also hides later changes of the setting.
int ReportingPageModel::dagStartUur() const {
    if (_dagStartUur)
        return *_dagStartUur;
    if (_context && _context->session())
        return _context->session()->settings().settings().reporting.dagStartUur;
    return 0;
}

void ReportingPageModel::setDagStartUur(int hour) {
    _dagStartUur = hour;
    refresh();
}

QString ReportingPageModel::preset() const {
    return presetKey(reportingChoice().preset);
}

QString ReportingPageModel::boundaryText() const {
    return reportingBoundaryText(_bounds, dagStartUur(), reportingChoice().preset);
}

QDateTime ReportingPageModel::currentTime() const {
    return _now.isValid() ? _now.toLocalTime() : QDateTime::currentDateTime();
}

// Any other key, including "custom" and "thisMonth", leaves the choice as it was and starts no
// load. Picking the current preset again does reload the figures.
void ReportingPageModel::choosePreset(const QString& preset) {
    SalesReportPeriodPreset chosen;
    if (preset == QLatin1String("today"))
        chosen = SalesReportPeriodPreset::today;
    else if (preset == QLatin1String("yesterday"))
        chosen = SalesReportPeriodPreset::yesterday;
    else if (preset == QLatin1String("thisWeek"))
        chosen = SalesReportPeriodPreset::thisWeek;
    else
        return;
    reportingChoice().preset = chosen;
    refresh();
}

// Converts to local time before taking the date, because the calendar day can differ: 4 March
// 23:30 UTC is already 5 March at UTC+1.
void ReportingPageModel::chooseCustomRange(const QDateTime& first, const QDateTime& last) {
    chooseCustomRange(first.toLocalTime().date(), last.toLocalTime().date());
}

// Accepts the two days in either order and includes both. Picking 7 and 5 March gives 5 March
// 00:00 up to, but not including, 8 March 00:00. These bounds run from midnight to midnight, the
// day start hour does not shift them. An invalid date leaves the earlier choice in place.
void ReportingPageModel::chooseCustomRange(const QDate& first, const QDate& last) {
    if (!first.isValid() || !last.isValid())
        return;
    const QDate from = std::min(first, last);
    const QDate to = std::max(first, last);
    reportingChoice().customRange = SalesReportPeriodBounds{
        QDateTime(from, QTime(0, 0), Qt::LocalTime), QDateTime(to.addDays(1), QTime(0, 0), Qt::LocalTime)};
    reportingChoice().preset = SalesReportPeriodPreset::custom;
    refresh();
}

void ReportingPageModel::showSnapshot(const SalesDashboardSnapshot& snapshot) {
    // Makes a load that is still running out of date, so its result cannot overwrite the figures
    // shown here.
    ++_generation;
    _loading = false;
    _error.clear();
    _tiles = reportingTiles(snapshot);
    _sections = reportingSections(snapshot);
    Q_EMIT changed();
}

// Recomputes the bounds first, so the period label is right even without a session and while the
// figures are still loading. A custom preset with no stored range also goes through fromPreset.
void ReportingPageModel::refresh() {
    const ReportingChoice& choice = reportingChoice();
    _bounds = choice.preset == SalesReportPeriodPreset::custom && choice.customRange
                  ? *choice.customRange
                  : SalesReportPeriodBounds::fromPreset(choice.preset, dagStartUur(), currentTime());
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session) {
        Q_EMIT changed();
        return;
    }
    PosShellDependencies* deps = &session->dependencies();
    SalesDashboardLoadInput input;
    input.bounds = _bounds;
    input.cashDrawerManagementEnabled = session->settings().settings().modules.cashManagementEnabled;
    input.deviceId = deps->deviceId;
    input.locationId = deps->locationId;
    input.tenantId = deps->tenantId;
    input.dagStartUur = dagStartUur();
    // Each load remembers its own number, and a later refresh raises the counter. With loads 4 and
    // 5 both running, the result of 4 is dropped whenever it arrives, even after 5.
    const quint64 generation = ++_generation;
    _loading = true;
    _error.clear();
    Q_EMIT changed();
    QPointer<ReportingPageModel> self(this);
    // The lambda captures nothing on purpose: it is a temporary, and captures would be gone once
    // the coroutine resumes. Parameters are kept in the coroutine frame instead. The QPointer
    // turns null if the page model is destroyed during the wait.
    [](QPointer<ReportingPageModel> self, quint64 generation, QCoro::Task<Loaded> task) -> QCoro::Task<void> {
        const Loaded loaded = co_await std::move(task);
        // The null test has to come before the generation is read. An outdated load also leaves
        // the loading flag alone, since that belongs to whichever load or snapshot came after it.
        if (!self || self->_generation != generation)
            co_return;
        self->_loading = false;
        if (loaded.snapshot) {
            self->_tiles = reportingTiles(*loaded.snapshot);
            self->_sections = reportingSections(*loaded.snapshot);
        } else {
            // On failure the tiles and sections of the last success stay in place beside the error
            // text.
            self->_error = QStringLiteral("Kon rapportage niet laden: ") + loaded.error;
        }
        Q_EMIT self->changed();
    }(self, generation, loadSnapshot(deps, input));
}

} // namespace venquil
