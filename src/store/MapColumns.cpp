#include "MapColumns.h"

#include "GobalMod.h"

#include <type_traits>

const std::array<MapColumn, 15> kMapColumns{{
    {"MSeq", "INTEGER NOT NULL", 0, &MapPlace::MSeq},
    {"MPriority", "INTEGER", 0, &MapRecord::MPriority},
    {"MLeft", "INTEGER", 0, &MapPlace::MLeft},
    {"MTop", "INTEGER", 0, &MapPlace::MTop},
    {"MRight", "INTEGER", 0, &MapPlace::MRight},
    {"MBottom", "INTEGER", 0, &MapPlace::MBottom},
    {"MForeColor", "INTEGER", 0, &MapPlace::MForeColor},
    {"MBkColor", "INTEGER", 0, &MapPlace::MBkColor},
    {"MString", "TEXT", MStringMaxLength, &MapPlace::MString},
    {"picIndex", "INTEGER", 0, &MapPlace::MpicIndex},
    {"IsDelete", "INTEGER", 0, &MapPlace::MIsDelete},
    {"Width", "INTEGER", 0, &MapPlace::MWidth},
    {"FontWidth", "INTEGER", 0, &MapPlace::MFontWidth},
    {"FontType", "TEXT", 255, &MapRecord::MFontType},
    {"FontKind", "TEXT", 255, &MapRecord::MFontKind},
}};

bool MapColumn::IsKey() const {
    return member == MapMember(&MapPlace::MSeq);
}

bool MapColumn::IsMark() const {
    return member == MapMember(&MapPlace::MIsDelete);
}

bool MapColumn::IsText() const {
    return member == MapMember(&MapPlace::MString);
}

namespace {
const MapColumn& KeyColumn() {
    for (const MapColumn& c : kMapColumns)
        if (c.IsKey()) return c;
    Q_UNREACHABLE();
}

template <class Keep> QStringList Names(Keep keep) {
    QStringList names;
    for (const MapColumn& c : kMapColumns)
        if (keep(c)) names << QString::fromLatin1(c.name);
    return names;
}

// The value a statement binds for a member: integers as int, the mark as bool, texts as text.
template <class T> QVariant Bound(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>)
        return QVariant(value);
    else
        return QVariant(int(value));
}

QVariant ValueOf(const MapColumn& c, const MapRecord& r) {
    return std::visit([&](auto member) { return Bound(r.*member); }, c.member);
}

// The place columns a place update writes: all but the key, and the mark and the text only when
// asked (a move never changes a text).
bool Written(const MapColumn& c, WithMark mark) {
    return c.InPlace() && !c.IsKey() && (mark == WithMark::Yes || (!c.IsMark() && !c.IsText()));
}

// UPDATE of these columns by the key.
QString UpdateSql(const QStringList& names) {
    return QStringLiteral("UPDATE MapInfo SET ") + names.join(QStringLiteral(" = ?, ")) +
           QStringLiteral(" = ? WHERE %1 = ?").arg(QLatin1String(KeyColumn().name));
}

// The members a corrected text writes.
bool TextWritten(const MapColumn& c) {
    for (MapMember m :
         {MapMember(&MapPlace::MString), MapMember(&MapPlace::MLeft), MapMember(&MapPlace::MTop),
          MapMember(&MapPlace::MRight), MapMember(&MapPlace::MBottom)})
        if (c.member == m) return true;
    return false;
}

// The values of the columns kept, then the key.
template <class Keep> Params UpdateParams(const MapPlace& place, Keep keep) {
    MapRecord record;
    static_cast<MapPlace&>(record) = place;
    Params params;
    for (const MapColumn& c : kMapColumns)
        if (keep(c)) params.push_back(ValueOf(c, record));
    params.push_back(ValueOf(KeyColumn(), record));
    return params;
}
} // namespace

QString ColumnName(MapMember member) {
    for (const MapColumn& c : kMapColumns)
        if (c.member == member) return QString::fromLatin1(c.name);
    Q_UNREACHABLE();
}

// The statements' texts never change: each is made from the table once (a drag's update runs
// at every move).
QString ColumnList() {
    static const QString list =
        Names([](const MapColumn&) { return true; }).join(QStringLiteral(", "));
    return list;
}

QString PlaceColumnList() {
    static const QString list =
        Names([](const MapColumn& c) { return c.InPlace(); }).join(QStringLiteral(", "));
    return list;
}

