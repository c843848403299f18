#pragma once
#include "PlandraError.h"
#include "clsMapInfo.h"

#include <memory>

// The window's element store. A start-up that ended before the store was made leaves it empty;
// every use then raises "database not open" under the caller's own error handling instead of
// calling through a null pointer.
class MapStore : public std::unique_ptr<clsMapInfo> {
public:
    using std::unique_ptr<clsMapInfo>::unique_ptr;
    using std::unique_ptr<clsMapInfo>::operator=;
    clsMapInfo& operator*() const {
        if (!get()) RaiseError(ErrNo::DatabaseNotOpen);
        return *get();
    }
    clsMapInfo* operator->() const { return &**this; }
};
