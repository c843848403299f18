/*
 * Swaps the byte order by masks and shifts: 0x00FF8040 is red 0x40, green 0x80, blue 0xFF. Alpha
 * is dropped.
 */
#include "Colors.h"

QColor ToQColor(std::int32_t bgr) {
    const auto v = static_cast<std::uint32_t>(bgr);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

std::int32_t FromQColor(const QColor& c) {
    return static_cast<std::int32_t>(std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
                                     (std::uint32_t(c.blue()) << 16));
}
