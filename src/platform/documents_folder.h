#pragma once

#include <QString>

namespace venquil::platform {

// The folder named by VENQUIL_DOCUMENTS_DIR (a separate register on one machine, demonstrations, screen
// tests); empty when it is unset or blank.
QString documentsFolderOverride();

// The register's documents folder: the override when set, else the user's documents folder (Linux: the XDG
// documents folder). Empty when the platform knows none.
QString applicationDocumentsFolder();

} // namespace venquil::platform
