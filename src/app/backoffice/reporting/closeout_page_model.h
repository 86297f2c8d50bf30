#pragma once

// The closeout page ("Kassa-afsluiting (X/Z)") of this register: the open period since the newest Z with its
// figures, the X and Z reports (one at a time; a Z asks for the cash count when cash management is on),
// and the report print journal and the failed prints with their reprint. Also the figures panel's rules
// and the cash count dialog at a Z.

#include "core/hub/hub_state_records.h"
#include "core/use_cases/reporting/report_print_journal.h"
#include "core/use_cases/reporting/sales_dashboard_snapshot.h"
#include "core/use_cases/reports/locatie_overzicht.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class LocationCloseoutZCoordinator;
struct CashDrawerZCloseInput;
struct LocationCloseoutZSession;
class PosTextController;
class VenquilBackofficeContext;

// One sales channel of the figures panel.
struct CloseoutKanaal {
    QString channel;
    QString name;
    qint64 aantalVerkopen = 0;
    qint64 inclCents = 0;
    std::vector<LocatieBetaalwijze> betaalwijzen;
    struct Artikel {
        double aantal = 0;
        qint64 bedragCents = 0;
        QString naam;
    };
    std::vector<Artikel> artikelen;
};

// What the figures panel draws.
struct CloseoutWeergave {
    qint64 grossCents = 0;
    qint64 netCents = 0;
    qint64 taxCents = 0;
    qint64 transactionCount = 0;
    qint64 tipCents = 0;
    qint64 roundingCents = 0;
    qint64 changeCents = 0;
    qint64 statiegeldCents = 0;
    qint64 giftCardsIssuedCents = 0;
    std::vector<LocatieBetaalwijze> paymentMethods;
    std::vector<LocatieBtwTarief> taxes;
    std::vector<KassaBijdrage> devices;
    std::optional<QDateTime> generatedAt;
    bool vanHoofdkassa = false;
    bool mogelijkOnvolledig = false;
    std::vector<KassaBijdrage> onbereikbareKassas;
    std::vector<KassaBijdrage> stilleKassas;
    std::vector<CloseoutKanaal> kanalen;

    bool toonKanalen() const;
};

// "€ 12,50", "€ -12,50".
QString closeoutEur(qint64 cents);
// "nooit", else "05-03 14:07" of the time as it is.
QString closeoutTijd(const std::optional<QDateTime>& time);
// The incompleteness warning.
QString closeoutWaarschuwing(const CloseoutWeergave& weergave);
// The status line under a register, and whether it is alarming.
struct CloseoutKassaStatus {
    QString text;
    bool alarm = false;
    bool operator==(const CloseoutKassaStatus&) const = default;
};
CloseoutKassaStatus closeoutKassaStatus(const KassaBijdrage& kassa, bool vanHoofdkassa);
// The figures of this register's open period.
CloseoutWeergave closeoutWeergaveUitSnapshot(const SalesDashboardSnapshot& snapshot,
                                             const std::optional<QString>& deviceLabel);
