#include "OwnTables.h"

#include <QStringList>

#include <array>

namespace {
// The store's own tables beside MapInfo, of one INTEGER column each.
struct OwnTable {
    const char* name;
    const char* column;
};
// A clear that is not yet saved is recorded in the file by this table's presence, beside its
// marks and in the same transaction: a run that ends without its shut-down (killed, crashed, a
// shut-down that failed) leaves it to be undone by the next start-up instead of purged.
constexpr OwnTable kClearPending{"ClearPending", "Cleared"};
// The number of the pictures the last committed paste or save staged.
constexpr OwnTable kPasteState{"PasteState", "Id"};
constexpr std::array<OwnTable, 2> kOwnTables{kClearPending, kPasteState};

QString CreateOwn(const OwnTable& t) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER)")
        .arg(QLatin1String(t.name), QLatin1String(t.column));
}

QString DropOwn(const OwnTable& t) {
    return QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t.name));
}

bool Exists(Database& db, const OwnTable& t) {
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
        {QLatin1String(t.name)});
    return rs->Fields(0).toLongLong() != 0;
}
} // namespace

QString OwnTables_Faults() {
    // CREATE TABLE IF NOT EXISTS does nothing when a view of the name stands there, and an
    // index of the name makes it fail: whatever holds one of the names, or hangs on such a
    // table, is not the store's unless it is the table itself, of the exact name and shape.
    QStringList names, shapes;
    for (const OwnTable& t : kOwnTables) {
        names << QStringLiteral("'%1'").arg(QLatin1String(t.name));
        shapes << QStringLiteral("(o.name = '%1' AND (SELECT group_concat(c.name || ' ' || "
                                 "upper(c.type), ',') FROM pragma_table_info(o.name) AS c) = "
                                 "'%2 INTEGER')")
                      .arg(QLatin1String(t.name), QLatin1String(t.column));
    }
    return QStringLiteral("SELECT o.name FROM sqlite_master AS o WHERE (o.name COLLATE NOCASE IN "
                          "(%1) OR o.tbl_name COLLATE NOCASE IN (%1)) AND NOT (o.type = 'table' "
                          "AND (%2))")
        .arg(names.join(QStringLiteral(", ")), shapes.join(QStringLiteral(" OR ")));
}

bool FileOwn_ClearPending(Database& db) {
    return Exists(db, kClearPending);
}

void FileOwn_SetClearPending(Database& db, bool pending) {
    static const QString create = CreateOwn(kClearPending), drop = DropOwn(kClearPending);
    db.Execute(pending ? create : drop);
}

std::int64_t FileOwn_PicturesMark(Database& db) {
    // No table before the first paste or save; any other failure is raised, so a database that
    // cannot be read never passes for one without a record.
    if (!Exists(db, kPasteState)) return 0;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT Id FROM PasteState"));
    return rs->RecordCount() > 0 ? rs->Fields(0).toLongLong() : 0;
}

void FileOwn_SetPicturesMark(Database& db, std::int64_t id) {
    db.Execute(CreateOwn(kPasteState));
    db.Execute(QStringLiteral("DELETE FROM PasteState"));
    db.Execute(QStringLiteral("INSERT INTO PasteState (Id) VALUES (?)"), {qint64(id)});
}

void FileOwn_ClearPicturesMark(Database& db) {
    db.Execute(DropOwn(kPasteState));
}
