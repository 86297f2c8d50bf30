#pragma once

#include <QString>

namespace venquil::platform {

// The folder named by VENQUIL_DOCUMENTS_DIR (a separate register on one machine, demonstrations, screen
// tests); empty when it is unset or blank.
QString documentsFolderOverride();

// The register's documents folder: the override when set, else the user's documents folder (Linux: the XDG
// documents folder). Empty when the platform knows none.
QString applicationDocumentsFolder();

// The register's application support folder (signature files, the price lists file): the folder named by
// VENQUIL_SUPPORT_DIR when set, else the platform's application data folder, created when missing. Empty
// when the platform knows none.
QString applicationSupportFolder();

} // namespace venquil::platform
