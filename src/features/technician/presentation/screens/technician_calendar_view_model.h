// Backs the technician's calendar (TechnicianCalendarScreen.qml), a
// read-only month of the interventions assigned to the signed-in technician:
// the shown month (the first day of it, the current month at first) with its
// previous, next and today actions, the 42 day cells of its six weeks from
// Monday with at most three chips each and the line of the others, and the
// day sheet that a tap on a cell opens. Each month watches its own
// technicianCalendarRangeProvider instance, from local midnight of the grid's
// first day to local midnight after its last day.
//
// The list is grouped into days once per change (of the list, the language
// or the day); the sheet reads the day from that grouping. The cell of today
// follows the local date: at each local midnight the cells are built again.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/interventions/intervention_providers.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "platform/clock.h"
#include "shared/widgets/month_grid.h"

#include <QDate>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class TechnicianCalendarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technician's home")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY textsChanged)
    Q_PROPERTY(QString readOnlyText READ readOnlyText NOTIFY textsChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY textsChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    // The first day of the shown month (ISO).
    Q_PROPERTY(QString month READ monthText NOTIFY monthChanged)
    // 42 cells: {date (ISO), day, inMonth, isToday, chips: [{id, text,
    // time, client, color}], count, moreText (empty when every chip
    // shows), narrowMoreText (the same for a narrow cell), moreTexts}
    // (month_grid::cellsForView).
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY cellsChanged)
    // commonErrorWithDetail of a failed month; empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY cellsChanged)

public:
    // The container and the localizer must outlive the view model.
    TechnicianCalendarViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~TechnicianCalendarViewModel() override;

    QString title() const;
    QString todayText() const;
    QString readOnlyText() const;
    QStringList weekdays() const;
    QString monthTitle() const;
    QString monthText() const { return m_month.toString(Qt::ISODate); }
    QDate month() const { return m_month; }
    QVariantList cells() const { return m_cells; }
    bool loading() const;
    QString errorText() const;

    // What the month of `month` watches: from local midnight of the Monday
    // on or before its first day to local midnight after the 42nd day.
    static TechnicianCalendarRange rangeOf(QDate month);

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void showToday();

    // Whether a day cell of `width` is a narrow one (a phone's month): one
    // chip with the client alone, then the line of the others.
    Q_INVOKABLE static bool narrowCell(qreal width);
    // The chips a day cell shows where its chips and the line of the others
    // fit (month_grid::chipsShown).
    Q_INVOKABLE static int chipsShown(qreal width, qreal room, qreal chipStep, qreal moreHeight, int count);
    // The client as a narrow cell's chip shows it, a text of `font` in a
    // box of `width` by `height`: whole words on one or two lines, a word
    // too wide for its line elided (month_grid::narrowChipText).
    Q_INVOKABLE static QString narrowChipText(const QString &client, const QFont &font, qreal width,
                                              qreal height);

    // The sheet of a grid day (ISO): {title (the full date), rows: [{id,
    // client, time}] by time, emptyText (techCalendarDayEmpty)}.
    Q_INVOKABLE QVariantMap daySheet(const QString &day) const;
    // A row of the day sheet was tapped: asks for the intervention's screen.
    Q_INVOKABLE void openIntervention(qint64 interventionId);

signals:
    void textsChanged();
    void monthChanged();
    void cellsChanged();
    // The page navigates to `location` (pushed above the home).
    void navigationRequested(const QString &location);

private:
    void setMonth(QDate month);
    // Groups the month's list into its days and builds the cells anew.
    void rebuildCells();
    // Arms the timer for the next local midnight.
    void armMidnight();
    void onMidnight();
    AppDates dates() const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QDate m_month;
    // The watched range of the shown month; a new one for each month.
    ProviderProperty *m_range = nullptr;
    // The grid of the last build, by day offset.
    QList<month_grid::DayCell> m_grid;
    QVariantList m_cells;
    std::unique_ptr<ClockTimer> m_midnight;
    QDateTime m_nextMidnight;
};
