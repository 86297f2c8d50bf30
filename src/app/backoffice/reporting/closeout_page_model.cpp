/*
 * Turns the sales figures of this register or of the whole location into display maps, and runs X
 * reports, Z reports and the location-wide Z from the closeout page. Both sources are first
 * brought into one CloseoutWeergave, which closeoutPanelMap renders. The page model starts its
 * work as unawaited coroutines that hold a QPointer to it; reloadable figures also carry a
 * generation number, so a superseded reply is dropped. A Z passes from runReport, through the cash
 * count when cash management is on, to startZ and handleReportResult, with _busy set along the
 * way.
 */
#include "app/backoffice/reporting/closeout_page_model.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/reporting/reporting_page_model.h"
#include "app/controls/input/pos_form_text_controller.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/reporting/closeout_runs.h"
#include "app/reporting/locatie_overzicht_bron.h"
#include "app/reporting/location_closeout_z_coordinator.h"
#include "app/reporting/queue_report_email.h"
#include "app/reporting/z_report_headless.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/money/euro_bedragen.h"
#include "core/hub/hub_state_records.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "core/use_cases/report_commands/report_commands.h"
#include "core/use_cases/reporting/sales_dashboard_query.h"
#include "core/use_cases/reports/locatie_rapport_print.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/printing/print_event_publisher.h"
#include "services/printing/report_print_outcome_watcher.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace venquil {

namespace closeout_page_detail {

// Formats without a thousands separator: 123456 becomes "1234,56" and -5 becomes "-0,05". Only the
// decimal point has to be replaced, because QString::number ignores the locale.
QString comma(qint64 cents) {
    return QString::number(static_cast<double>(cents) / 100.0, 'f', 2)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

QString bonnen(qint64 count) {
    return count == 1 ? QStringLiteral("1 bon") : QString::number(count) + QStringLiteral(" bonnen");
}

// Whole quantities lose their decimals: 3.0 gives "3" and 0.75 gives "0,75". The finite check has
// to come first, since infinity equals its own truncation and converting it to an integer is
// undefined.
QString aantal(double quantity) {
    if (std::isfinite(quantity) && quantity == std::trunc(quantity))
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QVariantMap regel(const QString& name, const QString& amount, bool bold = false, const QString& key = {}) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("bold"), bold},
            {QStringLiteral("key"), key}};
}

QVariantMap tile(const QString& label, const QString& value) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Below: the Z footnote, waiting at most 2 s.
QCoro::Task<std::optional<QString>> footnoteWithin2s(PosShellDependencies* deps,
                                                     LocatieOverzichtLaadInvoer invoer);

} // namespace closeout_page_detail

using namespace closeout_page_detail;

// A single "pos" channel would merely repeat the totals, so the split is left out. One channel of
// another kind is shown, because the totals do not tell where those sales came from.
bool CloseoutWeergave::toonKanalen() const {
    return kanalen.size() > 1 || (kanalen.size() == 1 && kanalen.front().channel != QLatin1String("pos"));
}

QString closeoutEur(qint64 cents) {
    return QStringLiteral("€ ") + comma(cents);
}

// A missing and an invalid time both read "nooit". The time is printed in the time zone it
// carries, without conversion, so callers that want local time convert it beforehand.
QString closeoutTijd(const std::optional<QDateTime>& time) {
    if (!time || !time->isValid())
        return QStringLiteral("nooit");
    return time->toString(QStringLiteral("dd-MM HH:mm"));
}

// Unreachable registers take precedence: if there are any, the silent ones are not mentioned. The
// text assumes that one of the two lists is filled; with both empty it would speak of 0 registers.
// closeoutPanelMap therefore calls this only when mogelijkOnvolledig is set.
QString closeoutWaarschuwing(const CloseoutWeergave& weergave) {
    if (!weergave.onbereikbareKassas.empty()) {
        const auto n = static_cast<qint64>(weergave.onbereikbareKassas.size());
        return QStringLiteral("Er ") +
               (n == 1 ? QStringLiteral("is 1 kassa")
                       : QStringLiteral("zijn ") + QString::number(n) + QStringLiteral(" kassa’s")) +
               QStringLiteral(
                   " niet bereikbaar. Wat daar sinds het laatste contact is verkocht, staat nog op het "
                   "apparaat en ontbreekt hieronder.");
    }
    const auto n = static_cast<qint64>(weergave.stilleKassas.size());
    if (n == 1)
        return QStringLiteral(
            "Eén kassa heeft in deze periode niets gemeld. Staat die uit of zonder verbinding, "
            "dan mist zijn omzet in dit totaal.");
    return QString::number(n) +
           QStringLiteral(
               " kassa’s hebben in deze periode niets gemeld. Staan die uit of zonder verbinding, dan "
               "mist hun omzet in dit totaal.");
}

// The order of the tests decides the outcome. Another register that is unreachable but was seen
// before raises the alarm even with 12 sales in the period, because later sales may still be on
// it. After that, any register with sales is reported without alarm. Without sales, this register
// stays quiet and another one raises the alarm.
CloseoutKassaStatus closeoutKassaStatus(const KassaBijdrage& kassa, bool vanHoofdkassa) {
    if (!kassa.isDitApparaat && !kassa.reachable && kassa.lastSeenAt)
        return {QStringLiteral("NIET BEREIKBAAR — laatst gezien ") + closeoutTijd(kassa.lastSeenAt) +
                    QStringLiteral(". Verkopen sindsdien staan nog op het apparaat."),
                true};
    // Sales are known but no contact was ever recorded, so reachability says nothing here. The
    // register is listed with its figures and a note on where it does not report separately,
    // without alarm.
    if (!kassa.isDitApparaat && !kassa.lastSeenAt && kassa.transactionCount != 0)
        return {bonnen(kassa.transactionCount) + QStringLiteral(" · laatste ") +
                    closeoutTijd(kassa.lastSaleInPeriodAt) +
                    QStringLiteral(" · meldt zich niet apart bij de ") +
                    (vanHoofdkassa ? QStringLiteral("hoofdkassa") : QStringLiteral("portal")),
                false};
    if (kassa.transactionCount != 0)
        return {bonnen(kassa.transactionCount) + QStringLiteral(" · laatste ") +
                    closeoutTijd(kassa.lastSaleInPeriodAt),
                false};
    // This register's own figures are complete: no sale since the period began (right after a Z, say) is
    // nothing to warn about. Only another register that sent nothing may be missing sales.
    if (kassa.isDitApparaat)
        return {QStringLiteral("geen verkopen in deze periode — laatste verkoop: ") +
                    closeoutTijd(kassa.lastSaleEverAt),
                false};
    return {QStringLiteral("niets gemeld — laatste verkoop ooit: ") + closeoutTijd(kassa.lastSaleEverAt),
            true};
}

// Builds the view of a single register, with that register as its one device. The fields about
// completeness, source and time of generation are left at their defaults. Deposits and gift cards
// are not copied either; closeoutOpenPeriodExtras lists them in sections of their own.
CloseoutWeergave closeoutWeergaveUitSnapshot(const SalesDashboardSnapshot& s,
                                             const std::optional<QString>& deviceLabel) {
    CloseoutWeergave w;
    w.grossCents = s.totals.omzetInclCents;
    w.netCents = s.totals.omzetExclCents;
    w.taxCents = s.totals.omzetBtwCents;
    w.transactionCount = s.totals.aantalVerkopen;
    w.tipCents = s.tipTotalCents;
    w.roundingCents = s.roundingTotalCents;
    w.changeCents = s.changeTotalCents;
    for (const SalesDashboardPaymentRow& row : s.betaalwijzen)
        w.paymentMethods.push_back({row.amountCents, row.name});
    // The rows are filled by position: tax amount, taxable base, name. Swapping the two amounts
    // would still compile but would print the tax as the base.
    for (const SalesDashboardTaxRow& row : s.taxRates)
        w.taxes.push_back({row.btwCents, row.grondslagExclCents, row.displayName});
    KassaBijdrage own;
    // A missing label and one of only spaces both fall back to "Deze kassa".
    const QString label = deviceLabel ? deviceLabel->trimmed() : QString();
    own.label = label.isEmpty() ? QStringLiteral("Deze kassa") : label;
    own.transactionCount = s.totals.aantalVerkopen;
    own.grossCents = s.totals.omzetInclCents;
    // Converted here because closeoutTijd prints a time as it comes.
    if (s.lastSaleAt)
        own.lastSaleInPeriodAt = s.lastSaleAt->toLocalTime();
    if (s.lastSaleEverAt)
        own.lastSaleEverAt = s.lastSaleEverAt->toLocalTime();
    // Being marked as this device keeps the register out of the contact tests in
    // closeoutKassaStatus, so it gets no alarm for an empty period.
    own.reachable = true;
    own.isDitApparaat = true;
    w.devices.push_back(own);
    for (const SalesDashboardChannelRow& row : s.perKanaal) {
        // The two empty lists at the end are the payment methods and articles, filled by the loops
        // that follow.
        CloseoutKanaal kanaal{row.channel, row.name, row.aantalVerkopen, row.inclCents, {}, {}};
        for (const SalesDashboardPaymentRow& payment : row.betaalwijzen)
            kanaal.betaalwijzen.push_back({payment.amountCents, payment.name});
        for (const SalesDashboardProductRow& product : row.artikelen)
            kanaal.artikelen.push_back({product.quantity, product.inclCents, product.name});
        w.kanalen.push_back(std::move(kanaal));
    }
    return w;
}

