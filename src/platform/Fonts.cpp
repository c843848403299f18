#include "Fonts.h"

#include <QFont>
#include <QStringList>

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
