#pragma once

#include <QString>

namespace venquil::platform {

// The user's documents folder (Linux: the XDG documents folder). Empty when the platform knows none.
QString applicationDocumentsFolder();

} // namespace venquil::platform