// Renders both the open period of this register and the location overview. Every key is set on
// each call; an empty string or list stands for a part that has nothing to show, so the view needs
// no test for missing keys.
QVariantMap closeoutPanelMap(const CloseoutWeergave& w) {
    QVariantMap panel;
    // The text is built only when the figures may be incomplete, which is the condition
    // closeoutWaarschuwing relies on.
    panel[QStringLiteral("warning")] = w.mogelijkOnvolledig ? closeoutWaarschuwing(w) : QString();
    QVariantList tiles{tile(QStringLiteral("Omzet incl. BTW"), closeoutEur(w.grossCents)),
                       tile(QStringLiteral("Omzet excl. BTW"), closeoutEur(w.netCents)),
                       tile(QStringLiteral("BTW totaal"), closeoutEur(w.taxCents)),
                       tile(QStringLiteral("Aantal bonnen"), QString::number(w.transactionCount)),
                       tile(QStringLiteral("Fooi"), closeoutEur(w.tipCents))};
    if (w.roundingCents != 0)
        tiles.push_back(tile(QStringLiteral("Afronding (5 cent)"), closeoutEur(w.roundingCents)));
    panel[QStringLiteral("tiles")] = tiles;
    QVariantList devices;
    for (const KassaBijdrage& kassa : w.devices) {
        const CloseoutKassaStatus status = closeoutKassaStatus(kassa, w.vanHoofdkassa);
        devices.push_back(
            QVariantMap{{QStringLiteral("label"),
                         kassa.isDitApparaat ? kassa.label + QStringLiteral(" (deze kassa)") : kassa.label},
                        {QStringLiteral("bold"), kassa.isDitApparaat},
                        {QStringLiteral("status"), status.text},
                        {QStringLiteral("alarm"), status.alarm},
                        {QStringLiteral("amount"), closeoutEur(kassa.grossCents)}});
    }
    panel[QStringLiteral("devices")] = devices;
    QVariantList payments;
    for (const LocatieBetaalwijze& row : w.paymentMethods)
        payments.push_back(regel(row.naam, closeoutEur(row.bedragCents)));
    panel[QStringLiteral("paymentMethods")] = payments;
    // Change is shown as a deduction from the payments, so without payment rows there is no line.
    // 250 cents gives a minus sign followed by "€ 2,50"; the sign is added here and the amount
    // itself is expected to be positive.
    panel[QStringLiteral("changeLine")] = !w.paymentMethods.empty() && w.changeCents != 0
                                              ? QStringLiteral("\u2212 ") + closeoutEur(w.changeCents)
                                              : QString();
    QVariantList channels;
    // When the split is not worth showing, the list stays empty but the key is still set.
    if (w.toonKanalen()) {
        for (const CloseoutKanaal& kanaal : w.kanalen) {
            QVariantList rows;
            for (const LocatieBetaalwijze& row : kanaal.betaalwijzen)
                rows.push_back(regel(row.naam, closeoutEur(row.bedragCents)));
            QVariantList articles;
            for (const CloseoutKanaal::Artikel& artikel : kanaal.artikelen)
                articles.push_back(regel(aantal(artikel.aantal) + QStringLiteral("× ") + artikel.naam,
                                         closeoutEur(artikel.bedragCents)));
            channels.push_back(QVariantMap{{QStringLiteral("channel"), kanaal.channel},
                                           {QStringLiteral("title"), kanaal.name + QStringLiteral(" · ") +
                                                                         bonnen(kanaal.aantalVerkopen)},
                                           {QStringLiteral("amount"), closeoutEur(kanaal.inclCents)},
                                           {QStringLiteral("payments"), rows},
                                           {QStringLiteral("articles"), articles}});
        }
    }
    panel[QStringLiteral("channels")] = channels;
    QVariantList taxes;
    // A rate named "9%" with a base of 10000 and 900 tax becomes "9% over € 100,00" with the
    // amount "€ 9,00".
    for (const LocatieBtwTarief& row : w.taxes)
        taxes.push_back(regel(row.naam + QStringLiteral(" over € ") + comma(row.grondslagCents),
                              closeoutEur(row.btwCents)));
    panel[QStringLiteral("taxes")] = taxes;
    panel[QStringLiteral("statiegeld")] = w.statiegeldCents != 0 ? closeoutEur(w.statiegeldCents) : QString();
    panel[QStringLiteral("kadobonnen")] =
        w.giftCardsIssuedCents != 0 ? closeoutEur(w.giftCardsIssuedCents) : QString();
    QString generated;
    // Without a generation time, as for this register's own snapshot, the line stays empty.
    // Otherwise it also names the source: the main register or the online overview.
    if (w.generatedAt)
        generated = (w.vanHoofdkassa ? QStringLiteral("Hoofdkassa, bijgewerkt ")
                                     : QStringLiteral("Online opgehaald ")) +
                    closeoutTijd(w.generatedAt);
    panel[QStringLiteral("generatedLine")] = generated;
    return panel;
}

// Lists figures that belong to this register but do not appear in closeoutPanelMap's totals. A
// section is added only when it has something to show, so a quiet period yields an empty list.
QVariantList closeoutOpenPeriodExtras(const SalesDashboardSnapshot& s) {
    QVariantList sections;
    auto section = [&sections](const QString& key, const QString& title, const QVariantList& rows) {
        sections.push_back(QVariantMap{
            {QStringLiteral("key"), key}, {QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}});
    };
    if (!s.ladesaldo.empty()) {
        QVariantList rows;
        for (const SalesDashboardDrawerBalanceRow& row : s.ladesaldo)
            rows.push_back(regel(row.name, reportingFormatEur(row.balanceCents)));
        section(QStringLiteral("closeout-ladesaldo"), QStringLiteral("Ladesaldo (deze kassa)"), rows);
    }
    if (!s.debiteurenontvangsten.empty()) {
        QVariantList rows;
        // The number of payments is added only when it differs from one: three payments under one
        // name read "name (3×)".
        for (const SalesDashboardInvoicePaymentRow& row : s.debiteurenontvangsten)
            rows.push_back(regel(row.count == 1 ? row.name
                                                : row.name + QStringLiteral(" (") +
                                                      QString::number(row.count) + QStringLiteral("×)"),
                                 reportingFormatEur(row.amountCents)));
        // A total under a single row would repeat that row's amount, so it appears from two rows
        // on, in bold.
        if (s.debiteurenontvangsten.size() >= 2)
            rows.push_back(regel(QStringLiteral("Totaal ontvangen"),
                                 reportingFormatEur(s.invoicePaymentsTotalCents()), true));
        section(QStringLiteral("closeout-debiteurenontvangsten"),
                QStringLiteral("Debiteurenontvangsten (geen omzet)"), rows);
    }
    if (s.giftCardsIssuedCents > 0)
        section(QStringLiteral("closeout-kadobonnen-kassa"), QStringLiteral("Kadobonnen (deze kassa)"),
                {regel(QStringLiteral("Verkocht (geen omzet)"), reportingFormatEur(s.giftCardsIssuedCents))});
    // The test is for non-zero rather than positive, so a negative deposit sum is listed as well,
    // unlike the gift cards above.
    if (s.statiegeldCents != 0)
        section(QStringLiteral("closeout-statiegeld-kassa"), QStringLiteral("Statiegeld (deze kassa)"),
                {regel(QStringLiteral("Op de bonnen (geen omzet)"), reportingFormatEur(s.statiegeldCents))});
    return sections;
}

// A start hour below 1 means the day begins at midnight and needs no mention. Hour 6 gives " · Dag
// start: 06:00 (+6 uur)": the hour is padded to two digits for the clock time but not for the
// offset.
QString closeoutDagStartSuffix(int dagStartUur) {
    if (dagStartUur < 1)
        return {};
    return QStringLiteral(" · Dag start: %1:00 (+%2 uur)")
        .arg(dagStartUur, 2, 10, QLatin1Char('0'))
        .arg(dagStartUur);
}

// No last Z means that none was ever made, so the period runs from the first sale. Callers must
// first know that the last Z has been loaded; periodLabel checks this with _lastZKnown.
QString closeoutPeriodLine(const std::optional<QDateTime>& lastZClose, int dagStartUur) {
    const QString from = lastZClose ? lastZClose->toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"))
                                    : QStringLiteral("de eerste verkoop");
    return QStringLiteral("Huidige periode: vanaf ") + from + QStringLiteral(" tot nu") +
           closeoutDagStartSuffix(dagStartUur);
}

// Zero and negative amounts give an empty text, so an input field filled from this never shows
// "0,00" or a minus sign. 5000 gives "50,00", without a euro sign because the text goes into an
// input field.
QString closeoutCentenNaarEuroTekst(qint64 cents) {
    return cents > 0 ? comma(cents) : QString();
}

