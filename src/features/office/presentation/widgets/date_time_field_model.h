// The decisions of the date-time field (DateTimeField.qml): its text (the
// date, " · " and the time in the view's language), the date picker's window
// (365 calendar days back to 730 ahead of today, counted when the field is
// tapped; the picker widens it to take in a value outside it), and the new
// value from a picked day and time.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DateTimeFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The view's locale ("de", "it").
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeNameChanged)

public:
    static constexpr int kDaysBack = 365;
    static constexpr int kDaysAhead = 730;

    using QObject::QObject;

    QString localeName() const { return m_localeName; }
    void setLocaleName(const QString &name);

    Q_INVOKABLE QString text(const QDateTime &value) const;
    // The picker's first and last day (ISO), from today's date.
    Q_INVOKABLE QString firstDate() const;
    Q_INVOKABLE QString lastDate() const;
    // Members, not static: QML calls invokables on the field's instance (a
    // static one is no function of the type's name there).
    Q_INVOKABLE QString isoDate(const QDateTime &value) const;
    Q_INVOKABLE int hourOf(const QDateTime &value) const { return value.time().hour(); }
    Q_INVOKABLE int minuteOf(const QDateTime &value) const { return value.time().minute(); }
    // The picked day (ISO) at the picked hour and minute, seconds zero.
    Q_INVOKABLE QDateTime combine(const QString &isoDate, int hour, int minute) const;

signals:
    void localeNameChanged();

private:
    static QDate today();

    QString m_localeName = QStringLiteral("it");
};
