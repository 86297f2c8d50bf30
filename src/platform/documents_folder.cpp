/*
 * Finds the register's folders, letting an environment variable win over the platform's standard
 * location.
 */
#include "platform/documents_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace venquil::platform {

QString documentsFolderOverride() {
    const QString overridden = qEnvironmentVariable("VENQUIL_DOCUMENTS_DIR");
    // Trimming only decides whether the value is blank; a real path is returned with its spaces
    // intact.
    return overridden.trimmed().isEmpty() ? QString() : overridden;
}

QString applicationDocumentsFolder() {
    const QString overridden = documentsFolderOverride();
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString applicationSupportFolder() {
    const QString overridden = qEnvironmentVariable("VENQUIL_SUPPORT_DIR");
    const QString folder = overridden.trimmed().isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : overridden;
    // An empty path means the platform knows no folder, so nothing is created.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

} // namespace venquil::platform
