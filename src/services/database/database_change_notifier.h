#pragma once

#include <QObject>
#include <QStringList>

namespace venquil {

class Database;

// Forwards the database's change notices to the event loop as a Qt signal (the "watch" streams).
class DatabaseChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit DatabaseChangeNotifier(Database& database, QObject* parent = nullptr);
    ~DatabaseChangeNotifier() override;

Q_SIGNALS:
    // Emitted on this object's thread after a job committed writes to these tables.
    void tablesChanged(const QStringList& tables);

private:
    Database& _database;
    int _token = 0;
};

} // namespace venquil
