#include "platform/documents_folder.h"

#include <QStandardPaths>

namespace venquil::platform {

QString applicationDocumentsFolder() {
    // A separate folder for a second register on one machine, demonstrations and screen tests.
    const QString overridden = qEnvironmentVariable("VENQUIL_DOCUMENTS_DIR");
    if (!overridden.trimmed().isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace venquil::platform
