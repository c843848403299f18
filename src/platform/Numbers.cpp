/*
 * Converts text and wider numbers to checked integers, and customer codes to a padded form. Bad
 * input raises an error instead of giving a default, and the 16-bit results all pass through one
 * range check.
 */
#include "Numbers.h"

#include "PlandraError.h"

#include <algorithm>
#include <cmath>
#include <limits>

long ToLong(const QString& text) {
    bool ok = false;
    const long v = text.trimmed().toLong(&ok);
    if (!ok) RaiseError(ErrNo::TypeMismatch, text);
    return v;
}

long RoundHalfEven(double value) {
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return static_cast<long>(std::nearbyint(value));
}

std::int16_t Narrow16(long long value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        RaiseError(ErrNo::Overflow);
    return static_cast<std::int16_t>(value);
}

std::int16_t ToInt16(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) RaiseError(ErrNo::TypeMismatch, text);
    // Keeps the cast to long in range. Exactly 32767.5 passes here but rounds to 32768, which
    // Narrow16 refuses; -32768.5 rounds to -32768 and is accepted.
    if (v < -32768.5 || v > 32767.5) RaiseError(ErrNo::Overflow);
    return Narrow16(RoundHalfEven(v));
}

std::int16_t Increment16(std::int16_t value) {
    return Narrow16(static_cast<long long>(value) + 1);
}

QString Code_Format(const QString& code) {
    const QString trimmed = code.trimmed();
    // Plain ASCII digits; checked by hand, as a regular expression would load and compile PCRE at
    // every start-up for it.
    const bool digits =
        !trimmed.isEmpty() && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    if (!digits) RaiseError(ErrNo::BadCustomerCode, trimmed);
    QString v = trimmed;
    // Stripping before padding makes "0000123" become "00123"; "000" keeps one zero and becomes
    // "00000". More than five significant digits stay uncut.
    while (v.size() > 1 && v.startsWith('0'))
        v.remove(0, 1);
    return v.rightJustified(5, '0');
}
