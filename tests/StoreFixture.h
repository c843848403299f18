#pragma once
// The element store of one test: a fresh application folder, scripted message boxes, a map of
// a customer open as MapDb with a clsMapInfo on it, and the rows it holds read back.
#include "Dialogs.h"
#include "FileSystem.h"
#include "GobalMod.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "clsMapInfo.h"

#include <QFile>
#include <QtTest>

#include <memory>

struct Row {
    int seq;
    int kind;
    int pic;
};

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// MSeq values of a query on the shared connection.
inline QList<int> Seqs(const QString& where = QString(), const Params& params = {}) {
    auto rs = MapDb->OpenRecordset("SELECT MSeq FROM MapInfo " + where + " ORDER BY MSeq", params);
    QList<int> out;
    for (; !rs->EOF_(); rs->MoveNext())
        out << rs->Fields("MSeq").toInt();
    return out;
}

inline QList<int> WalkMapRs() {
    QList<int> out;
    if (!MapRs) return out;
    for (; !MapRs->EOF_(); MapRs->MoveNext())
        out << MapRs->Fields("mseq").toInt();
    return out;
}

// Every row, every column, as text: both engines give the same texts for the same values
// (a mark reads 0 or 1 on both).
inline QList<QStringList> AllRows(Database& db) {
    auto rs = db.OpenRecordset("SELECT * FROM MapInfo ORDER BY MSeq");
    QList<QStringList> out;
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs->Columns().size(); ++i)
            row << (rs->Fields(i).isNull() ? QStringLiteral("NULL") : rs->Fields(i).toString());
        out << row;
    }
    return out;
}

struct StoreFixture {
    std::unique_ptr<TestEnv> env;
    ScriptedDialogs dialogs;
    std::unique_ptr<clsMapInfo> store;

    void Begin() {
        env = std::make_unique<TestEnv>();
        MakeFolder(env->DbDir());
        dialogs = ScriptedDialogs();
        DialogService::SetCurrent(&dialogs);
    }

    void End() {
        CloseAll();
        DialogService::SetCurrent(nullptr);
        env.reset();
    }

    // A new map for the customer, open as MapDb, with a store on it.
    void NewMap(const QString& code = "00001") {
        CreateDB(env->DbDir(), code);
        store = std::make_unique<clsMapInfo>();
    }

    void Put(const Row& r, const QString& text = QString()) {
        store->MSeq = std::int16_t(r.seq);
        store->MPriority = std::int16_t(r.kind);
        store->MpicIndex = std::int16_t(r.pic);
        store->MLeft = 10 * r.seq;
        store->MTop = 20 * r.seq;
        store->MRight = 10 * r.seq + 25;
        store->MBottom = 20 * r.seq + 25;
        store->MForeColor = 255;
        store->MBkColor = 16777215;
        store->MString = text;
        store->MFontWidth = r.kind == 7 ? 12 : 0;
        store->MFontType = r.kind == 7 ? "보통" : "";
        store->MFontKind = r.kind == 7 ? "굴림체" : "";
        QVERIFY(store->Insert_NewValue());
    }

    void PutSeqs(int from, int to) {
        for (int s = from; s <= to; ++s)
            Put({s, 7, s});
    }

    void Mark(int pic) {
        store->MpicIndex = std::int16_t(pic);
        store->Delete_Check(false, true);
    }

    void CloseAll() {
        MapRs.reset();
        store.reset();
        CloseDB(MapDb);
    }
};

// The opening's one read gives what the two reads it replaces give: the live rows with every
// column, the snapshot of every row of a 16-bit key, after the writes (statement, parameters).
using Writes = QList<std::pair<QString, QVariantList>>;
inline void CheckOpenedRowsAreBothReads(StoreFixture& f, const Writes& writes) {
    f.NewMap();
    for (int s = 1; s <= 7; ++s)
        f.Put({s, s % 2 ? 7 : 9, s}, QStringLiteral("글자 %1").arg(s));
    for (const auto& [sql, params] : writes)
        f.store->MDb().Execute(sql, Params(params.begin(), params.end()));
    const bool found = f.store->Map_Disp(0, 0, 0, 0);
    std::unique_ptr<Recordset> disp = std::move(MapRs);
    const RowsSnapshot snapshot = f.store->Rows_Snapshot();
    const OpenedRows opened = f.store->Rows_Open();
    QCOMPARE(bool(opened.live), found);
    if (found) {
        QCOMPARE(opened.live->Columns(), disp->Columns());
        QCOMPARE(opened.live->RecordCount(), disp->RecordCount());
        for (disp->MoveFirst(); !disp->EOF_(); disp->MoveNext(), opened.live->MoveNext())
            for (int i = 0; i < disp->Columns().size(); ++i)
                QCOMPARE(opened.live->Fields(i), disp->Fields(i));
        QVERIFY(opened.live->EOF_());
    }
    QCOMPARE(opened.snapshot.LastSeq, snapshot.LastSeq);
    QVERIFY(opened.snapshot.Rows == snapshot.Rows);
}
Q_DECLARE_METATYPE(Writes)