// ---- cash count ----

CloseoutCashCount::CloseoutCashCount(QObject* parent)
    : QObject(parent), _counted(new PosTextController(this)), _safe(new PosTextController(this)),
      _retained(new PosTextController(this)) {}

// Starts a fresh count, so amounts of an earlier attempt do not carry over. The signal comes last,
// when the expected amount, the required flag and the three fields already belong together.
void CloseoutCashCount::reset(qint64 expectedCents, bool cashCountRequired) {
    _expectedCents = expectedCents;
    _required = cashCountRequired;
    _counted->setText({});
    _safe->setText({});
    _retained->setText({});
    Q_EMIT changed();
}

QObject* CloseoutCashCount::countedObject() const {
    return _counted;
}
QObject* CloseoutCashCount::safeObject() const {
    return _safe;
}
QObject* CloseoutCashCount::retainedObject() const {
    return _retained;
}

// An empty field means not counted yet, which is different from a counted amount of 0. The
// variance, the mismatch text and the confirm button all depend on that difference; spaces alone
// count as empty.
bool CloseoutCashCount::countedEmpty() const {
    return _counted->text().trimmed().isEmpty();
}
qint64 CloseoutCashCount::countedCents() const {
    return euroTekstNaarCenten(_counted->text());
}
qint64 CloseoutCashCount::safeCents() const {
    return euroTekstNaarCenten(_safe->text());
}
qint64 CloseoutCashCount::retainedCents() const {
    return euroTekstNaarCenten(_retained->text());
}

QString CloseoutCashCount::expectedLine() const {
    return QStringLiteral("Volgens de kassa hoort er ") + formatteerEuroUitCenten(_expectedCents) +
           QStringLiteral(" in de la.");
}

// The smaller amount is subtracted from the larger, so the figure is positive and the wording
// carries the direction. With 10000 expected and 9500 counted this reports a shortage of 500
// cents.
QString CloseoutCashCount::varianceText() const {
    if (countedEmpty())
        return {};
    const qint64 counted = countedCents();
    if (counted == _expectedCents)
        return QStringLiteral("De telling klopt met de kassa.");
    if (counted < _expectedCents)
        return QStringLiteral("Kastekort: ") + formatteerEuroUitCenten(_expectedCents - counted);
    return QStringLiteral("Kasoverschot: ") + formatteerEuroUitCenten(counted - _expectedCents);
}

// Stays quiet until something has been counted; otherwise an untouched form would start out with
// an alarm.
bool CloseoutCashCount::varianceAlarm() const {
    return !countedEmpty() && countedCents() != _expectedCents;
}

// Uses the same sum as confirmEnabled, so once a count is entered this text appears exactly when
// confirming is blocked. With 10000 counted, 8000 to the safe and 1500 retained, it names the 9500
// that the two add up to.
QString CloseoutCashCount::mismatchText() const {
    if (countedEmpty() || safeCents() + retainedCents() == countedCents())
        return {};
    return QStringLiteral("Kluis en wisselgeld moeten samen het getelde bedrag zijn; nu is dat ") +
           formatteerEuroUitCenten(safeCents() + retainedCents()) + QStringLiteral(".");
}

// A difference with the expected amount does not block the Z; it only has to be visible. What must
// hold is that safe and retained together equal the counted amount.
bool CloseoutCashCount::confirmEnabled() const {
    return !countedEmpty() && safeCents() + retainedCents() == countedCents();
}

// The label follows what skipCashCount does: with a required count it abandons the Z, otherwise
// the Z goes ahead without a count.
QString CloseoutCashCount::cancelLabel() const {
    return _required ? QStringLiteral("Annuleren") : QStringLiteral("Overslaan");
}

// With 25000 counted and 20000 to the safe the remainder field becomes "50,00". When the safe
// amount equals or exceeds the count the field is emptied. No signal is sent from here; the edit
// handlers that call this send it.
void CloseoutCashCount::herberekenRestant() {
    _retained->setText(closeoutCentenNaarEuroTekst(countedCents() - safeCents()));
}

// A remainder that is already filled in is left alone, so an amount the user typed there is not
// overwritten by a change of the count.
void CloseoutCashCount::countedEdited() {
    if (_retained->text().trimmed().isEmpty())
        herberekenRestant();
    Q_EMIT changed();
}

// Here the remainder is recalculated in all cases, replacing what was typed: the safe amount is
// taken as the decision and the change fund as what is left.
void CloseoutCashCount::safeEdited() {
    herberekenRestant();
    Q_EMIT changed();
}

// A remainder typed by hand is kept as it is; mismatchText then shows whether the sum still fits.
void CloseoutCashCount::retainedEdited() {
    Q_EMIT changed();
}

// ---- page ----

namespace closeout_page_detail {

// The result of loadOpenPeriod. A missing snapshot means the load failed, with the reason in
// `error`. A missing lastZ next to a snapshot means no Z was ever made, so it must not be read as
// a failure.
struct OpenPeriod {
    std::optional<QDateTime> lastZ;
    std::optional<SalesDashboardSnapshot> snapshot;
    QString error;
};

// Runs three dependent steps: the last Z, the booking ids, then the sales query. The last Z comes
// first because it sets where the period starts. A failed step ends the load with its message, and
// no query runs on incomplete input.
QCoro::Task<OpenPeriod> loadOpenPeriod(PosShellDependencies* deps, bool cashManagement) {
    OpenPeriod period;
    auto lastZ = asOutcome(loadLastZClose(*deps));
    const TaskOutcome<std::optional<QDateTime>> last = co_await lastZ;
    if (!last) {
        period.error = last.errorMessage();
        co_return period;
    }
    period.lastZ = last.value();
    auto booking = asOutcome(boekIds(*deps));
    const TaskOutcome<BoekIds> boek = co_await booking;
    if (!boek) {
        period.error = boek.errorMessage();
        co_return period;
    }
    SalesDashboardLoadInput input;
    // Without a last Z the bounds are still made; openPeriodBounds receives the empty value.
    input.bounds = openPeriodBounds(period.lastZ);
    input.cashDrawerManagementEnabled = cashManagement;
    input.deviceId = deps->deviceId;
    input.locationId = deps->locationId;
    input.tenantId = deps->tenantId;
    input.boekLocationId = boek.value().locationId;
    input.boekTenantId = boek.value().tenantId;
    auto loading =
        asOutcome(deps->database.run([input](AppDatabase& d) { return SalesDashboardQuery(d).load(input); }));
    const TaskOutcome<SalesDashboardSnapshot> loaded = co_await loading;
    if (!loaded)
        period.error = loaded.errorMessage();
    else
        period.snapshot = loaded.value();
    co_return period;
}

// The hub of this device when it runs one, and whether its location counters may restart: only when the
// hub lists no registered device besides this one.
struct OwnHub {
    // Empty unless this device runs a complete hub; startZ then passes no counters to the Z
    // report.
    std::optional<ZReportHubCounters> counters;
    bool resetCounters = false;
};

// Server, store and database must all be present before the counters are handed out. If the device
// list cannot be read, the counters are still returned but resetCounters stays false: when it is
// unknown whether other registers share them, they are not restarted.
QCoro::Task<OwnHub> ownHub(PosShellDependencies* deps) {
    OwnHub hub;
    HubNetworkRuntimeNotifier* notifier = deps->hubNetworkRuntime.get();
    HubNetworkRuntime* runtime = notifier ? notifier->runtime() : nullptr;
    if (!runtime || !runtime->hubServer() || !runtime->hubStore() || !runtime->hubDatabase())
        co_return hub;
    hub.counters = ZReportHubCounters{runtime->hubDatabase(), runtime->hubStore()};
    auto listing = asOutcome(notifier->hubRegisteredDevices());
    const TaskOutcome<std::vector<HubRegisteredDevice>> devices = co_await listing;
    if (!devices)
        co_return hub;
    const QString own = deps->deviceId;
    // An empty list also gives true, since none_of over nothing holds. One device with another id
    // is enough to keep the counters running.
    hub.resetCounters =
        std::none_of(devices.value().begin(), devices.value().end(),
                     [&own](const HubRegisteredDevice& device) { return device.deviceId != own; });
    co_return hub;
}

} // namespace closeout_page_detail

KassaAfsluitingPageModel::KassaAfsluitingPageModel(QObject* parent)
    : QObject(parent), _cashCount(new CloseoutCashCount(this)) {}

KassaAfsluitingPageModel::~KassaAfsluitingPageModel() {
    *_alive = false;
}

QObject* KassaAfsluitingPageModel::contextObject() const {
    return _context.data();
}

QObject* KassaAfsluitingPageModel::cashCountObject() const {
    return _cashCount;
}

