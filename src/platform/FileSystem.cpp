#include "FileSystem.h"

#include "Descriptor.h"
#include "PlandraError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& Override() {
    static QString folder;
    return folder;
}

// err: errno as the failing call left it, taken before anything else could change it. Qt's own
// text is in English, and often "Unknown error" for a failed write or the text of a later cancel.
[[noreturn]] void RaiseFileError(const QFileDevice& f, const QString& path, int err) {
    switch (f.error()) {
    case QFileDevice::PermissionsError: RaiseError(ErrNo::PermissionDenied, path);
    case QFileDevice::OpenError:
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            RaiseError(ErrNo::PathNotFound, path);
        if (QFileInfo(path).exists() && !QFileInfo(path).isWritable())
            RaiseError(ErrNo::PermissionDenied, path);
        if (err != 0) RaiseErrno(err, path);
        RaiseError(ErrNo::PathNotFound, path);
    default:
        if (err != 0) throw PlandraError::FromErrno(err, path);
        RaiseError(ErrNo::PathFileAccess, path);
    }
}
} // namespace

void SetAppFolderOverride(const QString& folder) {
    Override() = folder;
}

QString AppFolderOf(const QString& programFolder) {
    const QString env = qEnvironmentVariable("PLANDRA_APP_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    // Only the build tree (CMake's cache in the folder above the program's) and a portable
    // folder (a marker file beside the program) keep the maps beside the program: an installed
    // one does not, even where its bin/ can be written.
    const bool own = QFileInfo::exists(programFolder + QStringLiteral("/plandra.portable")) ||
                     QFileInfo::exists(programFolder + QStringLiteral("/../CMakeCache.txt"));
    if (own && QFileInfo(programFolder).isWritable()) return QDir::cleanPath(programFolder);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppFolder() {
    if (!Override().isEmpty()) return Override();
    const QString folder = AppFolderOf(QCoreApplication::applicationDirPath());
    // The per-user data folder is made on the first run.
    QDir().mkpath(folder);
    return folder;
}

bool PathExists(const QString& path) {
    return QFileInfo::exists(path);
}

bool FileExists(const QString& path) {
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

void MakeFolder(const QString& path) {
    // mkdir() creates one level only. A name that is already taken fails as well and is raised as
    // PermissionDenied.
    if (!QDir().mkdir(path)) {
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            RaiseError(ErrNo::PathNotFound, path);
        RaiseError(ErrNo::PermissionDenied, path);
    }
}

void DeleteFile(const QString& path) {
    QFile f(path);
    if (!f.exists()) RaiseError(ErrNo::FileNotFound, path);
    // Cleared so that a value found after remove() comes from that call and not from an earlier
    // one.
    errno = 0;
    if (!f.remove()) RaiseFileError(f, path, errno);
}

namespace {
// Temporaries of the atomic writer: hidden, with a prefix of this program's own and a random
// tail, so that no file a user keeps beside the pictures can be taken for one.
const QString kTempPrefix = QStringLiteral(".plandra-tmp.");

QString TemporaryName(const QString& target) {
    // 48 random bits make at most 12 hex digits, padded with zeros: 0x1a2b for a.png gives
    // ".plandra-tmp.a.png.000000001a2b".
    const quint64 tail = QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull;
    return kTempPrefix + target + QLatin1Char('.') +
           QStringLiteral("%1").arg(tail, 12, 16, QLatin1Char('0'));
}

// Writes every byte and forces them to disk.
void WriteAll(int fd, const QByteArray& bytes, const QString& path) {
    const char* data = bytes.constData();
    // write() may take only a part: if 4 of 10 bytes go out, the next round starts at byte 4 with
    // 6 left. A result of 0 is raised as EIO, since repeating it might never end.
    for (qsizetype left = bytes.size(); left > 0;) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) RaiseErrno(n < 0 ? errno : EIO, path);
        data += n;
        left -= n;
    }
    if (::fsync(fd) != 0) RaiseErrno(errno, path);
}

// With O_EXCL a name that exists, even as a link, fails with EEXIST instead of being opened.
constexpr int kCreateNew = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
} // namespace

StagedFile::StagedFile(const QString& path, const QByteArray& bytes, const QString& stagedName)
    : m_path(path) {
    const QFileInfo target(path);
    const QString name = target.fileName();
    m_name = QFile::encodeName(name);
    m_dir = ::open(QFile::encodeName(target.absolutePath()).constData(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0) RaiseErrno(errno, path);
    // The destructor does not run for a constructor that raises.
    auto undo = qScopeGuard([this] { Release(); });

    // A new name of our own, created here: never an existing file, link or FIFO.
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        const QByteArray temp =
            QFile::encodeName(stagedName.isEmpty() ? TemporaryName(name) : stagedName);
        fd = ::openat(m_dir, temp.constData(), kCreateNew, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 8 || !stagedName.isEmpty()))
            RaiseErrno(errno, path);
        if (fd >= 0) m_temp = temp;
    }
    Fd out(fd);
    // A picture that is replaced keeps its permissions; a link at the name is not followed.
    struct stat old {};
    if (::fstatat(m_dir, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode))
        ::fchmod(out.get(), old.st_mode & 07777);

    WriteAll(out.get(), bytes, path);
    if (::close(out.release()) != 0) RaiseErrno(errno, path);
    undo.dismiss();
}

