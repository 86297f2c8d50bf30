/*
 * Returns the outgoing queue tables, each paired with its number and held by pointer to its static
 * description.
 */
#include "core/database/schema/app_schema.h"
#include "core/database/schema/outbox_tables.h"

namespace venquil::schema {

std::vector<RegisteredTable> outboxSchemaTables() {
    return {
        {54, &emailDeliveryJournalTable()},
        {55, &syncEventOutboxTable()},
        {56, &hubReceiptOutboxTable()},
    };
}

} // namespace venquil::schema
