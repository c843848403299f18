#include "Settings.h"

#include "PlandraError.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>

#include <map>

#include <sys/stat.h>

namespace {
// Qt's own INI format reads an unquoted "a, b" as a list and a ";" as the start of a comment,
// and on every write puts each value back in its own form: a path or an address with a comma
// that the launcher wrote would read empty, and come back altered. This format keeps the INI
// layout but takes a value as the text after "=", whole; what this program writes is quoted
// only where plain text would not read back the same.

bool IsHex(QStringView s) {
    for (const QChar c : s)
        if (!c.isDigit() && !(c.toLower() >= 'a' && c.toLower() <= 'f')) return false;
    return !s.isEmpty();
}

// Section and key names: Qt's writer spells other than plain ASCII as %UXXXX (and a few
// characters as %XX); names written by other programs are plain text.
QString DecodeName(QStringView s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 5 < s.size() && s[i + 1] == 'U' && IsHex(s.mid(i + 2, 4))) {
            out += QChar(char16_t(s.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 5;
        } else if (s[i] == '%' && i + 2 < s.size() && IsHex(s.mid(i + 1, 2))) {
            out += QChar(char16_t(s.mid(i + 1, 2).toUInt(nullptr, 16)));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

QString EncodeName(const QString& s) {
    QString out;
    for (const QChar c : s) {
        if (c == '%' || c == '=' || c == '[' || c == ']' || c == ';' || c == '#' || c < ' ')
            out += QStringLiteral("%%1").arg(int(c.unicode()), 2, 16, QChar('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString Unquote(QStringView s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar c = s[++i];
        out += c == 'n' ? QChar('\n') : c == 'r' ? QChar('\r') : c == 't' ? QChar('\t') : c;
    }
    return out;
}

QString ReadValue(QStringView raw) {
    if (raw.size() >= 2 && raw.startsWith('"') && raw.endsWith('"'))
        return Unquote(raw.mid(1, raw.size() - 2));
    return raw.toString();
}

QString WriteValue(const QString& v) {
    const bool plain = v == v.trimmed() && !v.contains('\n') && !v.contains('\r') &&
                       !v.contains('\\') && !v.startsWith('"');
    if (plain) return v;
    QString out = QStringLiteral("\"");
    for (const QChar c : v) {
        if (c == '\\' || c == '"')
            out += '\\' + QString(c);
        else if (c == '\n')
            out += QStringLiteral("\\n");
        else if (c == '\r')
            out += QStringLiteral("\\r");
        else if (c == '\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out + '"';
}

bool ReadStore(QIODevice& device, QSettings::SettingsMap& map) {
    QString section;
    const QString text = QString::fromUtf8(device.readAll());
    for (QStringView line : QStringView(text).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            section = DecodeName(line.mid(1, line.size() - 2).trimmed());
            if (section == QStringLiteral("General")) section.clear();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QString key = DecodeName(line.left(eq).trimmed());
        const QString value = ReadValue(line.mid(eq + 1).trimmed());
        map.insert(section.isEmpty() ? key : section + '/' + key, value);
    }
    return true;
}

bool WriteStore(QIODevice& device, const QSettings::SettingsMap& map) {
    std::map<QString, std::vector<std::pair<QString, QString>>> sections;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const qsizetype slash = it.key().indexOf('/');
        const QString section = slash < 0 ? QStringLiteral("General") : it.key().left(slash);
        sections[section].emplace_back(it.key().mid(slash + 1), it.value().toString());
    }
    QString out;
    for (const auto& [section, keys] : sections) {
        if (!out.isEmpty()) out += '\n';
        out += '[' + EncodeName(section) + QStringLiteral("]\n");
        for (const auto& [key, value] : keys)
            out += EncodeName(key) + '=' + WriteValue(value) + '\n';
    }
    const QByteArray bytes = out.toUtf8();
    return device.write(bytes) == bytes.size();
}

QSettings::Format StoreFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), ReadStore, WriteStore);
    return format;
}

// A custom format has the INI format's folder (also as QSettings::setPath sets it) and file.
std::unique_ptr<QSettings> OpenStore(QSettings::Format format = StoreFormat()) {
    return std::make_unique<QSettings>(format, QSettings::UserScope, QStringLiteral("Plandra"),
                                       QStringLiteral("약도"));
}

// The store's file, named without opening it: QSettings reads its file as it is constructed,
// and the open of a FIFO there would wait for a writer forever. A store of an extension no
// file has opens nothing and lies in the same folder under the same name.
QString StorePath() {
    static const QString kProbe = QStringLiteral("plandra-path-probe");
    static const QSettings::Format probe = QSettings::registerFormat(kProbe, ReadStore, WriteStore);
    QString path = OpenStore(probe)->fileName();
    path.chop(kProbe.size());
    return path + QStringLiteral("ini");
}

// Something other than a plain file (or nothing) at the store's name: a folder, a FIFO, a
// device. It reads as an empty store and cannot be written.
bool Unusable(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

QString KeyOf(const QString& section, const QString& key) {
    return section + '/' + key;
}

// What a write would need: the file (when there is one) and its folder, for the lock file and
// the new copy.
bool Writable(const QString& file) {
    const QFileInfo info(file);
    return (!info.exists() || info.isWritable()) && QFileInfo(info.absolutePath()).isWritable();
}

// Every value this program has written, by KeyOf; the user-interface thread is the only writer.
std::map<QString, QString>& Written() {
    static std::map<QString, QString> written;
    return written;
}
} // namespace

SettingsStore::SettingsStore() {
    const QString path = StorePath();
    if (Unusable(path))
        m_unusable = path;
    else
        m_settings = OpenStore();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::Get(const QString& section, const QString& key) const {
    if (!m_settings) return QString();
    return m_settings->value(KeyOf(section, key)).toString();
}

void SettingsStore::Save(const std::vector<SettingValue>& values) {
    for (const SettingValue& v : values)
        Written()[KeyOf(v.section, v.key)] = v.value;
    if (!m_settings) RaiseError(ErrNo::SettingsWrite, m_unusable);
    QSettings& s = *m_settings;
    bool changes = false;
    for (const SettingValue& v : values) {
        const QString key = KeyOf(v.section, v.key);
        if (!s.contains(key) || s.value(key).toString() != v.value) changes = true;
    }
    if (!changes) {
        if (!Writable(s.fileName())) RaiseError(ErrNo::SettingsWrite, s.fileName());
        return;
    }
    for (const SettingValue& v : values)
        s.setValue(KeyOf(v.section, v.key), v.value);
    s.sync();
    if (s.status() != QSettings::NoError) RaiseError(ErrNo::SettingsWrite, s.fileName());
}

QString GetSetting(const QString& section, const QString& key) {
    return SettingsStore().Get(section, key);
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    SaveSettings({{section, key, value}});
}

void SaveSettings(const std::vector<SettingValue>& values) {
    SettingsStore().Save(values);
}

std::optional<QString> WrittenSetting(const QString& section, const QString& key) {
    const auto it = Written().find(KeyOf(section, key));
    if (it == Written().end()) return std::nullopt;
    return it->second;
}

QString SettingsFilePath() {
    return StorePath();
}
