#pragma once

namespace venquil {

class AppDatabase;
struct AuditEvent;

// Appends to `audit_events`. Inside a command's transaction the row commits or rolls back with it.
class AuditRepository {
public:
    explicit AuditRepository(AppDatabase& database) : _database(database) {}

    // A plain insert: a duplicate id fails with the database's primary-key error.
    void append(const AuditEvent& event);

private:
    AppDatabase& _database;
};

} // namespace venquil
