#include "Fonts.h"

#include <QFont>
#include <QStringList>

#include <dlfcn.h>

void RegisterFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("굴림체"), {QStringLiteral("NanumGothicCoding"),
                                                          QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("굴림"),
                               {QStringLiteral("NanumGothic"), QStringLiteral("DejaVu Sans")});
}

QString SubstituteFamily(const QString& family) {
    const QStringList s = QFont::substitutes(family);
    return s.isEmpty() ? family : s.first();
}

FontConfigPreload::FontConfigPreload() {
    // The library Qt itself is linked with, already in the process: no other copy, and nothing
    // to do when this Qt has no fontconfig.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (init) m_thread = std::thread(init);
}

void FontConfigPreload::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
