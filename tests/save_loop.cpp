// Helper of tst_interrupt: the editor saving its map, or pasting maps into it, over and over
// until it is killed.
//   save_loop once         open the map, save it once, close normally
//   save_loop kill SEED    open the map, save once, print "ready", then save in a loop with the
//                          canvas changing between saves; a timer set from SEED to a random
//                          moment within about three saves ends the process with SIGKILL
//   save_loop paste SEED   the same with pastes, of customers 11 and 12 in turn
//   save_loop aim COLOUR EDIT HOW
//                          open the map (the start that finishes what a kill left), print
//                          "ready", wait for a line on stdin, then edit (EDIT: "stamp" adds a
//                          stamp, "clear" clears the map, "clear+stamp" both), fill a box with
//                          COLOUR, print "added SEQ" (the stamp's key, 0 without one), save (HOW:
//                          "button" by 저 장, "exit" by 예 at the exit prompt), print "saved"
//                          and wait to be killed
// The settings store and the application folder come from XDG_CONFIG_HOME and PLANDRA_APP_DIR.
#include "ErrorConvention.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "ScriptedDialogs.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <sys/time.h>
#include <unistd.h>

namespace {
extern "C" void KillSelf(int) {
    kill(getpid(), SIGKILL);
}

// Arms a one-shot real-time timer whose expiry kills the process wherever it is.
void KillAfter(long microseconds) {
    std::signal(SIGALRM, KillSelf);
    itimerval t{};
    t.it_value.tv_sec = microseconds / 1000000;
    t.it_value.tv_usec = std::max(1L, microseconds % 1000000);
    setitimer(ITIMER_REAL, &t, nullptr);
}

// A stroke and a filled box whose colour alternates, so consecutive pictures differ.
void Draw(FrmMap& w, bool odd) {
    Surface& s = w.Picture1->Draw();
    s.BoxFilled(QPointF(60, 40), QPointF(180, 140), odd ? QColor(Qt::red) : QColor(Qt::blue));
    s.DrawWidth = 3;
    s.Line(QPointF(5, 300), QPointF(480, odd ? 200 : 310), QColor(Qt::darkGreen));
    w.Picture1->Refresh();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    const bool once = args[1] == QLatin1String("once");
    RegisterFontSubstitutes();
    ScriptedDialogs dialogs;
    FrmMap w(&dialogs);
    w.Form_Load();
    w.show();
    if (args[1] == QLatin1String("aim")) {
        if (!dialogs.shown.empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(dialogs.LastText()));
            return 3;
        }
        auto line = [] {
            char buffer[64];
            return std::fgets(buffer, sizeof buffer, stdin) != nullptr;
        };
        std::printf("ready\n");
        std::fflush(stdout);
        if (!line()) return 2;
        const QString edit = args.value(3);
        if (edit.contains(QLatin1String("clear"))) {
            dialogs.answers = {MsgResult::Yes};
            w.btnClear_Click();
        }
        int added = 0;
        if (edit.contains(QLatin1String("stamp"))) {
            w.tbrButton[9]->trigger();
            added = w.Document().CurSeq;
        }
        Surface& s = w.Picture1->Draw();
        s.BoxFilled(QPointF(20, 20), QPointF(140, 120), QColor(args.value(2)));
        s.DrawWidth = 3;
        s.Line(QPointF(5, 300), QPointF(480, 250), QColor(Qt::darkGreen));
        w.Picture1->Refresh();
        // As a stroke of the user's would.
        w.Document().SetChanged(true);
        std::printf("added %d\n", added);
        std::fflush(stdout);
        if (args.value(4) == QLatin1String("exit")) {
            dialogs.answers = {MsgResult::Yes};
            w.close();
        } else {
            w.btnSave_Click();
        }
        for (const ScriptedDialogs::Shown& shown : dialogs.shown) {
            if (shown.request.text.startsWith(QStringLiteral("오류 번호"))) {
                std::fprintf(stderr, "%s\n", qPrintable(shown.request.text));
                return 4;
            }
        }
        std::printf("saved\n");
        std::fflush(stdout);
        line();
        return 0;
    }
    if (args[1] == QLatin1String("paste")) {
        // Every paste is answered Yes and must succeed.
        auto paste = [&](bool odd) {
            SaveSetting(QStringLiteral("복사"), QStringLiteral("User"),
                        odd ? QStringLiteral("12") : QStringLiteral("11"));
            w.btnPaste_Click();
            const bool ok =
                GetSetting(QStringLiteral("환경설정"), QStringLiteral("OccurErr")) != "1";
            if (!ok) std::fprintf(stderr, "%s\n", qPrintable(dialogs.LastText()));
            dialogs.shown.clear();
            return ok;
        };
        QElapsedTimer first;
        first.start();
        if (!paste(false)) return 3;
        const long pasteUs = std::max<qint64>(1000, first.nsecsElapsed() / 1000);
        QRandomGenerator random(args.value(2).toUInt());
        std::printf("ready\n");
        std::fflush(stdout);
        KillAfter(long(random.bounded(quint32(3 * pasteUs))));
        for (bool odd = true;; odd = !odd)
            if (!paste(odd)) return 4;
    }
    auto save = [&] { return ErrorConvention([&] { w.Map_Save(); }); };
    QElapsedTimer first;
    first.start();
    Draw(w, false);
    if (!dialogs.shown.empty() || !save()) {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.LastText()));
        return 3;
    }
    if (once) {
        w.close();
        return dialogs.shown.empty() ? 0 : 3;
    }
    const long saveUs = std::max<qint64>(1000, first.nsecsElapsed() / 1000);
    QRandomGenerator random(args.value(2).toUInt());
    std::printf("ready\n");
    std::fflush(stdout);
    KillAfter(long(random.bounded(quint32(3 * saveUs))));
    for (bool odd = true;; odd = !odd) {
        Draw(w, odd);
        if (!save()) {
            std::fprintf(stderr, "%s\n", qPrintable(dialogs.LastText()));
            return 4;
        }
    }
}
