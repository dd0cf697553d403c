/*
 * Keeps the holiday card in step with two providers and runs its actions. A change of the holiday
 * rows goes through refresh(), which recounts them and rebuilds the short list of proposals; the
 * texts are then computed on reading from those counts. The check and the export are coroutines
 * started detached, and both test that the view model still exists before they show a result. A
 * row's view model sends its decision to review(), and the list changes when the provider delivers
 * the new rows.
 */
#include "holiday_calendar_section_view_model.h"

#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/holidays/holiday_calendar_provider.h"
#include "core/holidays/holiday_providers.h"
#include "core/holidays/holiday_recheck.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/view_dates.h"
#include "core/session/session_providers.h"
#include "features/settings/domain/holidays_csv.h"
#include "platform/file_save_attempt.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QVariantMap>

#include <exception>

namespace {

// Given to ProviderProperty as its conversion, so m_calendar holds a plain bool, which inUseText()
// reads, and not the calendar.
QVariant usesBuiltIn(const HolidayCalendar &calendar)
{
    return calendar.usesBuiltIn();
}

} // namespace

HolidayCalendarSectionViewModel::HolidayCalendarSectionViewModel(ProviderContainer &container,
                                                                 Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_holidays(new ProviderProperty(container, companyHolidaysProvider, this)),
      m_calendar(new ProviderProperty(container, holidayCalendarProvider, this, &usesBuiltIn)),
      m_pending(new KeyedListModel({QStringLiteral("id"), QStringLiteral("date"), QStringLiteral("name")},
                                   QStringLiteral("id"), this)),
      m_regionPicker(new HolidayRegionPickerViewModel(container, localizer, this))
{
    connect(m_holidays, &ProviderProperty::changed, this, &HolidayCalendarSectionViewModel::refresh);
    connect(m_calendar, &ProviderProperty::changed, this, &HolidayCalendarSectionViewModel::listChanged);
    // The composed texts are announced through listChanged, so a new language must emit it along
    // with textsChanged.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit listChanged();
    });
    // Takes in rows the property may already hold; the connection above reports later ones.
    refresh();
}

QList<CompanyHoliday> HolidayCalendarSectionViewModel::holidays() const
{
    // Rows that are not there yet count as an empty list, so callers need no separate case for
    // loading.
    return rowsOf<CompanyHoliday>(m_holidays).value_or(QList<CompanyHoliday>());
}

void HolidayCalendarSectionViewModel::refresh()
{
    QList<QVariantMap> shown;
    // The whole list is counted anew on each change, so both counts must restart from zero.
    m_pendingCount = 0;
    m_confirmedCount = 0;
    // The rows come by date.
    for (const CompanyHoliday &row : holidays()) {
        if (row.status == HolidayStatus::confirmed) {
            ++m_confirmedCount;
        }
        if (row.status != HolidayStatus::proposed) {
            continue;
        }
        // Each proposal is counted, but the first eight alone are shown. Example: 11 proposals
        // give a count of 11, eight rows and a moreText() for 3.
        if (++m_pendingCount <= kPendingShown) {
            shown.append({{QStringLiteral("id"), row.id},
                          {QStringLiteral("date"), row.date},
                          {QStringLiteral("name"), row.name}});
        }
    }
    m_pending->setRows(shown);
    // Emitted after the counts and the model are set, because QML reads the texts again on this
    // signal.
    emit listChanged();
}

QString HolidayCalendarSectionViewModel::inUseText() const
{
    // Until the calendar has a value the card names the built-in one.
    const bool builtIn = !m_calendar->hasValue() || m_calendar->value().toBool();
    return builtIn ? m_localizer.catalogue().holidayCalendarInUseBuiltIn()
                   : m_localizer.catalogue().holidayCalendarInUseConfirmed(m_confirmedCount);
}

QString HolidayCalendarSectionViewModel::pendingTitle() const
{
    return m_localizer.catalogue().holidayCalendarPending(m_pendingCount);
}

QString HolidayCalendarSectionViewModel::moreText() const
{
    return m_pendingCount > kPendingShown
               ? m_localizer.catalogue().holidayCalendarAndMore(m_pendingCount - kPendingShown)
               : QString();
}

QString HolidayCalendarSectionViewModel::checkMessage(const AppLocalizations &texts,
                                                      const std::optional<HolidaySyncOutcome> &outcome)
{
    if (!outcome) {
        return texts.holidayCheckNoCountry();
    }
    // Tested before the counts, so a check that ended in an error never reports them or claims to
    // be up to date.
    if (outcome->error) {
        return texts.holidayCheckUnreachable();
    }
    // The added part leads even when nothing was added. Example: 0 added and 2 gone give
    // holidayCheckAdded(0), a blank and holidayCheckDisappeared(2).
    if (outcome->added > 0 || outcome->disappeared > 0) {
        QString text = texts.holidayCheckAdded(outcome->added);
        if (outcome->disappeared > 0) {
            text += QLatin1Char(' ') + texts.holidayCheckDisappeared(outcome->disappeared);
        }
        return text;
    }
    return texts.holidayCheckUpToDate();
}

