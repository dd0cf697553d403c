// Backs the attendance screen: the open shift (loading, error or a value)
// with its clock card, the recent history, and the two clock actions with
// their workplace check. The screen asks QML for the wrong-place dialog, the
// close-out sheet and its snack bars through signals and waits where the
// flow waits (the dialog and the sheet closing).
//
// Workplace check: without an attendance settings row, with the check off or
// without the workplace's coordinates, allowed; otherwise the device's
// position must lie within the radius (a distance or radius that is not a
// number refuses). The check waits for the settings' first value rather than
// allowing while they load; a settings error refuses with
// commonErrorWithDetail.
#pragma once

#include "core/location/view_context.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/technician/presentation/widgets/attendance_texts.h"
#include "features/technician/presentation/widgets/clock_card_view_model.h"
#include "features/technician/presentation/widgets/shift_closeout_sheet_view_model.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AsyncCompletion;

// Whether the device may clock in or out here.
enum class WorkplaceCheck { allowed, refused };

class TechnicianAttendanceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technician home")

    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString historyTitleText READ historyTitleText NOTIFY textsChanged)
    Q_PROPERTY(QString noShiftsText READ noShiftsText NOTIFY textsChanged)
    // The open shift: an opaque row, or null; error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *openShift READ openShift CONSTANT)
    // The history: a list of opaque rows for ShiftHistoryTileViewModel.shift.
    Q_PROPERTY(ProviderProperty *history READ history CONSTANT)
    Q_PROPERTY(ClockCardViewModel *clockCard READ clockCard CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    TechnicianAttendanceViewModel(ProviderContainer &container, Localizer &localizer,
                                  QObject *parent = nullptr);
    ~TechnicianAttendanceViewModel() override;

    QString titleText() const;
    QString historyTitleText() const;
    QString noShiftsText() const;
    ProviderProperty *openShift() const { return m_openShift; }
    ProviderProperty *history() const { return m_history; }
    ClockCardViewModel *clockCard() const { return m_clockCard; }
    ProviderContainer &container() const { return m_container; }
    Localizer &localizer() const { return m_localizer; }

    // The wrong-place dialog was closed.
    Q_INVOKABLE void wrongPlaceDialogClosed();

    // The check before a clock action.
    QCoro::Task<WorkplaceCheck> verifyLocation();
    // The clock-in and clock-out flows (the clock card's actions).
    QCoro::Task<> clockIn();
    QCoro::Task<> clockOut(TechnicianAttendance openShift);

    // What the screen's helpers need of it (texts, snack bars, whether shown).
    ViewContext viewContext();

signals:
    void textsChanged();
    void wrongPlaceDialogRequested(const QString &title, const QString &body, const QString &buttonText);
    // Opens the close-out sheet of the view model given; it belongs to this
    // view model and goes once the sheet has closed.
    void closeoutSheetRequested(ShiftCloseoutSheetViewModel *sheet);

private:
    static QCoro::Task<WorkplaceCheck> runVerifyLocation(QPointer<TechnicianAttendanceViewModel> screen,
                                                         ProviderContainer &container);
    static QCoro::Task<> runClockIn(QPointer<TechnicianAttendanceViewModel> screen,
                                    ProviderContainer &container);
    static QCoro::Task<> runClockOut(QPointer<TechnicianAttendanceViewModel> screen,
                                     ProviderContainer &container, TechnicianAttendance openShift);
    // Opens the wrong-place dialog and waits until it closes (or the screen goes).
    static QCoro::Task<> showWrongPlaceDialog(QPointer<TechnicianAttendanceViewModel> screen, double distance,
                                              double radius);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    AttendanceTexts m_texts;
    ProviderProperty *m_openShift;
    ProviderProperty *m_history;
    // Keeps the company's attendance settings loaded for the clock buttons.
    ProviderProperty *m_attendanceSettings;
    ClockCardViewModel *m_clockCard;
    std::shared_ptr<AsyncCompletion> m_wrongPlaceDialog;
};