// Rebinds the page to another context. The old connections are cut before the new ones are made,
// so a previous session no longer triggers updates here. The reloads at the end raise the
// generation numbers, which makes replies still under way for the old context void.
void KassaAfsluitingPageModel::setContextObject(QObject* context) {
    // An object of another type gives null, just as null does, and so clears the context.
    auto* typed = qobject_cast<VenquilBackofficeContext*>(context);
    if (typed == _context)
        return;
    QObject::disconnect(_settingsWatch);
    _context = typed;
    if (_context && _context->session())
        _settingsWatch =
            connect(&_context->session()->settings(), &VenquilSettingsProviders::changed, this, [this] {
                // Permissions, the start of the day and cash management are read from the settings
                // whenever they are asked for, so a settings change affects both the page and the
                // location Z part.
                Q_EMIT changed();
                Q_EMIT locationZChanged();
            });
    QObject::disconnect(_coordinatorWatch);
    // coordinator() looks it up through _context, so this has to come after the new context is
    // assigned.
    if (LocationCloseoutZCoordinator* c = coordinator())
        _coordinatorWatch = connect(c, &LocationCloseoutZCoordinator::stateChanged, this, [this] {
            Q_EMIT locationZChanged();
            // The number of other registers is counted again on every step of a location Z,
            // because locationZMode and the card text depend on it.
            refreshRegistered();
        });
    Q_EMIT contextChanged();
    refreshOpenPeriod();
    refreshJournal(false);
    refreshJournal(true);
}

QString KassaAfsluitingPageModel::periodLabel() const {
    if (allRegisters())
        return QStringLiteral("Alle kassa’s · ") +
               closeoutPeriodeNaam(_filiaalPreset,
                                   _context->session()->settings().settings().reporting.dagStartUur);
    // The optional _lastZClose cannot tell "not loaded yet" from "no Z ever made". This flag makes
    // the distinction and keeps the label from claiming a period since the first sale during a
    // load.
    if (!_lastZKnown)
        return QStringLiteral("Huidige periode laden…");
    const int dagStartUur = _context && _context->session()
                                ? _context->session()->settings().settings().reporting.dagStartUur
                                : 0;
    return closeoutPeriodLine(_lastZClose, dagStartUur);
}

// Without a context or session the answer is no. runReport asks again when it starts, so a
// permission withdrawn after the button was drawn still counts.
bool KassaAfsluitingPageModel::canRunX() const {
    return _context && _context->session() &&
           _context->session()->settings().canAccess(VenquilPermission::runXReport);
}

bool KassaAfsluitingPageModel::canRunZ() const {
    return _context && _context->session() &&
           _context->session()->settings().canAccess(VenquilPermission::runZReport);
}

double KassaAfsluitingPageModel::tileWidth(double availableWidth) const {
    return reportingTileWidth(availableWidth);
}

// Turns a journal into texts and tones for the view. An error is reported next to the rows rather
// than instead of them, since a failed reload leaves the earlier rows in place.
QVariantMap KassaAfsluitingPageModel::journalMap(const CloseoutJournalState& state) {
    QVariantList rows;
    for (const ReportingThermalPrintJournalRow& row : state.rows) {
        rows.push_back(QVariantMap{
            {QStringLiteral("documentId"), row.documentId},
            {QStringLiteral("kindLabel"), row.kindLabel},
            {QStringLiteral("statusLabel"), printJournalStatusLabel(row.status)},
            {QStringLiteral("statusTone"), printJournalStatusTone(row.status)},
            {QStringLiteral("failed"), row.status == QLatin1String("failed")},
            {QStringLiteral("created"),
             QStringLiteral("Aangemaakt: ") + printJournalCreatedText(row.createdAt)},
            {QStringLiteral("attempts"), QStringLiteral("Pogingen: ") + QString::number(row.attempts)},
            {QStringLiteral("friendlyError"), row.friendlyError.value_or(QString())}});
    }
    // The spinner shows on the first load only; a reload keeps the previous list.
    return {{QStringLiteral("loading"), state.loading && !state.loaded},
            {QStringLiteral("error"),
             state.error.isEmpty() ? QString() : QStringLiteral("Kon journaal niet laden: ") + state.error},
            {QStringLiteral("rows"), rows}};
}

// Without a context there is nowhere to show the message, so it is dropped.
void KassaAfsluitingPageModel::snack(const QString& text, int durationMs, const QString& kind) {
    if (_context)
        _context->showSnack(text, durationMs, kind);
}

// Shows a given snapshot without loading anything. Raising the generation makes a load that is
// still running discard its reply, which would otherwise replace this snapshot. No device label is
// passed, so the register appears as "Deze kassa".
void KassaAfsluitingPageModel::showSnapshot(const SalesDashboardSnapshot& snapshot) {
    ++_generation;
    _loading = false;
    _error.clear();
    _lastZKnown = true;
    _panel = closeoutPanelMap(closeoutWeergaveUitSnapshot(snapshot, std::nullopt));
    _extras = closeoutOpenPeriodExtras(snapshot);
    Q_EMIT changed();
}

// Loads the figures since the last Z and shows them when they arrive. The previous panel stays in
// place during the load; only the flags and the error are reset. A second call does not stop the
// first one, but makes its reply worthless through the generation number.
void KassaAfsluitingPageModel::refreshOpenPeriod() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session) {
        Q_EMIT changed();
        return;
    }
    PosShellDependencies* deps = &session->dependencies();
    const bool cashManagement = session->settings().settings().modules.cashManagementEnabled;
    const quint64 generation = ++_generation;
    _loading = true;
    _lastZKnown = false;
    _error.clear();
    Q_EMIT changed();
    // The lambda captures nothing and gets everything as parameters. Parameters are copied into
    // the coroutine frame, whereas captures live in the lambda object, which is gone after this
    // statement while the coroutine is still waiting.
    [](QPointer<KassaAfsluitingPageModel> self, quint64 generation, PosShellDependencies* deps,
       QCoro::Task<OpenPeriod> task) -> QCoro::Task<void> {
        const OpenPeriod period = co_await std::move(task);
        // The page may have been destroyed or a newer load started during the wait. The null test
        // must come first, because the generation is read through the same pointer.
        if (!self || self->_generation != generation)
            co_return;
        self->_loading = false;
        // Last Z, panel and extras are replaced together, so they always describe the same load.
        // After a failure the old panel remains, with an error beside it.
        if (period.snapshot) {
            self->_lastZClose = period.lastZ;
            self->_lastZKnown = true;
            self->_panel = closeoutPanelMap(closeoutWeergaveUitSnapshot(*period.snapshot, deps->deviceLabel));
            self->_extras = closeoutOpenPeriodExtras(*period.snapshot);
        } else {
            self->_error = QStringLiteral("Kon open periode niet laden: ") + period.error;
        }
        Q_EMIT self->changed();
    }(this, generation, deps, loadOpenPeriod(deps, cashManagement));
}

void KassaAfsluitingPageModel::refreshReportJournal() {
    refreshJournal(false);
}

void KassaAfsluitingPageModel::refreshFailedJournal() {
    refreshJournal(true);
}

// The report journal and the failed journal share this code but each has its own state and
// generation, so reloading one does not invalidate a load of the other.
void KassaAfsluitingPageModel::refreshJournal(bool failedOnly) {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session)
        return;
    CloseoutJournalState& state = failedOnly ? _failedJournal : _reportJournal;
    const quint64 generation = ++state.generation;
    state.loading = true;
    Q_EMIT journalChanged();
    [](QPointer<KassaAfsluitingPageModel> self, bool failedOnly, quint64 generation,
       QCoro::Task<std::vector<ReportingThermalPrintJournalRow>> task) -> QCoro::Task<void> {
        auto loading = asOutcome(std::move(task));
        TaskOutcome<std::vector<ReportingThermalPrintJournalRow>> rows = co_await loading;
        if (!self)
            co_return;
        // The state is looked up again through `self`. The reference made before the wait points
        // into the page and could not be used if the page had gone.
        CloseoutJournalState& state = failedOnly ? self->_failedJournal : self->_reportJournal;
        if (state.generation != generation)
            co_return;
        state.loading = false;
        if (rows) {
            state.loaded = true;
            state.error.clear();
            // The rows are moved out of the outcome, which is why it is not const, unlike in the
            // other loads.
            state.rows = std::move(rows).value();
        } else {
            // The rows and the loaded flag stay as they were, so a failed reload keeps showing the
            // earlier list without a spinner.
            state.error = rows.errorMessage();
        }
        Q_EMIT self->journalChanged();
    }(this, failedOnly, generation, loadReportingPrintJournal(session->dependencies(), failedOnly));
}

