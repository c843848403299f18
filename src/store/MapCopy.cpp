/*
 * Carries MapInfo rows between databases, with the select, the insert and the parameter order all
 * taken from kMapColumns. Map_CopyInto reads the source's rows and marks first, then empties the
 * destination and refills it through MapRows_Append inside one transaction.
 */
#include "MapCopy.h"

#include "MapColumns.h"
#include "Transaction.h"

std::unique_ptr<Recordset> MapRows_All(Database& db) {
    return db.OpenRecordset(MapInfo_SelectSql() + QStringLiteral(" ORDER BY ") +
                            ColumnName(&MapPlace::MSeq));
}

std::vector<qint64> MapRows_Keys(Database& db) {
    const QString key = ColumnName(&MapPlace::MSeq);
    auto rs = db.OpenRecordset(QStringLiteral("SELECT %1 FROM MapInfo ORDER BY %1").arg(key));
    std::vector<qint64> keys;
    keys.reserve(std::size_t(rs->RecordCount()));
    for (; !rs->EOF_(); rs->MoveNext())
        keys.push_back(rs->Fields(0).toLongLong());
    return keys;
}

void MapRows_Append(Recordset& rows, Database& dest, long picOffset) {
    if (rows.RecordCount() == 0) return;
    // Each column's place in the rows, found once.
    std::vector<int> at;
    // Index of the box number within params, which follows the order of kMapColumns and so matches
    // the insert's placeholders.
    std::size_t picAt = 0;
    for (const MapColumn& c : kMapColumns) {
        if (c.member == MapMember(&MapPlace::MpicIndex)) picAt = at.size();
        at.push_back(rows.ColumnIndex(QString::fromLatin1(c.name)));
    }
    Params params(kMapColumns.size());
    // Starts from the first row wherever the caller left the cursor; afterwards the rows stand at
    // their end.
    for (rows.MoveFirst(); !rows.EOF_(); rows.MoveNext()) {
        for (std::size_t i = 0; i < at.size(); ++i)
            params[i] = at[i] < 0 ? rows.Fields(QString::fromLatin1(kMapColumns[i].name))
                                  : rows.Fields(at[i]);
        if (picOffset != 0) {
            // With picOffset 100, box 5 becomes 105 and box 32700 raises Overflow, since 32800
            // does not fit the 16-bit MpicIndex. A box number of 0, a negative one or a null stays
            // as read.
            const long n = params[picAt].toLongLong();
            if (n > 0) {
                if (n + picOffset > 32767) RaiseError(ErrNo::Overflow);
                params[picAt] = QVariant::fromValue(int(n + picOffset));
            }
        }
        dest.Execute(MapInfo_InsertSql(), params);
    }
}

void Map_CopyInto(Database& source, Database& dest, const std::function<void()>& BeforeCommit) {
    const std::unique_ptr<Recordset> rows = MapRows_All(source);
    const bool clearPending = source.Own_ClearPending();
    const std::int64_t mark = source.Own_PicturesMark();
    const QByteArray signature = source.Own_PicturesSignature();
    DurableTransaction(dest, [&] {
        // The old rows go first, as a key present in both maps would otherwise break the primary
        // key.
        dest.Execute(QStringLiteral("DELETE FROM MapInfo"));
        MapRows_Append(*rows, dest);
        dest.Own_SetClearPending(clearPending);
        // A store that keeps a signature gets this one (none from a file): one left from the
        // rows replaced would name pictures of another save. A file keeps no mark of 0.
        if (mark != 0 || dest.KeepsPicturesSignature())
            dest.Own_SetPicturesMark(mark, signature);
        else
            dest.Own_ClearPicturesMark();
        // Runs last, when rows and marks are already written, so an error here still undoes them
        // all.
        if (BeforeCommit) BeforeCommit();
    });
}
