#pragma once
// One customer on the server as plandra-store works on it: its lock across machines, taken
// first, and a session on its rows.
#include "Dao.h"
#include "ServerAddress.h"

#include <QString>

#include <memory>
#include <optional>

class ServerCustomer;

struct LockedCustomer {
    std::shared_ptr<ServerCustomer> lock;
    std::unique_ptr<Database> db;
};

// The customer locked and opened; nothing (the refusal or failure reported) when an editor has
// the map open or the server cannot be reached.
std::optional<LockedCustomer> LockCustomer(const ServerAddress& server, const QString& code);

// Raised inside a copy's transaction, to roll it back, when the copy does not hold the same
// rows as its source.
struct RowsDiffer {
    std::size_t source, copy;
};
// Raises RowsDiffer unless both maps hold rows of the same keys.
void RequireSameKeys(Database& source, Database& copy);
