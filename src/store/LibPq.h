#pragma once
// The PostgreSQL client library, loaded the first time the office's server is used: one machine
// with its map files never loads it (nor the TLS, Kerberos and LDAP libraries it brings), which
// costs every start-up about 4 ms and 5 MB of resident memory when linked.
#include <libpq-fe.h>

#define PLANDRA_LIBPQ_FUNCTIONS(F)                                                                 \
    F(PQconninfoParse)                                                                             \
    F(PQconninfoFree) F(PQfreemem) F(PQconnectdbParams) F(PQstatus) F(PQerrorMessage)              \
        F(PQconnectionNeedsPassword) F(PQfinish) F(PQsetClientEncoding) F(PQsetNoticeProcessor)    \
            F(PQconsumeInput) F(PQnotifies) F(PQsocket) F(PQresultErrorField)                      \
                F(PQresultErrorMessage) F(PQprepare) F(PQexecPrepared) F(PQexecParams)             \
                    F(PQresultStatus) F(PQclear) F(PQnfields) F(PQntuples) F(PQfname) F(PQftype)   \
                        F(PQgetisnull) F(PQgetvalue) F(PQgetlength) F(PQcmdTuples)

struct LibPq {
#define PLANDRA_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    PLANDRA_LIBPQ_FUNCTIONS(PLANDRA_LIBPQ_MEMBER)
#undef PLANDRA_LIBPQ_MEMBER
};

// The library's functions; raises ServerSetting, saying what to install, when it cannot be
// loaded.
const LibPq& Pq();
