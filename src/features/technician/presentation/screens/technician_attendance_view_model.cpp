// The attendance screen's providers, workplace check and clock flows.
#include "features/technician/presentation/screens/technician_attendance_view_model.h"

#include "core/cloud/async_completion.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/i18n/describe_error.h"
#include "core/location/location_helper.h"
#include "features/technician/presentation/providers/attendance_providers.h"
#include "features/technician/presentation/widgets/deferred_finish.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QVariantList>

#include <cmath>

namespace {

using SettingsValue = AsyncValue<std::optional<CompanyAttendanceSetting>>;

// The settings once they are no longer loading (or at once when the screen
// is gone).
QCoro::Task<SettingsValue> settledSettings(ProviderContainer &container, QPointer<QObject> screen)
{
    // Read once before listening: settings that have already settled, or a screen already gone,
    // return here without any wait.
    SettingsValue value = container.read(companyAttendanceSettingsProvider);
    if (!value.isLoading() || !screen) {
        co_return value;
    }
    // Both callbacks below hold their own reference to the completion, so it stays valid for
    // whichever of them fires.
    const auto settled = std::make_shared<AsyncCompletion>();
    const Subscription listening =
        container.listen(companyAttendanceSettingsProvider, [settled](const SettingsValue &next) {
            // An update that is still loading is passed over; the first error or value ends the
            // wait.
            if (!next.isLoading()) {
                finishLater(settled);
            }
        });
    // Without this connection a screen destroyed during loading would leave the coroutine
    // suspended until the settings settle.
    const QMetaObject::Connection gone =
        QObject::connect(screen.data(), &QObject::destroyed, [settled] { finishLater(settled); });
    co_await settled->wait();
    // The connection has no receiver object that would end it, so it is cut here; otherwise every
    // wait would leave one more on a living screen.
    QObject::disconnect(gone);
    // The completion carries no value, so the provider is read again. After the screen's
    // destruction this may still be a loading value, which is why the caller tests the screen
    // before it looks at the result.
    co_return container.read(companyAttendanceSettingsProvider);
}

// Whole metres, halves away from zero; what is no number shows as 0.
qint64 wholeMetres(double metres)
{
    // This test must come before the clamp: NaN passes through std::clamp unchanged, and
    // converting it to an integer is undefined. Infinities give 0 here too.
    if (!std::isfinite(metres)) {
        return 0;
    }
    // The clamp keeps the result within qint64. 2.5 gives 3, -2.5 gives -3, and 1e15 gives
    // 1000000000000.
    return static_cast<qint64>(std::round(std::clamp(metres, -1e12, 1e12)));
}

// An absent shift becomes an invalid QVariant, so the property can tell "no open shift" from a
// row.
QVariant rowOrNull(const std::optional<TechnicianAttendance> &shift)
{
    return shift ? QVariant::fromValue(*shift) : QVariant();
}

QVariant rowList(const QList<TechnicianAttendance> &shifts)
{
    QVariantList rows;
    rows.reserve(shifts.size());
    for (const TechnicianAttendance &shift : shifts) {
        rows.append(QVariant::fromValue(shift));
    }
    return rows;
}

} // namespace

