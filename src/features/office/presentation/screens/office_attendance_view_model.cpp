// The office's attendance review: period, summaries, cards and detail.
#include "features/office/presentation/screens/office_attendance_view_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/holidays/holiday_calendar_provider.h"
#include "core/i18n/app_money.h"
#include "core/i18n/format_duration.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "features/office/presentation/widgets/schedule_texts.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/date_picker_model.h"

namespace {

// preset() and applyPreset() index this table with the enum's integer value, so its order has to
// follow the declaration of PeriodPreset. A preset added or moved there needs the same change
// here.
const char *const kPresetNames[] = {"day", "week", "month", "custom"};

QString categoryLabel(const AppLocalizations &texts, ShiftPremiumCategory category)
{
    // There is no default branch, so a compiler that checks enum switches can point out a category
    // without a label. The empty string after the switch covers a value outside the four.
    switch (category) {
    case ShiftPremiumCategory::normale:
        return texts.premiumNormal();
    case ShiftPremiumCategory::notturno:
        return texts.premiumNight();
    case ShiftPremiumCategory::festivo:
        return texts.premiumHoliday();
    case ShiftPremiumCategory::notturnoFestivo:
        return texts.premiumNightHoliday();
    }
    return QString();
}

} // namespace

OfficeAttendanceViewModel::OfficeAttendanceViewModel(ProviderContainer &container, Localizer &localizer,
                                                     QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // These four properties do not depend on the period, so they are made once and live as long as
    // the view model. They have to exist before applyPreset() runs below, because refresh() reads
    // them.
    m_technicians = new ProviderProperty(container, techniciansProvider, this,
                                         [](const QList<Technician> &rows) { return QVariant::fromValue(rows); });
    m_payroll = new ProviderProperty(container, companyPayrollSettingsProvider, this,
                                     [](const std::optional<CompanyPayrollSetting> &row) {
                                         return QVariant::fromValue(PremiumRates::fromSettings(row));
                                     });
    // The calendar and the currency have no converter because only their change signal is used.
    // summaries(), premiumText() and money() read the values straight from the container.
    m_calendar = new ProviderProperty(container, holidayCalendarProvider, this);
    m_currency = new ProviderProperty(container, companyCurrencyProvider, this);
    for (ProviderProperty *property : {m_technicians, m_payroll, m_calendar, m_currency}) {
        connect(property, &ProviderProperty::changed, this, &OfficeAttendanceViewModel::refresh);
    }
    // The period's texts and the card and detail texts are written in the current language. The
    // first are formatted on reading and need only the signal, while the others are stored and
    // have to be rebuilt by refresh().
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit periodChanged();
        refresh();
    });
    // This has to come last. It makes m_shifts and m_expenses, which are null until now, and then
    // runs refresh(), which dereferences them together with the properties made above.
    applyPreset(QStringLiteral("month"));
}

QString OfficeAttendanceViewModel::preset() const
{
    return QString::fromLatin1(kPresetNames[static_cast<int>(m_preset)]);
}

QString OfficeAttendanceViewModel::fromText() const
{
    return viewDates(m_localizer).date(m_period.from());
}

QString OfficeAttendanceViewModel::toText() const
{
    // The period's end is the day after the last one (see pickEnd()), so the shown date comes from
    // lastDay() and not from the end itself.
    return viewDates(m_localizer).date(m_period.lastDay().startOfDay());
}

QString OfficeAttendanceViewModel::fromDate() const
{
    return DatePickerModel::iso(m_period.first);
}

QString OfficeAttendanceViewModel::toDate() const
{
    return DatePickerModel::iso(m_period.lastDay());
}

void OfficeAttendanceViewModel::applyPreset(const QString &preset)
{
    // "custom" is left out because it has no period of its own to compute. That name, or an
    // unknown one, matches nothing and leaves the period as it is.
    for (const PeriodPreset value : {PeriodPreset::day, PeriodPreset::week, PeriodPreset::month}) {
        if (preset == QLatin1String(kPresetNames[static_cast<int>(value)])) {
            // The leading :: is needed: inside the class the plain name finds this method and not
            // the free function that computes the period.
            setPeriod(value, ::applyPreset(value, Clock::instance().now().date(), m_period));
        }
    }
}

void OfficeAttendanceViewModel::pickStart(const QString &date)
{
    const QDate day = DatePickerModel::parse(date);
    // Text that does not parse to a valid day is ignored, and both the preset and the period stay.
    if (day.isValid()) {
        setPeriod(PeriodPreset::custom, {day, m_period.end});
    }
}

void OfficeAttendanceViewModel::pickEnd(const QString &date)
{
    const QDate day = DatePickerModel::parse(date);
    if (day.isValid()) {
        // The end is exclusive, so the picked day is stored plus one to keep it inside the period:
        // picking 31 March stores 1 April, and toDate() gives 31 March again.
        setPeriod(PeriodPreset::custom, {m_period.first, day.addDays(1)});
    }
}

