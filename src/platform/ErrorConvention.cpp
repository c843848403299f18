#include "ErrorConvention.h"

#include "Dialogs.h"
#include "Settings.h"

void ReportError(long number, const QString& description) {
    MsgBox(QStringLiteral("오류 번호 : ") + QString::number(number) + QChar(10) + QChar(13) +
           QStringLiteral("오류 내용 : ") + description);
    SaveSetting(QStringLiteral("환경설정"), QStringLiteral("OccurErr"), QStringLiteral("1"));
}
