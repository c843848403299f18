#pragma once
// The original's Korean faces do not exist here: map them to the nearest installed faces so
// every place that names them renders Korean text.
void RegisterFontSubstitutes();
// The family that stands in for a face name, or the name itself.
#include <QString>
QString SubstituteFamily(const QString& family);
