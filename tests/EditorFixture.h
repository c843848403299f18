#pragma once
// Runs the real editor window in a test: the launch values go to the isolated settings store,
// the window loads, shows and is driven by QTest events; every dialog is answered by a
// ScriptedDialogs service, which records what was shown.
#include "Dao.h"
#include "FrmMap.h"
#include "MapRecord.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// A row to seed, written with designated initializers; Record() is the record it stands for.
struct SeedRow {
    std::int16_t MSeq = 0;
    std::int16_t MPriority = 0;
    std::int32_t L = 0, T = 0, R = 0, B = 0;
    QString MString;
    std::int16_t picIndex = 0;
    bool IsDelete = false;
    std::int16_t FontWidth = 0;
    QString FontType, FontKind;
    std::int32_t Fore = 0, Back = 16777215;

    MapRecord Record() const;
};

// Creates (or adds to) the customer's database file with the given rows, inserted as the
// editor inserts a record. A text row whose font face or kind is left null stores NULL there,
// as a file from elsewhere may hold it.
void SeedDatabase(const TestEnv& env, const QString& code, const std::vector<SeedRow>& rows);
// Inserts one seed row so, through any connection.
void InsertSeedRow(Database& db, const SeedRow& row);
// Reads every row of the customer's database, in MSeq order, without disturbing an open editor.
struct StoredRow {
    int MSeq, MPriority, L, T, R, B, Fore, Back, picIndex, Width, FontWidth;
    bool IsDelete;
    QString MString, FontType, FontKind;
};
std::vector<StoredRow> ReadRows(const TestEnv& env, const QString& code);
// A picture file of the given size and colour (JPEG or BMP by the extension).
void MakePicture(const QString& path, QSize size, QColor color);

// Widget-relative press/move/release with the button held, as EditorRun::Drag.
void DragOn(QWidget* widget, QPoint from, QPoint to, int steps = 4);

class EditorRun {
public:
    explicit EditorRun(const TestEnv& env) : m_env(env) {}
    ~EditorRun();
    ScriptedDialogs dialogs;
    std::unique_ptr<FrmMap> w;

    // Writes the launch values ("" leaves a key absent) before Open().
    void Launch(const QString& code, const QString& mapVal = QString(),
                const QString& mapFolder = QString());
    // Constructs the window, runs its load, shows it and waits until it is exposed.
    FrmMap& Open();
    // Closes through the window's own shut-down.
    void Close();
    // Widget-relative press/move/release on the canvas or an item box, with the button held.
    void Drag(QWidget* widget, QPoint from, QPoint to, int steps = 4);

private:
    const TestEnv& m_env;
};
