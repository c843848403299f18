/*
 * Takes the customer code from the file's name, opens the file, then locks the customer on the
 * server and copies the rows across. The file is opened before the lock is taken, so an unreadable
 * one is skipped without contacting the server. The key comparison runs as the copy's callback,
 * before the commit, and its exception is what undoes the copy.
 */
#include "StoreImport.h"

#include "CustomerReport.h"
#include "LockedCustomer.h"
#include "MapColumns.h"
#include "MapCopy.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The editor names a customer's file by the code, five digits wide.
std::optional<QString> CodeOfFile(const QString& file) {
    // Static, so the pattern is compiled once per run. Case counts: 00042.mdb gives 00042, while
    // 42.mdb and 00042.MDB give nothing.
    static const QRegularExpression name(QStringLiteral("^([0-9]{5})\\.mdb$"));
    const QRegularExpressionMatch m = name.match(QFileInfo(file).fileName());
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

qint64 RowCount(Database& db) {
    // count(*) yields one row even for an empty table, so there is a field to read.
    return db.OpenRecordset(QStringLiteral("SELECT count(*) FROM MapInfo"))->Fields(0).toLongLong();
}
} // namespace

bool ImportCustomer(const ServerAddress& server, const QString& file, bool replace) {
    const std::optional<QString> code = CodeOfFile(file);
    if (!code) {
        Report(file, QStringLiteral("refused: not a customer's map file (the name must be the "
                                    "five-digit customer code and .mdb)"));
        return false;
    }
    // Read only, probed as the editor probes a map: the file is never written.
    std::unique_ptr<Database> source;
    try {
        source = Workspace::Default().OpenReadOnly(file, MapInfo_ProbeSql());
    } catch (const PlandraError& e) {
        Report(*code, QStringLiteral("skipped: %1 cannot be read as a map database").arg(file), e);
        return false;
    }
    std::optional<LockedCustomer> customer = LockCustomer(server, *code);
    if (!customer) return false;
    Database& dest = *customer->db;
    try {
        // Counted under the lock, and before the copy changes the number that the final report
        // gives as replaced.
        const qint64 held = RowCount(dest);
        if (held > 0 && !replace) {
            Report(*code,
                   QStringLiteral("refused: the server already holds %1 rows (use --replace)")
                       .arg(held));
            return false;
        }
        Map_CopyInto(*source, dest, [&] { RequireSameKeys(*source, dest); });
        const qint64 rows = RowCount(dest);
        Report(*code, held > 0
                          ? QStringLiteral("imported %1 rows (replacing %2)").arg(rows).arg(held)
                          : QStringLiteral("imported %1 rows").arg(rows));
        return true;
    } catch (const RowsDiffer& d) {
        // RowsDiffer is not a PlandraError, so without its own handler it would leave this
        // function and end the run.
        Report(*code, QStringLiteral("failed: the server would hold %1 rows of other keys than "
                                     "the file's %2; nothing was imported")
                          .arg(d.copy)
                          .arg(d.source));
    } catch (const PlandraError& e) {
        Report(*code, QStringLiteral("failed: nothing was imported"), e);
    }
    return false;
}
