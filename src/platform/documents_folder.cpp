#include "platform/documents_folder.h"

#include <QStandardPaths>

namespace venquil::platform {

QString documentsFolderOverride() {
    const QString overridden = qEnvironmentVariable("VENQUIL_DOCUMENTS_DIR");
    return overridden.trimmed().isEmpty() ? QString() : overridden;
}

QString applicationDocumentsFolder() {
    const QString overridden = documentsFolderOverride();
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace venquil::platform
