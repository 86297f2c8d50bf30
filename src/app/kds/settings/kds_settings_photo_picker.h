#pragma once

// The idle photo's file picker: one image file of the device, or nothing when the operator cancels. The
// page holds it as a function so that tests can answer in its place.

#include "app/kds/kds_strings.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

using KdsPhotoPicker =
    std::function<QCoro::Task<std::optional<QString>>(QPointer<QQuickItem> host, KdsStrings strings)>;

// The platform's file dialog for one image file, over the window of `host`; the chosen file's local path.
QCoro::Task<std::optional<QString>> kdsPickPhotoFile(QPointer<QQuickItem> host, KdsStrings strings);

} // namespace venquil
