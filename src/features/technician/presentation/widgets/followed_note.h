// The rule by which a note field of the intervention screen follows its
// stored note while the row re-emits: the field takes the new stored note
// only when the stored note itself changed between the old and the new row
// and the field does not already hold it; text being typed is otherwise
// left alone (a change to another column, or another device's write of the
// same note, does not replace it).
#pragma once

#include <QString>

#include <optional>

inline QString followStoredNote(const QString &fieldText, const std::optional<QString> &oldStored,
                                const std::optional<QString> &newStored)
{
    const QString next = newStored.value_or(QString());
    if (oldStored.value_or(QString()) == next || fieldText == next) {
        return fieldText;
    }
    return next;
}