void OfficeAttendanceViewModel::setPeriod(PeriodPreset preset, AttendancePeriod period)
{
    // The preset is stored even when the dates stay the same, as when a picked day gives the very
    // period of the current preset. Only the name changes then, and nothing is loaded again.
    m_preset = preset;
    // The null check lets the first call through even if its period equals the default one, since
    // the two properties have to be made in any case.
    if (period != m_period || !m_shifts) {
        m_period = period;
        // Deleting the old properties also drops their connections, so a late change of the former
        // period cannot reach refresh(). On the first call both are null and the deletes do
        // nothing. Until the new ones are assigned the pointers dangle, so nothing in between may
        // call refresh() or summaries().
        delete m_shifts;
        delete m_expenses;
        const DateRange range{period.from(), period.to()};
        const ProviderProperty::ErrorText errorText = schedule_texts::errorText(m_localizer);
        m_shifts = new ProviderProperty(
            m_container, attendanceRangeProvider(range), this,
            [](const QList<TechnicianAttendance> &rows) { return QVariant::fromValue(rows); }, errorText);
        m_expenses = new ProviderProperty(
            m_container, expensesRangeProvider(range), this,
            [](const QList<TechnicianExpense> &rows) { return QVariant::fromValue(rows); }, errorText);
        // The connections are made once both properties exist, so a change signal that arrives
        // through them finds the two pointers valid.
        connect(m_shifts, &ProviderProperty::changed, this, &OfficeAttendanceViewModel::refresh);
        connect(m_expenses, &ProviderProperty::changed, this, &OfficeAttendanceViewModel::refresh);
    }
    emit periodChanged();
    // The open technician's id is kept across a change of period, so the detail is rebuilt with
    // the shifts and expenses of the new days.
    refresh();
}

QList<TechnicianSummary> OfficeAttendanceViewModel::summaries() const
{
    // Shifts and expenses are grouped by technician id, so the names are looked up in a map built
    // from the technicians' list. While a list has no value, QVariant yields an empty one and the
    // sums cover what is there.
    QHash<qint64, QString> names;
    for (const Technician &technician : m_technicians->value().value<QList<Technician>>()) {
        names.insert(technician.id, technician.fullName);
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    return buildSummaries(m_shifts->value().value<QList<TechnicianAttendance>>(),
                          m_expenses->value().value<QList<TechnicianExpense>>(), names,
                          m_payroll->value().value<PremiumRates>(), m_container.read(holidayCalendarProvider),
                          [&texts](qint64 id) { return texts.commonTechnicianNumber(id); });
}

QString OfficeAttendanceViewModel::money(qint64 cents) const
{
    // The cents are exact; the formatter sees the one value it prints.
    return AppMoney::of(m_localizer.localeName(), m_container.read(companyCurrencyProvider))
        .format(double(cents) / 100.0);
}

QString OfficeAttendanceViewModel::premiumText(const TechnicianAttendance &shift) const
{
    if (!shift.clockOutRounded) {
        return QString();
    }
    const HolidayCalendar calendar = m_container.read(holidayCalendarProvider);
    const ShiftPremiumCategory category = shiftPremiumCategoryOf(shift, calendar);
    // A premium that cannot be computed counts as zero minutes here, so it takes the same path as
    // a shift that earns none.
    const int minutes = premiumMinutesFor(shift, m_payroll->value().value<PremiumRates>(), calendar).value_or(0);
    const AppLocalizations &texts = m_localizer.catalogue();
    // With premium minutes the line names the category and the duration, so 90 minutes at night
    // give the night label with the formatted 90 minutes. With none, a night or holiday shift
    // still shows its label alone, and an ordinary one shows nothing.
    if (minutes > 0) {
        return texts.officeAttendanceCategoryPremium(categoryLabel(texts, category), formatDuration(texts, minutes));
    }
    return category == ShiftPremiumCategory::normale ? QString() : categoryLabel(texts, category);
}

QVariantMap OfficeAttendanceViewModel::detailOf(const TechnicianSummary &summary) const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    // The moment is turned into local time before it is split, so that day and time belong to the
    // same local day. A missing one becomes "-", and an open shift reads as its start, the arrow
    // and "-".
    const auto moment = [&dates](const std::optional<QDateTime> &value) {
        if (!value) {
            return QStringLiteral("-");
        }
        const QDateTime local = value->toLocalTime();
        return dates.dayMonth(local) + QLatin1Char(' ') + dates.time(local);
    };
    QVariantList shifts;
    for (const TechnicianAttendance &shift : summary.shifts) {
        // No net time means that the shift has no final duration yet, and its text then says that
        // it is in progress instead of showing zero.
        const std::optional<int> net = netWorkedMinutes(shift);
        shifts.append(QVariantMap{
            {QStringLiteral("id"), shift.id},
            {QStringLiteral("rangeText"), moment(shift.clockInRounded) + QStringLiteral(" → ") +
                                               moment(shift.clockOutRounded)},
            {QStringLiteral("netText"), net ? formatDuration(texts, *net) : texts.attendanceInProgress()},
            {QStringLiteral("breakText"), shift.breakMinutes > 0
                                              ? texts.officeAttendanceBreak(formatDuration(texts, shift.breakMinutes))
                                              : QString()},
            {QStringLiteral("premiumText"), premiumText(shift)},
        });
    }
    QVariantList expenses;
    for (const TechnicianExpense &expense : summary.expenses) {
        // The amount goes through whole cents and money(), so an expense is written in the same
        // currency format as the sum owed on the card.
        expenses.append(QVariantMap{
            {QStringLiteral("id"), expense.id},
            {QStringLiteral("amountText"), money(amountCents(expense.amount))},
            {QStringLiteral("description"), expense.description.value_or(QString()).trimmed()},
            {QStringLiteral("reimbursed"), expense.reimbursed},
            {QStringLiteral("statusText"), expense.reimbursed ? texts.officeAttendanceReimbursed()
                                                              : texts.officeAttendanceNotReimbursed()},
        });
    }
    return QVariantMap{
        {QStringLiteral("open"), true},
        {QStringLiteral("title"), summary.name},
        {QStringLiteral("shifts"), shifts},
        {QStringLiteral("expenses"), expenses},
    };
}

