/*
 * Loads Qt's Dutch texts into the application at most once and remembers the outcome.
 */
#include "app/entry/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace venquil::app {

bool installQtDutchTranslations() {
    // The static initialiser runs on the first call alone, so a false is kept too: call this after
    // the QCoreApplication exists.
    static const bool installed = [] {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return false;
        // "qt_nl" names the modules' own files (qtbase_nl, qtdeclarative_nl, ...), which load with it.
        auto* translator = new QTranslator(application);
        if (!translator->load(QLocale(QLocale::Dutch, QLocale::Netherlands), QStringLiteral("qt"),
                              QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            // Otherwise the unused translator would live on as the application's child.
            delete translator;
            return false;
        }
        return QCoreApplication::installTranslator(translator);
    }();
    return installed;
}

} // namespace venquil::app
