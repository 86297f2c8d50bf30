#pragma once

// Verification of one device's fiscal chain: recomputes both hashes of every entry and checks each link
// to its predecessor, so that a changed, removed or inserted entry shows up.

#include "core/domain/journal_entries.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

enum class FiscalKetenProbleem {
    payloadGewijzigd,   // the payload text no longer matches its hash
    regelhashOnjuist,   // the entry hash does not match the entry's own fields
    ketenOnderbroken,   // the previous hash is not the predecessor's entry hash
    volgnummerOnjuist,  // the sequence number is not the predecessor's plus one
    onjuisteVerklaring, // a "chain_continuation" entry names another predecessor hash than the real one
};

struct FiscalKetenBevinding {
    qint64 volgnummer = 0;
    FiscalKetenProbleem probleem = FiscalKetenProbleem::payloadGewijzigd;
    bool operator==(const FiscalKetenBevinding&) const = default;
};

// One declared break of the chain (a "chain_continuation" entry).
struct FiscalKetenVerklaring {
    qint64 volgnummer = 0;
    QString reden;
    QDateTime tijdstip;
    std::optional<QString> appVersie;
    bool operator==(const FiscalKetenVerklaring&) const = default;
};

struct FiscalKetenUitslag {
    qint64 aantalBoekingen = 0;
    std::vector<FiscalKetenBevinding> bevindingen;
    std::optional<QDateTime> eersteTijdstip;
    std::optional<QDateTime> laatsteTijdstip;
    std::vector<FiscalKetenVerklaring> verklaringen;

    // The lowest sequence number with a finding.
    std::optional<qint64> eersteFoutVanaf() const;
    bool sluit() const { return bevindingen.empty(); }
};

// Verifies the entries of one chain, given in ascending sequence number.
FiscalKetenUitslag controleerFiscaleKeten(const std::vector<FiscalJournalEntry>& entries);

} // namespace venquil
