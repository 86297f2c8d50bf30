#pragma once

// The outcome of a task, for code above the core: see core/runtime/task_outcome.h.
#include "core/runtime/task_outcome.h"