// The panel as QML reads it: "warning", "tiles", "devices", "paymentMethods", "changeLine", "channels",
// "taxes", "statiegeld", "kadobonnen", "generatedLine".
QVariantMap closeoutPanelMap(const CloseoutWeergave& weergave);
// This register's sections below the figures: [{key, title, rows: [{name, amount, bold, key}]}].
QVariantList closeoutOpenPeriodExtras(const SalesDashboardSnapshot& snapshot);
// " · Dag start: 05:00 (+5 uur)", empty below 1.
QString closeoutDagStartSuffix(int dagStartUur);
// "Huidige periode: vanaf 05-03-2026 14:07 tot nu" or "… vanaf de eerste verkoop tot nu".
QString closeoutPeriodLine(const std::optional<QDateTime>& lastZClose, int dagStartUur);
// "12,50" for 1250; empty for 0 or less.
QString closeoutCentenNaarEuroTekst(qint64 cents);
// "vandaag", "gisteren (dag start 05:00)", …; "gekozen periode" for any other preset.
QString closeoutPeriodeNaam(SalesReportPeriodPreset preset, int dagStartUur);
// The figures of a location overview.
CloseoutWeergave closeoutWeergaveUitOverzicht(const LocatieOverzicht& overzicht);
// The Z footnote about registers whose sales may be missing; empty when there are none.
QString closeoutOnbereikbareKassasVoetnoot(const std::vector<KassaBijdrage>& stille);
// The end message of a location Z run: "klaar", "running" or "outstanding" with its text.
struct LocatieZEindmelding {
    QString kind;
    QString text;
};
LocatieZEindmelding locatieZEindmelding(const LocationCloseoutZSession& run);
// The word, symbol and tone ("muted", "accent", "error") of a register's status in a location Z.
struct LocatieZStatusLook {
    QString word;
    QString symbol;
    QString tone;
};
LocatieZStatusLook locatieZStatusLook(HubCloseoutZStatus status);

// The cash count dialog at a Z: three typed amounts against the expected cash.
class CloseoutCashCount : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the closeout page model")
    Q_MOC_INCLUDE("app/controls/input/pos_form_text_controller.h")

    Q_PROPERTY(QObject* countedController READ countedObject CONSTANT)
    Q_PROPERTY(QObject* safeController READ safeObject CONSTANT)
    Q_PROPERTY(QObject* retainedController READ retainedObject CONSTANT)
    Q_PROPERTY(QString expectedLine READ expectedLine NOTIFY changed)
    Q_PROPERTY(QString varianceText READ varianceText NOTIFY changed)
    Q_PROPERTY(bool varianceAlarm READ varianceAlarm NOTIFY changed)
    Q_PROPERTY(QString mismatchText READ mismatchText NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY changed)

public:
    explicit CloseoutCashCount(QObject* parent = nullptr);

    // Empties the three fields for a new count.
    void reset(qint64 expectedCents, bool cashCountRequired);
    PosTextController& counted() const { return *_counted; }
    PosTextController& safe() const { return *_safe; }
    PosTextController& retained() const { return *_retained; }

    QString expectedLine() const;
    QString varianceText() const;
    bool varianceAlarm() const;
    QString mismatchText() const;
    bool confirmEnabled() const;
    QString cancelLabel() const;
    qint64 countedCents() const;
    qint64 safeCents() const;
    qint64 retainedCents() const;

    // After a field's dialog wrote its text.
    Q_INVOKABLE void countedEdited();
    Q_INVOKABLE void safeEdited();
    Q_INVOKABLE void retainedEdited();
    // The change field becomes counted − safe.
    void herberekenRestant();

Q_SIGNALS:
    void changed();

private:
    QObject* countedObject() const;
    QObject* safeObject() const;
    QObject* retainedObject() const;
    bool countedEmpty() const;

    PosTextController* _counted;
    PosTextController* _safe;
    PosTextController* _retained;
    qint64 _expectedCents = 0;
    bool _required = false;
};

// One asynchronous list of journal rows.
struct CloseoutJournalState {
    bool loading = false;
    bool loaded = false;
    QString error;
    std::vector<ReportingThermalPrintJournalRow> rows;
    quint64 generation = 0;
};

class KassaAfsluitingPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(QObject* context READ contextObject WRITE setContextObject NOTIFY contextChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY changed)
    Q_PROPERTY(bool canRunX READ canRunX NOTIFY changed)
    Q_PROPERTY(bool canRunZ READ canRunZ NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantMap panel READ panel NOTIFY changed)
    Q_PROPERTY(QVariantList extras READ extras NOTIFY changed)
    Q_PROPERTY(QVariantMap reportJournal READ reportJournal NOTIFY journalChanged)
    Q_PROPERTY(QVariantMap failedJournal READ failedJournal NOTIFY journalChanged)
    Q_PROPERTY(QString reprintingDocumentId READ reprintingDocumentId NOTIFY journalChanged)
    Q_PROPERTY(QObject* cashCount READ cashCountObject CONSTANT)
    // All registers of the location (only with a customer API client).
    Q_PROPERTY(bool scopeAvailable READ scopeAvailable NOTIFY changed)
    Q_PROPERTY(bool allRegisters READ allRegisters NOTIFY changed)
    Q_PROPERTY(QString filiaalPreset READ filiaalPreset NOTIFY changed)
    Q_PROPERTY(bool locationLoading READ locationLoading NOTIFY locationChanged)
    Q_PROPERTY(QString locationErrorTitle READ locationErrorTitle NOTIFY locationChanged)
    Q_PROPERTY(QString locationErrorText READ locationErrorText NOTIFY locationChanged)
    Q_PROPERTY(QVariantMap locationPanel READ locationPanel NOTIFY locationChanged)
    // The location Z panel: "toelichting", "kasAan" or "card".
    Q_PROPERTY(QString locationZMode READ locationZMode NOTIFY locationZChanged)
    Q_PROPERTY(QString locationZCardText READ locationZCardText NOTIFY locationZChanged)
    Q_PROPERTY(bool locationZRunning READ locationZRunning NOTIFY locationZChanged)
    Q_PROPERTY(bool locationZHasRun READ locationZHasRun NOTIFY locationZChanged)
    Q_PROPERTY(QVariantList locationZRows READ locationZRows NOTIFY locationZChanged)
    Q_PROPERTY(QString locationZEndKind READ locationZEndKind NOTIFY locationZChanged)
    Q_PROPERTY(QString locationZEndText READ locationZEndText NOTIFY locationZChanged)
    Q_PROPERTY(bool locationZRetryVisible READ locationZRetryVisible NOTIFY locationZChanged)
    // The confirmation of a location Z, filled by askLocationZ.
    Q_PROPERTY(QString confirmCounts READ confirmCounts NOTIFY confirmChanged)
    Q_PROPERTY(QStringList confirmOffline READ confirmOffline NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmCancelLabel READ confirmCancelLabel NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmCancelKey READ confirmCancelKey NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY confirmChanged)

