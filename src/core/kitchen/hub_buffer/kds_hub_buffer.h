#pragma once

// The kitchen tickets that wait for the main register: table `kds_hub_buffer` of the register database
// (document id as key, screen key, ticket JSON, time stored in UTC milliseconds). The table is not part of
// the generated schema; it is created on first use. A ticket the main register keeps refusing is moved to
// `kds_hub_buffer_opzij` so it no longer holds up the tickets behind it. Synchronous; call inside a
// database job.

#include "core/runtime/clock.h"

#include <QString>

#include <vector>

namespace venquil {

class AppDatabase;

struct KdsBewaardeBon {
    QString documentId;
    QString schermKey;
    QString ticketJson;

    bool operator==(const KdsBewaardeBon&) const = default;
};

class KdsHubBuffer {
public:
    explicit KdsHubBuffer(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // Stores the ticket unless one with that document id is stored already.
    void zet(const QString& documentId, const QString& schermKey, const QString& ticketJson);
    // Every stored ticket, oldest first.
    std::vector<KdsBewaardeBon> lijst();
    void verwijder(const QString& documentId);
    qint64 aantal();
    // Moves the ticket, with the status the main register refused it with, to the set-aside table, in one
    // transaction.
    void zetOpzij(const QString& documentId, int status);
    // The tickets set aside, oldest first.
    std::vector<KdsBewaardeBon> opzijGezet();

private:
    void zorgVoorTabel();

    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