QString MapInfo_CreateSql() {
    QStringList defs;
    for (const MapColumn& c : kMapColumns) {
        QString d = QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
        if (c.maxLength > 0)
            d += QStringLiteral(" CHECK (%1 IS NULL OR length(%1) <= %2)")
                     .arg(QLatin1String(c.name))
                     .arg(c.maxLength);
        defs << d;
    }
    defs << QStringLiteral("CONSTRAINT PK PRIMARY KEY (%1)").arg(QLatin1String(KeyColumn().name));
    return QStringLiteral("CREATE TABLE MapInfo (") + defs.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString MapInfo_ProbeSql() {
    return MapInfo_SelectSql() + QStringLiteral(" LIMIT 1");
}

QString MapInfo_SelectSql() {
    static const QString sql =
        QStringLiteral("SELECT ") + ColumnList() + QStringLiteral(" FROM MapInfo");
    return sql;
}

QString MapInfo_InsertSql() {
    static const QString sql = [] {
        QStringList marks;
        for (std::size_t i = 0; i < kMapColumns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO MapInfo (%1) VALUES (%2)")
            .arg(ColumnList(), marks.join(QLatin1Char(',')));
    }();
    return sql;
}

Params InsertParams(const MapRecord& record) {
    Params params;
    params.reserve(kMapColumns.size());
    for (const MapColumn& c : kMapColumns)
        params.push_back(ValueOf(c, record));
    return params;
}

QString PlaceUpdateSql(WithMark mark) {
    const auto made = [](WithMark m) {
        return UpdateSql(Names([&](const MapColumn& c) { return Written(c, m); }));
    };
    static const QString withMark = made(WithMark::Yes), withoutMark = made(WithMark::No);
    return mark == WithMark::Yes ? withMark : withoutMark;
}

Params PlaceUpdateParams(const MapPlace& place, WithMark mark) {
    return UpdateParams(place, [&](const MapColumn& c) { return Written(c, mark); });
}

QString TextUpdateSql() {
    static const QString sql = UpdateSql(Names(TextWritten));
    return sql;
}

Params TextUpdateParams(const MapPlace& place) {
    return UpdateParams(place, TextWritten);
}

namespace {
// Fills the members of the columns kept, in the table's order, from the current row's fields
// from the first on, or at the positions given (by name where one is -1); bool(v) is v != 0.
template <class Target, class Keep>
void Read(Target& target, const Recordset& rs, Keep keep, const std::vector<int>* at = nullptr) {
    int i = 0;
    for (const MapColumn& c : kMapColumns) {
        if (!keep(c)) continue;
        const int position = at ? (*at)[std::size_t(i)] : i;
        ++i;
        std::visit(
            [&](auto member) {
                // Only the target's own members apply.
                if constexpr (requires { target.*member; }) {
                    using T = std::remove_reference_t<decltype(target.*member)>;
                    // A number the engine gave as one is taken as it is, without a QVariant
                    // (measured with the build's own reads: see FrmMap_Render's Number).
                    if constexpr (!std::is_same_v<T, QString>) {
                        if (const qint64* n = rs.IntegerAt(position)) {
                            target.*member = T(*n);
                            return;
                        }
                    }
                    const QVariant v =
                        position < 0 ? rs.Fields(QString::fromLatin1(c.name)) : rs.Fields(position);
                    if constexpr (std::is_same_v<T, QString>)
                        target.*member = v.toString();
                    else
                        target.*member = T(v.toLongLong());
                }
            },
            c.member);
    }
}
} // namespace

MapPlace PlaceOf(const Recordset& rs) {
    MapPlace place;
    Read(place, rs, [](const MapColumn& c) { return c.InPlace(); });
    return place;
}

std::vector<int> PlacePositions(const Recordset& rs) {
    std::vector<int> at;
    for (const MapColumn& c : kMapColumns)
        if (c.InPlace()) at.push_back(rs.ColumnIndex(QString::fromLatin1(c.name)));
    return at;
}

MapPlace PlaceOf(const Recordset& rs, const std::vector<int>& at) {
    MapPlace place;
    Read(
        place, rs, [](const MapColumn& c) { return c.InPlace(); }, &at);
    return place;
}

MapRecord RecordOf(const Recordset& rs) {
    MapRecord record;
    Read(record, rs, [](const MapColumn&) { return true; });
    return record;
}
