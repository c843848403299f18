#pragma once
// Shared fixture of the tests: a fresh temporary application folder and settings store.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString Root() const { return m_dir.path(); }
    // The application folder the program sees (Maps and MapDb live under it).
    QString AppDir() const { return m_dir.path() + "/app"; }
    QString MapsDir() const { return AppDir() + "/Maps/"; }
    QString DbDir() const { return AppDir() + "/MapDb/"; }

private:
    QTemporaryDir m_dir;
};

// The whole file; empty when it cannot be read.
QByteArray ReadBytes(const QString& path);
