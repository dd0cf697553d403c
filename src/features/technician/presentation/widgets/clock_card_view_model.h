// Backs the clock card of the attendance screen: on duty since the rounded
// clock-in of the open shift, or off duty; the one button, clock-out or
// clock-in. A press while the last one's action still runs is ignored, so a
// clock action never doubles (one clock-out opens one close-out sheet).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/technician/presentation/widgets/attendance_texts.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ClockCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the attendance screen's view model")

    Q_PROPERTY(bool onDuty READ onDuty NOTIFY cardChanged)
    // attendanceOnDutySince with the rounded clock-in time, or attendanceNoOpenShift.
    Q_PROPERTY(QString statusText READ statusText NOTIFY cardChanged)
    // attendanceClockOut or attendanceClockIn.
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY cardChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // What a press does with the open shift at that moment (none: clock in).
    using Action = std::function<QCoro::Task<>(std::optional<TechnicianAttendance> openShift)>;

    ClockCardViewModel(ProviderContainer &container, Localizer &localizer, Action action,
                       QObject *parent = nullptr);

    bool onDuty() const { return openShift().has_value(); }
    QString statusText() const;
    QString buttonText() const;
    bool busy() const { return m_busy; }

    // Runs the action for the current open shift unless one is running. A
    // failure of the action goes to the uncaught-error hook.
    Q_INVOKABLE void press();

signals:
    void cardChanged();
    void busyChanged();

private:
    static QCoro::Task<> runAction(QPointer<ClockCardViewModel> card, Action action,
                                   std::optional<TechnicianAttendance> openShift);
    std::optional<TechnicianAttendance> openShift() const;
    void setBusy(bool busy);

    ProviderContainer &m_container;
    AttendanceTexts m_texts;
    Action m_action;
    ProviderProperty *m_openShift;
    bool m_busy = false;
};