StagedFile::~StagedFile() {
    Release();
}

void StagedFile::Release() noexcept {
    if (!m_temp.isEmpty() && !m_keep) ::unlinkat(m_dir, m_temp.constData(), 0);
    ::close(m_dir);
}

void StagedFile::Commit() {
    // The rename replaces whatever has the name, a link included, never what a link points to.
    if (::renameat(m_dir, m_temp.constData(), m_dir, m_name.constData()) != 0)
        RaiseErrno(errno, m_path);
    // The temporary's name is gone after the rename, so Release() must not delete it. The sync
    // that follows makes the rename itself lasting; its result is not raised, as the new file is
    // already in place.
    m_temp.clear();
    ::fsync(m_dir);
}

void WriteFileAtomic(const QString& path, const QByteArray& bytes) {
    // If Commit() raises, the temporary object still removes its file and the old target stays
    // untouched.
    StagedFile(path, bytes).Commit();
}

void RemoveStaleTemporaries(const QString& path) {
    const QFileInfo target(path);
    // Stricter than the wildcard below: ".plandra-tmp.a.png.bak" passes that one but not this. A
    // temporary still being written matches too, so call this only while no StagedFile for the
    // path is in use.
    const QRegularExpression temporary(QStringLiteral("^%1%2\\.[0-9a-f]{12}$")
                                           .arg(QRegularExpression::escape(kTempPrefix),
                                                QRegularExpression::escape(target.fileName())));
    QDir dir = target.absoluteDir();
    const QStringList names =
        dir.entryList({kTempPrefix + target.fileName() + QStringLiteral(".*")},
                      QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names)
        if (temporary.match(name).hasMatch())
            ::unlink(QFile::encodeName(dir.filePath(name)).constData());
}

void MoveFileOver(const QString& from, const QString& to) {
    // Done first because rename() can replace an empty folder when the source is a folder too.
    CheckReplaceable(to);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        RaiseErrno(errno, to);
    const Fd dir(::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

void CheckReplaceable(const QString& path) {
    struct stat st {};
    // lstat() looks at the name itself, so a link to a folder may be replaced. A missing path
    // passes as well.
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        throw PlandraError::FromErrno(EISDIR, path);
}

QByteArray ReadWholeFile(const QString& path) {
    QFile in(path);
    if (!in.exists()) RaiseError(ErrNo::FileNotFound, path);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) RaiseFileError(in, path, errno);
    return in.readAll();
}

QString FileNameOf(const QString& path) {
    // "maps/a.png" gives "a.png", "maps/" gives an empty name, and "a.png" is returned whole.
    const qsizetype i = path.lastIndexOf('/');
    return i < 0 ? path : path.mid(i + 1);
}
