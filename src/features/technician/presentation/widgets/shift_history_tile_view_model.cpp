// One tile of the shift history.
#include "features/technician/presentation/widgets/shift_history_tile_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/format_duration.h"
#include "features/technician/domain/attendance/attendance_premiums.h"
#include "features/technician/presentation/providers/attendance_providers.h"
#include "l10n/generated/app_localizations.h"

ShiftHistoryTileViewModel::ShiftHistoryTileViewModel(QObject *parent) : QObject(parent) {}

void ShiftHistoryTileViewModel::setScreen(TechnicianAttendanceViewModel *screen)
{
    if (screen == m_screen) {
        return;
    }
    // Without this the localizer of the previous screen would go on refreshing the tile. On the
    // first call the connection is still empty and disconnecting it does nothing.
    disconnect(m_languageConnection);
    m_screen = screen;
    if (screen) {
        // Signal to signal: the texts are made on each read, so announcing the change is enough to
        // have them made in the new language.
        m_languageConnection = connect(&screen->localizer(), &Localizer::languageChanged, this,
                                       &ShiftHistoryTileViewModel::tileChanged);
    }
    emit tileChanged();
}

QVariant ShiftHistoryTileViewModel::shift() const
{
    return m_shift ? QVariant::fromValue(*m_shift) : QVariant();
}

void ShiftHistoryTileViewModel::setShift(const QVariant &shift)
{
    // A value that holds no shift, such as undefined from QML, leaves this empty; the tile then
    // shows empty texts.
    std::optional<TechnicianAttendance> next;
    if (shift.canConvert<TechnicianAttendance>()) {
        next = shift.value<TechnicianAttendance>();
    }
    // Setting an equal row again emits nothing, which spares the bindings when the history is
    // rebuilt with the same content.
    if (next != m_shift) {
        m_shift = next;
        emit tileChanged();
    }
}

// The common gate of the text getters and requestDelete(): a result means that the screen still
// exists and a shift is set, so callers may dereference m_shift after checking it. The screen is a
// QPointer and turns null when the screen is destroyed.
std::optional<AttendanceTexts> ShiftHistoryTileViewModel::texts() const
{
    if (!m_screen || !m_shift) {
        return std::nullopt;
    }
    return AttendanceTexts(m_screen->container(), m_screen->localizer());
}

QString ShiftHistoryTileViewModel::titleText() const
{
    const std::optional<AttendanceTexts> t = texts();
    if (!t) {
        return {};
    }
    return t->dayMonthTime(m_shift->clockInRounded) + QStringLiteral(" \u2192 ") +
           t->dayMonthTime(m_shift->clockOutRounded);
}

QString ShiftHistoryTileViewModel::breakText() const
{
    const std::optional<AttendanceTexts> t = texts();
    // The order matters: m_shift may be read only once t is known to hold a value.
    if (!t || m_shift->breakMinutes < 1) {
        return {};
    }
    return t->texts().attendanceBreak(formatDuration(t->texts(), m_shift->breakMinutes));
}

QString ShiftHistoryTileViewModel::workedText() const
{
    const std::optional<AttendanceTexts> t = texts();
    if (!t) {
        return {};
    }
    // No net time means the shift is still in progress; a net time of 0 is a value and is shown as
    // a duration.
    const std::optional<int> net = netWorkedMinutes(*m_shift);
    return net ? formatDuration(t->texts(), *net) : t->texts().attendanceInProgress();
}

QString ShiftHistoryTileViewModel::deleteTooltip() const
{
    const std::optional<AttendanceTexts> t = texts();
    return t ? t->texts().attendanceDeleteShift() : QString();
}

void ShiftHistoryTileViewModel::requestDelete()
{
    // Nothing is deleted here. The view shows the dialog and calls confirmDelete() if the user
    // agrees.
    const std::optional<AttendanceTexts> t = texts();
    if (!t) {
        return;
    }
    const AppLocalizations &catalogue = t->texts();
    emit deleteDialogRequested(catalogue.attendanceDeleteTitle(),
                               catalogue.attendanceDeleteBody(t->dayMonthTime(m_shift->clockInRounded)),
                               catalogue.commonCancel(), catalogue.commonDelete());
}

void ShiftHistoryTileViewModel::confirmDelete()
{
    // Checked again because the screen or the row may have gone while the dialog was open. The
    // shift deleted is the one the tile holds now.
    if (!m_screen || !m_shift) {
        return;
    }
    ProviderContainer &container = m_screen->container();
    const std::optional<AppSession> session = container.read(sessionProvider);
    if (!session || !session->technicianId) {
        UncaughtErrors::report(std::make_exception_ptr(NoTechnicianSessionError()));
        return;
    }
    UncaughtErrors::runDetached(
        container.read(attendanceRepositoryProvider)->deleteShift(m_shift->id, *session->technicianId));
}
