#pragma once

// The kitchen's colour picker, shared by the kitchen dialogs: 25 round swatches and "Geen kleur". It answers
// the chosen colour, an answer without colour for "Geen kleur", or nothing when it was dismissed.

#include "app/kds/kds_order_card.h"
#include "app/kds/kds_strings.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>

#include <array>
#include <optional>

namespace venquil {

// The 25 colours in the picker's order (ARGB).
const std::array<qint64, 25>& kdsKleurPalet();

// The text a colour dot draws: "#aarrggbb", "" for no colour.
QString kdsArgbTekst(const KdsKleur& argb);

struct KdsKleurKeuze {
    KdsKleur colorArgb;
    bool operator==(const KdsKleurKeuze&) const = default;
};

// What the picker answers for a tap: a swatch index 0 to 24 gives its colour, kKdsKleurGeen an answer
// without colour; anything else (kKdsKleurWeg: dismissed) gives nothing.
inline constexpr int kKdsKleurGeen = -1;
inline constexpr int kKdsKleurWeg = -2;
std::optional<KdsKleurKeuze> kdsKleurAntwoord(int answer);

// The swatches the picker draws, in palette order: {colour "#aarrggbb", marked (it equals `current`)}.
QVariantList kdsKleurStalen(const KdsKleur& current);

// Shows the picker over the window of `context` with `current` marked; nothing when dismissed (or when it
// could not be shown).
QCoro::Task<std::optional<KdsKleurKeuze>> kiesKdsKleur(QPointer<QQuickItem> context, KdsStrings strings,
                                                       KdsKleur current);

} // namespace venquil
