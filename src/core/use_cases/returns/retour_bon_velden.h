#pragma once

// Readers of the keys of a sale receipt as the "sale.finalized" outbox event carries it. Shared by the main
// register's return checks and by the network receipts of the return dialog.

#include <QString>
#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

namespace retour_bon_velden {

// The value under `key` when it is a text that is not blank, trimmed; none otherwise (also when `object`
// is no object).
std::optional<QString> tekst(const Json& object, const char* key);

// The value under `key` as a whole number (a real number is truncated); none when it is no number or does
// not fit.
std::optional<qint64> geheelOfNull(const Json& object, const char* key);

// geheelOfNull, 0 when none.
qint64 geheel(const Json& object, const char* key);

// The value under `key` as a real number; 0 when it is no number.
double getal(const Json& object, const char* key);

// The entries of the receipt's "lines" that are objects, in receipt order; empty without a list.
std::vector<const Json*> regels(const Json& bon);

} // namespace retour_bon_velden

} // namespace venquil
