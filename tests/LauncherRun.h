#pragma once
// The real launcher run as a process: its editor child found, ended, and the report read.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

using Values = QMap<QString, QString>;

// The process catches SIGTERM, that is its handlers are in place; its parent in `parent`.
bool CatchesTerm(qint64 pid, qint64* parent = nullptr);
// The editor child of the launcher once it catches SIGTERM; 0 before.
qint64 ReadyEditor(qint64 launcherPid, const QString& editorExe);
// The launcher's report, key=value lines or one JSON object.
Values Parse(const QByteArray& out, bool json);

struct Run {
    int status = -1;
    Values values;
    QByteArray err;
};

// Starts the launcher, waits until its editor is ready, ends the editor (or the launcher) with
// SIGTERM and collects the report.
void LaunchAndTerminate(QProcess& launcher, const QString& editorExe, bool signalLauncher,
                        bool json, Run& r);
