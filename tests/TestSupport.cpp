#include "TestSupport.h"

#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QSettings>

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
