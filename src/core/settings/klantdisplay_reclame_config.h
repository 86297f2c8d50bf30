#pragma once

// The customer display's advertising: the device switch (kv "klantdisplay_reclame_aan", absent means on),
// the image list as the portal sends it, and the stored list of downloaded image files. All parsers are
// total: bad text gives an empty list.

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace venquil {

class PosLocalKvRepository;

// Inside a database job.
class KlantdisplayReclameInstelling {
public:
    static constexpr const char* kKey = "klantdisplay_reclame_aan";

    // True when nothing is stored or the stored text is "1" or "true".
    static bool laad(PosLocalKvRepository& kv);
    // Stores "1" or "0".
    static void zet(PosLocalKvRepository& kv, bool aan);
};

// One advertising image as the portal describes it; the address is trimmed and never empty.
struct KlantdisplayReclameItem {
    QString imageUrl;

    // None for an absent or empty address; throws std::invalid_argument for an "imageUrl" that is not a text
    // or a "duurSeconden" that is not a number.
    static std::optional<KlantdisplayReclameItem> fromMap(const nlohmann::ordered_json& map);
    bool operator==(const KlantdisplayReclameItem&) const = default;
};

// The portal's array of items; one wrongly typed item empties the whole list.
QList<KlantdisplayReclameItem> parseKlantdisplayReclameConfigJson(const std::optional<QString>& text);
// {"paths":[...]}
QString encodeKlantdisplayReclameAfbeeldingenJson(const QStringList& paths);
// The text entries under "paths"; empty for none, empty or unreadable text.
QStringList parseKlantdisplayReclameAfbeeldingenJson(const std::optional<QString>& text);

} // namespace venquil
