#pragma once

// The sales channels a price or prompt link applies to, in its stored text form ("pos,kiosk,webshop") and
// list form. No set means every channel.

#include "core/domain/sales/foundation_enums.h"
#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace venquil {

using SalesChannelSet = std::set<SalesChannel>;

// The channels named in a comma-separated text (names exact after trimming each part; others ignored);
// none when the text is absent or blank or names no channel.
std::optional<SalesChannelSet> kanalenUitTekst(const std::optional<QString>& text);

// kanalenUitTekst of the text items of a JSON list joined with ","; none for anything but a list.
std::optional<SalesChannelSet> kanalenUitLijst(const Json& value);

// The stored text: the names of the set in the order pos, kiosk, webshop, handheld, joined with ",". None for
// no set or an empty set. kanalenUitTekst of the text gives the same set back, so a restriction never widens:
// a set of only handheld is written "handheld", not the empty text that would read as every channel.
std::optional<QString> kanalenNaarTekst(const std::optional<SalesChannelSet>& channels);

// The names of kanalenNaarTekst as a list; none when that text is none.
std::optional<QStringList> kanalenNaarLijst(const std::optional<SalesChannelSet>& channels);

// The set to store: none when it is empty or holds all of pos, kiosk and webshop.
std::optional<SalesChannelSet> normaliseerKanalen(const std::optional<SalesChannelSet>& channels);

} // namespace venquil
