#pragma once
// The per-user settings store: application "약도", sections and keys, text values. A value is
// the whole text after "=", commas and semicolons included, as another program wrote it.
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QSettings;

// Absent keys read as the empty text.
QString GetSetting(const QString& section, const QString& key);
// Written through at once, so a launcher in another process sees the value. A store that
// cannot be written raises SettingsWrite naming its file.
void SaveSetting(const QString& section, const QString& key, const QString& value);
// Several values written through together: one write of the file, flushed once. When the store
// holds every value already, nothing is written (a write costs a lock file and two flushes), but
// a store that could not be written still raises SettingsWrite.
struct SettingValue {
    QString section, key, value;
};
void SaveSettings(const std::vector<SettingValue>& values);
// The store opened once for several reads and a write, as the start-up does: every GetSetting
// and SaveSettings opens it anew, which looks the file up again each time.
class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    QString Get(const QString& section, const QString& key) const;
    // As SaveSettings.
    void Save(const std::vector<SettingValue>& values);

private:
    // Empty when the file's name holds something that is not a plain file (m_unusable).
    std::unique_ptr<QSettings> m_settings;
    QString m_unusable;
};
// The last value this program has written under the key in this run (also when the store could
// not take it): what it told a launcher through the store. Empty when it wrote none there.
std::optional<QString> WrittenSetting(const QString& section, const QString& key);
// Full path of the store's file (for messages and tests).
QString SettingsFilePath();
