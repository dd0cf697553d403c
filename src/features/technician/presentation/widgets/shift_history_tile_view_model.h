// Backs one tile of the shift history: start → end (day, month and time of
// the rounded clock times), the break, the net worked time or "in progress",
// and deleting the shift after the user confirmed it. Made by the tile in
// QML with the screen's view model and one row of its history.
#pragma once

#include "features/technician/presentation/screens/technician_attendance_view_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ShiftHistoryTileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(TechnicianAttendanceViewModel *screen READ screen WRITE setScreen NOTIFY tileChanged)
    // One row of the screen's history value.
    Q_PROPERTY(QVariant shift READ shift WRITE setShift NOTIFY tileChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY tileChanged)
    // attendanceBreak with the break, or "" without one.
    Q_PROPERTY(QString breakText READ breakText NOTIFY tileChanged)
    // The net worked time, or attendanceInProgress while the shift is open.
    Q_PROPERTY(QString workedText READ workedText NOTIFY tileChanged)
    Q_PROPERTY(QString deleteTooltip READ deleteTooltip NOTIFY tileChanged)

public:
    explicit ShiftHistoryTileViewModel(QObject *parent = nullptr);

    TechnicianAttendanceViewModel *screen() const { return m_screen; }
    void setScreen(TechnicianAttendanceViewModel *screen);
    QVariant shift() const;
    void setShift(const QVariant &shift);

    QString titleText() const;
    QString breakText() const;
    QString workedText() const;
    QString deleteTooltip() const;

    // Asks for the confirmation dialog (deleteDialogRequested).
    Q_INVOKABLE void requestDelete();
    // The user confirmed: deletes the shift of the session's technician; the
    // lists follow through the providers. A failure goes to the
    // uncaught-error hook.
    Q_INVOKABLE void confirmDelete();

signals:
    void tileChanged();
    void deleteDialogRequested(const QString &title, const QString &body, const QString &cancelText,
                               const QString &deleteText);

private:
    std::optional<AttendanceTexts> texts() const;

    QPointer<TechnicianAttendanceViewModel> m_screen;
    std::optional<TechnicianAttendance> m_shift;
    QMetaObject::Connection m_languageConnection;
};
