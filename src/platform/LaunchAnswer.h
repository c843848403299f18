#pragma once
// The editor's answer to its launcher. The settings store is shared: when two editors end at
// about the same time, whichever writes last is what both launchers would read there. So the
// editor also hands the result values it wrote in this run to its own launcher, through a
// second pipe whose write end it inherits, named by PLANDRA_ANSWER_FD: one JSON object of text
// values by result name, written once at the very end, after every write to the store.
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

inline constexpr char kLaunchAnswerVariable[] = "PLANDRA_ANSWER_FD";
// More than any answer can hold (a few short values and a path): past it, nothing is believed.
inline constexpr qsizetype kLaunchAnswerMax = 64 * 1024;

// A value the launcher reports, under its name, and where the store keeps it.
struct ResultKey {
    QString name, section, key;
};
// What a launcher reports, in its order.
const std::vector<ResultKey>& ResultKeys();

using AnswerValues = std::map<QString, QString>;

// The editor's side: Claim at start-up takes the pipe (not passed on to what the editor
// starts); Send writes the result values this program wrote to the store and closes it. A
// launcher that has gone is no error; without a launcher's pipe both do nothing.
void LaunchAnswer_Claim();
void LaunchAnswer_Send();
// The answer's text for these values.
QByteArray LaunchAnswer_Encode(const AnswerValues& values);
// The launcher's side: the values of a whole answer; empty for anything else (cut short, more
// than kLaunchAnswerMax bytes, not one JSON object of text values under result names).
std::optional<AnswerValues> LaunchAnswer_Parse(const QByteArray& bytes);