public:
    static constexpr const char* kReprintQueued =
        "Print opnieuw in de wachtrij gezet. Controleer het journaal bij problemen.";

    explicit KassaAfsluitingPageModel(QObject* parent = nullptr);
    ~KassaAfsluitingPageModel() override;

    QObject* contextObject() const;
    void setContextObject(QObject* context);
    QString periodLabel() const;
    bool canRunX() const;
    bool canRunZ() const;
    bool busy() const { return _busy; }
    bool loading() const { return _loading; }
    QString errorText() const { return _error; }
    QVariantMap panel() const { return _panel; }
    QVariantList extras() const { return _extras; }
    QVariantMap reportJournal() const { return journalMap(_reportJournal); }
    QVariantMap failedJournal() const { return journalMap(_failedJournal); }
    QString reprintingDocumentId() const { return _reprintingDocumentId.value_or(QString()); }
    CloseoutCashCount& cashCount() const { return *_cashCount; }
    bool scopeAvailable() const;
    bool allRegisters() const { return scopeAvailable() && _scope == 1; }
    QString filiaalPreset() const;
    bool locationLoading() const { return _locationLoading; }
    QString locationErrorTitle() const { return _locationErrorTitle; }
    QString locationErrorText() const { return _locationErrorText; }
    QVariantMap locationPanel() const { return _locationPanel; }
    QString locationZMode() const;
    QString locationZCardText() const;
    bool locationZRunning() const;
    bool locationZHasRun() const;
    QVariantList locationZRows() const;
    QString locationZEndKind() const;
    QString locationZEndText() const;
    bool locationZRetryVisible() const;
    QString confirmCounts() const { return _confirmCounts; }
    QStringList confirmOffline() const { return _confirmOffline; }
    QString confirmCancelLabel() const {
        return _confirmOffline.isEmpty() ? QStringLiteral("Annuleren")
                                         : QStringLiteral("Wacht — ik zet de offline kassa’s eerst aan");
    }
    QString confirmCancelKey() const {
        return _confirmOffline.isEmpty() ? QStringLiteral("closeout-locatie-z-cancel")
                                         : QStringLiteral("closeout-locatie-z-wait");
    }
    QString confirmLabel() const { return _confirmLabel; }

    // "dezeKassa" or "alleKassas".
    Q_INVOKABLE void chooseScope(const QString& scope);
    // "today", "yesterday", "thisWeek", "thisMonth"; the chosen one again does nothing.
    Q_INVOKABLE void chooseFiliaalPreset(const QString& preset);
    Q_INVOKABLE void retryLocationOverview();
    // "Overzicht afdrukken": the main register prints its interim location report, another register the
    // fetched overview with its own open period.
    Q_INVOKABLE void printLocationOverview();
    // Counts the registers and asks (locationZConfirmRequested); startLocationZ after a yes.
    Q_INVOKABLE void askLocationZ();
    Q_INVOKABLE void startLocationZ();
    Q_INVOKABLE void retryLocationZ();

    Q_INVOKABLE double tileWidth(double availableWidth) const;
    // An X (false) or Z (true); nothing while a report runs. A Z with cash management on first asks for
    // the cash count (cashCountRequested), then goes on with confirmCashCount or skipCashCount.
    Q_INVOKABLE void runReport(bool isZ);
    Q_INVOKABLE void confirmCashCount();
    Q_INVOKABLE void skipCashCount();
    Q_INVOKABLE void refreshReportJournal();
    Q_INVOKABLE void refreshFailedJournal();
    // One reprint at a time; a second press meanwhile does nothing.
    Q_INVOKABLE void reprint(const QString& documentId);
    // Shows figures without the database (for screen tests).
    void showSnapshot(const SalesDashboardSnapshot& snapshot);

Q_SIGNALS:
    void contextChanged();
    void changed();
    void journalChanged();
    void cashCountRequested();
    void locationChanged();
    void locationZChanged();
    void confirmChanged();
    void locationZConfirmRequested();

private:
    static QVariantMap journalMap(const CloseoutJournalState& state);
    QObject* cashCountObject() const;
    void refreshOpenPeriod();
    void refreshJournal(bool failedOnly);
    void startZ(std::optional<CashDrawerZCloseInput> close);
    void finishReport(bool ok);
    void snack(const QString& text, int durationMs, const QString& kind);

    void refreshLocation();
    void refreshRegistered();
    LocationCloseoutZCoordinator* coordinator() const;
    bool hubRuns() const;
    bool cashManagementOn() const;

    QPointer<VenquilBackofficeContext> _context;
    QMetaObject::Connection _settingsWatch;
    QMetaObject::Connection _coordinatorWatch;
    int _scope = 0; // 0 this register, 1 all registers
    SalesReportPeriodPreset _filiaalPreset = SalesReportPeriodPreset::today;
    bool _locationLoading = false;
    QString _locationErrorTitle;
    QString _locationErrorText;
    QVariantMap _locationPanel;
    quint64 _locationGeneration = 0;
    int _otherRegistered = 0;
    QString _confirmCounts;
    QStringList _confirmOffline;
    QString _confirmLabel;
    std::optional<QDateTime> _lastZClose;
    bool _lastZKnown = false;
    bool _loading = false;
    QString _error;
    QVariantMap _panel;
    QVariantList _extras;
    quint64 _generation = 0;
    bool _busy = false;
    bool _awaitingCashCount = false;
    CloseoutJournalState _reportJournal;
    CloseoutJournalState _failedJournal;
    std::optional<QString> _reprintingDocumentId;
    CloseoutCashCount* _cashCount;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace venquil
