// A typed text as an optional column value: a field left blank is stored as
// no value, never as an empty string.
#pragma once

#include <QString>

#include <optional>

// The text trimmed; none when that leaves nothing.
inline std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// The text as it is; none when it is empty.
inline std::optional<QString> noneIfEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}
