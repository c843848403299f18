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

void ApplyStyle(QFont& f, int position, bool keep) {
    switch (position) {
    case 0:
        f.setBold(false);
        f.setItalic(false);
        break;
    case 1:
        f.setItalic(true);
        if (!keep) f.setBold(false);
        break;
    case 2:
        f.setBold(true);
        if (!keep) f.setItalic(false);
        break;
    case 3:
        f.setBold(true);
        f.setItalic(true);
        break;
    default: break;
    }
}

int StylePosition(const QString& name) {
    const QStringList names{QStringLiteral("보통"), QStringLiteral("기울임꼴"),
                            QStringLiteral("굵게"), QStringLiteral("굵게 기울임꼴")};
    return int(names.indexOf(name));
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
