/*
 * Answers receipt searches and return claims from the stored "sale.finalized" events plus a map of
 * claims in memory. Event rows are narrowed by a LIKE pattern on the JSON text in meldingen, and
 * its callers check the decoded fields again before they trust a match. Both the search and the
 * claim feed the sold receipt, its finished returns and the open claims to retourAlTerug; a claim
 * then compares the result with the requested quantities. The mutex covers the claims: claim holds
 * it for the whole check, while a search takes it only to copy the claims of one sale.
 */
#include "core/use_cases/returns/retour_op_hoofdkassa.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/domain/sales/bonnummer.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/use_cases/returns/retour_bon_velden.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace venquil {

namespace retour_op_hoofdkassa_detail {

// Slack for quantities stored as doubles. With 0.3 sold and 0.1 returned, the room computes as
// slightly under 0.2, and without the slack a return of the last 0.2 would be refused.
constexpr double kMarge = 0.000000001;

const QString& ongeldigeRetour() {
    static const QString value = QStringLiteral("Ongeldige retour.");
    return value;
}

const QString& bonOnbekendMelding() {
    static const QString value =
        QStringLiteral("De hoofdkassa kent deze bon (nog) niet. Probeer het zo opnieuw.");
    return value;
}

const QString& regelOnbekendMelding() {
    static const QString value = QStringLiteral("Deze regel staat niet op de bon.");
    return value;
}

// Either mark is enough, so a correction that points to an origin sale is left out of the sold
// receipts even when its saleType is something else.
bool isRetourOfCorrectie(const Json& payload) {
    return retour_bon_velden::tekst(payload, "saleType") == QStringLiteral("linked_retour") ||
           retour_bon_velden::tekst(payload, "correctionOriginSaleId").has_value();
}

// The text matched literally by LIKE ... ESCAPE '\'.
QString likeLetterlijk(const QString& text) {
    // The escape character is escaped too, since JSON text can hold backslashes of its own: a_1
    // becomes a\_1, and a single backslash becomes two.
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Matches the compact JSON text of the payload holding `"key":value`, value as JSON writes it.
QString likePatroon(const char* key, const QString& jsonValue) {
    // The pattern is only a first sieve. For receiptNumber 12 it also matches 120, and it matches
    // the key at any depth of the payload, so callers must compare the decoded field afterwards.
    return QLatin1Char('%') +
           likeLetterlijk(QLatin1Char('"') + QLatin1String(key) + QStringLiteral("\":") + jsonValue) +
           QLatin1Char('%');
}

// Dumping the text as JSON adds the quotes and escapes that a stored payload would have, so the
// pattern can match an id containing such characters.
QString jsonTekstWaarde(const QString& text) {
    return QString::fromStdString(Json(text.toStdString()).dump());
}

QString hoeveelheidTekst(double quantity) {
    // Whole quantities lose their decimals, so 2.0 shows as "2" while 0.5 stays "0.5". The bound
    // keeps the cast to qint64 within its range.
    if (std::floor(quantity) == quantity && std::abs(quantity) < 9.0e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', QLocale::FloatingPointShortest);
}

RetourClaimUitkomst geweigerd(const QString& melding) {
    RetourClaimUitkomst outcome;
    outcome.melding = melding;
    return outcome;
}

QString createdAtTekst(const Json& bon) {
    const auto it = bon.find("createdAt");
    if (it == bon.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

} // namespace retour_op_hoofdkassa_detail

Json RetourClaimUitkomst::toJson() const {
    Json json = Json::object();
    json["ok"] = ok();
    if (melding)
        json["melding"] = *melding;
    if (bonOnbekend)
        json["bonOnbekend"] = true;
    return json;
}

// A reply that is no object, or whose "ok" is missing or not a boolean, ends as a refusal, so a
// garbled answer never lets a return through.
RetourClaimUitkomst RetourClaimUitkomst::fromJson(const Json& json) {
    const auto isTrue = [&json](const char* key) {
        if (!json.is_object())
            return false;
        const auto it = json.find(key);
        return it != json.end() && it->is_boolean() && it->get<bool>();
    };
    RetourClaimUitkomst outcome;
    if (isTrue("ok")) {
        outcome.bonOnbekend = isTrue("bonOnbekend");
        return outcome;
    }
    outcome.melding =
        retour_bon_velden::tekst(json, "melding").value_or(QStringLiteral("Retour niet toegestaan."));
    return outcome;
}

std::map<QString, double> retourAlTerug(const std::vector<RetourClaim>& claims, const Json& verkoop,
                                        const std::vector<Json>& retouren,
                                        const std::optional<QString>& behalveRetourSaleId) {
    namespace velden = retour_bon_velden;
    // The fields of a sold line needed to place a return that carries no origin line key.
    struct VerkochteRegel {
        QString key;
        std::optional<QString> productId;
        std::optional<QString> name;
        double quantity = 0.0;
    };
    std::vector<VerkochteRegel> verkocht;
    for (const Json* line : velden::regels(verkoop)) {
        const double quantity = velden::getal(*line, "quantity");
        // Written as a negated comparison so that a quantity that is not a number is dropped as
        // well.
        if (velden::tekst(*line, "lineType") == QStringLiteral("deleted") || !(quantity > 0.0))
            continue;
        verkocht.push_back({velden::tekst(*line, "lineKey").value_or(QString()),
                            velden::tekst(*line, "productId"), velden::tekst(*line, "name"), quantity});
    }

    std::map<QString, double> terug;
    const auto alGeteld = [&terug](const QString& key) {
        const auto it = terug.find(key);
        return it == terug.end() ? 0.0 : it->second;
    };
    std::set<QString> retourIds;
    for (const Json& retour : retouren) {
        const std::optional<QString> id = velden::tekst(retour, "saleId");
        // Recorded before the exclusion below, so a claim whose return is already booked is
        // recognised further down even when that return itself is left out.
        if (id)
            retourIds.insert(*id);
        if (id && behalveRetourSaleId && *id == *behalveRetourSaleId)
            continue;
        for (const Json* line : velden::regels(retour)) {
            if (velden::tekst(*line, "lineType") == QStringLiteral("discount"))
                continue;
            // The sign is dropped, so a return line counts the same whether it was booked as -2 or
            // as 2.
            const double quantity = std::abs(velden::getal(*line, "quantity"));
            if (quantity == 0.0)
                continue;
            if (const auto origin = velden::tekst(*line, "originLineKey")) {
                // An origin key is credited in full, without comparing it with the quantity sold
                // on that line.
                terug[*origin] += quantity;
                continue;
            }
            // Booked without origin line keys: spread over the matching sold lines in receipt order.
            const auto productId = velden::tekst(*line, "productId");
            const auto name = velden::tekst(*line, "name");
            double rest = quantity;
            for (const VerkochteRegel& sold : verkocht) {
                if (sold.key.isEmpty())
                    continue;
                // The product id decides when the return line has one; the name is compared only
                // when it has none.
                if (productId ? sold.productId != productId : sold.name != name)
                    continue;
                // Room shrinks with what earlier returns and earlier lines already took. With 2
                // and 3 sold on two lines of one product, a return of 4 puts 2 on the first and 2
                // on the second. A later return of 1 skips the full first line and lands on the
                // second.
                const double room = sold.quantity - alGeteld(sold.key);
                if (room <= 0.0)
                    continue;
                const double taken = std::min(room, rest);
                terug[sold.key] += taken;
                rest -= taken;
                if (rest <= retour_op_hoofdkassa_detail::kMarge)
                    break;
            }
        }
    }

    for (const RetourClaim& claim : claims) {
        // A booked return is already counted from its event, so its claim, which may still be
        // open, would count the same articles twice.
        if (retourIds.count(claim.retourSaleId) ||
            (behalveRetourSaleId && claim.retourSaleId == *behalveRetourSaleId))
            continue;
        for (const auto& [key, quantity] : claim.regels)
            terug[key] += quantity;
    }
    return terug;
}

std::optional<QString> retourBovenVerkochtNetwerk(const std::map<QString, double>& alTerug,
                                                  const RetourRegels& gevraagd, const Json& verkoop) {
    namespace velden = retour_bon_velden;
    // The pointers refer into `verkoop`. If two lines share a key, the later one is the one
    // checked.
    std::map<QString, const Json*> byKey;
    for (const Json* line : velden::regels(verkoop)) {
        if (const auto key = velden::tekst(*line, "lineKey"))
            byKey[*key] = line;
    }
    for (const auto& [key, quantity] : gevraagd) {
        const auto found = byKey.find(key);
        if (found == byKey.end())
            return retour_op_hoofdkassa_detail::regelOnbekendMelding();
        const Json& line = *found->second;
        const auto returned = alTerug.find(key);
        // With 3 sold and 1 returned the room is 2: a request for 2 passes, and a request for 3 is
        // refused with the message naming 2.
        const double room =
            velden::getal(line, "quantity") - (returned == alTerug.end() ? 0.0 : returned->second);
        if (quantity <= room + retour_op_hoofdkassa_detail::kMarge)
            continue;
        const QString article = velden::tekst(line, "name").value_or(QStringLiteral("dit artikel"));
        // Nothing is left at all, so the message says the receipt was already returned instead of
        // offering a remaining quantity of zero.
        if (room <= 0.0)
            return QStringLiteral("Deze bon is al teruggeboekt (") + article +
                   QStringLiteral("), ook als dat op een andere kassa was. Er kan niet meer terug dan er "
                                  "verkocht is.");
        return QStringLiteral("Van ") + article + QStringLiteral(" kan nog maar ") +
               retour_op_hoofdkassa_detail::hoeveelheidTekst(room) + QStringLiteral(" terug.");
    }
    return std::nullopt;
}

// Both arguments are kept as references, so the database and the clock must outlive this object.
RetourOpHoofdkassa::RetourOpHoofdkassa(AppDatabase& database, const Clock& clock)
    : _database(database), _clock(clock) {}

std::vector<std::pair<QString, Json>> RetourOpHoofdkassa::meldingen(AppDatabase& source,
                                                                    const QString& pattern) const {
    // Events older than the 180-day window are not seen, so a sale from before it cannot be found
    // or claimed.
    const QDateTime cutOff = _clock.nowUtc().addSecs(-kBonnenBewaardSeconds);
    auto statement = source.connection().prepareCached(
        "SELECT device_id, payload_json FROM sync_event_outbox WHERE event_type = 'sale.finalized' AND "
        "occurred_at >= ? AND payload_json LIKE ? ESCAPE '\\' ORDER BY occurred_at, rowid");
    statement->bindAll(cutOff, pattern);
    // The rows are gathered completely before returning, so a caller can run this same query again
    // while looping over the result, as zoekIn does through retourenVan.
    std::vector<std::pair<QString, Json>> rows;
    while (statement->step()) {
        if (statement->isNull(0) || statement->isNull(1))
            continue;
        const QString deviceId = statement->readText(0).trimmed();
        if (deviceId.isEmpty())
            continue;
        Json payload = parsePeerJson(statement->readText(1));
        // A payload that fails to decode is skipped, so one damaged row does not stop the whole
        // search.
        if (payload.is_discarded() || !payload.is_object())
            continue;
        rows.emplace_back(deviceId, std::move(payload));
    }
    return rows;
}

std::vector<Json> RetourOpHoofdkassa::retourenVan(AppDatabase& source, const QString& saleId) const {
    std::vector<Json> returns;
    std::set<QString> seen;
    for (auto& [deviceId, payload] : meldingen(
             source, retour_op_hoofdkassa_detail::likePatroon(
                         "correctionOriginSaleId", retour_op_hoofdkassa_detail::jsonTekstWaarde(saleId)))) {
        // An absent field compares unequal to the id, so such payloads drop out here too.
        if (retour_bon_velden::tekst(payload, "correctionOriginSaleId") != saleId)
            continue;
        // A return stored twice counts once.
        if (const auto id = retour_bon_velden::tekst(payload, "saleId")) {
            // Only returns with a sale id can be recognised as duplicates; one without an id is
            // kept each time it occurs.
            if (!seen.insert(*id).second)
                continue;
        }
        returns.push_back(std::move(payload));
    }
    return returns;
}

std::optional<Json> RetourOpHoofdkassa::verkoop(const QString& saleId) {
    for (auto& [deviceId, payload] :
         meldingen(_database, retour_op_hoofdkassa_detail::likePatroon(
                                  "saleId", retour_op_hoofdkassa_detail::jsonTekstWaarde(saleId)))) {
        // A return can hold the searched id somewhere in its payload, so the top-level sale id is
        // compared and returns and corrections are passed over. The first remaining event in order
        // of occurrence wins.
        if (retour_bon_velden::tekst(payload, "saleId") != saleId ||
            retour_op_hoofdkassa_detail::isRetourOfCorrectie(payload))
            continue;
        payload["bronDeviceId"] = deviceId;
        // The explicit move is needed because `payload` is a structured binding, which a return
        // statement would otherwise copy.
        return std::move(payload);
    }
    return std::nullopt;
}

// Takes no lock and does not drop expired claims; the caller must hold the mutex and have called
// ruimOp first.
std::vector<RetourClaim> RetourOpHoofdkassa::claimsVoor(const QString& originSaleId) const {
    std::vector<RetourClaim> out;
    for (const auto& [id, claim] : _claims) {
        if (claim.originSaleId == originSaleId)
            out.push_back(claim);
    }
    return out;
}

// The caller must hold the mutex. A claim still counts at the exact moment of geldigTot and goes
// once that moment has passed.
void RetourOpHoofdkassa::ruimOp() {
    const QDateTime now = _clock.nowUtc();
    std::erase_if(_claims, [&now](const auto& entry) { return entry.second.geldigTot < now; });
}

// For callers that do not hold the mutex. It is not recursive, so claim, which already holds it,
// uses ruimOp and claimsVoor directly.
std::vector<RetourClaim> RetourOpHoofdkassa::geldigeClaimsVoor(const QString& originSaleId) {
    std::lock_guard lock(_mutex);
    ruimOp();
    return claimsVoor(originSaleId);
}

std::vector<Json> RetourOpHoofdkassa::zoek(qint64 nummer, std::optional<qint64> kassanummer) {
    return zoekIn(_database, nummer, kassanummer);
}

std::vector<Json> RetourOpHoofdkassa::zoekIn(AppDatabase& source, qint64 nummer,
                                             std::optional<qint64> kassanummer) {
    namespace velden = retour_bon_velden;
    std::vector<Json> found;
    std::set<QString> seen;
    for (auto& [deviceId, payload] : meldingen(
             source, retour_op_hoofdkassa_detail::likePatroon("receiptNumber", QString::number(nummer)))) {
        // The pattern lets longer numbers with the same beginning through, so the number is
        // compared here as a whole.
        if (retour_op_hoofdkassa_detail::isRetourOfCorrectie(payload) ||
            velden::geheelOfNull(payload, "receiptNumber") != nummer)
            continue;
        const bool kassaReeks = isKassaReeks(velden::tekst(payload, "receiptSeries"));
        // With a register number, only receipts of a register series sold by that register remain.
        // Without one, register-series receipts are skipped, so number 120 does not also bring up
        // 3-120.
        if (kassanummer ? !kassaReeks || velden::geheelOfNull(payload, "deviceNumber") != *kassanummer
                        : kassaReeks)
            continue;
        const std::optional<QString> saleId = velden::tekst(payload, "saleId");
        // Marked as seen only after the filters, so a sale stored twice is listed once, from its
        // earliest matching event.
        if (!saleId || !seen.insert(*saleId).second)
            continue;
        const std::vector<Json> returns = retourenVan(source, *saleId);
        // No return is excluded here, so the quantities shown include claims held by any register,
        // also the one that is searching.
        const std::map<QString, double> terug =
            retourAlTerug(geldigeClaimsVoor(*saleId), payload, returns, std::nullopt);
        Json alTerug = Json::object();
        for (const auto& [key, quantity] : terug)
            alTerug[key.toStdString()] = quantity;
        payload["bronDeviceId"] = deviceId;
        payload["alTerug"] = std::move(alTerug);
        found.push_back(std::move(payload));
    }
    // Creation times are compared as text, and a receipt without one has an empty text and goes
    // last. The stable sort keeps receipts with equal times in event order.
    std::stable_sort(found.begin(), found.end(), [](const Json& a, const Json& b) {
        return retour_op_hoofdkassa_detail::createdAtTekst(a) >
               retour_op_hoofdkassa_detail::createdAtTekst(b);
    });
    return found;
}

RetourClaimUitkomst RetourOpHoofdkassa::claim(const Json& request) {
    namespace velden = retour_bon_velden;
    // Held from the check until the claim is stored. With 2 sold, a register claiming 2 leaves no
    // room for a second one asking 1; if the lock were released in between, both could pass on the
    // same count.
    std::lock_guard lock(_mutex);
    ruimOp();
    const std::optional<QString> originSaleId = velden::tekst(request, "originSaleId");
    const std::optional<QString> retourSaleId = velden::tekst(request, "retourSaleId");
    const auto regels = request.is_object() ? request.find("regels") : request.end();
    if (!originSaleId || !retourSaleId || regels == request.end() || !regels->is_object())
        return retour_op_hoofdkassa_detail::geweigerd(retour_op_hoofdkassa_detail::ongeldigeRetour());

    RetourRegels gevraagd;
    for (const auto& [key, value] : regels->items()) {
        // Entries that are no number, or are zero or negative, are dropped rather than refused,
        // which keeps the stored quantities above zero.
        if (value.is_number() && value.get<double>() > 0.0)
            gevraagd.emplace_back(QString::fromStdString(key), value.get<double>());
    }

    // A sale the main register does not hold cannot be checked, so it is not let through.
    const std::optional<Json> sold = verkoop(*originSaleId);
    if (!sold)
        return retour_op_hoofdkassa_detail::geweigerd(retour_op_hoofdkassa_detail::bonOnbekendMelding());
    // The request's own return id is left out, so a register that repeats or changes its claim is
    // not blocked by its earlier one.
    const std::map<QString, double> terug =
        retourAlTerug(claimsVoor(*originSaleId), *sold, retourenVan(_database, *originSaleId), retourSaleId);
    if (const auto melding = retourBovenVerkochtNetwerk(terug, gevraagd, *sold))
        return retour_op_hoofdkassa_detail::geweigerd(*melding);

    // Reached only when every check passed. A refusal or a database error leaves an earlier claim
    // under this id as it was; success replaces its quantities and starts a new period of 600
    // seconds.
    _claims[*retourSaleId] = RetourClaim{*retourSaleId, *originSaleId, std::move(gevraagd),
                                         _clock.nowUtc().addSecs(kClaimSeconds)};
    return RetourClaimUitkomst{};
}

void RetourOpHoofdkassa::vrijgeven(const QString& retourSaleId) {
    std::lock_guard lock(_mutex);
    // claim stores its ids trimmed, so the id is trimmed here as well to find the same entry. An
    // unknown id does nothing.
    _claims.erase(retourSaleId.trimmed());
}

} // namespace venquil
