#pragma once
// What plandra-store says of each customer: one English line on the standard output, and when
// the store raised the cause, its own (Korean) description as it is on the line after it.
#include "PlandraError.h"

#include <QString>

// "00042: imported 120 rows".
void Report(const QString& who, const QString& what);
void Report(const QString& who, const QString& what, const PlandraError& cause);
// Usage errors go to the standard error.
void ReportUsage(const QString& text);
