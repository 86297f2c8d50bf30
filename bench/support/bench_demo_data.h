#pragma once

// The example data a demonstration register starts with, seeded through the command bus as the register does;
// for a benchmark's database job.

namespace venquil {
class AppDatabase;
} // namespace venquil

namespace venquil::bench {

void provisionBenchDemoData(AppDatabase& database, const char* deviceId);

} // namespace venquil::bench
