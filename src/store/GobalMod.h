#pragma once
// The program-level database procedures and handles: the shared connection MapDb, the shared
// result MapRs, creating and opening a customer's database file.
#include "Dao.h"
#include "PlandraError.h"

#include <QString>
#include <cstdint>
#include <memory>

// The most characters a text item holds: the table refuses a longer MString.
inline constexpr int MStringMaxLength = 30;

inline std::unique_ptr<Database> MapDb;
inline std::unique_ptr<Recordset> MapRs;
// The office's database server ("경로설정"/"DB서버", a libpq connection string); empty: every
// customer's map is a file of the database folder.
inline QString DbServer;

class ServerCustomer;

// The database folder's file for a customer code: DbFolder & code & ".mdb".
QString DbPathOf(const QString& dbFolder, const QString& code);
// Creates dbFolder & code & ".mdb" with the empty table MapInfo and leaves it open as MapDb.
void CreateDB(const QString& dbFolder, const QString& code);
// Opens a file as MapDb; on failure shows the three-line message and keeps MapDb as it was. A
// file whose MapInfo cannot be read, or with an object of another kind in the place of the
// store's own tables, fails untouched.
// Returns whether it opened.
bool OpenDB(const QString& DbPath, bool bExclusive);
// The number of live element rows (not marked deleted) on a connection.
std::int32_t LiveRowCount(Database& db);
// The live rows of a customer's database file, read by another program: the file is opened
// read-only and probed as OpenDB probes it, and is never written. Raises when it cannot be read
// as a map database.
std::int32_t LiveRowCountOf(const QString& DbPath);
// The customer's map in the store the settings choose: the folder's file, or the customer's rows
// on the server. Whether it exists (a server makes a customer at its first opening, so it always
// does), its name as MapDb->Name() gives it, and opening it as MapDb (as OpenDB does, with the
// same message on failure).
bool CustomerDbExists(const QString& dbFolder, const QString& code);
QString CustomerDbName(const QString& dbFolder, const QString& code);
bool OpenCustomerDB(const QString& dbFolder, const QString& code);
// The live rows of a customer's map, read by another program (LiveRowCountOf for a file); 0 when
// it has no map.
std::int32_t LiveRowCountOfCustomer(const QString& dbFolder, const QString& code);
// On a server, the customer's lock across machines for as long as the result is held; raises
// inUse when another editor holds it, ServerUnreachable when the server is away. Nothing with
// map files (the caller's lock file does it).
std::shared_ptr<ServerCustomer> LockCustomerOnServer(const QString& code, ErrNo inUse);
// Closes a connection, if open, and leaves it empty.
void CloseDB(std::unique_ptr<Database>& db);
