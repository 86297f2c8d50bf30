#pragma once

// The journal supplement of a location report: the returns and cash movements of every register since the
// previous location Z, from the fiscal journal entries the main register holds, and per register how
// complete its journal is. Pure.

#include "core/json/qt_json.h"
#include "core/repositories/journals/fiscal_journal_repository.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace venquil {

// One register's accumulator.
struct _Kassa {
    QString deviceId;
    qint64 retourAantal = 0;
    qint64 retourCenten = 0;
    qint64 kasmutatieAantal = 0;
    qint64 kasmutatieCenten = 0;
    std::map<QString, std::vector<qint64>> volgnummers; // by chain id, in order met

    std::optional<qint64> laatsteVolgnummer() const;
    qint64 ontbrekend() const;
};

// An integer unchanged, another number rounded half away from zero, anything else 0.
qint64 _cent(const Json& value);
// The last four characters of a device id.
QString _kort(const QString& deviceId);

// The entry types whose payload the supplement reads; of every other entry only its chain position counts.
QStringList locatieJournaalPayloadTypes();

// "retouren", "kasmutaties" and "perKassa" (sorted by label, else device id, code unit by code unit).
Json buildLocatieJournaalAanvulling(const std::vector<QString>& idsUitBonnen,
                                    const QMap<QString, QString>& labels,
                                    const std::vector<QString>& actieveIds,
                                    const QMap<QString, QDateTime>& onbereikbaarSinds,
                                    const std::vector<FiscalJournalPosition>& entries);

} // namespace venquil
