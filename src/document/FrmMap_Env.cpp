// The launch contract with the settings store, the folders and the font lists.
#include "FileLock.h"
#include "FileSystem.h"
#include "Fonts.h"
#include "FrmMap.h"
#include "FrmMapState.h"
#include "GobalMod.h"
#include "LaunchLock.h"
#include "Numbers.h"
#include "PlandraError.h"
#include "Settings.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>

namespace {
const QString kEnv = QStringLiteral("환경설정");
const QString kUser = QStringLiteral("사용자");

bool IsStored(const QString& v) {
    return !v.isEmpty() && v != QStringLiteral("-1");
}

void SetListIndex(QComboBox* list, long position) {
    if (position < -1 || position >= list->count()) RaiseError(ErrNo::InvalidProperty);
    list->setCurrentIndex(int(position));
}

std::int32_t ToColor(const QString& v) {
    const long c = ToLong(v);
    if (c < 0 || c > 0xFFFFFF) RaiseError(ErrNo::InvalidProperty, v);
    return std::int32_t(c);
}
} // namespace

void FrmMap::Folder_Check() {
    const QString app = AppFolder();
    if (!PathExists(app + "/Maps")) MakeFolder(app + "/Maps");
    if (!PathExists(app + "/MapDb")) MakeFolder(app + "/MapDb");
    m_state->DefMapFolder = app + "/Maps/";
    m_state->DbFolder = app + "/MapDb/";
}

void FrmMap::Font_Init() {
    const QString preferred = QStringLiteral("굴림체");
    const QString substitute = SubstituteFamily(preferred);
    int substitutePos = -1;
    bool found = false;
    Combo1[0]->clear();
    m_state->DefFontIndex = 0;
    // Qt names a family that two foundries offer "C059 [urw]" and "C059 [UKWN]": the list shows
    // it once, as users know it, and the stored positions count the entries as shown. Any of the
    // faces of that name draws it.
    const QStringList families = QFontDatabase::families();
    const auto family = [](const QString& name) {
        const qsizetype bracket = name.endsWith(u']') ? name.lastIndexOf(QStringLiteral(" [")) : -1;
        return bracket > 0 ? name.left(bracket) : name;
    };
    QHash<QString, int> foundries;
    for (const QString& name : families)
        ++foundries[family(name)];
    QSet<QString> listed;
    for (const QString& qualified : families) {
        const QString name = foundries.value(family(qualified)) > 1 ? family(qualified) : qualified;
        if (name.isEmpty() || listed.contains(name)) continue;
        listed.insert(name);
        if (name == preferred) {
            m_state->DefFontIndex = Narrow16(Combo1[0]->count());
            found = true;
        }
        if (substitutePos < 0 && name.compare(substitute, Qt::CaseInsensitive) == 0)
            substitutePos = Combo1[0]->count();
        Combo1[0]->addItem(name);
    }
    if (!found && substitutePos >= 0) m_state->DefFontIndex = Narrow16(substitutePos);
    Combo1[1]->addItems({QStringLiteral("보통"), QStringLiteral("기울임꼴"), QStringLiteral("굵게"),
                         QStringLiteral("굵게 기울임꼴")});
    for (int size = 8; size <= 27; ++size)
        Combo1[2]->addItem(QString::number(size));
    // A list selects its first entry by itself when filled: nothing is selected until the
    // preferences are applied, so a start-up that fails before stores -1, not the first entry.
    for (QComboBox* list : Combo1)
        list->setCurrentIndex(-1);
}

void FrmMap::Env_Load() {
    // Another launch waits until this program has its launch values.
    const auto turn = LaunchLock::EditorTurn();
    // One look-up of the store for all that the start-up reads and writes.
    SettingsStore store;
    const QString font = store.Get(kEnv, QStringLiteral("글꼴"));
    const QString style = store.Get(kEnv, QStringLiteral("글꼴유형"));
    const QString size = store.Get(kEnv, QStringLiteral("글꼴크기"));
    const QString fore = store.Get(kEnv, QStringLiteral("Fore"));
    const QString back = store.Get(kEnv, QStringLiteral("Back"));

    SetListIndex(Combo1[0], IsStored(font) ? ToLong(font) : m_state->DefFontIndex);
    SetListIndex(Combo1[1], IsStored(style) ? ToLong(style) : 0);
    SetListIndex(Combo1[2], IsStored(size) ? ToLong(size) : 1);
    picFore->SetBackColor(IsStored(fore) ? ToColor(fore) : 0);
    picBack->SetBackColor(IsStored(back) ? ToColor(back) : 16777215);

    MapFolder = store.Get(QStringLiteral("경로설정"), QStringLiteral("Map경로"));
    if (MapFolder.isEmpty()) MapFolder = m_state->DefMapFolder;
    DbServer = store.Get(QStringLiteral("경로설정"), QStringLiteral("DB서버"));
    User_Load(store);
}