void OfficeAttendanceViewModel::refresh()
{
    QString state;
    QString error;
    // An error wins over loading: if one list failed while the other is still on its way, the
    // error shows at once. If both failed, the text is the one of the shifts.
    if (m_shifts->hasError() || m_expenses->hasError()) {
        state = QStringLiteral("error");
        error = m_shifts->hasError() ? m_shifts->error() : m_expenses->error();
    } else if (m_shifts->loading() || m_expenses->loading()) {
        state = QStringLiteral("loading");
    }
    // The summaries are built in every state, so the cards hold what has arrived even while the
    // state is "loading" or "error".
    const QList<TechnicianSummary> all = summaries();
    // "empty" and "list" are decided only when neither list failed or is still loading, so an
    // empty result really means a period without summaries.
    if (state.isEmpty()) {
        state = all.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    QList<QVariantMap> cards;
    // The detail starts closed and opens only if a summary carries the chosen id. A technician
    // with no summary in the period thus closes the detail, but m_detailId stays, and the detail
    // opens again when a later refresh brings the summary back.
    QVariantMap detail{{QStringLiteral("open"), false}};
    for (const TechnicianSummary &summary : all) {
        QString subtitle = texts.officeAttendanceWorked(formatDuration(texts, summary.workedMinutes));
        if (summary.premiumMinutes > 0) {
            subtitle += QLatin1Char(' ') +
                        texts.officeAttendancePremium(formatDuration(texts, summary.premiumMinutes));
        }
        subtitle += QStringLiteral(" · ") + texts.officeAttendanceBreaks(formatDuration(texts, summary.breakMinutes)) +
                    QStringLiteral(" · ") + texts.officeAttendanceShiftCount(summary.shifts.size());
        const qint64 owed = summary.toReimburseCents();
        cards.append(QVariantMap{
            {QStringLiteral("key"), summary.technicianId},
            {QStringLiteral("name"), summary.name},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("toReimburseText"), owed > 0 ? texts.officeAttendanceToReimburse(money(owed)) : QString()},
        });
        // An empty optional equals no id, so no card matches while no detail has been chosen.
        if (m_detailId == summary.technicianId) {
            detail = detailOf(summary);
        }
    }
    // The rows are set in a statement of their own: inside the condition below, a changed state
    // would short-circuit the call and leave the old cards in the model.
    const bool cardsChanged = m_cards->setRows(cards);
    if (state != m_state || error != m_errorText || cardsChanged || detail != m_detail) {
        // The new values are stored before the signal, because its listeners read them back
        // through the getters. One signal serves state, error and detail.
        m_state = state;
        m_errorText = error;
        m_detail = detail;
        emit listChanged();
    }
}

void OfficeAttendanceViewModel::openDetail(qint64 technicianId)
{
    m_detailId = technicianId;
    refresh();
}

void OfficeAttendanceViewModel::closeDetail()
{
    m_detailId.reset();
    refresh();
}

void OfficeAttendanceViewModel::setExpenseReimbursed(qint64 expenseId, bool reimbursed)
{
    // No local state changes here. The new mark shows when the expenses property reports a change
    // and refresh() rebuilds the detail, so a failed write leaves the stored value on screen.
    UncaughtErrors::runDetached(
        m_container.read(officeAttendanceRepositoryProvider)->setExpenseReimbursed(expenseId, reimbursed));
}
