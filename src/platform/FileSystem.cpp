#include "FileSystem.h"

#include "PlandraError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace {
QString& Override() {
    static QString folder;
    return folder;
}

// err: errno as the failing call left it, taken before anything else could change it. Qt's own
// text is often "Unknown error" for a failed write, or the text of a later cancel.
[[noreturn]] void RaiseFileError(const QFileDevice& f, const QString& path, int err) {
    switch (f.error()) {
    case QFileDevice::PermissionsError: RaiseError(ErrNo::PermissionDenied, path);
    case QFileDevice::OpenError:
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            RaiseError(ErrNo::PathNotFound, path);
        if (QFileInfo(path).exists() && !QFileInfo(path).isWritable())
            RaiseError(ErrNo::PermissionDenied, path);
        throw PlandraError(static_cast<long>(ErrNo::PathNotFound), f.errorString() + ": " + path);
    default:
        if (err != 0) throw PlandraError::FromErrno(err, path);
        throw PlandraError(75, f.errorString() + ": " + path);
    }
}
} // namespace

void SetAppFolderOverride(const QString& folder) {
    Override() = folder;
}

QString AppFolder() {
    if (!Override().isEmpty()) return Override();
    const QString env = qEnvironmentVariable("PLANDRA_APP_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    const QString dir = QCoreApplication::applicationDirPath();
    if (QFileInfo(dir).isWritable()) return dir;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return QDir::cleanPath(data);
}

bool PathExists(const QString& path) {
    return QFileInfo::exists(path);
}

bool FileExists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

void MakeFolder(const QString& path) {
    if (!QDir().mkdir(path)) {
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            RaiseError(ErrNo::PathNotFound, path);
        RaiseError(ErrNo::PermissionDenied, path);
    }
}

void DeleteFile(const QString& path) {
    QFile f(path);
    if (!f.exists()) RaiseError(ErrNo::FileNotFound, path);
    errno = 0;
    if (!f.remove()) RaiseFileError(f, path, errno);
}

void WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) RaiseFileError(f, path, errno);
    // Not committed, the temporary goes with f.
    if (f.write(bytes) != bytes.size()) RaiseFileError(f, path, errno);
    if (!f.commit()) RaiseFileError(f, path, errno);
}

void RemoveStaleTemporaries(const QString& path) {
    // QSaveFile writes "<name>.XXXXXX" beside the target, six letters or digits.
    const QFileInfo target(path);
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    QDir dir = target.absoluteDir();
    const QStringList names =
        dir.entryList({target.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (temporary.match(name).hasMatch()) dir.remove(name);
}

void WriteScratchFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) RaiseFileError(f, path, errno);
    if (f.write(bytes) != bytes.size() || !f.flush()) RaiseFileError(f, path, errno);
}

void CopyFileAtomic(const QString& source, const QString& dest) {
    QFile in(source);
    if (!in.exists()) RaiseError(ErrNo::FileNotFound, source);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) RaiseFileError(in, source, errno);
    WriteFileAtomic(dest, in.readAll());
}

QString FileNameOf(const QString& path) {
    const qsizetype i = path.lastIndexOf('/');
    return i < 0 ? path : path.mid(i + 1);
}
