/*
 * Turns outcomes into UTF-8 lines, sending results to the standard output and usage errors to the
 * standard error.
 */
#include "CustomerReport.h"

#include <cstdio>

namespace {
void Line(std::FILE* out, const QString& text) {
    std::fputs(text.toUtf8().append('\n').constData(), out);
    // Flushed per line, so each outcome shows at once even through a pipe.
    std::fflush(out);
}
} // namespace

void Report(const QString& who, const QString& what) {
    Line(stdout, who + QStringLiteral(": ") + what);
}

void Report(const QString& who, const QString& what, const PlandraError& cause) {
    Report(who, what);
    Line(stdout, QStringLiteral("  %1 (%2)").arg(cause.Description()).arg(cause.Number()));
}

void ReportUsage(const QString& text) {
    Line(stderr, QStringLiteral("plandra-store: ") + text);
}
