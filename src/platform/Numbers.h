#pragma once
// Conversions of the settings' and controls' texts, and the 16-bit counters.
#include <QString>
#include <cstdint>

// A whole decimal number, surrounding spaces allowed; anything else raises "형식이 일치하지
// 않습니다".
long ToLong(const QString& text);
// A number (fractions allowed) rounded half to even into a 16-bit integer; a text that is not a
// number raises a type mismatch, one outside -32768..32767 an overflow.
std::int16_t ToInt16(const QString& text);
// value + 1 for a 16-bit counter, raising an overflow past 32767.
std::int16_t Increment16(std::int16_t value);
// Checked narrowing of a stored or measured value into 16 bits.
std::int16_t Narrow16(long long value);
// Rounds half to even, like the platform's conversion of a measured size.
long RoundHalfEven(double value);
// A customer code made five digits wide ("42" gives "00042"), as the editor and the launcher
// name a customer's files. Anything but a whole number of digits raises BadCustomerCode.
QString Code_Format(const QString& code);
