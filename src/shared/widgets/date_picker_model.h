// The decisions of the shared date picker (DatePickerDialog.qml): the window
// of selectable days, the month shown and its grid of weeks from Monday, the
// selected day, and the texts of the header in the view's language. Days
// travel to and from QML as ISO dates ("2026-03-14"), which no time zone can
// shift.
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The first and last selectable day of a picker.
struct DateWindow {
    QDate first;
    QDate last;

    bool operator==(const DateWindow &) const = default;
};

class DatePickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The caller's bounds and starting day, as ISO dates. An empty first or
    // last day leaves that side open up to 1900-01-01 / 2200-12-31; an empty
    // initial day starts on today, kept inside the window.
    Q_PROPERTY(QString firstDate READ firstDate WRITE setFirstDate NOTIFY inputChanged)
    Q_PROPERTY(QString lastDate READ lastDate WRITE setLastDate NOTIFY inputChanged)
    Q_PROPERTY(QString initialDate READ initialDate WRITE setInitialDate NOTIFY inputChanged)
    // The view's locale ("de", "it", "pt_BR"); names of months and weekdays.
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY inputChanged)

    Q_PROPERTY(QString windowFirst READ windowFirst NOTIFY changed)
    Q_PROPERTY(QString windowLast READ windowLast NOTIFY changed)
    Q_PROPERTY(QString selectedDate READ selectedDate NOTIFY changed)
    // The selected day written out (weekday, day, month, year).
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
    // Month name and year of the month shown.
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    // The abbreviated weekday names from Monday.
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY changed)
    // 42 cells, six weeks from Monday: {day (0 for a cell outside the month),
    // date (ISO, empty outside the month), enabled, selected, today}.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY changed)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY changed)

public:
    // Widest window a picker offers when a side is left open.
    static inline const QDate kOpenFirst = QDate(1900, 1, 1);
    static inline const QDate kOpenLast = QDate(2200, 12, 31);

    explicit DatePickerModel(QObject *parent = nullptr);

    // The selectable days: the caller's bounds (a last day before the first
    // counts as the first), widened to take in the initial day when it lies
    // outside them, so that the picker opens on a stored value and keeps it.
    static DateWindow widenedWindow(QDate first, QDate last, QDate initial);
    // The first day of the six weeks that show `month`: the Monday on or
    // before its first day.
    static QDate gridStart(QDate month);

    QString firstDate() const { return m_firstDate; }
    void setFirstDate(const QString &date);
    QString lastDate() const { return m_lastDate; }
    void setLastDate(const QString &date);
    QString initialDate() const { return m_initialDate; }
    void setInitialDate(const QString &date);
    QString localeName() const { return m_localeName; }
    void setLocaleName(const QString &name);
    // Replaces "today" (tests).
    void setToday(QDate today);

    QString windowFirst() const { return iso(m_window.first); }
    QString windowLast() const { return iso(m_window.last); }
    QString selectedDate() const { return iso(m_selected); }
    QString selectedText() const;
    QString monthTitle() const;
    QStringList weekdays() const;
    QVariantList days() const;
    bool canShowPrevious() const { return m_month > firstOfMonth(m_window.first); }
    bool canShowNext() const { return m_month < firstOfMonth(m_window.last); }

    // Back to the initial day and its month (the dialog calls it on opening).
    Q_INVOKABLE void reset();
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    // Selects a day of the window; a day outside it is ignored.
    Q_INVOKABLE void select(const QString &date);

    static QString iso(QDate date) { return date.isValid() ? date.toString(Qt::ISODate) : QString(); }
    static QDate parse(const QString &date) { return QDate::fromString(date.trimmed(), Qt::ISODate); }

signals:
    void inputChanged();
    void changed();

private:
    static QDate firstOfMonth(QDate date) { return QDate(date.year(), date.month(), 1); }

    QString m_firstDate;
    QString m_lastDate;
    QString m_initialDate;
    QString m_localeName = QStringLiteral("it");
    QDate m_today = QDate::currentDate();
    DateWindow m_window;
    QDate m_selected;
    QDate m_month;
};
