/*
 * Parses and rounds numbers, raising an error where a value does not fit; the 16-bit results all
 * pass through Narrow16.
 */
#include "Numbers.h"

#include "PlandraError.h"

#include <cmath>
#include <limits>

long ToLong(const QString& text) {
    bool ok = false;
    const long v = text.trimmed().toLong(&ok);
    if (!ok) RaiseError(ErrNo::TypeMismatch, text);
    return v;
}

long RoundHalfEven(double value) {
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
    // Keeps the cast to long in range; the exact edges are settled after rounding: 32767.5 becomes
    // 32768 and overflows, -32768.5 becomes -32768 and passes.
    if (v < -32768.5 || v > 32767.5) RaiseError(ErrNo::Overflow);
    return Narrow16(RoundHalfEven(v));
}

std::int16_t Increment16(std::int16_t value) {
    return Narrow16(static_cast<long long>(value) + 1);
}
