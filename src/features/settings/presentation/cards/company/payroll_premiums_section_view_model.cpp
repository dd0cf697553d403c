// The payroll premiums card: its fields, their first filling and the save.
#include "payroll_premiums_section_view_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/session/session_providers.h"
#include "features/settings/domain/settings_numbers.h"
#include "features/settings/presentation/providers/company_payroll_settings_providers.h"
#include "l10n/generated/app_localizations.h"

PayrollPremiumsSectionViewModel::PayrollPremiumsSectionViewModel(ProviderContainer &container,
                                                                 Localizer &localizer, QObject *parent)
    : CompanyCard(container, localizer, parent)
{
    // Until a stored row arrives the card shows, and a save would store, zero in each of the seven
    // fields.
    m_fields.fill(QStringLiteral("0"));
    m_row = new ProviderProperty(container, companyPayrollSettingsProvider, this);
    // The connection covers a row that arrives or changes later; the direct call below covers a
    // value the property already holds.
    connect(m_row, &ProviderProperty::changed, this, &PayrollPremiumsSectionViewModel::fillOnce);
    fillOnce();
}

QStringList PayrollPremiumsSectionViewModel::fields() const
{
    return QStringList(m_fields.begin(), m_fields.end());
}

void PayrollPremiumsSectionViewModel::setField(int field, const QString &text)
{
    // QML passes a plain int, so the range is checked before it indexes the array. An unchanged
    // text emits nothing.
    if (field < 0 || field >= kFieldCount || m_fields[field] == text) {
        return;
    }
    m_fields[field] = text;
    emit fieldsChanged();
}

void PayrollPremiumsSectionViewModel::fillOnce()
{
    // An unloaded or null value leaves m_filled false, so the next change tries again.
    if (m_filled || !m_row->hasValue() || m_row->value().isNull()) {
        return;
    }
    const auto row = m_row->value().value<CompanyPayrollSetting>();
    // Set on the first real row. Later changes of the row then return above, and the texts being
    // edited stay as typed.
    m_filled = true;
    using settings_numbers::percentText;
    m_fields[Overtime] = percentText(row.overtimePercent);
    m_fields[Night] = percentText(row.nightPercent);
    m_fields[NightOvertime] = percentText(row.nightOvertimePercent);
    m_fields[Holiday] = percentText(row.holidayPercent);
    m_fields[HolidayOvertime] = percentText(row.holidayOvertimePercent);
    m_fields[NightHoliday] = percentText(row.nightHolidayPercent);
    m_fields[NightHolidayOvertime] = percentText(row.nightHolidayOvertimePercent);
    emit fieldsChanged();
}

void PayrollPremiumsSectionViewModel::save()
{
    const auto percent = [this](Field field) {
        // Example: "12,5" gives 12.5, while "abc" or an empty text gives no number and so 0.
        return settings_numbers::parseDecimal(m_fields[field]).value_or(0);
    };
    // The seven numbers are taken before the work starts, so typing during the save does not alter
    // what is stored.
    const PremiumRates percents{
        .nightPercent = percent(Night),
        .holidayPercent = percent(Holiday),
        .nightHolidayPercent = percent(NightHoliday),
        .overtimePercent = percent(Overtime),
        .nightOvertimePercent = percent(NightOvertime),
        .holidayOvertimePercent = percent(HolidayOvertime),
        .nightHolidayOvertimePercent = percent(NightHolidayOvertime),
    };
    // Bound to a local so that the lambda captures the container and not this.
    ProviderContainer &providers = container();
    startBusy(
        [&providers, percents]() -> QCoro::Task<> {
            // The lambda is no coroutine: it hands back the repository's task, and its captures
            // are used just during the call.
            const auto repository = providers.read(companyPayrollSettingsRepositoryProvider);
            return repository->save(providers.read(currentCompanyCodeProvider), percents);
        },
        [](const AppLocalizations &texts) { return texts.payrollSaved(); });
}
