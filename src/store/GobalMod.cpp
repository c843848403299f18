#include "GobalMod.h"

#include "Dialogs.h"
#include "MapColumns.h"
#include "OwnTables.h"
#include "clsMapInfo.h"

QString DbPathOf(const QString& dbFolder, const QString& code) {
    return dbFolder + code + QStringLiteral(".mdb");
}

void CreateDB(const QString& dbFolder, const QString& code) {
    // The locale, format version and encryption asked of the original engine have no SQLite
    // counterpart; the file is a plain SQLite database.
    MapDb = Workspace::Default().CreateDatabase(DbPathOf(dbFolder, code));
    MapDb->Execute(MapInfo_CreateSql());
}

bool OpenDB(const QString& DbPath, bool bExclusive) {
    try {
        MapDb = Workspace::Default().OpenDatabase(DbPath, bExclusive, MapInfo_ProbeSql(),
                                                  OwnTables_Faults());
        return true;
    } catch (const PlandraError& e) {
        MsgBox(QStringLiteral(
                   "데이터베이스 파일을 오픈하는 중 오류발생\n오류 번호 : %1\n오류 내용 : %2")
                   .arg(QString::number(e.Number()), e.Description()));
        return false;
    }
}

std::int32_t LiveRowCount(Database& db) {
    auto rs = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM MapInfo WHERE IsDelete = ?"),
                               {false});
    return std::int32_t(rs->Fields(0).toLongLong());
}

std::int32_t LiveRowCountOf(const QString& DbPath) {
    const auto db = Workspace::Default().OpenReadOnly(DbPath, MapInfo_ProbeSql());
    return LiveRowCount(*db);
}

void CloseDB(std::unique_ptr<Database>& db) {
    if (db) db->Close();
    db.reset();
}
