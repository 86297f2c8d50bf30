#pragma once

// The register's switch for the advertising on the customer display, kept in pos_local_kv; start-up reads
// it back (on when nothing is stored).

#include <QFuture>

namespace venquil {

class AppDatabase;

class KlantdisplayReclameInstelling {
public:
    static constexpr const char* kKey = "klantdisplay_reclame_aan";

    // Stores "1" or "0" in one database job.
    static QFuture<void> zet(AppDatabase& database, bool on);
};

} // namespace venquil
