#include "platform/documents_folder.h"

#include <QStandardPaths>

namespace venquil::platform {

QString applicationDocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace venquil::platform
