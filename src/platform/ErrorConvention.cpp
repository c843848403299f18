#include "ErrorConvention.h"

#include "Dialogs.h"
#include "Settings.h"

namespace {
void ShowError(long number, const QString& description) {
    MsgBox(QStringLiteral("오류 번호 : ") + QString::number(number) + QChar(10) + QChar(13) +
           QStringLiteral("오류 내용 : ") + description);
}
} // namespace

void ReportError(long number, const QString& description) {
    ShowError(number, description);
    // A store that cannot be written is reported too; the report itself must not fail.
    try {
        SaveSetting(QStringLiteral("환경설정"), QStringLiteral("OccurErr"), QStringLiteral("1"));
    } catch (const PlandraError& e) {
        ShowError(e.Number(), e.Description());
    }
}
