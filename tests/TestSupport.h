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

// Permissions do not stop root from writing. Run as root, this runs the current test function's
// current row again, in a copy of this program as the user "nobody" with a home of its own, and
// fails the row unless that run passed; it then returns true and the caller returns. Returns
// false when this process is not root: the caller runs the row itself.
bool RerunRowUnprivileged();
