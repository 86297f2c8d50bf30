#pragma once

// The example data a demonstration register starts with, seeded through the command bus as the register does;
// for a benchmark's database job.

namespace venquil {
class AppDatabase;
} // namespace venquil

namespace venquil::bench {

void provisionBenchDemoData(AppDatabase& database, const char* deviceId);

// `count` more articles of the demonstration's tenant and location, "bulk-00000" on, named "Artikel 00000"
// on, on the sales grid at € 1,00 to € 9,99, in one transaction.
void addBulkArticles(AppDatabase& database, int count);

} // namespace venquil::bench
