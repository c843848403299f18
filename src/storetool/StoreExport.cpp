#include "StoreExport.h"

#include "CustomerReport.h"
#include "LockedCustomer.h"
#include "MapColumns.h"
#include "MapCopy.h"
#include "ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace {
// The engine's files beside a map file while a connection has it open, or after one was cut off.
const QStringList kSideFiles{QStringLiteral("-wal"), QStringLiteral("-shm"),
                             QStringLiteral("-journal")};

bool HasSideFiles(const QString& file) {
    for (const QString& side : kSideFiles)
        if (QFileInfo::exists(file + side)) return true;
    return false;
}

void RemoveWithSideFiles(const QString& file) {
    QFile::remove(file);
    for (const QString& side : kSideFiles)
        QFile::remove(file + side);
}

// A new name beside the file, hidden, that no other file has.
QString TemporaryBeside(const QString& file) {
    const QFileInfo info(file);
    QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                           QStringLiteral(".XXXXXX"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) throw PlandraError::FromErrno(EACCES, info.absolutePath());
    const QString name = reserve.fileName();
    reserve.close();
    // The engine makes the file itself.
    QFile::remove(name);
    return name;
}

// Puts the written file in its place: over an existing one only when replace.
void MoveInPlace(const QString& from, const QString& to, bool replace) {
    if (replace) {
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) !=
            0)
            throw PlandraError::FromErrno(errno, to);
        return;
    }
    // Refuses a file that appeared meanwhile.
    QFile f(from);
    if (!f.rename(to)) throw PlandraError::FromErrno(QFileInfo::exists(to) ? EEXIST : EIO, to);
}
} // namespace

bool ExportCustomer(const ServerAddress& server, const QString& code, const QString& file,
                    bool replace) {
    const QString target = QFileInfo(file).absoluteFilePath();
    if (QFileInfo::exists(target) && !replace) {
        Report(code, QStringLiteral("refused: %1 exists (use --replace)").arg(target));
        return false;
    }
    // An editor's connection to the file, or one cut off, keeps changes beside it that would be
    // read into the new file.
    if (HasSideFiles(target)) {
        Report(code,
               QStringLiteral("refused: %1 is open in an editor, or was not closed").arg(target));
        return false;
    }
    try {
        if (!ServerDatabase::HasCustomer(server, code)) {
            Report(code, QStringLiteral("failed: the server holds no map of this customer"));
            return false;
        }
    } catch (const PlandraError& e) {
        Report(code, QStringLiteral("failed: the server cannot be used"), e);
        return false;
    }
    std::optional<LockedCustomer> customer = LockCustomer(server, code);
    if (!customer) return false;
    QString temporary;
    try {
        temporary = TemporaryBeside(target);
        // The table exactly as the editor creates a customer's file.
        std::unique_ptr<Database> dest = Workspace::Default().CreateDatabase(temporary);
        dest->Execute(MapInfo_CreateSql());
        Map_CopyInto(*customer->db, *dest, [&] { RequireSameKeys(*customer->db, *dest); });
        const std::size_t rows = MapRows_Keys(*dest).size();
        // The last close writes everything into the file itself.
        dest->Close();
        if (HasSideFiles(temporary)) RaiseError(ErrNo::PathFileAccess, temporary);
        MoveInPlace(temporary, target, replace);
        Report(code, QStringLiteral("exported %1 rows to %2").arg(rows).arg(target));
        return true;
    } catch (const RowsDiffer& d) {
        Report(code, QStringLiteral("failed: the file would hold %1 rows of other keys than the "
                                    "server's %2; no file was written")
                         .arg(d.copy)
                         .arg(d.source));
    } catch (const PlandraError& e) {
        Report(code, QStringLiteral("failed: no file was written"), e);
    }
    if (!temporary.isEmpty()) RemoveWithSideFiles(temporary);
    return false;
}
