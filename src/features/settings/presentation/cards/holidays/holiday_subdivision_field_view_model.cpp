#include "holiday_subdivision_field_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/holidays/holiday_providers.h"
#include "core/session/session_providers.h"
#include "features/settings/presentation/providers/company_attendance_settings_providers.h"

#include <QVariant>

namespace {

QVariant subdivisionsToVariant(const QList<HolidaySubdivision> &list)
{
    return QVariant::fromValue(list);
}

} // namespace

HolidaySubdivisionFieldViewModel::HolidaySubdivisionFieldViewModel(ProviderContainer &container,
                                                                   Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &HolidaySubdivisionFieldViewModel::changed);
}

void HolidaySubdivisionFieldViewModel::setRegion(const QString &countryCode, const QString &subdivisionCode)
{
    const bool newCountry = countryCode != m_countryCode || !m_list;
    if (!newCountry && subdivisionCode == m_subdivisionCode) {
        return;
    }
    m_countryCode = countryCode;
    m_subdivisionCode = subdivisionCode;
    if (newCountry) {
        delete m_list;
        m_list = new ProviderProperty(m_container, holidaySubdivisionsProvider(countryCode), this,
                                      &subdivisionsToVariant);
        connect(m_list, &ProviderProperty::changed, this, &HolidaySubdivisionFieldViewModel::changed);
    }
    emit changed();
}

QList<HolidaySubdivision> HolidaySubdivisionFieldViewModel::subdivisions() const
{
    return m_list ? rowsOf<HolidaySubdivision>(m_list).value_or(QList<HolidaySubdivision>())
                  : QList<HolidaySubdivision>();
}

QString HolidaySubdivisionFieldViewModel::state() const
{
    if (!m_list || (m_list->loading() && !m_list->hasValue() && !m_list->hasError())) {
        return QStringLiteral("loading");
    }
    return subdivisions().isEmpty() ? QStringLiteral("none") : QStringLiteral("list");
}

QStringList HolidaySubdivisionFieldViewModel::entries() const
{
    QStringList entries{m_localizer.catalogue().holidayRegionNationalOnly()};
    for (const HolidaySubdivision &subdivision : subdivisions()) {
        entries.append(QStringLiteral("%1 (%2)").arg(subdivision.name, subdivision.code));
    }
    return entries;
}

QStringList HolidaySubdivisionFieldViewModel::values() const
{
    QStringList values{QString()};
    for (const HolidaySubdivision &subdivision : subdivisions()) {
        values.append(subdivision.code);
    }
    return values;
}

int HolidaySubdivisionFieldViewModel::currentIndex() const
{
    if (m_subdivisionCode.isEmpty()) {
        return 0;
    }
    return qMax(0, int(values().indexOf(m_subdivisionCode)));
}

void HolidaySubdivisionFieldViewModel::choose(int index)
{
    const QStringList choices = values();
    if (index < 0 || index >= choices.size()) {
        return;
    }
    const auto repository = m_container.read(companyAttendanceSettingsRepositoryProvider);
    UncaughtErrors::runDetached(repository->saveHolidayRegion(m_container.read(currentCompanyCodeProvider),
                                                              m_countryCode, choices[index]));
}
