/*
 * Makes a temporary folder the program's application folder and settings root, and drops the
 * application folder override on destruction.
 */
#include "TestSupport.h"

#include "FileSystem.h"

#include <QDir>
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
