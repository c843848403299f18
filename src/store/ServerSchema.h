#pragma once
// The office's tables on the server, in the schema "plandra": every customer's rows in one table
// keyed by customer code and MSeq, with the same columns and checks as a map file's MapInfo; per
// customer what a map file keeps in its own tables, and the revision that tells an editor whether
// another one changed the map. A session names its customer once, and then sees it as MapInfo.
#include <QString>

class ServerConnection;

namespace ServerSchema {
// Makes the tables when the server has none yet (the first editor of the office does it, under
// a lock of the server's, so that two first editors do not collide).
void Ensure(ServerConnection& conn);
// Names the session's customer and writer: MapInfo is then that customer's rows, and every
// change of them counts as this writer's.
void Enter(ServerConnection& conn, const QString& code, const QString& writer);
// The customer's row, made when there is none.
void AddCustomer(ServerConnection& conn, const QString& code);
// The class number of the server's advisory locks this program takes, and the key of a customer.
inline constexpr int kLockClass = 0x504C4E44;
int LockKey(const QString& code);
} // namespace ServerSchema
