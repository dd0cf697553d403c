// The upper-casing of a text field as it is typed: the new text replaced by
// its upper-case form, the cursor and the selection kept on the same
// characters (an upper-case form may be longer, as "ß" gives "SS").
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class UpperCaseTextFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // {text, cursor, selectionStart, selectionEnd} of the upper-cased value.
    Q_INVOKABLE QVariantMap formatEditUpdate(const QString &text, int cursor, int selectionStart,
                                             int selectionEnd) const;
};
