// Build step: each compiled-in picture read once, as the editor would read it, and written as
// its ready pixels, so that the editor's start-up decodes none of them.
//   plandra-pack-images SOURCE_FOLDER OUTPUT_FOLDER FILE...   (FILE relative to SOURCE_FOLDER)
#include "Images.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: plandra-pack-images SOURCE_FOLDER OUTPUT_FOLDER FILE...\n", stderr);
        return 2;
    }
    const QDir source(args[1]), output(args[2]);
    for (const QString& name : args.mid(3)) {
        const QString from = source.filePath(name);
        const QString suffix = QFileInfo(name).suffix().toLower();
        const QImage image = ReadImageAs(from, suffix == "bmp" ? "bmp" : "png");
        const QString to = output.filePath(name);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QSaveFile out(to);
        if (image.isNull() || !out.open(QIODevice::WriteOnly) || !WritePackedImage(image, out) ||
            !out.commit()) {
            std::fprintf(stderr, "plandra-pack-images: cannot pack %s into %s\n", qPrintable(from),
                         qPrintable(to));
            return 1;
        }
    }
    return 0;
}
