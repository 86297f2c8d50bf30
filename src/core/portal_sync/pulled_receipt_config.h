#pragma once

// Writing the pulled receipt configuration of the sync's location (header and footer lines and the paths of
// the logos the portal sync downloaded). Runs inside a job, in one transaction; a value of the wrong kind
// raises PulledRowError. No changelog entry is written.

#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_row.h"

#include <optional>

namespace venquil {

class AppDatabase;

// The logo addresses of a receipt configuration export ("headerLogoUrl", "footerLogoUrl"); an empty text is
// none. A value that is no text fails.
struct ReceiptLogoAddresses {
    std::optional<QString> header;
    std::optional<QString> footer;
};
ReceiptLogoAddresses pulledReceiptLogoAddresses(const Json& exportBody);

// The logo path to store: a path, or none to clear it; `keep` leaves the stored path as it is (a download
// that failed while the file of an earlier download is still there).
struct PulledLogoPath {
    bool keep = false;
    std::optional<QString> path;
};

void applyPulledReceiptConfig(const Json& exportBody, const PortalPullRun& run, const PulledLogoPath& header,
                              const PulledLogoPath& footer, AppDatabase& database);

} // namespace venquil