QString HolidayCalendarSectionViewModel::reviewer() const
{
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    // Trimming serves the test for a blank address; the address itself is returned as stored.
    if (session && session->email && !session->email->trimmed().isEmpty()) {
        return *session->email;
    }
    if (session && !session->displayName.trimmed().isEmpty()) {
        return session->displayName;
    }
    return QStringLiteral("ufficio");
}

void HolidayCalendarSectionViewModel::checkNow()
{
    UncaughtErrors::runDetached(runCheck());
}

QCoro::Task<> HolidayCalendarSectionViewModel::runCheck()
{
    // The card may be closed during the wait. The pointer then reads null and no member is touched
    // afterwards.
    const QPointer<HolidayCalendarSectionViewModel> self(this);
    ProviderContainer &container = m_container;
    Localizer &localizer = m_localizer;
    QCoro::Task<std::optional<HolidaySyncOutcome>> checking =
        maybeRecheckHolidays(container.read(currentCompanyCodeProvider), container.read(appDatabaseProvider),
                             container.read(holidayRepositoryProvider), true);
    const std::optional<HolidaySyncOutcome> outcome = co_await std::move(checking);
    if (!self) {
        co_return;
    }
    // Replaces the current snack bar, so repeated checks do not queue their messages.
    replaceAppSnackBar(checkMessage(localizer.catalogue(), outcome));
}

void HolidayCalendarSectionViewModel::exportCsv()
{
    UncaughtErrors::runDetached(runExport());
}

QCoro::Task<> HolidayCalendarSectionViewModel::runExport()
{
    const QPointer<HolidayCalendarSectionViewModel> self(this);
    Localizer &localizer = m_localizer;
    // A copy taken before the dialog opens, with confirmed, proposed and rejected rows alike,
    // since holidays() does not filter by status.
    const QList<CompanyHoliday> rows = holidays();
    if (rows.isEmpty()) {
        // With no rows the save dialog is not opened at all.
        showAppSnackBar(localizer.catalogue().holidayExportEmpty());
        co_return;
    }
    FileSaveRequest request;
    request.title = localizer.catalogue().holidayExportDialogTitle();
    request.fileName = QStringLiteral("calendario_festivo.csv");
    request.filterName = QStringLiteral("CSV");
    request.extensions = {QStringLiteral("csv")};
    request.bytes = holidaysCsvBytes(rows);
    QCoro::Task<FileSaveAttempt> saving = attemptFileSave(std::move(request));
    const FileSaveAttempt saved = co_await std::move(saving);
    if (!self) {
        co_return;
    }
    // A failure and a saved path each have their message. When neither is set, the attempt ends
    // without one.
    if (saved.failure) {
        showAppSnackBar(
            localizer.catalogue().holidayExportFailed(describeError(localizer.catalogue(), saved.failure)));
    } else if (saved.path) {
        showAppSnackBar(localizer.catalogue().holidayExportDone());
    }
}

void HolidayCalendarSectionViewModel::review(qint64 id, bool confirmed)
{
    // Neither the model nor the counts are touched here: the proposal leaves the list once
    // companyHolidaysProvider delivers the row with its new status.
    const auto repository = m_container.read(holidayRepositoryProvider);
    UncaughtErrors::runDetached(
        repository->review(id, reviewer(), confirmed ? HolidayStatus::confirmed : HolidayStatus::rejected));
}

void HolidayPendingRowViewModel::setSection(HolidayCalendarSectionViewModel *section)
{
    if (section == m_section) {
        return;
    }
    // Without this the row would go on reacting to the language changes of its former section.
    if (m_section) {
        disconnect(m_section, nullptr, this, nullptr);
    }
    m_section = section;
    if (m_section) {
        // The date is formatted for the section's localizer, so a new language has to make QML
        // read dateText again.
        connect(m_section, &HolidayCalendarSectionViewModel::textsChanged, this,
                &HolidayPendingRowViewModel::changed);
    }
    // One signal serves all four properties, so a new section also refreshes the date.
    emit changed();
}

void HolidayPendingRowViewModel::setHoliday(const QVariant &holiday)
{
    // Setting an equal row emits nothing, which spares QML reading the texts again.
    if (holiday == m_holiday) {
        return;
    }
    m_holiday = holiday;
    emit changed();
}

QString HolidayPendingRowViewModel::dateText() const
{
    // The format comes from the section's localizer, so the date stays empty until a section is
    // set, and again if the section is destroyed.
    if (!m_section) {
        return QString();
    }
    return viewDates(m_section->localizer())
        .date(m_holiday.toMap().value(QStringLiteral("date")).toDateTime());
}

QString HolidayPendingRowViewModel::name() const
{
    // Needs no section; without a holiday the map is empty and so is the name.
    return m_holiday.toMap().value(QStringLiteral("name")).toString();
}

void HolidayPendingRowViewModel::confirm()
{
    if (m_section) {
        // The id is the one refresh() put into the row; it tells the repository which proposal is
        // meant.
        m_section->review(m_holiday.toMap().value(QStringLiteral("id")).toLongLong(), true);
    }
}

void HolidayPendingRowViewModel::reject()
{
    // Without a section there is nobody to hand the decision to, and the call does nothing.
    if (m_section) {
        m_section->review(m_holiday.toMap().value(QStringLiteral("id")).toLongLong(), false);
    }
}
