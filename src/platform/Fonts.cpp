#include "Fonts.h"

#include <QFont>
#include <QStringList>

#include <dlfcn.h>

#include <system_error>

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
    if (!init) return;
    try {
        m_thread = std::thread(init);
    } catch (const std::system_error&) {
        // No thread to spare: Qt sets fontconfig up itself when it first needs it.
    }
}

void FontConfigPreload::Wait() {
    if (m_thread.joinable()) m_thread.join();
}
