/*
 * Walks a list of journal entries once, front to back, and reports each mismatch under the
 * sequence number of the entry that shows it. The pass carries the sequence number and entry hash
 * of the entry before; every entry is held against those two and against its own stored hashes.
 * Declared breaks are collected beside the findings and do not cancel them.
 */
#include "core/use_cases/fiscal/fiscal_chain_check.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/use_cases/fiscal/fiscal_chain.h"

#include <algorithm>

namespace venquil {

namespace {

// An unreadable payload, or one that is not an object, counts as an empty object.
Json fiscalChainCheckPayloadObject(const QString& payloadJson) {
    const Json parsed = parsePeerJson(payloadJson);
    return parsed.is_object() ? parsed : Json::object();
}

// The text under `key`, or none when it is missing or not a text.
std::optional<QString> textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

} // namespace

std::optional<qint64> FiscalKetenUitslag::eersteFoutVanaf() const {
    if (bevindingen.empty())
        return std::nullopt;
    // Findings follow the order of the entries, so the minimum is searched for instead of taking
    // the first one.
    return std::min_element(bevindingen.begin(), bevindingen.end(),
                            [](const auto& a, const auto& b) { return a.volgnummer < b.volgnummer; })
        ->volgnummer;
}

FiscalKetenUitslag controleerFiscaleKeten(const std::vector<FiscalJournalEntry>& entries) {
    FiscalKetenUitslag result;
    result.aantalBoekingen = static_cast<qint64>(entries.size());
    if (entries.empty())
        return result;
    result.eersteTijdstip = entries.front().createdAt;
    result.laatsteTijdstip = entries.back().createdAt;

    std::optional<qint64> previousSequence;
    std::optional<QString> previousHash;
    for (const auto& e : entries) {
        const auto found = [&](FiscalKetenProbleem probleem) {
            result.bevindingen.push_back({e.sequenceNo, probleem});
        };
        // The first entry may start at any number. After 4, a 6 is reported, but a 7 behind it is
        // not.
        if (previousSequence && e.sequenceNo != *previousSequence + 1)
            found(FiscalKetenProbleem::volgnummerOnjuist);
        if (berekenFiscalPayloadHash(e.payloadRaw) != e.payloadHash)
            found(FiscalKetenProbleem::payloadGewijzigd);
        // Before the first entry previousHash is empty, so a list that starts midway through a
        // chain is reported here.
        if (e.previousHash != previousHash)
            found(FiscalKetenProbleem::ketenOnderbroken);
        if (berekenFiscalEntryHash(e.createdAt, e.deviceId, e.locationId, e.payloadHash, e.previousHash,
                                   e.referenceId, e.sequenceNo, e.tenantId) != e.entryHash)
            found(FiscalKetenProbleem::regelhashOnjuist);
        if (e.entryType == QLatin1String("chain_continuation")) {
            const Json payload = fiscalChainCheckPayloadObject(e.payloadRaw);
            // A declaration without a "vorigeEntryHash" text also counts as wrong, because an
            // absent value differs from a present hash.
            if (previousHash && textAt(payload, "vorigeEntryHash") != previousHash)
                found(FiscalKetenProbleem::onjuisteVerklaring);
            result.verklaringen.push_back({e.sequenceNo,
                                           textAt(payload, "reden").value_or(QStringLiteral("onbekend")),
                                           e.createdAt, textAt(payload, "appVersie")});
        }
        previousSequence = e.sequenceNo;
        // Carries the stored hash, not the recomputed one, so one altered entry is not reported
        // again at each of its successors.
        previousHash = e.entryHash;
    }
    return result;
}

} // namespace venquil
