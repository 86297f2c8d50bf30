#pragma once

// Runs a coroutine task to its end on the test's event loop and hands back its value or its exception
// (QCoro::waitFor never ends on a task that throws).

#include "services/runtime/task_outcome.h"

#include <QCoroTask>

#include <optional>

namespace venquil::testing {

template <typename T> TaskOutcome<T> runToEnd(QCoro::Task<T> task) {
    std::optional<TaskOutcome<T>> result;
    auto driver = [&]() -> QCoro::Task<void> {
        auto settling = asOutcome(std::move(task));
        result.emplace(co_await settling);
    };
    QCoro::waitFor(driver());
    return *result;
}

} // namespace venquil::testing