// Only one reprint runs at a time: the document id is set before the task starts and blocks
// further calls until the result is in. The change signal lets the view mark the document
// concerned.
void KassaAfsluitingPageModel::reprint(const QString& documentId) {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session || _reprintingDocumentId)
        return;
    _reprintingDocumentId = documentId;
    Q_EMIT journalChanged();
    [](QPointer<KassaAfsluitingPageModel> self,
       QCoro::Task<CommandResult<QString>> task) -> QCoro::Task<void> {
        auto running = asOutcome(std::move(task));
        const TaskOutcome<CommandResult<QString>> ran = co_await running;
        if (!self)
            co_return;
        // Both lists are reloaded whatever the outcome, since a reprint can touch either of them,
        // and before the id is released.
        self->refreshJournal(false);
        self->refreshJournal(true);
        self->_reprintingDocumentId.reset();
        Q_EMIT self->journalChanged();
        // There are two levels of failure. Here the task itself did not complete; below, it
        // completed but the command reported an error. Both fall back to a general text when the
        // message is empty.
        if (!ran) {
            self->snack(ran.errorMessage().isEmpty() ? QStringLiteral("Herprint mislukt.")
                                                     : ran.errorMessage(),
                        4000, QStringLiteral("error"));
            co_return;
        }
        const std::optional<CommandError> error = ran.value().errorOrNull();
        if (error)
            self->snack(error->message.isEmpty() ? QStringLiteral("Herprint mislukt.") : error->message, 4000,
                        QStringLiteral("error"));
        else
            self->snack(QString::fromUtf8(kReprintQueued), 4000, QStringLiteral("default"));
    }(this, runThermalReportReprint(session->dependencies(), documentId));
}

// Ends a report the same way after success and failure, hence the unnamed parameter. _busy is
// cleared first, because refreshOpenPeriod emits the change signal that lets the buttons come
// back.
void KassaAfsluitingPageModel::finishReport(bool) {
    _busy = false;
    refreshOpenPeriod();
    refreshJournal(false);
    refreshJournal(true);
}

namespace closeout_page_detail {

// The report e-mail after a Z; not awaited, its result not shown.
void queueReportEmail(PosShellDependencies* deps, QString reportId) {
    [](PosShellDependencies* deps, QString reportId) -> QCoro::Task<void> {
        // The executor is a local of the coroutine, so it stays alive until the awaited command is
        // done.
        QueueReportEmailCommandExecutor executor(deps->tenantId, deps->locationId, deps->deviceId,
                                                 deps->database, *deps->reportJournal, deps->emailConfig,
                                                 deps->emailProvider.get());
        QueueReportEmailCommand command;
        command.metadata.commandId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        command.metadata.sourceDeviceId = deps->deviceId;
        command.metadata.createdAt = QDateTime::currentDateTimeUtc();
        command.reportJournalId = reportId;
        auto sending = asOutcome(executor.execute(command));
        // A failure is only logged: the Z has already been made by now and a mail that fails does
        // not change it.
        const TaskOutcome<CommandResult<QString>> sent = co_await sending;
        if (!sent)
            vlog(QStringLiteral("[report] rapport-mail mislukt: ") + sent.errorMessage());
    }(deps, std::move(reportId));
}

// Words the outcome of a report command: the error snack of a refusal, else the print outcome's snack.
QCoro::Task<void> handleReportResult(QPointer<KassaAfsluitingPageModel> self, PosShellDependencies* deps,
                                     TaskOutcome<CommandResult<QString>> outcome, bool isZ,
                                     std::function<void(const QString&, const QString&)> snack,
                                     std::function<void(bool)> finish) {
    // Used when a failure brings no message of its own, so the user never gets an empty snack.
    const QString fallback = isZ ? QStringLiteral("Z-rapport mislukt") : QStringLiteral("X-rapport mislukt");
    if (!outcome) {
        if (self) {
            snack(outcome.errorMessage().isEmpty() ? fallback : outcome.errorMessage(),
                  QStringLiteral("error"));
            finish(false);
        }
        co_return;
    }
    // A reference into `outcome`, which was passed by value and therefore lives in the coroutine
    // frame. It remains valid across the waits below, up to the last use of the report id.
    const CommandResult<QString>& result = outcome.value();
    if (const std::optional<CommandError> error = result.errorOrNull()) {
        if (self) {
            snack(error->message.isEmpty() ? fallback : error->message, QStringLiteral("error"));
            finish(false);
        }
        co_return;
    }
    // The report exists at this point; what remains is whether it gets printed. The watcher is a
    // local of the coroutine and so outlives the wait for its result.
    ReportThermalPrintOutcomeWatcher watcher(deps->database);
    auto watching = asOutcome(
        watcher.observeAfterEnqueue(result.value(), isZ ? QStringLiteral("z") : QStringLiteral("x")));
    const TaskOutcome<ThermalReportPrintObserveResult> observed = co_await watching;
    if (!self)
        co_return;
    // If watching itself fails, the print counts as still pending. The user then gets a warning
    // rather than an error, because the report was made and only the state of the print is
    // unknown.
    const ThermalReportPrintObserveResult seen =
        observed ? observed.value()
                 : ThermalReportPrintObserveResult{ThermalReportPrintObserveKind::stillPending, {}};
    // The page is released and reloaded before the snack appears, so the message about the report
    // comes with a page that is usable again.
    finish(true);
    const QString kind = seen.kind == ThermalReportPrintObserveKind::failed ? QStringLiteral("error")
                         : seen.kind == ThermalReportPrintObserveKind::stillPending
                             ? QStringLiteral("warning")
                             : QStringLiteral("default");
    snack(thermalReportSnackAfterObserve(isZ, seen), kind);
    if (isZ)
        queueReportEmail(deps, result.value());
}

} // namespace closeout_page_detail

// Starts an X or a Z after checking the matching permission. An X runs directly. A Z goes straight
// to startZ when cash management is off, and otherwise waits for the cash count, which continues
// in confirmCashCount or skipCashCount.
void KassaAfsluitingPageModel::runReport(bool isZ) {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session || _busy || !(isZ ? canRunZ() : canRunX()))
        return;
    // Set before the first wait, so a second press finds the page occupied. It stays set while the
    // cash count is open and is cleared by finishReport, or by the paths that abandon the Z.
    _busy = true;
    Q_EMIT changed();
    PosShellDependencies* deps = &session->dependencies();
    const ModuleSettings modules = session->settings().settings().modules;
    QPointer<KassaAfsluitingPageModel> self(this);
    // The callbacks hold a QPointer, so they do nothing once the page is gone, even though the
    // report itself runs on.
    auto snackFn = [self](const QString& text, const QString& kind) {
        if (self)
            self->snack(text, 4000, kind);
    };
    auto finishFn = [self](bool ok) {
        if (!self)
            return;
        self->finishReport(ok);
        Q_EMIT self->changed();
    };
    if (!isZ) {
        [](QPointer<KassaAfsluitingPageModel> self, PosShellDependencies* deps, bool cashManagement,
           std::function<void(const QString&, const QString&)> snack,
           std::function<void(bool)> finish) -> QCoro::Task<void> {
            auto running = asOutcome(runXReportNow(*deps, QDateTime::currentDateTime(), cashManagement));
            TaskOutcome<CommandResult<QString>> outcome = co_await running;
            auto handling = handleReportResult(self, deps, std::move(outcome), false, snack, finish);
            co_await handling;
        }(self, deps, modules.cashManagementEnabled, snackFn, finishFn);
        return;
    }
    if (!modules.cashManagementEnabled) {
        startZ(std::nullopt);
        return;
    }
    // Cash management on: count the drawer first.
    [](QPointer<KassaAfsluitingPageModel> self, PosShellDependencies* deps,
       bool required) -> QCoro::Task<void> {
        auto loading = asOutcome(loadExpectedDrawerCash(*deps));
        const TaskOutcome<qint64> expected = co_await loading;
        if (!self)
            co_return;
        self->_cashCount->reset(expected ? expected.value() : 0, required);
        // Set before the signal, because a handler may answer at once and both confirmCashCount
        // and skipCashCount ignore a call while this is false.
        self->_awaitingCashCount = true;
        Q_EMIT self->cashCountRequested();
    }(self, deps, modules.cashManagementRequired);
}

// Checks the split again, apart from the state of the button. Clearing the flag before startZ
// makes a second confirmation a no-op, so one count leads to one Z. _busy needs no test here: it
// has been set since runReport.
void KassaAfsluitingPageModel::confirmCashCount() {
    if (!_awaitingCashCount || !_cashCount->confirmEnabled())
        return;
    _awaitingCashCount = false;
    startZ(CashDrawerZCloseInput{_cashCount->countedCents(), _cashCount->safeCents(),
                                 _cashCount->retainedCents()});
}

// Leaves the cash count. If a count is required, or the session has gone, the page is released
// without a report; otherwise the Z goes on without counted amounts.
void KassaAfsluitingPageModel::skipCashCount() {
    if (!_awaitingCashCount)
        return;
    _awaitingCashCount = false;
    // The requirement is read from the current settings, not from what applied when the count was
    // opened.
    PosShellSession* session = _context ? _context->session() : nullptr;
    // With a required count no Z is made.
    if (!session || session->settings().settings().modules.cashManagementRequired) {
        _busy = false;
        Q_EMIT changed();
        return;
    }
    startZ(std::nullopt);
}

