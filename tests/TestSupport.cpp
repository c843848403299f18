#include "TestSupport.h"

#include "FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

TestEnv::TestEnv() {
    QDir().mkpath(AppDir());
    QDir().mkpath(m_dir.path() + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + "/config");
    SetAppFolderOverride(AppDir());
}

TestEnv::~TestEnv() {
    SetAppFolderOverride(QString());
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool RerunRowUnprivileged() {
    if (::geteuid() != 0) return false;
    // The build tree may lie where "nobody" cannot enter: the copy and its home go to /tmp.
    QTemporaryDir base(QDir::tempPath() + "/plandra-unprivileged-XXXXXX");
    [&] {
        QVERIFY(base.isValid());
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther;
        QVERIFY(QFile::setPermissions(base.path(), open));
        const QString program = base.path() + "/test";
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(QFile::setPermissions(program, open));
        const QString home = base.path() + "/home";
        QVERIFY(QDir().mkpath(home + "/tmp"));
        QVERIFY(::chown(home.toLocal8Bit().constData(), 65534, 65534) == 0);
        QVERIFY(::chown((home + "/tmp").toLocal8Bit().constData(), 65534, 65534) == 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("XDG_RUNTIME_DIR");
        env.insert("HOME", home);
        env.insert("TMPDIR", home + "/tmp");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("PLANDRA_APP_DIR", home + "/app");
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.setChildProcessModifier([] {
            const gid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(99);
        });
        const QString row = QString::fromUtf8(QTest::currentTestFunction()) + ':' +
                            QString::fromUtf8(QTest::currentDataTag());
        child.start(program, {row});
        QVERIFY2(child.waitForFinished(240000), qPrintable(row));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        // A row that did not run at all (a wrong tag) or skipped itself is no pass.
        const QString passed = QStringLiteral("::%1(%2)")
                                   .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                        QString::fromUtf8(QTest::currentDataTag()));
        bool ran = false;
        for (const QString& line : QString::fromUtf8(output).split('\n'))
            ran = ran || (line.startsWith("PASS   : ") && line.trimmed().endsWith(passed));
        QVERIFY2(ran && !output.contains("SKIP   : "), output.constData());
    }();
    return true;
}
