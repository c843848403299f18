#pragma once
// The per-user settings store: application "약도", sections and keys, text values. A value is
// the whole text after "=", commas and semicolons included, as another program wrote it.
#include <QString>

#include <vector>

// Absent keys read as the empty text.
QString GetSetting(const QString& section, const QString& key);
// Written through at once, so a launcher in another process sees the value. A store that
// cannot be written raises SettingsWrite naming its file.
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Several values written through together: one write of the file, flushed once.
struct SettingValue {
    QString section, key, value;
};
void SaveSettings(const std::vector<SettingValue>& values);
// Full path of the store's file (for messages and tests).
QString SettingsFilePath();
