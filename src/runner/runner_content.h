#pragma once

#include <QString>

class QQuickView;

namespace venquil::runner {

// Whether an entry point left a usable view behind; logs the QML errors of one that did not.
bool viewLoaded(QQuickView& view, const QString& what);

} // namespace venquil::runner
