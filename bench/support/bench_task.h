#pragma once

// Runs a coroutine task to its end on the benchmark's event loop and gives its value; its exception is
// thrown again here (QCoro::waitFor alone never ends on a task that throws), so runOrSkip can report it.

#include "services/runtime/task_outcome.h"

#include <QCoroTask>

#include <optional>
#include <type_traits>

namespace venquil::bench {

template <typename T> T awaitBenchTask(QCoro::Task<T> task) {
    std::optional<TaskOutcome<T>> result;
    auto driver = [&]() -> QCoro::Task<void> {
        auto settling = asOutcome(std::move(task));
        result.emplace(co_await settling);
    };
    QCoro::waitFor(driver());
    result->rethrow();
    if constexpr (!std::is_void_v<T>)
        return std::move(*result).value();
}

} // namespace venquil::bench
