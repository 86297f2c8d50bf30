#pragma once

// Waits a few seconds for the print outcome of a report just stored: reads the report's print journal row
// every 120 ms for at most 8 s, each read a database job, the wait on the event loop. Only reads.

#include "core/runtime/clock.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/reporting/report_print.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace venquil {

class AppDatabase;

class ReportThermalPrintOutcomeWatcher {
public:
    using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds kPollInterval{120};
    static constexpr std::chrono::milliseconds kDeadline{8000};

    // `wait` defaults to a timer on the event loop; tests pass one that moves their clock instead.
    explicit ReportThermalPrintOutcomeWatcher(AppDatabase& database,
                                              const Clock& clock = SystemClock::instance(), Wait wait = {});

    // `reportType` is "x" or "z" (any other gives "pos_report").
    QCoro::Task<ThermalReportPrintObserveResult> observeAfterEnqueue(QString reportId, QString reportType);

private:
    AppDatabase& _database;
    const Clock& _clock;
    Wait _wait;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
