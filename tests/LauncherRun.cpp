/*
 * Runs a launcher process, finds its editor child through /proc, ends one of the two with SIGTERM
 * and parses the launcher's output. Readiness is read from the child's caught-signal mask, because
 * a SIGTERM sent before the handler is in place would simply kill it.
 */
#include "LauncherRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

// The process catches SIGTERM, that is its handlers are in place; its parent in `parent`.
bool CatchesTerm(qint64 pid, qint64* parent) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    quint64 caught = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (parent && line.startsWith("PPid:")) *parent = line.mid(5).trimmed().toLongLong();
        // The mask is hexadecimal with signal n at bit n - 1: SIGTERM is 15, so a mask of 4000 has
        // its bit set.
        if (line.startsWith("SigCgt:")) caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    return (caught & (quint64(1) << (SIGTERM - 1))) != 0;
}

// The editor child of the launcher once it catches SIGTERM; 0 before.
qint64 ReadyEditor(qint64 launcherPid, const QString& editorExe) {
    // The exe link in /proc holds a resolved path, so the editor's path is made canonical before
    // comparing.
    const QString exe = QFileInfo(editorExe).canonicalFilePath();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != exe) continue;
        qint64 parent = 0;
        // The parent check passes over editors started by another launcher.
        if (CatchesTerm(pid, &parent) && parent == launcherPid) return pid;
    }
    return 0;
}

Values Parse(const QByteArray& out, bool json) {
    Values v;
    if (json) {
        QJsonParseError err{};
        const QJsonObject obj = QJsonDocument::fromJson(out, &err).object();
        if (err.error != QJsonParseError::NoError) qWarning("bad JSON: %s", out.constData());
        for (auto it = obj.begin(); it != obj.end(); ++it)
            v[it.key()] = it.value().toString();
        return v;
    }
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        // Only the first equals sign splits: a=b=c gives key a and value b=c.
        const qsizetype eq = line.indexOf('=');
        v[line.left(eq)] = line.mid(eq + 1);
    }
    return v;
}

// Starts the launcher, waits until its editor is ready, ends the editor (or the launcher) with
// SIGTERM and collects the report.
void LaunchAndTerminate(QProcess& launcher, const QString& editorExe, bool signalLauncher,
                        bool json, Run& r) {
    launcher.start();
    QVERIFY(launcher.waitForStarted());
    qint64 editor = 0;
    // A failed check leaves no editor behind.
    const auto cleanup = qScopeGuard([&] {
        if (launcher.state() == QProcess::NotRunning) return;
        if (editor != 0) ::kill(pid_t(editor), SIGKILL);
        launcher.kill();
        launcher.waitForFinished();
    });
    QDeadlineTimer deadline(30000);
    // Polls every 10 ms and stops early if the launcher exits by itself.
    while (launcher.state() == QProcess::Running && !deadline.hasExpired() &&
           (editor = ReadyEditor(launcher.processId(), editorExe)) == 0)
        QTest::qWait(10);
    QVERIFY2(editor != 0, launcher.readAllStandardError().constData());
    ::kill(pid_t(signalLauncher ? launcher.processId() : editor), SIGTERM);
    QVERIFY(launcher.waitForFinished(30000));
    // Even a signalled launcher must exit by itself; dying from the signal fails here.
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    r.status = launcher.exitCode();
    r.values = Parse(launcher.readAllStandardOutput(), json);
    r.err = launcher.readAllStandardError();
}