// Runs the Z itself, with `close` empty when no cash was counted. It expects _busy to be set
// already, and therefore has to release it when there is no session left to work with.
void KassaAfsluitingPageModel::startZ(std::optional<CashDrawerZCloseInput> close) {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session) {
        _busy = false;
        Q_EMIT changed();
        return;
    }
    PosShellDependencies* deps = &session->dependencies();
    // A copy, so the options below come from one consistent set of settings.
    const VenquilSettings settings = session->settings().settings();
    ZReportHeadlessOptions options;
    options.cashDrawerManagementEnabled = settings.modules.cashManagementEnabled;
    options.cashCountRequiredAtClose = settings.modules.cashManagementRequired;
    options.cashDrawerZClose = close;
    // Taken before the coroutine waits for the footnote, so the time of the Z is the moment it was
    // started and not up to two seconds later.
    options.now = QDateTime::currentDateTime();
    // Order numbers start at 1 when no start value has been set.
    const qint64 startValue = settings.reporting.orderNumberStartValue.value_or(1);
    QPointer<KassaAfsluitingPageModel> self(this);
    auto snackFn = [self](const QString& text, const QString& kind) {
        if (self)
            self->snack(text, 4000, kind);
    };
    auto finishFn = [self](bool ok) {
        if (!self)
            return;
        self->finishReport(ok);
        Q_EMIT self->changed();
    };
    const LocatieOverzichtLaadInvoer footnoteInput{_filiaalPreset, settings.reporting.dagStartUur, {}};
    [](QPointer<KassaAfsluitingPageModel> self, PosShellDependencies* deps, qint64 startValue,
       ZReportHeadlessOptions options, std::function<void(const QString&, const QString&)> snack,
       std::function<void(bool)> finish, LocatieOverzichtLaadInvoer footnoteInput) -> QCoro::Task<void> {
        auto footnote = footnoteWithin2s(deps, footnoteInput);
        // The footnote has to be known before the report runs, since it travels along in the
        // options. The wait is bounded, so a slow or missing connection delays the Z by about two
        // seconds at most.
        options.extraVoetnoot = co_await footnote;
        auto finding = asOutcome(ownHub(deps));
        const TaskOutcome<OwnHub> hub = co_await finding;
        std::optional<ZReportHubCounters> counters;
        // If looking up the hub fails, the Z still goes on, without hub counters and with
        // resetHubCounters left at its default.
        if (hub) {
            counters = hub.value().counters;
            options.resetHubCounters = hub.value().resetCounters;
        }
        auto running = asOutcome(runZReportHeadless(QUuid::createUuid().toString(QUuid::WithoutBraces), *deps,
                                                    startValue, counters, options));
        const TaskOutcome<ZReportHeadlessResult> ran = co_await running;
        // Unwraps the headless result into the type an X delivers, so handleReportResult can treat
        // both reports alike. A failed task keeps its error.
        TaskOutcome<CommandResult<QString>> outcome =
            ran ? TaskOutcome<CommandResult<QString>>::success(ran.value().result)
                : TaskOutcome<CommandResult<QString>>::failure(ran.error());
        auto handling = handleReportResult(self, deps, std::move(outcome), true, snack, finish);
        co_await handling;
    }(self, deps, startValue, options, snackFn, finishFn, footnoteInput);
}

} // namespace venquil

