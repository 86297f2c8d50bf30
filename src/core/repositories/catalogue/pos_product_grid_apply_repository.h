#pragma once

#include "core/json/qt_json.h"

namespace venquil {

class AppDatabase;

// Applies one "screen_layout" master-data snapshot: the grid's layout row together with all its cells,
// in one transaction. Synchronous; call inside a database job.
class ScreenLayoutApplyRepository {
public:
    explicit ScreenLayoutApplyRepository(AppDatabase& database) : _database(database) {}

    // Inserts or overwrites the layout and replaces every slot of it with the snapshot's "slots" (none when
    // the key is absent or not a list). Everything is read before anything is written; a failing statement
    // rolls the whole apply back.
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
};

} // namespace venquil
