// plandra-store: moves an office's maps between the customers' map files (MapDb/<code>.mdb) and
// the office's database server, in and back.
#include "CustomerReport.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "ServerAddress.h"
#include "StoreExport.h"
#include "StoreImport.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {
// Exit statuses; 64 is the customary "command line usage error".
enum Status : int { Normal = 0, Failed = 1, Usage = 64 };

// A raw string, so its line breaks and quotes reach the help as typed. It holds Korean text, which
// is why main decodes it with fromUtf8.
const char* const kDescription = R"(Moves an office's maps between the customers' map files and the
office's database server.

  plandra-store import CONNINFO FILE.mdb...
    Copies each customer's map file into the server, one transaction per customer: every row
    as it is (rows marked deleted included), a pending clear and the pictures mark. The
    customer is the file name: five digits and ".mdb", as the editor names them; other names
    are refused, and a file that is not a map database is skipped. The files are only read.
    A customer the server already holds rows for is refused unless --replace is given; then
    its rows on the server are replaced in the same transaction. A customer whose map an
    editor has open is refused. After the copy the server must hold the file's rows, key for
    key, or nothing is imported.

  plandra-store export CONNINFO CODE FILE.mdb
    Writes one customer's map from the server into a new map file, as the editor makes one
    (the rows in key order, a pending clear and the pictures mark as the file keeps them). An
    existing FILE is refused unless --replace is given. The file is written beside FILE under
    a temporary name and then renamed, so a failure leaves no half file. A customer the server
    does not hold, or whose map an editor has open, is refused.

CONNINFO is the server as the editor's setting 경로설정/DB서버 names it: a libpq connection string
(keyword=value pairs or a postgresql:// URI) without a password; the password comes from
~/.pgpass (or PGPASSFILE, or a service file).

One line is printed per customer, e.g. "00042: imported 120 rows"; when the store gave a
reason, its description follows on the next line, indented.

Exit status: 0 when every customer was done, 1 when any was refused or failed (the others
are still done), 64 for a command line that cannot be used.)";

// The five-digit form the editor names customers by; empty for more than five digits or
// anything else.
QString CodeOf(const QString& text) {
    // Checked before formatting, so a sixth character or a blank at either end is refused whatever
    // Code_Format makes of it.
    if (text.size() > 5 || text != text.trimmed()) return {};
    try {
        return Code_Format(text);
    } catch (const PlandraError&) {
        // The empty result lets main answer with a usage error instead of ending on an uncaught
        // exception.
        return {};
    }
}
} // namespace

int main(int argc, char* argv[]) {
    // Must exist before QCoreApplication::arguments() is read below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("plandra-store"));
    QCommandLineParser p;
    p.setApplicationDescription(QString::fromUtf8(kDescription));
    // Declared by hand because parse(), unlike process(), does not act on a help option itself.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption replace(
        QStringLiteral("replace"),
        QStringLiteral("import: replace the customer's rows on the server; export: replace FILE."));
    p.addOptions({help, replace});
    p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("import or export"));
    p.addPositionalArgument(QStringLiteral("conninfo"), QStringLiteral("The office's server."));
    p.addPositionalArgument(QStringLiteral("arguments"),
                            QStringLiteral("import: FILE.mdb...; export: CODE FILE.mdb"),
                            QStringLiteral("..."));
    // process() would exit with status 1 on an unknown option, which here means that a customer
    // was refused or failed; parse() leaves the choice of status 64 to this code.
    if (!p.parse(QCoreApplication::arguments())) {
        ReportUsage(p.errorText() + QStringLiteral("\nTry --help."));
        return Usage;
    }
    // Answered before the arguments are checked, so --help works without a command.
    if (p.isSet(help)) {
        std::fputs(p.helpText().toUtf8().constData(), stdout);
        return Normal;
    }
    const QStringList args = p.positionalArguments();
    // value() gives an empty string when there are no arguments, which the command check below
    // refuses; at() would need one to exist.
    const QString command = args.value(0);
    const bool importing = command == QLatin1String("import");
    if (!importing && command != QLatin1String("export")) {
        ReportUsage(QStringLiteral("the command is import or export\nTry --help."));
        return Usage;
    }
    // The count includes the command and CONNINFO: import takes three or more, export exactly
    // four. The at() calls below rely on this check for their indexes.
    if (importing ? args.size() < 3 : args.size() != 4) {
        ReportUsage(importing ? QStringLiteral("import needs CONNINFO and at least one FILE.mdb")
                              : QStringLiteral("export needs CONNINFO, CODE and FILE.mdb"));
        return Usage;
    }
    // Declared outside the try block so that it outlives it; past the handler it holds a value,
    // since a failed parse returns.
    std::optional<ServerAddress> server;
    try {
        // Parsed once before any customer is touched, so a bad CONNINFO is one usage error and not
        // a failure repeated for each file.
        server = ServerAddress::Parse(args.at(1));
    } catch (const PlandraError& e) {
        ReportUsage(QStringLiteral("CONNINFO refused: ") + e.Description());
        return Usage;
    }
    if (importing) {
        bool all = true;
        // Files start at index 2. The import stands left of the && so that it runs even after an
        // earlier failure; the other way round, the first refusal would skip the remaining files.
        // With the second of three files refused, all goes true, false, false and the exit status
        // is 1.
        for (qsizetype i = 2; i < args.size(); ++i)
            all = ImportCustomer(*server, args.at(i), p.isSet(replace)) && all;
        return all ? Normal : Failed;
    }
    // Unlike import, which takes the code from a file name of exactly five digits, export accepts
    // a shorter one and widens it here, before it is used to find the customer.
    const QString code = CodeOf(args.at(2));
    if (code.isEmpty()) {
        ReportUsage(
            QStringLiteral("CODE must be a customer code of at most five digits, not \"%1\"")
                .arg(args.at(2)));
        return Usage;
    }
    // A single customer decides the exit status, so a refusal and a failure both end in 1.
    return ExportCustomer(*server, code, args.at(3), p.isSet(replace)) ? Normal : Failed;
}
