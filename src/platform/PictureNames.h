#pragma once
// The names of a customer's two pictures in a maps folder: the full map and the background
// with the strokes. The editor writes them, the launcher looks for them.
#include <QString>

inline QString MapPictureName(const QString& code) {
    return code + QStringLiteral(".jpg");
}

inline QString BackPictureName(const QString& code) {
    return code + QStringLiteral("_Back.jpg");
}
