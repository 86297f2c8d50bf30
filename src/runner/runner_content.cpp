/*
 * Accepts a view only when it has no error status and has a root object, so one without any source
 * fails too, with just the closing log line.
 */
#include "runner/runner_content.h"

#include "core/diagnostics/pilot_diag.h"

#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>

namespace venquil::runner {

bool viewLoaded(QQuickView& view, const QString& what) {
    if (view.status() != QQuickView::Error && view.rootObject() != nullptr) {
        return true;
    }
    for (const QQmlError& error : view.errors()) {
        vlog(QStringLiteral("[runner] %1: %2").arg(what, error.toString()));
    }
    vlog(QStringLiteral("[runner] %1 kon niet worden geladen").arg(what));
    return false;
}

} // namespace venquil::runner
