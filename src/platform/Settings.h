#pragma once
// The per-user settings store: application "약도", sections and keys, text values.
#include <QString>

#include <vector>

// Absent keys read as the empty text.
QString GetSetting(const QString& section, const QString& key);
// Written through at once, so a launcher in another process sees the value.
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Several values written through together: one write of the file, flushed once.
struct SettingValue {
    QString section, key, value;
};
void SaveSettings(const std::vector<SettingValue>& values);
// Full path of the store's file (for messages and tests).
QString SettingsFilePath();
