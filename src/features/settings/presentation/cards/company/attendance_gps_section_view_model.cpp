// The attendance geofence card: its fields, their first filling, the
// device's position and the save.
#include "attendance_gps_section_view_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/location/location_helper.h"
#include "core/session/session_providers.h"
#include "core/utils/scope_guard.h"
#include "features/settings/domain/settings_numbers.h"
#include "features/settings/presentation/providers/company_attendance_settings_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>

// Turns four raw form values into one stored attendance setting. The first row that the watched
// provider delivers fills the fields, after which the setters and the device position change them
// as plain text; nothing is parsed until save, which validates and then hands copies to startBusy.
// All four values share one change signal, while locating has its own flag and signal, separate
// from the busy flag. The explicit fillOnce at the end of construction covers a row that was
// already loaded, for which no change need follow.
AttendanceGpsSectionViewModel::AttendanceGpsSectionViewModel(ProviderContainer &container, Localizer &localizer,
                                                             QObject *parent)
    : CompanyCard(container, localizer, parent)
{
    m_row = new ProviderProperty(container, companyAttendanceSettingsProvider, this);
    connect(m_row, &ProviderProperty::changed, this, &AttendanceGpsSectionViewModel::fillOnce);
    fillOnce();
}

void AttendanceGpsSectionViewModel::setEnabled(bool enabled)
{
    if (enabled != m_enabled) {
        m_enabled = enabled;
        emit fieldsChanged();
    }
}

// Keeps the text exactly as typed, even when it is not a number yet. The comparison stops a
// binding that writes the same text back from signalling again.
void AttendanceGpsSectionViewModel::setLatitude(const QString &text)
{
    if (text != m_latitude) {
        m_latitude = text;
        emit fieldsChanged();
    }
}

void AttendanceGpsSectionViewModel::setLongitude(const QString &text)
{
    if (text != m_longitude) {
        m_longitude = text;
        emit fieldsChanged();
    }
}

void AttendanceGpsSectionViewModel::setRadius(const QString &text)
{
    if (text != m_radius) {
        m_radius = text;
        emit fieldsChanged();
    }
}

void AttendanceGpsSectionViewModel::fillOnce()
{
    // A null value means no row is stored: the card stays unfilled, keeps its defaults (off, no
    // coordinates, 100) and takes a later row instead.
    if (m_filled || !m_row->hasValue() || m_row->value().isNull()) {
        return;
    }
    const auto row = m_row->value().value<CompanyAttendanceSetting>();
    // Raised before the signal, so a row change arriving from here on, including the one that
    // follows this card's own save, leaves the fields alone.
    m_filled = true;
    m_enabled = row.gpsCheckEnabled;
    m_latitude = row.latitude ? settings_numbers::coordinateText(*row.latitude) : QString();
    m_longitude = row.longitude ? settings_numbers::coordinateText(*row.longitude) : QString();
    m_radius = settings_numbers::radiusText(row.radiusMeters);
    emit fieldsChanged();
}

void AttendanceGpsSectionViewModel::setLocating(bool locating)
{
    if (locating != m_locating) {
        m_locating = locating;
        emit locatingChanged();
    }
}

void AttendanceGpsSectionViewModel::useMyPosition()
{
    if (m_locating) {
        return;
    }
    setLocating(true);
    const ViewContext context{this, &localizer(), [](const QString &text) { showAppSnackBar(text); }};
    UncaughtErrors::runDetached(runLocate(QPointer<AttendanceGpsSectionViewModel>(this), context, container()));
}

// Static and given a QPointer, because the card may be destroyed while the position is awaited.
// Every use of the card after the wait has to follow a check of that pointer.
QCoro::Task<> AttendanceGpsSectionViewModel::runLocate(QPointer<AttendanceGpsSectionViewModel> card,
                                                       ViewContext context, ProviderContainer &container)
{
    // Runs on each way out, an exception included, so the flag cannot stay up and block later
    // presses.
    const ScopeGuard lower([&] {
        if (card) {
            card->setLocating(false);
        }
    });
    QCoro::Task<std::optional<DevicePosition>> locating =
        resolveCurrentPosition(context, container.read(locationServiceProvider));
    const std::optional<DevicePosition> position = co_await std::move(locating);
    // Without a position both fields keep what they held.
    if (!card || !position) {
        co_return;
    }
    // Written straight to the members so that both coordinates change under a single signal; the
    // setters would announce a new latitude beside the old longitude.
    card->m_latitude = settings_numbers::coordinateText(position->latitude);
    card->m_longitude = settings_numbers::coordinateText(position->longitude);
    emit card->fieldsChanged();
}

// The coordinates are checked before the radius, so one press shows at most one message. With the
// check off, an unreadable coordinate passes as none, but the radius must still be valid: "0" is
// refused, "0,5" is read as 0.5 and accepted.
void AttendanceGpsSectionViewModel::save()
{
    if (busy()) {
        return;
    }
    const std::optional<double> latitude = settings_numbers::parseDecimal(m_latitude);
    const std::optional<double> longitude = settings_numbers::parseDecimal(m_longitude);
    const std::optional<double> radius = settings_numbers::parseDecimal(m_radius);
    if (m_enabled && (!latitude || !longitude)) {
        showAppSnackBar(texts().attendanceGpsSetLocation());
        return;
    }
    if (!radius || *radius <= 0) {
        showAppSnackBar(texts().attendanceGpsInvalidRadius());
        return;
    }
    ProviderContainer &providers = container();
    const bool enabled = m_enabled;
    startBusy(
        [&providers, enabled, latitude, longitude, radius]() -> QCoro::Task<> {
            const auto repository = providers.read(companyAttendanceSettingsRepositoryProvider);
            return repository->save(providers.read(currentCompanyCodeProvider), enabled, latitude, longitude,
                                    *radius);
        },
        [](const AppLocalizations &texts) { return texts.attendanceGpsSaved(); });
}
