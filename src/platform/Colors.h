#pragma once
// Stored colours are 0x00BBGGRR (red in the low byte); Qt's are 0xAARRGGBB.
// These two functions are the only place that converts between them.
#include <QColor>
#include <cstdint>

QColor ToQColor(std::int32_t bgr);
std::int32_t FromQColor(const QColor& c);
