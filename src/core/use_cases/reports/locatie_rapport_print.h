#pragma once

// Printing the location reports: the location Z of the first pass, the supplement of a register that
// closes late, the location X from the main register's receipts and the printed location overview. They
// are printed only ("locatie_overzicht", as a "pos_report" document), never stored in the report journal.
// Each queues its print document with its pending journal row in one transaction and gives the document
// id; the caller publishes the print request after the job.

#include "core/json/qt_json.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/reports/locatie_overzicht.h"

#include <QDateTime>
#include <QString>

namespace venquil {

class AppDatabase;

// One register row of a printed location report.
struct PerKassaRegel {
    QString label;
    qint64 grossCents = 0;
    qint64 transactionCount = 0;
    bool afgesloten = false;
    Json toJson() const;
};

// "Overzicht van alle kassa's op deze locatie. Dit is GEEN fiscale Z: …"
QString locatieRapportNoot();

// The printable payload of a location overview.
Json locatieOverzichtAfdrukPayload(const QString& locationName, const LocatieOverzicht& overzicht,
                                   const QDateTime& periodEndExclusive, const QDateTime& periodStart);

QString _enqueueLocatieRapport(AppDatabase& database, IdSource& ids, const QString& footer,
                               const QDateTime& time, const Json& payload, const QString& title);

QString drukLocatieZRapportAf(AppDatabase& database, IdSource& ids, const QDateTime& reportTime,
                              const Json& payload);
QString drukLocatieZAanvullingAf(AppDatabase& database, IdSource& ids, const QString& label,
                                 const QDateTime& reportTime, const Json& payload);
QString drukLocatieXUitBonnenAf(AppDatabase& database, IdSource& ids, const QDateTime& reportTime,
                                const Json& payload);
QString drukLocatieOverzichtAf(AppDatabase& database, IdSource& ids, const QString& locationName,
                               const QDateTime& printTime, const LocatieOverzicht& overzicht,
                               const QDateTime& periodEndExclusive, const QDateTime& periodStart);

} // namespace venquil