void FrmMap::User_Load(SettingsStore& store) {
    const QString code = store.Get(kUser, QStringLiteral("Code")).trimmed();
    CustCode = code.isEmpty() ? QStringLiteral("00001") : Code_Format(code);
    // Before anything is written: a second editor on this customer touches nothing.
    Customer_Lock();

    MapValue = store.Get(kUser, QStringLiteral("MapVal"));
    // The untitled picture's name is what a run of an untitled map writes back at shut-down; it
    // names no picture, so it opens an untitled map again.
    if (MapValue.isEmpty() || FileNameOf(MapValue) == QStringLiteral("Utitle.jpg")) {
        Document().MapFile = MapFolder + QStringLiteral("Utitle.jpg");
        IsNewMap = true;
    } else {
        // Cut at the extension's dot: the last "." after the last separator.
        const qsizetype slash = MapValue.lastIndexOf('/');
        const qsizetype dot = MapValue.lastIndexOf('.');
        if (dot < 0 || dot < slash) RaiseError(ErrNo::NoDotInMapValue, MapValue);
        Document().BackFile = MapValue.left(dot) + QStringLiteral("_Back.jpg");
        Document().MapFile = MapValue;
        IsNewMap = false;
    }
    const QString print = QStringLiteral("인쇄");
    Document().CustName = store.Get(print, QStringLiteral("Cust"));
    Document().CustPhone = store.Get(print, QStringLiteral("Phone"));
    Document().CustAddr = store.Get(print, QStringLiteral("Addr"));
    // The launcher has written these already: then the store is not written again.
    store.Save({{kEnv, QStringLiteral("Plandra"), QStringLiteral("0")},
                {kEnv, QStringLiteral("MapChange"), QStringLiteral("0")}});
}

QString FrmMap::LockPathOf(const QString& code) const {
    return m_state->DbFolder + QLatin1Char('.') + code + QStringLiteral(".lock");
}

bool FrmMap::Refused() const {
    return m_state->refused;
}

void FrmMap::Customer_Lock() {
    // Beside the customer's database, hidden; held until the program ends, also when the file
    // is deleted meanwhile.
    m_state->customerLock = FileLock::TryLock(LockPathOf(CustCode));
    if (!m_state->customerLock) {
        m_state->refused = true;
        RaiseError(ErrNo::CustomerInUse, CustCode);
    }
    // On a server, editors of other machines too: a server that cannot be reached opens nothing.
    try {
        m_state->serverLock = LockCustomerOnServer(CustCode, ErrNo::CustomerInUse);
    } catch (...) {
        m_state->refused = true;
        throw;
    }
}

void FrmMap::DB_Check(const QString& code) {
    if (!CustomerDbExists(m_state->DbFolder, code))
        CreateDB(m_state->DbFolder, code);
    else
        OpenCustomerDB(m_state->DbFolder, code);
}

void FrmMap::Env_Save() {
    // One write: the launcher sees the preferences, "Plandra" and the map path together.
    // A start-up that ended before the launch values were read has no map file: the launcher's
    // value stays as it was.
    std::vector<SettingValue> values{
        {kEnv, QStringLiteral("Fore"), QString::number(picFore->BackColor())},
        {kEnv, QStringLiteral("Back"), QString::number(picBack->BackColor())},
        {kEnv, QStringLiteral("글꼴"), QString::number(Combo1[0]->currentIndex())},
        {kEnv, QStringLiteral("글꼴유형"), QString::number(Combo1[1]->currentIndex())},
        {kEnv, QStringLiteral("글꼴크기"), QString::number(Combo1[2]->currentIndex())},
        {kEnv, QStringLiteral("Plandra"), QStringLiteral("1")}};
    if (!Document().MapFile.isEmpty())
        values.push_back({kUser, QStringLiteral("MapVal"), Document().MapFile});
    // Not between another launcher's write and its editor's read: that editor would open this
    // map.
    const auto turn = LaunchLock::EditorTurn();
    SaveSettings(values);
}
