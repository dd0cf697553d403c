// Backs the office calendar (CalendarScreen.qml): the shown month with its
// navigation, the 42 day cells of its grid with their chips, the drop that
// moves an intervention to another day, and the dialogs the screen opens:
// the day dialog, the scheduling dialog and the event dialog.
//
// The scheduling and event dialogs read the client and technician lists once,
// when they open; the screen asks QML to open a dialog through a signal with
// its model, which belongs to this view model until the dialog calls
// dispose() on closing.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/office/presentation/widgets/day_detail_view_model.h"
#include "features/office/presentation/widgets/event_detail_dialog_model.h"
#include "features/office/presentation/widgets/schedule_intervention_dialog_model.h"
#include "l10n/localizer.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class CalendarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")
    // The texts of the current language (the shared controls' commonCancel,
    // commonConfirm, commonDelete) and its locale name.
    Q_PROPERTY(LocalizedTexts *texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthChanged)
    // The first day of the shown month (ISO).
    Q_PROPERTY(QString month READ monthText NOTIFY monthChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY textsChanged)
    Q_PROPERTY(QString newInterventionText READ newInterventionText NOTIFY textsChanged)
    Q_PROPERTY(QString dayDetailLabel READ dayDetailLabel NOTIFY textsChanged)
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY textsChanged)
    // 42 cells: {date (ISO), day, inMonth, isToday, chips: [{id, text,
    // time, client, color}], moreText (empty when every chip shows),
    // narrowMoreText (the same for a narrow cell)}.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY cellsChanged)
    // commonErrorWithDetail of a failed range; empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY cellsChanged)

public:
    // The container and the localizer must outlive the view model.
    CalendarViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~CalendarViewModel() override;

    LocalizedTexts *texts() const { return m_localizer.tr(); }
    QString localeName() const { return m_localizer.localeName(); }
    QString monthTitle() const;
    QString monthText() const { return m_month.toString(Qt::ISODate); }
    QDate month() const { return m_month; }
    QString todayText() const;
    QString newInterventionText() const;
    QString dayDetailLabel() const;
    QStringList weekdays() const;
    QVariantList cells() const { return m_cells; }
    bool loading() const;
    QString errorText() const;
    ProviderContainer &container() const { return m_container; }
    Localizer &localizer() const { return m_localizer; }

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void showToday();

    // Whether a day cell of `width` is a narrow one (a phone's month): one
    // chip with the client alone, then the line of the others.
    Q_INVOKABLE static bool narrowCell(qreal width);
    // The client as a narrow cell's chip shows it, a text of `font` in a
    // box of `width` by `height`: whole words on one or two lines, a word
    // too wide for its line elided (month_grid::narrowChipText).
    Q_INVOKABLE static QString narrowChipText(const QString &client, const QFont &font, qreal width,
                                              qreal height);

    // The drop of an intervention of the grid on a day (ISO): it moves there
    // at its hour and minute, technician and notes kept, without waiting.
    // False when nothing is written (no time, its own day, not in the grid).
    Q_INVOKABLE bool rescheduleToDay(qint64 interventionId, const QString &day);

    // The floating button: the scheduling dialog at the next full hour.
    Q_INVOKABLE void newIntervention();
    // Opens the day dialog of a day (ISO).
    Q_INVOKABLE void showMonthDayDetailDialog(const QString &day);

    // Opens the scheduling dialog at that time once the client and
    // technician lists are there; with no client, the snack bar
    // scheduleAddClientFirst and no dialog.
    QCoro::Task<> openCreateDialog(QDateTime initialScheduledAt);
    // Opens the event dialog of the intervention once the active technicians
    // are there.
    QCoro::Task<> showEventDetailDialog(Intervention intervention);

signals:
    void textsChanged();
    void monthChanged();
    void cellsChanged();
    void dayDetailRequested(DayDetailViewModel *dayDetail);
    void createDialogRequested(ScheduleInterventionDialogModel *dialog);
    void eventDialogRequested(EventDetailDialogModel *dialog);

private:
    static QCoro::Task<> runOpenCreateDialog(QPointer<CalendarViewModel> self, ProviderContainer &container,
                                             QDateTime initialScheduledAt);
    static QCoro::Task<> runOpenEventDialog(QPointer<CalendarViewModel> self, ProviderContainer &container,
                                            Intervention intervention);
    void setMonth(QDate month);
    // Builds the cells anew from the month's list and announces them.
    void rebuildCells();
    QList<Intervention> interventions() const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QDate m_month;
    // The watched range of the shown month; a new one for each month.
    ProviderProperty *m_range = nullptr;
    QVariantList m_cells;
};
