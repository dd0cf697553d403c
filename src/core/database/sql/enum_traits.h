// Name tables of the enumerations that columns store by value name. The
// build generates one EnumTraits specialisation per enumeration (type name
// and value names in declaration order); the functions here work on any of
// them.
#pragma once

#include "core/database/sql/sql_exceptions.h"

#include <QByteArrayView>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <array>
#include <concepts>
#include <string_view>
#include <type_traits>

template <typename E> struct EnumTraits;

template <typename E>
concept GeneratedEnum = std::is_enum_v<E> && requires {
    { EnumTraits<E>::typeName } -> std::convertible_to<std::string_view>;
    EnumTraits<E>::names;
};

// The stored name of a value ("inProgress"), as a view of its name table.
template <GeneratedEnum E> QLatin1String storedName(E value)
{
    const std::string_view name = EnumTraits<E>::names.at(static_cast<std::size_t>(value));
    return QLatin1String(name.data(), static_cast<qsizetype>(name.size()));
}

// The same as a string.
template <GeneratedEnum E> QString toName(E value)
{
    return QString(storedName(value));
}

// The value of a stored name; the names are searched in declaration order.
// An unknown name throws DataReadException: no value stands in for it.
template <GeneratedEnum E> E fromName(const QString &name)
{
    const auto &names = EnumTraits<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i].data(), static_cast<qsizetype>(names[i].size()))) {
            return static_cast<E>(i);
        }
    }
    throw DataReadException(QStringLiteral("%1 has no value named \"%2\"")
                                .arg(QString::fromLatin1(EnumTraits<E>::typeName.data(),
                                                         static_cast<qsizetype>(EnumTraits<E>::typeName.size())),
                                     name));
}

// The same from the UTF-8 bytes of a stored name, without making a QString
// unless the name is unknown.
template <GeneratedEnum E> E fromNameUtf8(QByteArrayView utf8)
{
    const auto &names = EnumTraits<E>::names;
    const std::string_view name(utf8.data(), static_cast<std::size_t>(utf8.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) {
            return static_cast<E>(i);
        }
    }
    return fromName<E>(QString::fromUtf8(utf8.data(), utf8.size()));
}

// The text form of a value: the type name, a dot and the value name
// ("PendingUploadStatus.pending").
template <GeneratedEnum E> QString toString(E value)
{
    const std::string_view type = EnumTraits<E>::typeName;
    return QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size())) + QLatin1Char('.') + toName(value);
}

// Every value in declaration order.
template <GeneratedEnum E> QList<E> enumValues()
{
    QList<E> result;
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i) {
        result.append(static_cast<E>(i));
    }
    return result;
}
