#include "Settings.h"

#include <QSettings>

namespace {
QSettings OpenStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Plandra"),
                     QStringLiteral("약도"));
}
} // namespace

QString GetSetting(const QString& section, const QString& key) {
    QSettings s = OpenStore();
    return s.value(section + '/' + key).toString();
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    SaveSettings({{section, key, value}});
}

void SaveSettings(const std::vector<SettingValue>& values) {
    QSettings s = OpenStore();
    for (const SettingValue& v : values)
        s.setValue(v.section + '/' + v.key, v.value);
    s.sync();
}

QString SettingsFilePath() {
    return OpenStore().fileName();
}
