/*
 * Binds the PostgreSQL client library at run time. The first call of Pq() runs Load, which opens
 * the library and fills a table of function pointers, and later calls return that same table.
 */
#include "LibPq.h"

#include "PlandraError.h"

#include <cstdio>
#include <dlfcn.h>

namespace {
// Debian's package libpq5; the soname has stayed 5 since PostgreSQL 8.
constexpr const char* kLibrary = "libpq.so.5";

const LibPq* Load() {
    // RTLD_NOW resolves the library's own symbols here, so a missing dependency fails at this call
    // and not in the middle of a query.
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "plandra: %s\n", ::dlerror());
        return nullptr;
    }
    auto* pq = new LibPq;
    // One missing name discards the whole table, so callers need not test single pointers for
    // null.
    bool complete = true;
#define PLANDRA_LIBPQ_RESOLVE(name)                                                                \
    pq->name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                        \
    complete = complete && pq->name;
    PLANDRA_LIBPQ_FUNCTIONS(PLANDRA_LIBPQ_RESOLVE)
#undef PLANDRA_LIBPQ_RESOLVE
    if (!complete) {
        std::fprintf(stderr, "plandra: %s lacks a function this program uses\n", kLibrary);
        delete pq;
        return nullptr;
    }
    // Kept for the program's life, as the library is.
    return pq;
}
} // namespace

const LibPq& Pq() {
    // A failed load is remembered too: each later call raises again without another try, until the
    // program restarts.
    static const LibPq* const pq = Load();
    if (!pq) {
        throw PlandraError(long(ErrNo::ServerSetting),
                           ErrDescription(ErrNo::ServerSetting) +
                               QStringLiteral(" PostgreSQL 클라이언트 라이브러리(%1)를 불러올 수 "
                                              "없습니다. libpq5 꾸러미를 설치하십시오.")
                                   .arg(QLatin1String(kLibrary)));
    }
    return *pq;
}
