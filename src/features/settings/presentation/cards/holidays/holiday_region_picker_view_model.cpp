#include "holiday_region_picker_view_model.h"

#include "country_picker_dialog_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/country/countries.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/settings/presentation/providers/company_attendance_settings_providers.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QStringList>

namespace {

// [country, subdivision] of the row; null without a row.
QVariant regionOf(const std::optional<CompanyAttendanceSetting> &row)
{
    if (!row) {
        return QVariant();
    }
    return QStringList{row->holidayCountryCode, row->holidaySubdivisionCode.value_or(QString())};
}

} // namespace

void replaceAppSnackBar(const QString &text)
{
    if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
        messenger->hideCurrentSnackBar();
        messenger->showSnackBar(text);
    }
}

HolidayRegionPickerViewModel::HolidayRegionPickerViewModel(ProviderContainer &container, Localizer &localizer,
                                                           QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_settings(new ProviderProperty(container, companyAttendanceSettingsProvider, this, &regionOf)),
      m_subdivisionField(new HolidaySubdivisionFieldViewModel(container, localizer, this))
{
    connect(m_settings, &ProviderProperty::changed, this, &HolidayRegionPickerViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, &HolidayRegionPickerViewModel::changed);
    refresh();
}

QString HolidayRegionPickerViewModel::countryCode() const
{
    const QStringList region = m_settings->value().toStringList();
    return region.isEmpty() ? QString() : region.first();
}

QString HolidayRegionPickerViewModel::subdivisionCode() const
{
    const QStringList region = m_settings->value().toStringList();
    return region.size() < 2 ? QString() : region.at(1).trimmed();
}

bool HolidayRegionPickerViewModel::countrySet() const
{
    return Countries::byCode(countryCode()).has_value();
}

QString HolidayRegionPickerViewModel::countryText() const
{
    const std::optional<Country> country = Countries::byCode(countryCode());
    return country ? country->name(languageCode()) : m_localizer.catalogue().holidayRegionNotSet();
}

QString HolidayRegionPickerViewModel::buttonText() const
{
    return countrySet() ? m_localizer.catalogue().holidayRegionChange()
                        : m_localizer.catalogue().countryPickerTitle();
}

void HolidayRegionPickerViewModel::refresh()
{
    if (countrySet()) {
        m_subdivisionField->setRegion(Countries::byCode(countryCode())->code, subdivisionCode());
    }
    emit changed();
}

void HolidayRegionPickerViewModel::changeCountry(QQuickItem *context)
{
    UncaughtErrors::runDetached(pickCountry(QPointer<QQuickItem>(context)));
}

QCoro::Task<> HolidayRegionPickerViewModel::pickCountry(QPointer<QQuickItem> context)
{
    const QPointer<HolidayRegionPickerViewModel> self(this);
    Localizer &localizer = m_localizer;
    ProviderContainer &container = m_container;
    const QString language = languageCode();
    QCoro::Task<std::optional<Country>> picking = showCountryPickerDialog(context, localizer, language);
    const std::optional<Country> country = co_await std::move(picking);
    if (!self || !country) {
        co_return;
    }
    const auto repository = container.read(companyAttendanceSettingsRepositoryProvider);
    QCoro::Task<void> saving =
        repository->saveHolidayRegion(container.read(currentCompanyCodeProvider), country->code);
    co_await std::move(saving);
    if (!self) {
        co_return;
    }
    replaceAppSnackBar(localizer.catalogue().holidayRegionSaved(country->name(language)));
}
