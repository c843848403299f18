#pragma once
// Runs the statements of a body as one transaction on a connection: all of them or, on any
// error, none. A durable one is on disk when it returns.
#include "Dao.h"

#include <utility>

template <class F> void Transaction(Database& db, F&& body, bool durable = false) {
    db.Begin(durable);
    try {
        std::forward<F>(body)();
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

template <class F> void DurableTransaction(Database& db, F&& body) {
    Transaction(db, std::forward<F>(body), true);
}
