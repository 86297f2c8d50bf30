/*
 * Stores the customer display's advertising switch as a text under a fixed key, in a job handed to
 * the database.
 */
#include "core/settings/klantdisplay_reclame_instelling.h"

#include "core/database/app_database.h"
#include "core/repositories/pos_local_kv_repository.h"

namespace venquil {

QFuture<void> KlantdisplayReclameInstelling::zet(AppDatabase& database, bool on) {
    // The flag is captured by value, so the job does not depend on this call's stack frame.
    return database.run([on](AppDatabase& d) {
        PosLocalKvRepository(d).setString(QString::fromLatin1(kKey),
                                          on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

} // namespace venquil
