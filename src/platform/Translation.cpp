/*
 * Loads Qt's Korean base translation and installs it; a failed attempt leaves the flag false, so a
 * later call tries again.
 */
#include "Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <memory>

bool InstallQtTranslation() {
    static bool installed = false;
    if (installed) return true;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ko"), folder)) {
        std::fprintf(stderr, "plandra: Qt's Korean translation not found in %s\n",
                     qPrintable(folder));
        return false;
    }
    // Installing does not pass ownership, so a translator the application refuses is still deleted
    // on return.
    installed = QCoreApplication::installTranslator(translator.get());
    // The application keeps it for the rest of the run.
    if (installed) translator.release()->setParent(QCoreApplication::instance());
    return installed;
}
