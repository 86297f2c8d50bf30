#pragma once

#include "core/database/schema/users_tables.h"
#include "core/json/qt_json.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The roles of `local_pos_roles`. Synchronous; call inside a database job.
class LocalPosRoleRepository {
public:
    explicit LocalPosRoleRepository(AppDatabase& database) : _database(database) {}

    // Stores one "role" master-data change with all fourteen columns; absent isBuiltin, sortOrder,
    // source and syncStatus give false, 0, "local" and "synced". permissionsJson is stored as it comes.
    // A missing or mistyped field throws the codec's error before anything is written; a failed write
    // throws the database error.
    void upsertFromSnapshot(const Json& snapshot);

    // The role with this id, of any tenant and location, active or not.
    std::optional<schema::LocalPosRole> findById(const QString& id);
    // Every role, of every tenant and location, active or not.
    std::vector<schema::LocalPosRole> all();

    void insert(const schema::LocalPosRolesCompanion& values);
    // Updates the present columns of the role with this id; the number of rows changed.
    int updateById(const QString& id, const schema::LocalPosRolesCompanion& values);

private:
    AppDatabase& _database;
};

} // namespace venquil
