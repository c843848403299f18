/*
 * Carries the run's result values from the editor to its launcher as one line of JSON over an
 * inherited pipe. The claimed descriptor waits in a function-local static until the send, which
 * collects the written settings, encodes them, writes them and closes the pipe. The parser
 * reverses the encoding and accepts only names from the same key table, so both sides must agree
 * on it.
 */
#include "LaunchAnswer.h"

#include "InheritedPipe.h"
#include "Settings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace {
int& AnswerPipe() {
    static int fd = -1;
    return fd;
}
// A launcher reads the answer as it comes; one that has stopped reading is not waited for
// longer than this.
constexpr int kWriteWaitMs = 5000;
} // namespace

const std::vector<ResultKey>& ResultKeys() {
    static const std::vector<ResultKey> keys{
        {QStringLiteral("Plandra"), QStringLiteral("환경설정"), QStringLiteral("Plandra")},
        {QStringLiteral("MapChange"), QStringLiteral("환경설정"), QStringLiteral("MapChange")},
        {QStringLiteral("OccurErr"), QStringLiteral("환경설정"), QStringLiteral("OccurErr")},
        {QStringLiteral("MapVal"), QStringLiteral("사용자"), QStringLiteral("MapVal")},
        {QStringLiteral("CopyVal"), QStringLiteral("복사"), QStringLiteral("CopyVal")},
        {QStringLiteral("User"), QStringLiteral("복사"), QStringLiteral("User")}};
    return keys;
}

void LaunchAnswer_Claim() {
    if (AnswerPipe() < 0) AnswerPipe() = TakeInheritedPipe(kLaunchAnswerVariable);
}

QByteArray LaunchAnswer_Encode(const AnswerValues& values) {
    QJsonObject obj;
    for (const auto& [name, value] : values)
        obj.insert(name, value);
    // Compact JSON escapes line breaks inside strings, so the only newline is the last byte; its
    // presence tells the parser that the answer was not cut short.
    return QJsonDocument(obj).toJson(QJsonDocument::Compact) + '\n';
}

void LaunchAnswer_Send() {
    LaunchAnswer_Claim();
    // Emptying the static makes a second send return at once, as the variable's pipe is given out
    // only once.
    const int fd = std::exchange(AnswerPipe(), -1);
    if (fd < 0) return;
    AnswerValues values;
    // A setting without a written value is left out of the object, not sent as an empty text.
    for (const ResultKey& k : ResultKeys())
        if (const auto v = WrittenSetting(k.section, k.key)) values[k.name] = *v;
    const QByteArray bytes = LaunchAnswer_Encode(values);
    // A launcher that has ended closed its end: the write fails instead of ending this program.
    std::signal(SIGPIPE, SIG_IGN);
    // A write may take only part: if 60 of 100 bytes go, the next one starts at byte 60 with 40
    // left.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        pollfd p{fd, POLLOUT, 0};
        // Only a full non-blocking pipe gets here to wait, and each wait has its own time limit. A
        // timeout or a closed reader ends the loop.
        if (n < 0 && errno == EAGAIN && ::poll(&p, 1, kWriteWaitMs) > 0 && !(p.revents & POLLERR))
            continue;
        break;
    }
    ::close(fd);
}

std::optional<AnswerValues> LaunchAnswer_Parse(const QByteArray& bytes) {
    if (bytes.size() > kLaunchAnswerMax || !bytes.endsWith('\n')) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject obj = doc.object();
    AnswerValues values;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const bool known = std::any_of(ResultKeys().begin(), ResultKeys().end(),
                                       [&](const ResultKey& k) { return k.name == it.key(); });
        // One unknown name or non-text value refuses the whole answer; missing names do not, so an
        // empty object gives an empty map.
        if (!known || !it.value().isString()) return std::nullopt;
        values[it.key()] = it.value().toString();
    }
    return values;
}
