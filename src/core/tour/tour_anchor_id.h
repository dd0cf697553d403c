// The identifier of a screen element that a guided-tour step can point at:
// "<role>.nav.<section>" for a section's navigation entry and
// "<role>.el.<name>" for any other element, <role> being the AppRole's value
// name. Two ids are equal when their texts are.
#pragma once

#include "core/database/sql/enum_traits.h"
#include "core/session/app_role.h"

#include <QHashFunctions>
#include <QString>

#include <type_traits>

class TourAnchorId {
public:
    // The navigation entry of the section named `section`.
    static TourAnchorId navItem(AppRole role, const QString &section)
    {
        return TourAnchorId(appRoleName(role) + QStringLiteral(".nav.") + section);
    }
    // The navigation entry of a section given as its enumeration value.
    template <typename Section>
    requires std::is_enum_v<Section>
    static TourAnchorId navItem(AppRole role, Section section) { return navItem(role, toName(section)); }
    // Any other element of a screen.
    static TourAnchorId element(AppRole role, const QString &name)
    {
        return TourAnchorId(appRoleName(role) + QStringLiteral(".el.") + name);
    }
    // An id carried as text by a screen (an anchor property of a view).
    static TourAnchorId fromValue(const QString &value) { return TourAnchorId(value); }

    const QString &value() const { return m_value; }
    // Text form "TourAnchorId(<value>)".
    QString toString() const { return QStringLiteral("TourAnchorId(") + m_value + QLatin1Char(')'); }
    bool operator==(const TourAnchorId &) const = default;

private:
    explicit TourAnchorId(QString value) : m_value(std::move(value)) {}
    QString m_value;
};

inline size_t qHash(const TourAnchorId &id, size_t seed = 0)
{
    return qHash(id.value(), seed);
}