TechnicianAttendanceViewModel::TechnicianAttendanceViewModel(ProviderContainer &container,
                                                             Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_texts(container, localizer),
      m_wrongPlaceDialog(std::make_shared<AsyncCompletion>())
{
    const ProviderProperty::ErrorText errorText = localizedErrorText(localizer);
    m_openShift = new ProviderProperty(container, openShiftProvider, this, rowOrNull, errorText);
    m_history = new ProviderProperty(container, attendanceHistoryProvider, this, rowList, errorText);
    m_attendanceSettings = new ProviderProperty(container, companyAttendanceSettingsProvider, this);
    // The wrong-place dialog starts closed.
    m_wrongPlaceDialog->finish();

    // The clock card keeps this callback, so it holds a QPointer instead of a bare this. The
    // callback is no coroutine itself: it only hands on a task, so its captures need not last
    // until that task ends.
    const QPointer<TechnicianAttendanceViewModel> self(this);
    m_clockCard = new ClockCardViewModel(
        container, localizer,
        [self](std::optional<TechnicianAttendance> openShift) -> QCoro::Task<> {
            if (!self) {
                // The card expects a task in any case, so a screen that has gone yields one that
                // ends at once.
                return []() -> QCoro::Task<> { co_return; }();
            }
            // The card's shift picks the flow: with an open shift the press clocks out, without
            // one it clocks in.
            return openShift ? self->clockOut(*openShift) : self->clockIn();
        },
        this);
    connect(&m_localizer, &Localizer::languageChanged, this, &TechnicianAttendanceViewModel::textsChanged);
}

TechnicianAttendanceViewModel::~TechnicianAttendanceViewModel()
{
    // A flow waiting for the dialog goes on, finds the screen gone and stops.
    finishLater(m_wrongPlaceDialog);
}

QString TechnicianAttendanceViewModel::titleText() const
{
    return m_texts.texts().attendanceTitle();
}

QString TechnicianAttendanceViewModel::historyTitleText() const
{
    return m_texts.texts().attendanceHistory();
}

QString TechnicianAttendanceViewModel::noShiftsText() const
{
    return m_texts.texts().attendanceNoShifts();
}

// QML must call this however the dialog is closed. Until then the clock flow stays suspended in
// showWrongPlaceDialog, and only the screen's destruction ends the wait otherwise.
void TechnicianAttendanceViewModel::wrongPlaceDialogClosed()
{
    m_wrongPlaceDialog->finish();
}

// The snack bar function captures nothing, so it does not depend on this object, unlike the two
// pointers beside it.
ViewContext TechnicianAttendanceViewModel::viewContext()
{
    return {this, &m_localizer, [](const QString &text) { showAppSnackBar(text); }};
}

// This and the two methods below start static coroutines that hold the screen as a QPointer. A
// member coroutine would keep a bare this and could touch a destroyed screen after a wait. The
// container is passed separately, so it can be reached without the screen.
QCoro::Task<WorkplaceCheck> TechnicianAttendanceViewModel::verifyLocation()
{
    return runVerifyLocation(this, m_container);
}

QCoro::Task<> TechnicianAttendanceViewModel::clockIn()
{
    return runClockIn(this, m_container);
}

QCoro::Task<> TechnicianAttendanceViewModel::clockOut(TechnicianAttendance openShift)
{
    return runClockOut(this, m_container, std::move(openShift));
}

QCoro::Task<WorkplaceCheck>
TechnicianAttendanceViewModel::runVerifyLocation(QPointer<TechnicianAttendanceViewModel> screen,
                                                 ProviderContainer &container)
{
    QCoro::Task<SettingsValue> loading = settledSettings(container, screen.data());
    const SettingsValue settings = co_await std::move(loading);
    if (!screen) {
        co_return WorkplaceCheck::refused;
    }
    // The error is tested before the value, so an error refuses even where a value is present as
    // well.
    if (settings.hasError()) {
        const AppLocalizations &texts = screen->m_localizer.catalogue();
        showAppSnackBar(describeErrorWithDetail(texts, settings.error()));
        co_return WorkplaceCheck::refused;
    }
    const std::optional<CompanyAttendanceSetting> row = settings.hasValue() ? settings.value() : std::nullopt;
    if (!row || !row->gpsCheckEnabled || !row->latitude || !row->longitude) {
        co_return WorkplaceCheck::allowed;
    }
    const double latitude = *row->latitude;
    const double longitude = *row->longitude;
    const double radius = row->radiusMeters;
    // Without a position the check refuses and adds no message of its own; the helper receives the
    // view context through which it can show one.
    QCoro::Task<std::optional<DevicePosition>> locating =
        resolveCurrentPosition(screen->viewContext(), container.read(locationServiceProvider));
    const std::optional<DevicePosition> position = co_await std::move(locating);
    if (!position || !screen) {
        co_return WorkplaceCheck::refused;
    }
    // The comparison uses unrounded metres and includes the edge: 100.0 with a radius of 100 is
    // allowed, 100.4 is refused although the dialog then shows 100 for both.
    const double distance = distanceBetween(latitude, longitude, position->latitude, position->longitude);
    // A distance or radius that is no number compares false: refused.
    if (distance <= radius) {
        co_return WorkplaceCheck::allowed;
    }
    // The refusal is returned only after the dialog has closed, so the clock action stays pending
    // while it is open.
    QCoro::Task<> dialog = showWrongPlaceDialog(screen, distance, radius);
    co_await std::move(dialog);
    co_return WorkplaceCheck::refused;
}

QCoro::Task<>
TechnicianAttendanceViewModel::showWrongPlaceDialog(QPointer<TechnicianAttendanceViewModel> screen,
                                                    double distance, double radius)
{
    if (!screen) {
        co_return;
    }
    // Each dialog gets a fresh completion. The local reference keeps it alive when the screen, and
    // with it the member, is destroyed during the wait.
    const auto closed = std::make_shared<AsyncCompletion>();
    // This must precede the signal: a close reported while the signal is handled would otherwise
    // finish the previous dialog's completion, and this wait would not end.
    screen->m_wrongPlaceDialog = closed;
    const AppLocalizations &texts = screen->m_localizer.catalogue();
    emit screen->wrongPlaceDialogRequested(
        texts.attendanceWrongPlaceTitle(),
        texts.attendanceWrongPlaceBody(wholeMetres(distance), wholeMetres(radius)), texts.commonUnderstood());
    co_await closed->wait();
}

QCoro::Task<> TechnicianAttendanceViewModel::runClockIn(QPointer<TechnicianAttendanceViewModel> screen,
                                                        ProviderContainer &container)
{
    QCoro::Task<WorkplaceCheck> checking = runVerifyLocation(screen, container);
    const WorkplaceCheck check = co_await std::move(checking);
    if (check == WorkplaceCheck::refused || !screen) {
        co_return;
    }
    // The session is read after the workplace check, so a change during that wait is taken into
    // account.
    const std::optional<AppSession> session = container.read(sessionProvider);
    const qint64 technicianId = technicianIdOfSession(session);
    const QString technicianName = session->technicianName.value_or(session->displayName);
    // A failure of the repository is not caught here; it passes through this task to whoever
    // awaits it, and no snack bar appears.
    QCoro::Task<TechnicianAttendance> clocking =
        container.read(attendanceRepositoryProvider)
            ->clockIn(session->companyCode, technicianId, technicianName);
    const TechnicianAttendance shift = co_await std::move(clocking);
    // The clock-in has been made by now, so a screen that has gone only loses the message.
    if (screen) {
        const AttendanceTexts &texts = screen->m_texts;
        showAppSnackBar(
            texts.texts().attendanceClockedIn(texts.time(shift.clockInAt), texts.time(shift.clockInRounded)));
    }
}

QCoro::Task<> TechnicianAttendanceViewModel::runClockOut(QPointer<TechnicianAttendanceViewModel> screen,
                                                         ProviderContainer &container,
                                                         TechnicianAttendance openShift)
{
    QCoro::Task<WorkplaceCheck> checking = runVerifyLocation(screen, container);
    const WorkplaceCheck check = co_await std::move(checking);
    if (check == WorkplaceCheck::refused || !screen) {
        co_return;
    }
    // The same id is used for the request and for the later test that the returned shift belongs
    // to this technician.
    const qint64 technicianId = technicianIdOfSession(container.read(sessionProvider));
    QCoro::Task<TechnicianAttendance> clocking =
        container.read(attendanceRepositoryProvider)->clockOut(openShift.id, technicianId);
    const TechnicianAttendance shift = co_await std::move(clocking);
    // A shift that is still open (not this technician's) gets no sheet.
    if (!screen || !shift.clockOutRounded || shift.technicianId != technicianId) {
        co_return;
    }
    // The screen is the sheet's parent, so destroying the screen also deletes a sheet that is
    // still open.
    auto *sheet = new ShiftCloseoutSheetViewModel(container, screen->m_localizer, shift, screen.data());
    // The completion is taken before the sheet is shown, so the wait below relies on this shared
    // reference and not on the sheet.
    const std::shared_ptr<AsyncCompletion> closed = sheet->closedCompletion();
    const QPointer<ShiftCloseoutSheetViewModel> sheetAlive(sheet);
    emit screen->closeoutSheetRequested(sheet);
    co_await closed->wait();
    // The sheet may have gone with its parent during the wait; the QPointer is then null and a
    // second deletion is avoided. deleteLater leaves the deletion to the event loop, in case the
    // sheet's own code is still running.
    if (sheetAlive) {
        sheetAlive->deleteLater();
    }
}
