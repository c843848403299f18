#include "ServerAddress.h"

#include "PlandraError.h"

#include "LibPq.h"

#include <QStringList>

#include <cstdio>
#include <memory>

namespace {
struct OptionsFree {
    void operator()(PQconninfoOption* o) const { Pq().PQconninfoFree(o); }
};

// A server that stops answering must not hold the editor for minutes: the connection gives up
// after this long, and keep-alives notice a peer gone from the network.
constexpr std::pair<const char*, const char*> kDefaults[] = {
    {"connect_timeout", "5"},
    {"keepalives", "1"},
    {"keepalives_idle", "10"},
    {"keepalives_interval", "3"},
    {"keepalives_count", "3"},
    {"tcp_user_timeout", "15000"},
    {"application_name", "plandra"},
    // A row lock held by a session outside the editors' own lock (an administrator's, a stuck
    // one) is waited for as the file engine waits for a busy file, not without end.
    {"options", "-c lock_timeout=10s"},
};
} // namespace

ServerAddress ServerAddress::Parse(const QString& conninfo) {
    ServerAddress a;
    a.m_text = conninfo.trimmed();
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, OptionsFree> parsed(
        Pq().PQconninfoParse(a.m_text.toUtf8().constData(), &error));
    if (!parsed) {
        // libpq's reason is English and may quote the text: the log only.
        if (error) std::fprintf(stderr, "plandra: database server setting: %s", error);
        Pq().PQfreemem(error);
        throw PlandraError(long(ErrNo::ServerSetting),
                           ErrDescription(ErrNo::ServerSetting) +
                               QStringLiteral(" 연결 문자열의 형식이 맞지 않습니다."));
    }
    QStringList shown;
    for (const PQconninfoOption* o = parsed.get(); o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        const std::string key = o->keyword;
        // sslpassword unlocks the client key: a secret as well.
        if (key == "password" || key == "sslpassword") {
            throw PlandraError(
                long(ErrNo::ServerSetting),
                ErrDescription(ErrNo::ServerSetting) +
                    QStringLiteral(" 연결 문자열에 비밀번호가 들어 있습니다. 비밀번호는 설정에 "
                                   "적지 말고 ~/.pgpass(권한 0600)에 두십시오."));
        }
        a.m_options.emplace_back(key, o->val);
        if (key == "host" || key == "hostaddr" || key == "port" || key == "dbname" ||
            key == "user" || key == "service")
            shown << QStringLiteral("%1=%2").arg(QString::fromUtf8(o->keyword),
                                                 QString::fromUtf8(o->val));
    }
    for (const auto& [key, value] : kDefaults) {
        bool given = false;
        for (const auto& o : a.m_options)
            given = given || o.first == key;
        if (!given) a.m_options.emplace_back(key, value);
    }
    a.m_display = shown.isEmpty() ? QStringLiteral("(libpq 기본값)") : shown.join(QLatin1Char(' '));
    return a;
}
