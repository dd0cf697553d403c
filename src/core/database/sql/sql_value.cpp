// Diagnostics text of SQL values and the ordered column container.
#include "core/database/sql/sql_value.h"

// Renders values as SQL-like text and keeps a write's columns in a flat list, scanned linearly by
// exact, case-sensitive name.
QString sqlValueDebugText(const SqlValue &value)
{
    // Seventeen significant digits keep distinct doubles distinct, so 0.1 shows as
    // 0.10000000000000001.
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("NULL"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return QString::number(v, 'g', 17); }
        QString operator()(const QString &v) const { return QLatin1Char('\'') + v + QLatin1Char('\''); }
        QString operator()(const QByteArray &v) const { return QStringLiteral("x'%1'").arg(QString::fromLatin1(v.toHex())); }
    };
    return std::visit(Visitor{}, value);
}

// The scan before appending keeps names unique, which lets find stop at its first match.
void SqlColumns::insert(const QString &name, SqlValue value)
{
    for (auto &entry : m_entries) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.append({name, std::move(value)});
}

// The pointer aims into the list itself, so a later insert may invalidate it.
const SqlValue *SqlColumns::find(const QString &name) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == name) {
            return &entry.second;
        }
    }
    return nullptr;
}

// A stored NULL and a missing column look alike here; contains tells them apart.
SqlValue SqlColumns::value(const QString &name) const
{
    const SqlValue *found = find(name);
    return found ? *found : SqlValue{};
}

QStringList SqlColumns::names() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const auto &entry : m_entries) {
        result.append(entry.first);
    }
    return result;
}
