/*
 * Opens, creates, counts and closes customer maps, hiding whether they live in one file per
 * customer or on a server. DbServer decides on each call: blank means files under dbFolder,
 * anything else is parsed as the server's address and dbFolder is ignored. CreateDB, OpenDB and
 * OpenCustomerDB put their connection in the shared MapDb, while the row counts use connections of
 * their own and leave MapDb alone.
 */
#include "GobalMod.h"

#include "Dialogs.h"
#include "FileSystem.h"
#include "MapColumns.h"
#include "OwnTables.h"
#include "ServerCustomer.h"
#include "ServerDatabase.h"
#include "clsMapInfo.h"

#include <QFileInfo>

QString DbPathOf(const QString& dbFolder, const QString& code) {
    return dbFolder + code + QStringLiteral(".mdb");
}

namespace {
// An address of spaces only counts as unset, so the files are used.
bool UsesServer() {
    return !DbServer.trimmed().isEmpty();
}

void ShowOpenError(const PlandraError& e) {
    MsgBox(
        QStringLiteral("데이터베이스 파일을 오픈하는 중 오류발생\n오류 번호 : %1\n오류 내용 : %2")
            .arg(QString::number(e.Number()), e.Description()));
}
} // namespace

// Unlike the open functions it shows no message: errors go to the caller. On a server no table is
// created here.
void CreateDB(const QString& dbFolder, const QString& code) {
    if (UsesServer()) {
        MapDb = std::make_unique<ServerDatabase>(ServerAddress::Parse(DbServer), code);
        return;
    }
    // The locale, format version and encryption asked of the original engine have no SQLite
    // counterpart; the file is a plain SQLite database.
    MapDb = Workspace::Default().CreateDatabase(DbPathOf(dbFolder, code));
    MapDb->Execute(MapInfo_CreateSql());
}

bool OpenDB(const QString& DbPath, bool bExclusive) {
    try {
        // The new connection is complete before it replaces the old one, so a failed open leaves
        // MapDb as it was.
        MapDb = Workspace::Default().OpenDatabase(DbPath, bExclusive, MapInfo_ProbeSql(),
                                                  OwnTables_Faults());
        return true;
    } catch (const PlandraError& e) {
        ShowOpenError(e);
        return false;
    }
}

bool CustomerDbExists(const QString& dbFolder, const QString& code) {
    // With a server this is true without asking it; LiveRowCountOfCustomer is the one that looks
    // the customer up.
    return UsesServer() || FileExists(DbPathOf(dbFolder, code));
}

QString CustomerDbName(const QString& dbFolder, const QString& code) {
    if (UsesServer()) return ServerDatabase::NameOf(ServerAddress::Parse(DbServer), code);
    return QFileInfo(DbPathOf(dbFolder, code)).absoluteFilePath();
}

bool OpenCustomerDB(const QString& dbFolder, const QString& code) {
    if (!UsesServer()) return OpenDB(DbPathOf(dbFolder, code), false);
    try {
        const ServerAddress address = ServerAddress::Parse(DbServer);
        // A session on the customer sees every commit at once: opening it again (after a paste)
        // would only cost a new session.
        if (MapDb && MapDb->IsOpen() && MapDb->Name() == ServerDatabase::NameOf(address, code))
            return true;
        MapDb = std::make_unique<ServerDatabase>(address, code);
        return true;
    } catch (const PlandraError& e) {
        ShowOpenError(e);
        return false;
    }
}

std::int32_t LiveRowCountOfCustomer(const QString& dbFolder, const QString& code) {
    if (!UsesServer()) {
        const QString path = DbPathOf(dbFolder, code);
        return FileExists(path) ? LiveRowCountOf(path) : 0;
    }
    const ServerAddress address = ServerAddress::Parse(DbServer);
    // A customer not on the server counts as 0 rows, just as a missing file does above.
    if (!ServerDatabase::HasCustomer(address, code)) return 0;
    ServerDatabase db(address, code);
    return LiveRowCount(db);
}

std::shared_ptr<ServerCustomer> LockCustomerOnServer(const QString& code, ErrNo inUse) {
    // Null here means that files are in use, not that the lock was refused.
    if (!UsesServer()) return nullptr;
    return ServerCustomer::Lock(ServerAddress::Parse(DbServer), code, inUse);
}

std::int32_t LiveRowCount(Database& db) {
    // Counts only rows not marked as deleted, so a map whose rows are all marked gives 0.
    auto rs = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM MapInfo WHERE IsDelete = ?"),
                               {false});
    return std::int32_t(rs->Fields(0).toLongLong());
}

// Opened read-only, so counting changes nothing in the file. A file that fails the probe raises to
// the caller instead of showing a message.
std::int32_t LiveRowCountOf(const QString& DbPath) {
    const auto db = Workspace::Default().OpenReadOnly(DbPath, MapInfo_ProbeSql());
    return LiveRowCount(*db);
}

// Leaves the holder null, and does nothing more when it already was, so it can be called twice.
void CloseDB(std::unique_ptr<Database>& db) {
    if (db) db->Close();
    db.reset();
}
