#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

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
    struct Relay;

    Database& _database;
    int _token = 0;
    // Shared with the listener on the worker: a notice being posted holds its lock, and the destructor
    // closes it, so nothing is posted to this object once it is going.
    std::shared_ptr<Relay> _relay;
};

} // namespace venquil
