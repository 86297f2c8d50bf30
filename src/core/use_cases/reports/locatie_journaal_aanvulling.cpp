/*
 * Builds the journal supplement of a location report: returns, cash movements and the state of the
 * numbering, per register and in total. Registers are collected from the active ids, the ids found
 * in receipts and the journal entries, one record per device id. The entries then fill counts,
 * amounts and sequence numbers, after which the records are sorted and written as rows while the
 * totals are added up. A register without any entry still gets a row, with zero amounts and no
 * last number.
 */
#include "core/use_cases/reports/locatie_journaal_aanvulling.h"

#include "core/use_cases/reports/locatie_z_payload.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace venquil {

// Takes the highest number over all chains of the register; empty when there are no numbers, so a
// missing number is not mistaken for 0.
std::optional<qint64> _Kassa::laatsteVolgnummer() const {
    std::optional<qint64> highest;
    for (const auto& [chain, numbers] : volgnummers)
        for (const qint64 number : numbers)
            if (!highest || number > *highest)
                highest = number;
    return highest;
}

// Counts gaps per chain, because mixing chains could let the numbers of one hide a gap in another.
// Numbers before the lowest or after the highest one given are not counted as missing.
qint64 _Kassa::ontbrekend() const {
    qint64 missing = 0;
    for (const auto& [chain, numbers] : volgnummers) {
        if (numbers.empty())
            continue;
        const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
        // Duplicates must count once: 3, 4, 4, 7 spans five places with three distinct numbers, so
        // two are missing.
        const std::set<qint64> distinct(numbers.begin(), numbers.end());
        missing += *high - *low + 1 - static_cast<qint64>(distinct.size());
    }
    return missing;
}

qint64 _cent(const Json& value) {
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number()) {
        const double number = value.get<double>();
        // Halves round away from zero: 12.5 becomes 13 and -12.5 becomes -13. Values that are not
        // numbers count as 0.
        return std::isfinite(number) ? static_cast<qint64>(std::round(number)) : 0;
    }
    return 0;
}

QString _kort(const QString& deviceId) {
    return deviceId.size() <= 4 ? deviceId : deviceId.right(4);
}

namespace {

const Json& journaalVeld(const Json& object, const char* key) {
    // A static null value, so the returned reference stays valid for a missing key; _cent then
    // turns it into 0.
    static const Json none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

} // namespace

QStringList locatieJournaalPayloadTypes() {
    return {QStringLiteral("sale_linked_retour_issued"), QStringLiteral("cash_drawer_movement")};
}

Json buildLocatieJournaalAanvulling(const std::vector<QString>& idsUitBonnen,
                                    const QMap<QString, QString>& labels,
                                    const std::vector<QString>& actieveIds,
                                    const QMap<QString, QDateTime>& onbereikbaarSinds,
                                    const std::vector<FiscalJournalPosition>& entries) {
    std::vector<_Kassa> kassas;
    // Finds or adds the record of a device. The reference is valid only until the next addition,
    // as the vector may move its elements, so it must not be kept across calls.
    auto kassaOf = [&kassas](const QString& deviceId) -> _Kassa& {
        for (_Kassa& kassa : kassas)
            if (kassa.deviceId == deviceId)
                return kassa;
        kassas.push_back(_Kassa{deviceId, 0, 0, 0, 0, {}});
        return kassas.back();
    };
    for (const QString& id : actieveIds)
        kassaOf(id);
    for (const QString& id : idsUitBonnen)
        kassaOf(id);
    for (const FiscalJournalPosition& entry : entries) {
        _Kassa& kassa = kassaOf(entry.deviceId);
        // Done for each entry, whatever its type: leaving out other types would make their numbers
        // look like gaps.
        kassa.volgnummers[entry.chainId].push_back(entry.sequenceNo);
        Json payload = Json::parse(entry.payloadJson.begin(), entry.payloadJson.end(), nullptr, false);
        // An unreadable payload becomes an empty object, so the entry still counts with its number
        // and type, but with an amount of 0.
        if (payload.is_discarded() || !payload.is_object())
            payload = Json::object();
        if (entry.entryType == QLatin1String("sale_linked_retour_issued")) {
            kassa.retourAantal += 1;
            // Returns add up as positive amounts whichever sign was stored, while the cash
            // movements below keep their sign: +5000 and -2000 give a balance of 3000.
            kassa.retourCenten += std::llabs(_cent(journaalVeld(payload, "amountCents")));
        } else if (entry.entryType == QLatin1String("cash_drawer_movement")) {
            kassa.kasmutatieAantal += 1;
            kassa.kasmutatieCenten += _cent(journaalVeld(payload, "deltaCenten"));
        }
    }
    // A register without a label sorts by its full device id, although its row shows "Kassa " and
    // the last four characters.
    auto sortKey = [&labels](const _Kassa& kassa) { return labels.value(kassa.deviceId, kassa.deviceId); };
    std::stable_sort(kassas.begin(), kassas.end(),
                     [&sortKey](const _Kassa& a, const _Kassa& b) { return sortKey(a) < sortKey(b); });

    qint64 retourAantal = 0, retourCenten = 0, kasAantal = 0, kasSaldo = 0;
    Json perKassa = Json::array();
    for (const _Kassa& kassa : kassas) {
        retourAantal += kassa.retourAantal;
        retourCenten += kassa.retourCenten;
        kasAantal += kassa.kasmutatieAantal;
        kasSaldo += kassa.kasmutatieCenten;
        Json row = Json::object();
        row["deviceId"] = kassa.deviceId;
        row["label"] = labels.contains(kassa.deviceId) ? labels.value(kassa.deviceId)
                                                       : QStringLiteral("Kassa ") + _kort(kassa.deviceId);
        row["retourAantal"] = kassa.retourAantal;
        row["retourCenten"] = kassa.retourCenten;
        row["kasmutatieCenten"] = kassa.kasmutatieCenten;
        const std::optional<qint64> last = kassa.laatsteVolgnummer();
        row["laatsteVolgnummer"] = last ? Json(*last) : Json(nullptr);
        row["ontbrekend"] = kassa.ontbrekend();
        // Marks a register that appears in receipts but has no journal entries here, so its zeros
        // are not read as real figures. An active register without receipts does not get the mark.
        if (kassa.volgnummers.empty() &&
            std::find(idsUitBonnen.begin(), idsUitBonnen.end(), kassa.deviceId) != idsUitBonnen.end())
            row["journaalOnbekend"] = true;
        if (onbereikbaarSinds.contains(kassa.deviceId))
            row["onbereikbaarSinds"] = locatieUtcText(onbereikbaarSinds.value(kassa.deviceId));
        perKassa.push_back(row);
    }
    Json out = Json::object();
    out["retouren"] = Json{{"aantal", retourAantal}, {"bedragCenten", retourCenten}};
    out["kasmutaties"] = Json{{"aantal", kasAantal}, {"saldoCenten", kasSaldo}};
    out["perKassa"] = perKassa;
    return out;
}

} // namespace venquil
