// Helper of tst_office: one machine's editor, the real window of a process of its own, driven by
// lines on stdin. The settings store and the application folder come from XDG_CONFIG_HOME and
// PLANDRA_APP_DIR (the launch values, 경로설정/DB서버 and 경로설정/Map경로 written there first).
// It opens the map at once and answers every line with one line:
//   "<OccurErr> <number of message boxes> <their texts, newlines as ' | '>"
// (OccurErr is reset to 0 before each command), after a first line of the same form for the
// start-up. Commands:
//   stamp            places a stamp (tool button 9); the answer's texts end with " seq=N"
//   move             drags the first item box by (40, 20), on the canvas
//   paint COLOUR     fills a box of the canvas with COLOUR, as a stroke would
//   paste CODE       pastes customer CODE's map (answered 예)
//   save             저 장
//   items            the item boxes, "index:left,top,width,height" each
//   grab PATH        the canvas with its items, as shown, to PATH (PNG)
//   close yes|no     closes the window, the exit prompt answered so (" the store is still
//                    open" when the shut-down left it open); the helper then ends
#include "EditorFixture.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "GobalMod.h"
#include "ItemBox.h"
#include "ScriptedDialogs.h"
#include "Settings.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
void Answer(ScriptedDialogs& dialogs, const QString& extra = QString()) {
    QStringList texts;
    for (const ScriptedDialogs::Shown& s : dialogs.shown)
        texts << QString(s.request.text).replace('\n', QStringLiteral(" | "));
    const QString occur = GetSetting(QStringLiteral("환경설정"), QStringLiteral("OccurErr"));
    std::printf("%s %d %s%s\n", occur == QLatin1String("1") ? "1" : "0", int(dialogs.shown.size()),
                qPrintable(texts.join(QStringLiteral(" || "))), qPrintable(extra));
    std::fflush(stdout);
    dialogs.shown.clear();
    SaveSetting(QStringLiteral("환경설정"), QStringLiteral("OccurErr"), QStringLiteral("0"));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    ScriptedDialogs dialogs;
    FrmMap w(&dialogs);
    w.Form_Load();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) qWarning("editor window not exposed");
    Answer(dialogs);
    for (std::string line; std::getline(std::cin, line);) {
        const QStringList words = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        QString extra;
        if (command == QLatin1String("stamp")) {
            w.tbrButton[9]->trigger();
            extra = QStringLiteral(" seq=%1").arg(w.Document().CurSeq);
        } else if (command == QLatin1String("move")) {
            const std::vector<int> boxes = w.Picture2->Indexes();
            if (!boxes.empty()) {
                const QPoint from = (*w.Picture2)(boxes.front()).geometry().center();
                DragOn(w.Picture1, from, from + QPoint(40, 20));
            }
        } else if (command == QLatin1String("paint")) {
            Surface& s = w.Picture1->Draw();
            s.BoxFilled(QPointF(20, 20), QPointF(140, 120), QColor(words.value(1)));
            w.Picture1->Refresh();
            w.Document().SetChanged(true);
        } else if (command == QLatin1String("paste")) {
            SaveSetting(QStringLiteral("복사"), QStringLiteral("User"), words.value(1));
            dialogs.answers = {MsgResult::Yes};
            w.btnPaste_Click();
        } else if (command == QLatin1String("save")) {
            w.btnSave_Click();
        } else if (command == QLatin1String("items")) {
            for (const int n : w.Picture2->Indexes()) {
                const QRect g = (*w.Picture2)(n).geometry();
                extra += QStringLiteral(" %1:%2,%3,%4,%5")
                             .arg(n)
                             .arg(g.left())
                             .arg(g.top())
                             .arg(g.width())
                             .arg(g.height());
            }
        } else if (command == QLatin1String("grab")) {
            if (!w.Picture1->grab().toImage().save(words.value(1), "PNG")) extra = " not saved";
        } else if (command == QLatin1String("close")) {
            dialogs.answers = {words.value(1) == QLatin1String("yes") ? MsgResult::Yes
                                                                      : MsgResult::No};
            w.close();
            // What the shut-down left open would only be closed by the program's exit.
            Answer(dialogs, MapDb ? QStringLiteral(" the store is still open") : QString());
            return 0;
        } else {
            extra = QStringLiteral(" unknown command");
        }
        QTest::qWait(1);
        Answer(dialogs, extra);
    }
    return 0;
}