namespace venquil {

// ---- all registers ----

namespace closeout_page_detail {

// The footnote of a Z: the overview's silent registers, waiting at most 2 s; nothing on any failure.
QCoro::Task<std::optional<QString>> footnoteWithin2s(PosShellDependencies* deps,
                                                     LocatieOverzichtLaadInvoer invoer) {
    // Without this service there is no overview to ask for, so the Z does not wait at all.
    if (!deps->customerApi)
        co_return std::nullopt;
    // Shared by the load and the timer, which both outlive this call in one of the two outcomes:
    // the slower one still holds the promise after the faster one has settled it.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();
    // The first caller wins. The later one finds the future finished and returns, so exactly one
    // result is added. A load that takes 3 s thus loses to the timer and its text is ignored.
    auto settle = [promise](std::optional<QString> value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    [](PosShellDependencies* deps, LocatieOverzichtLaadInvoer invoer,
       std::function<void(std::optional<QString>)> settle) -> QCoro::Task<void> {
        auto loading = asOutcome(laadLocatieOverzicht(*deps, invoer));
        const TaskOutcome<LocatieOverzicht> loaded = co_await loading;
        if (!loaded) {
            settle(std::nullopt);
            co_return;
        }
        const QString text = closeoutOnbereikbareKassasVoetnoot(loaded.value().stilleKassas());
        // No silent registers gives an empty text, which is turned into no footnote rather than an
        // empty one.
        settle(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    }(deps, invoer, settle);
    // The timer is not cancelled when the load is faster; it then fires without effect. The load
    // in turn is not stopped by the timer, only its answer is no longer used.
    QTimer::singleShot(2000, [settle] { settle(std::nullopt); });
    const std::optional<QString> text = co_await future;
    co_return text;
}

} // namespace closeout_page_detail

// Hour 5 turns today into "vandaag (dag start 05:00)"; below 1 nothing is added. A custom period
// gets a general name without the start of the day.
QString closeoutPeriodeNaam(SalesReportPeriodPreset preset, int dagStartUur) {
    const QString suffix =
        dagStartUur < 1 ? QString()
                        : QStringLiteral(" (dag start %1:00)").arg(dagStartUur, 2, 10, QLatin1Char('0'));
    // There is no default branch, so a compiler can warn when a preset is added to the enum
    // without a name here.
    switch (preset) {
    case SalesReportPeriodPreset::today:
        return QStringLiteral("vandaag") + suffix;
    case SalesReportPeriodPreset::yesterday:
        return QStringLiteral("gisteren") + suffix;
    case SalesReportPeriodPreset::thisWeek:
        return QStringLiteral("deze week") + suffix;
    case SalesReportPeriodPreset::thisMonth:
        return QStringLiteral("deze maand") + suffix;
    case SalesReportPeriodPreset::custom:
        break;
    }
    return QStringLiteral("gekozen periode");
}

// Brings the overview of the location into the same shape as closeoutWeergaveUitSnapshot does for
// one register, so closeoutPanelMap can show both. Unlike there, completeness, source and the
// amounts for deposits and gift cards are filled in.
CloseoutWeergave closeoutWeergaveUitOverzicht(const LocatieOverzicht& o) {
    CloseoutWeergave w;
    w.grossCents = o.grossCents;
    w.netCents = o.netCents;
    w.taxCents = o.taxCents;
    w.transactionCount = o.transactionCount;
    w.tipCents = o.tipCents;
    w.roundingCents = o.roundingCents;
    w.changeCents = o.changeCents;
    w.statiegeldCents = o.statiegeldCents;
    w.giftCardsIssuedCents = o.giftCardsIssuedCents;
    w.paymentMethods = o.paymentMethods;
    w.taxes = o.taxes;
    w.devices = o.devices;
    // An invalid time is left out, so the panel shows no generation line instead of one that says
    // "nooit".
    if (o.generatedAt.isValid())
        w.generatedAt = o.generatedAt;
    w.vanHoofdkassa = o.vanHoofdkassa;
    // The conclusion and the two lists behind it are taken from the same overview, so the warning
    // text finds a filled list when it is asked for.
    w.mogelijkOnvolledig = o.mogelijkOnvolledig();
    w.onbereikbareKassas = o.onbereikbareKassas();
    w.stilleKassas = o.stilleKassas();
    return w;
}

// Returns an empty text for an empty list, which footnoteWithin2s reads as no footnote. Two
// registers labelled "Bar" and "Terras" are joined as "Bar, Terras" and followed by "zijn"; a
// single one is followed by "is".
QString closeoutOnbereikbareKassasVoetnoot(const std::vector<KassaBijdrage>& stille) {
    if (stille.empty())
        return {};
    QStringList labels;
    for (const KassaBijdrage& kassa : stille)
        labels.push_back(kassa.label);
    return QStringLiteral("LET OP: van ") + labels.join(QStringLiteral(", ")) +
           (stille.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" zijn")) +
           QStringLiteral(
               " niet zeker of alle omzet is doorgekomen. Die kassa’s zijn NIET afgesloten en tellen niet "
               "mee in dit rapport.");
}

// Being fully closed is tested first, so the end message appears as soon as the last register
// closes, whatever the phase says. With 3 of 5 closed, a running session reads "3 van 5
// afgesloten; bezig…"; once it has stopped, the message names the registers still open.
LocatieZEindmelding locatieZEindmelding(const LocationCloseoutZSession& run) {
    if (run.allClosed())
        return {QStringLiteral("klaar"), QStringLiteral("Locatie volledig afgesloten")};
    if (run.phase == LocationCloseoutZPhase::running)
        return {QStringLiteral("running"), QString::number(run.closedCount()) + QStringLiteral(" van ") +
                                               QString::number(run.total()) +
                                               QStringLiteral(" afgesloten; bezig…")};
    const std::vector<LocationCloseoutZDevice> open = run.outstanding();
    QStringList labels;
    for (const LocationCloseoutZDevice& device : open)
        labels.push_back(device.label);
    // Number, pronoun and verb all follow this one test, so the sentence stays correct for one
    // register and for several.
    const bool one = open.size() == 1;
    return {QStringLiteral("outstanding"),
            QString::number(open.size()) + QLatin1Char(' ') +
                (one ? QStringLiteral("kassa") : QStringLiteral("kassa's")) +
                QStringLiteral(" nog niet afgesloten: ") + labels.join(QStringLiteral(", ")) +
                QStringLiteral(" — sluit automatisch zodra ") +
                (one ? QStringLiteral("hij") : QStringLiteral("ze")) + QStringLiteral(" online ") +
                (one ? QStringLiteral("komt") : QStringLiteral("komen")) + QLatin1Char('.')};
}

// Gives the word, symbol and tone for a status. A refused register is muted, being skipped rather
// than broken. The failed status leaves the switch and shares the final return, so a value outside
// the enum would also show as failed.
LocatieZStatusLook locatieZStatusLook(HubCloseoutZStatus status) {
    switch (status) {
    case HubCloseoutZStatus::pending:
        return {QStringLiteral("Wacht"), QStringLiteral("\u25F7"), QStringLiteral("muted")};
    case HubCloseoutZStatus::running:
        return {QStringLiteral("Bezig…"), QStringLiteral("\u25CC"), QStringLiteral("muted")};
    case HubCloseoutZStatus::closed:
        return {QStringLiteral("Afgesloten"), QStringLiteral("\u2714"), QStringLiteral("accent")};
    case HubCloseoutZStatus::offline:
        return {QStringLiteral("Offline"), QStringLiteral("\u2715"), QStringLiteral("error")};
    case HubCloseoutZStatus::refused:
        return {QStringLiteral("Overgeslagen"), QStringLiteral("\u2296"), QStringLiteral("muted")};
    case HubCloseoutZStatus::failed:
        break;
    }
    return {QStringLiteral("Mislukt"), QStringLiteral("!"), QStringLiteral("error")};
}

// The choice for all registers is offered only when the customer service is configured, on top of
// having a session.
bool KassaAfsluitingPageModel::scopeAvailable() const {
    return _context && _context->session() && _context->session()->dependencies().customerApi != nullptr;
}

QString KassaAfsluitingPageModel::filiaalPreset() const {
    return reportingPresetKey(_filiaalPreset);
}

// Returns a pointer that the session's dependencies own. It is looked up on each use and may be
// null, so callers test it every time and nothing here keeps it.
LocationCloseoutZCoordinator* KassaAfsluitingPageModel::coordinator() const {
    return _context && _context->session() ? _context->session()->dependencies().locationCloseoutZ.get()
                                           : nullptr;
}

// The notifier, the runtime and the server can each be absent; only a running server makes this
// device the one that can close the others.
bool KassaAfsluitingPageModel::hubRuns() const {
    if (!_context || !_context->session())
        return false;
    HubNetworkRuntimeNotifier* notifier = _context->session()->dependencies().hubNetworkRuntime.get();
    HubNetworkRuntime* runtime = notifier ? notifier->runtime() : nullptr;
    return runtime && runtime->hubServer();
}

bool KassaAfsluitingPageModel::cashManagementOn() const {
    return _context && _context->session() &&
           _context->session()->settings().settings().modules.cashManagementEnabled;
}

void KassaAfsluitingPageModel::chooseScope(const QString& scope) {
    // Any text other than "alleKassas" means this register.
    const int chosen = scope == QLatin1String("alleKassas") ? 1 : 0;
    if (chosen == _scope || !scopeAvailable())
        return;
    _scope = chosen;
    Q_EMIT changed();
    // The overview and the device count are fetched only on entering this scope. Going back needs
    // no load, because the panel of this register is kept separately.
    if (_scope == 1) {
        refreshLocation();
        refreshRegistered();
    }
}

// Unknown keys are ignored and leave the current period as it is; a custom period cannot be chosen
// here. Choosing the current one again does not reload either, for which retryLocationOverview
// exists.
void KassaAfsluitingPageModel::chooseFiliaalPreset(const QString& preset) {
    SalesReportPeriodPreset chosen;
    if (preset == QLatin1String("today"))
        chosen = SalesReportPeriodPreset::today;
    else if (preset == QLatin1String("yesterday"))
        chosen = SalesReportPeriodPreset::yesterday;
    else if (preset == QLatin1String("thisWeek"))
        chosen = SalesReportPeriodPreset::thisWeek;
    else if (preset == QLatin1String("thisMonth"))
        chosen = SalesReportPeriodPreset::thisMonth;
    else
        return;
    if (chosen == _filiaalPreset)
        return;
    _filiaalPreset = chosen;
    Q_EMIT changed();
    // Has no effect outside the scope of all registers, but the preset is kept and used at the
    // next load.
    refreshLocation();
}

void KassaAfsluitingPageModel::retryLocationOverview() {
    refreshLocation();
}

// Loads the overview of all registers for the chosen period. It does nothing in the other scope,
// so callers need not check that themselves.
void KassaAfsluitingPageModel::refreshLocation() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session || !allRegisters())
        return;
    PosShellDependencies* deps = &session->dependencies();
    // Counted apart from the generation of the open period, so a reload of this register's own
    // figures does not discard an overview under way, nor the other way round.
    const quint64 generation = ++_locationGeneration;
    _locationLoading = true;
    _locationErrorTitle.clear();
    _locationErrorText.clear();
    Q_EMIT locationChanged();
    // The source is determined before the load, so that on a failure the text can say which
    // connection to check. It travels along because it cannot be told from the error.
    const LocatieOverzichtBron bron = locatieOverzichtBron(*deps);
    LocatieOverzichtLaadInvoer invoer{
        _filiaalPreset, session->settings().settings().reporting.dagStartUur, {}};
    [](QPointer<KassaAfsluitingPageModel> self, quint64 generation, LocatieOverzichtBron bron,
       QCoro::Task<LocatieOverzicht> task) -> QCoro::Task<void> {
        auto loading = asOutcome(std::move(task));
        const TaskOutcome<LocatieOverzicht> loaded = co_await loading;
        if (!self || self->_locationGeneration != generation)
            co_return;
        self->_locationLoading = false;
        if (loaded) {
            // Replaced on success only; after a failure the earlier panel is kept and the title
            // and text below explain what went wrong.
            self->_locationPanel = closeoutPanelMap(closeoutWeergaveUitOverzicht(loaded.value()));
        } else {
            // Part of each of the three messages: a missing overview does not stop the user from
            // closing this register on its own.
            const QString common =
                QStringLiteral("Afsluiten kan gewoon door: kies hierboven \"Deze kassa\" en druk "
                               "daar het X- of Z-rapport af.");
            switch (bron) {
            case LocatieOverzichtBron::hoofdkassa:
                self->_locationErrorTitle = QStringLiteral("Overzicht niet beschikbaar");
                self->_locationErrorText =
                    QStringLiteral("Het overzicht van alle kassa’s kon op deze hoofdkassa niet "
                                   "worden berekend. Probeer het opnieuw. ") +
                    common;
                break;
            case LocatieOverzichtBron::viaHoofdkassa:
                self->_locationErrorTitle = QStringLiteral("Hoofdkassa niet bereikbaar");
                self->_locationErrorText =
                    QStringLiteral(
                        "De omzet van andere kassa’s staat niet op dit apparaat; deze kassa haalt die op "
                        "bij de hoofdkassa. Controleer of de hoofdkassa aan staat en verbinding heeft. ") +
                    common;
                break;
            case LocatieOverzichtBron::portal:
                self->_locationErrorTitle = QStringLiteral("Geen verbinding met de portal");
                self->_locationErrorText =
                    QStringLiteral(
                        "De omzet van andere kassa’s staat niet op dit apparaat; die moet online worden "
                        "opgehaald. Controleer de internetverbinding. ") +
                    common + QStringLiteral(" Dat werkt volledig zonder internet.");
                break;
            }
        }
        Q_EMIT self->locationChanged();
    }(this, generation, bron, laadLocatieOverzicht(*deps, invoer));
}

// Asks the hub how many other registers it knows. On a device without a running hub nothing is
// asked.
void KassaAfsluitingPageModel::refreshRegistered() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session || !session->dependencies().hubNetworkRuntime || !hubRuns())
        return;
    const QString own = session->dependencies().deviceId;
    [](QPointer<KassaAfsluitingPageModel> self, QString own,
       QCoro::Task<std::vector<HubRegisteredDevice>> task) -> QCoro::Task<void> {
        auto listing = asOutcome(std::move(task));
        const TaskOutcome<std::vector<HubRegisteredDevice>> devices = co_await listing;
        // After a failed request the earlier count stays, so the location Z part does not vanish
        // through a passing error.
        if (!self || !devices)
            co_return;
        // This device is left out of the count. locationZMode therefore reads 0 as nobody else to
        // close, and locationZCardText adds one again.
        self->_otherRegistered = static_cast<int>(
            std::count_if(devices.value().begin(), devices.value().end(),
                          [&own](const HubRegisteredDevice& device) { return device.deviceId != own; }));
        Q_EMIT self->locationZChanged();
    }(this, own, session->dependencies().hubNetworkRuntime->hubRegisteredDevices());
}

