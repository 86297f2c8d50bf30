/*
 * Pins the first three tables of the registry to their positions and checks that no two registered
 * tables share an SQL name.
 */
#include "core/database/app_database.h"
#include "core/database/schema/app_schema.h"
#include "core/database/table.h"

#include <gtest/gtest.h>

#include <set>

using namespace venquil;

namespace app_schema_test {

TEST(AppSchemaTest, RegistryFollowsPositionsWithUniqueNames) {
    const auto& tables = AppDatabase::allSchemaEntities();
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_GE(tables.size(), 3u);
    EXPECT_EQ(tables[0]->sqlName(), "audit_events");
    EXPECT_EQ(tables[1]->sqlName(), "runtime_writes");
    EXPECT_EQ(tables[2]->sqlName(), "command_executions");
    std::set<std::string> names;
    for (const auto* table : tables)
        EXPECT_TRUE(names.insert(table->sqlName()).second) << table->sqlName();
}

} // namespace app_schema_test
