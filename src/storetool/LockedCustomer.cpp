/*
 * Takes a customer's lock before opening a session on its rows, and compares the keys of two maps.
 */
#include "LockedCustomer.h"

#include "CustomerReport.h"
#include "MapCopy.h"
#include "ServerCustomer.h"
#include "ServerDatabase.h"

std::optional<LockedCustomer> LockCustomer(const ServerAddress& server, const QString& code) {
    try {
        LockedCustomer c;
        c.lock = ServerCustomer::Lock(server, code, ErrNo::CustomerInUse);
        // If this throws, c is destroyed and gives up its hold on the lock.
        c.db = std::make_unique<ServerDatabase>(server, code);
        return c;
    } catch (const PlandraError& e) {
        if (e.Number() == long(ErrNo::CustomerInUse))
            Report(code, QStringLiteral("refused: an editor has this customer's map open"), e);
        else
            Report(code, QStringLiteral("failed: the server cannot be used"), e);
        return std::nullopt;
    }
}

void RequireSameKeys(Database& source, Database& copy) {
    const std::vector<qint64> a = MapRows_Keys(source), b = MapRows_Keys(copy);
    // Equal counts are not enough: keys {1, 2} against {1, 3} throw RowsDiffer{2, 2}.
    if (a != b) throw RowsDiffer{a.size(), b.size()};
}
