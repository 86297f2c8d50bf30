#pragma once

// The reporting page ("Rapportage"): the sales figures of this device's own database for a chosen period,
// as tiles and tables. Read-only. The chosen preset and own period live for the whole process; the bounds
// and the figures are computed afresh each time the page is shown or the choice changes.

#include "core/use_cases/reporting/sales_dashboard_snapshot.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class VenquilBackofficeContext;

// "today", "yesterday", "thisWeek", "thisMonth" or "custom".
QString reportingPresetKey(SalesReportPeriodPreset preset);
// "12,34 €", "-0,50 €": two decimals, a decimal comma, no thousands separator.
QString reportingFormatEur(qint64 cents);
// A quantity: whole without a fraction, else its shortest decimal form with a point.
QString reportingFormatQty(double quantity);
// "5 mei 04:00".
QString reportingBoundaryTime(const QDateTime& time);
// The period line: empty for an own period; else first and last minute, with the day-start shift.
QString reportingBoundaryText(const SalesReportPeriodBounds& bounds, int dagStartUur,
                              SalesReportPeriodPreset preset);
// The muted line under the title.
QString reportingIntroText();
// The period chips in their order: [{key, label}] ("thisMonth" has none on this page).
QVariantList reportingChips();
// Five tiles to a row from 560 wide, else one.
double reportingTileWidth(double availableWidth);
// The tiles [{label, value}] and the sections [{key, title, height, columns, rows}] of a snapshot.
QVariantList reportingTiles(const SalesDashboardSnapshot& snapshot);
QVariantList reportingSections(const SalesDashboardSnapshot& snapshot);

// The state holders that live for the whole process.
struct ReportingChoice {
    SalesReportPeriodPreset preset = SalesReportPeriodPreset::today;
    std::optional<SalesReportPeriodBounds> customRange;
};
ReportingChoice& reportingChoice();

class ReportingPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(QObject* context READ contextObject WRITE setContextObject NOTIFY contextChanged)
    // For tests: the moment the bounds are computed from, and the day start hour; unset: the clock and the
    // reporting settings.
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY changed)
    Q_PROPERTY(int dagStartUur READ dagStartUur WRITE setDagStartUur NOTIFY changed)
    Q_PROPERTY(QString preset READ preset NOTIFY changed)
    Q_PROPERTY(QString boundaryText READ boundaryText NOTIFY changed)
    Q_PROPERTY(bool boundaryShifted READ boundaryShifted NOTIFY changed)
    Q_PROPERTY(QDateTime boundsStart READ boundsStart NOTIFY changed)
    Q_PROPERTY(QDateTime boundsEnd READ boundsEnd NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString introText READ introText CONSTANT)
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    Q_PROPERTY(QDate firstSelectableDate READ firstSelectableDate CONSTANT)
    Q_PROPERTY(QDate lastSelectableDate READ lastSelectableDate NOTIFY changed)
    Q_PROPERTY(QDate today READ today NOTIFY changed)

public:
    explicit ReportingPageModel(QObject* parent = nullptr);

    QObject* contextObject() const;
    void setContextObject(QObject* context);
    QDateTime now() const { return _now; }
    void setNow(const QDateTime& now);
    int dagStartUur() const;
    void setDagStartUur(int hour);
    QString preset() const;
    QString boundaryText() const;
    bool boundaryShifted() const {
        return dagStartUur() >= 1 && reportingChoice().preset != SalesReportPeriodPreset::custom;
    }
    QDateTime boundsStart() const { return _bounds.start; }
    QDateTime boundsEnd() const { return _bounds.endExclusive; }
    bool loading() const { return _loading; }
    QString errorText() const { return _error; }
    QVariantList tiles() const { return _tiles; }
    QVariantList sections() const { return _sections; }
    QString introText() const { return reportingIntroText(); }
    QVariantList chips() const { return reportingChips(); }
    QDate firstSelectableDate() const { return QDate(2020, 1, 1); }
    QDate lastSelectableDate() const { return currentTime().date().addDays(365); }
    QDate today() const { return currentTime().date(); }

    // "today", "yesterday", "thisWeek": chosen at once.
    Q_INVOKABLE void choosePreset(const QString& preset);
    // The own period from the first to the last chosen day, both whole.
    // The screen hands its days as local midnights; they are read back as local dates (a QML date turned
    // into a QDate directly would be taken in UTC, a day early east of Greenwich).
    Q_INVOKABLE void chooseCustomRange(const QDateTime& first, const QDateTime& last);
    void chooseCustomRange(const QDate& first, const QDate& last);
    Q_INVOKABLE double tileWidth(double availableWidth) const { return reportingTileWidth(availableWidth); }
    // Shows a snapshot without the database (for screen tests).
    void showSnapshot(const SalesDashboardSnapshot& snapshot);

Q_SIGNALS:
    void contextChanged();
    void changed();

private:
    QDateTime currentTime() const;
    void refresh();

    QPointer<VenquilBackofficeContext> _context;
    QMetaObject::Connection _settingsWatch;
    QDateTime _now;
    std::optional<int> _dagStartUur;
    SalesReportPeriodBounds _bounds;
    bool _loading = false;
    QString _error;
    QVariantList _tiles;
    QVariantList _sections;
    quint64 _generation = 0;
};

} // namespace venquil