// Chooses which of three forms the location Z part takes. Without a hub or other registers only an
// explanation remains. Cash management is looked at after that, so "kasAan" appears only where a
// location Z would otherwise be possible.
QString KassaAfsluitingPageModel::locationZMode() const {
    if (!hubRuns() || _otherRegistered == 0)
        return QStringLiteral("toelichting");
    return cashManagementOn() ? QStringLiteral("kasAan") : QStringLiteral("card");
}

// With three other registers the text speaks of 4, since this one is closed as well.
QString KassaAfsluitingPageModel::locationZCardText() const {
    return QStringLiteral("Sluit alle ") + QString::number(_otherRegistered + 1) +
           QStringLiteral(
               " kassa’s tegelijk af. Elke kassa sluit zichzelf af (eigen kasboek en bonreeks) en staat "
               "daarna op 0. Kassa’s die offline zijn, worden gemeld; die sluit je daarna alsnog af.");
}

// No coordinator and no session yet both mean not running. askLocationZ, startLocationZ and
// retryLocationZ use this to keep a second run from starting beside the first.
bool KassaAfsluitingPageModel::locationZRunning() const {
    const LocationCloseoutZCoordinator* c = coordinator();
    return c && c->state() && c->state()->phase == LocationCloseoutZPhase::running;
}

bool KassaAfsluitingPageModel::locationZHasRun() const {
    const LocationCloseoutZCoordinator* c = coordinator();
    return c && c->state().has_value();
}

// One row for each register in the session, in the session's order. Before the first run the list
// is empty.
QVariantList KassaAfsluitingPageModel::locationZRows() const {
    QVariantList rows;
    const LocationCloseoutZCoordinator* c = coordinator();
    if (!c || !c->state())
        return rows;
    int index = 0;
    for (const LocationCloseoutZDevice& device : c->state()->devices) {
        const LocatieZStatusLook look = locatieZStatusLook(device.status);
        rows.push_back(QVariantMap{{QStringLiteral("index"), index++},
                                   {QStringLiteral("label"), device.label},
                                   {QStringLiteral("message"), device.message},
                                   {QStringLiteral("word"), look.word},
                                   {QStringLiteral("symbol"), look.symbol},
                                   {QStringLiteral("tone"), look.tone}});
    }
    return rows;
}

// The end message is worked out from the current session on each call, as is its text below, so
// the two agree as long as the state does not change in between.
QString KassaAfsluitingPageModel::locationZEndKind() const {
    const LocationCloseoutZCoordinator* c = coordinator();
    return c && c->state() ? locatieZEindmelding(*c->state()).kind : QString();
}

QString KassaAfsluitingPageModel::locationZEndText() const {
    const LocationCloseoutZCoordinator* c = coordinator();
    return c && c->state() ? locatieZEindmelding(*c->state()).text : QString();
}

// Shown only when a run has finished with registers still open. While it is running they may yet
// close by themselves.
bool KassaAfsluitingPageModel::locationZRetryVisible() const {
    const LocationCloseoutZCoordinator* c = coordinator();
    return c && c->state() && c->state()->phase == LocationCloseoutZPhase::done && !c->state()->allClosed();
}

// Prepares the confirmation with a freshly read device list, so the numbers shown are those of
// this moment. Nothing is closed yet; that happens in startLocationZ. If the list cannot be read,
// no confirmation is asked.
void KassaAfsluitingPageModel::askLocationZ() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session || !hubRuns() || !canRunZ() || locationZRunning())
        return;
    const QString own = session->dependencies().deviceId;
    [](QPointer<KassaAfsluitingPageModel> self, QString own,
       QCoro::Task<std::vector<HubRegisteredDevice>> task) -> QCoro::Task<void> {
        auto listing = asOutcome(std::move(task));
        const TaskOutcome<std::vector<HubRegisteredDevice>> devices = co_await listing;
        if (!self || !devices)
            co_return;
        // This device counts as online from the start and is skipped in the loop. With two others
        // online and one offline this gives "3 online · 1 offline" and the button text "Sluit de 3
        // online kassa’s nu af".
        int online = 1;
        QStringList offline;
        for (const HubRegisteredDevice& device : devices.value()) {
            if (device.deviceId == own)
                continue;
            // Any status other than online is treated as offline. A register without a display
            // name is listed by its id, so it does not disappear from the warning.
            if (device.connectionStatus == HubDeviceConnectionStatus::online)
                ++online;
            else
                offline.push_back(device.displayName.isEmpty() ? device.deviceId : device.displayName);
        }
        self->_confirmOffline = offline;
        self->_confirmCounts = QString::number(online) + QStringLiteral(" online · ") +
                               QString::number(offline.size()) + QStringLiteral(" offline");
        self->_confirmLabel = offline.isEmpty() ? QStringLiteral("Afsluiten")
                                                : QStringLiteral("Sluit de ") + QString::number(online) +
                                                      QStringLiteral(" online kassa’s nu af");
        // The new texts are announced before the dialog is requested, so it opens with the right
        // numbers.
        Q_EMIT self->confirmChanged();
        Q_EMIT self->locationZConfirmRequested();
    }(this, own, session->dependencies().hubNetworkRuntime->hubRegisteredDevices());
}

// Checks permission and state once more, because both may have changed while the confirmation was
// open. Progress comes back through the coordinator's stateChanged signal; a failure to start is
// written to the log.
void KassaAfsluitingPageModel::startLocationZ() {
    LocationCloseoutZCoordinator* c = coordinator();
    if (!c || !canRunZ() || locationZRunning())
        return;
    runUnawaited<void>(c->start(), [](const QString& message) {
        vlog(QStringLiteral("[locatie-z] starten mislukt: ") + message);
    });
}

// Follows the same conditions as a first start, but hands over to the coordinator's retry.
void KassaAfsluitingPageModel::retryLocationZ() {
    LocationCloseoutZCoordinator* c = coordinator();
    if (!c || !canRunZ() || locationZRunning())
        return;
    runUnawaited<void>(c->retry(), [](const QString& message) {
        vlog(QStringLiteral("[locatie-z] opnieuw proberen mislukt: ") + message);
    });
}

// Prints an interim overview of all registers, which falls under the permission for an X report.
// It shares _busy with the reports, so it cannot run at the same time as an X or Z started here.
void KassaAfsluitingPageModel::printLocationOverview() {
    PosShellSession* session = _context ? _context->session() : nullptr;
    if (!session || _busy || !canRunX())
        return;
    _busy = true;
    Q_EMIT changed();
    PosShellDependencies* deps = &session->dependencies();
    LocatieOverzichtLaadInvoer invoer{
        _filiaalPreset, session->settings().settings().reporting.dagStartUur, {}};
    [](QPointer<KassaAfsluitingPageModel> self, PosShellDependencies* deps,
       LocatieOverzichtLaadInvoer invoer) -> QCoro::Task<void> {
        // The steps form a coroutine of their own, so a failure in any of them ends up in the
        // single outcome tested below. It too takes its values as parameters instead of captures.
        auto printing =
            asOutcome([](PosShellDependencies* deps, LocatieOverzichtLaadInvoer invoer) -> QCoro::Task<void> {
                // The coordinator gets the first try. If it reports that it has printed, the work
                // is done; otherwise the overview is loaded and queued here.
                if (deps->locationCloseoutZ) {
                    auto printingX = deps->locationCloseoutZ->drukLocatieXTussenstand();
                    const bool printed = co_await printingX;
                    if (printed)
                        co_return;
                }
                auto loading = laadLocatieOverzicht(*deps, invoer);
                const LocatieOverzicht overzicht = co_await loading;
                auto reading = loadLastZClose(*deps);
                const std::optional<QDateTime> lastZ = co_await reading;
                const SalesReportPeriodBounds period = openPeriodBounds(lastZ);
                const QDateTime printTime = QDateTime::currentDateTimeUtc();
                // Overview, period and time are captured by value, so the database task has its
                // own copies and a single print time.
                auto queuing = deps->database.run([overzicht, period, printTime](AppDatabase& d) {
                    return drukLocatieOverzichtAf(d, UuidIdSource::instance(), QStringLiteral("Locatie"),
                                                  printTime, overzicht, period.endExclusive, period.start);
                });
                const QString documentId = co_await queuing;
                // Announced only after the document has been stored, because the id it carries
                // comes from that step.
                deps->printEvents.emitPrintRequested(documentId, false);
            }(deps, invoer));
        const TaskOutcome<void> done = co_await printing;
        if (!self)
            co_return;
        // finishReport is not used here: the journals may have gained a row, but the open period
        // of this register is not reloaded.
        self->_busy = false;
        Q_EMIT self->changed();
        self->refreshJournal(false);
        self->refreshJournal(true);
        if (done)
            self->snack(QStringLiteral("Overzicht naar de printer gestuurd."), 4000,
                        QStringLiteral("default"));
        else
            self->snack(QStringLiteral("Afdrukken mislukt: ") + done.errorMessage(), 4000,
                        QStringLiteral("error"));
    }(this, deps, invoer);
}

} // namespace venquil
