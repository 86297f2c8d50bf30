/*
 * Rethrows the stored exception to reach its text, since an exception_ptr cannot be read directly;
 * a null pointer or a non-standard exception gives an empty string.
 */
#include "core/runtime/task_outcome.h"

namespace venquil::task_outcome_detail {

QString messageOf(const std::exception_ptr& error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return {};
    }
}

} // namespace venquil::task_outcome_detail
