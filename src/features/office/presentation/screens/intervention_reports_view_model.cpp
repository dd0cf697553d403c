// The archive of approved reports: groups, periods, rows and the delete.
#include "features/office/presentation/screens/intervention_reports_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/interventions/intervention_providers.h"
#include "core/providers/settled_value.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "features/office/domain/entities/synthetic_client.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/screens/approved_reports.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "features/office/presentation/widgets/office_dialogs.h"
#include "features/office/presentation/widgets/schedule_texts.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/report_preview/report_preview_screen.h"
#include "shared/widgets/date_picker_model.h"
#include "shared/widgets/dialog_write.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The report preview's module: registered wherever the archive is linked.
Q_IMPORT_QML_PLUGIN(Vantoro_ReportPreviewPlugin)

InterventionReportsViewModel::InterventionReportsViewModel(ProviderContainer &container, Localizer &localizer,
                                                           QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // Of the three properties, this is the one given an error text, since its failure alone
    // becomes the screen's error state. A failed client list only moves reports into the group
    // without client.
    m_approved = new ProviderProperty(
        container, allApprovedInterventionsProvider, this,
        [](const QList<Intervention> &rows) { return QVariant::fromValue(rows); },
        schedule_texts::errorText(localizer));
    m_clients = new ProviderProperty(container, clientsProvider, this,
                                     [](const QList<Client> &rows) { return QVariant::fromValue(rows); });
    // The company code is read once, here, so the property follows that company's row for as long
    // as the view model lives. No row gives an empty name.
    m_company = new ProviderProperty(
        container, companyLicenseByCodeProvider(container.read(currentCompanyCodeProvider)), this,
        [](const std::optional<CompanyLicense> &row) { return row ? row->companyName : QString(); });
    connect(m_approved, &ProviderProperty::changed, this, &InterventionReportsViewModel::refresh);
    connect(m_clients, &ProviderProperty::changed, this, &InterventionReportsViewModel::refresh);
    connect(m_company, &ProviderProperty::changed, this, &InterventionReportsViewModel::companyNameChanged);
    // Titles, dates and counts are stored in the rows as finished text, so a new language needs
    // the rows built again as well as the signal for the bound texts.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    refresh();
}

QString InterventionReportsViewModel::companyName() const
{
    return m_company->value().toString();
}

QString InterventionReportsViewModel::lastPickDate() const
{
    // The day is taken from the clock at each read, but a binding asks again only on listChanged.
    return DatePickerModel::iso(Clock::instance().now().date());
}

QList<InterventionReportsViewModel::Group> InterventionReportsViewModel::currentGroups() const
{
    const QList<Intervention> reports = m_approved->value().value<QList<Intervention>>();
    // While the clients load (or failed), every report is without client.
    QHash<qint64, Client> clientsById;
    if (m_clients->hasValue()) {
        for (const Client &client : m_clients->value().value<QList<Client>>()) {
            clientsById.insert(client.id, client);
        }
    }
    const ApprovedReportGroups grouped = groupApprovedByClient(reports, clientsById);
    QList<qint64> order = grouped.clientIds;
    // Names are compared in lower case, so "Rossi" and "rossi" are equal; the stable sort then
    // leaves the two clients in the order the grouping gave them.
    std::stable_sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
        return clientsById.value(a).name.toLower() < clientsById.value(b).name.toLower();
    });
    QList<Group> groups;
    for (const qint64 clientId : order) {
        groups.append({QString::number(clientId), clientsById.value(clientId).name, grouped.byClient.value(clientId)});
    }
    // Appended after the sort, so this group stays last whatever its title is in the current
    // language. It is left out when it has no reports, which lets a list without any group count
    // as empty.
    if (!grouped.withoutClient.isEmpty()) {
        groups.append({kWithoutClientKey, m_localizer.catalogue().reportsWithoutClient(), grouped.withoutClient});
    }
    return groups;
}

Client InterventionReportsViewModel::clientOf(const Intervention &report) const
{
    // The search fails in three cases: the report has no client id, the clients have no value yet,
    // or none has that id. All three fall through to the client built from the report itself, so
    // callers get a name to show where the report holds one.
    if (report.clientId && m_clients->hasValue()) {
        for (const Client &client : m_clients->value().value<QList<Client>>()) {
            if (client.id == *report.clientId) {
                return client;
            }
        }
    }
    return _syntheticClientFromIntervention(report);
}

QString InterventionReportsViewModel::clientNameOf(const Intervention &report) const
{
    return clientOf(report).name;
}

QString InterventionReportsViewModel::rowDateText(const Intervention &report) const
{
    // The approval date wins over the completion date. It is turned into local time before the day
    // is taken: an approval at 23:30 UTC shows as the next day where the clock is one hour ahead.
    const std::optional<QDateTime> date = report.approvedAt ? report.approvedAt : report.completedAt;
    return date ? viewDates(m_localizer).date(date->toLocalTime()) : QStringLiteral("-");
}

void InterventionReportsViewModel::refresh()
{
    QString state;
    // The error is tested before the value, so a failure shows as an error even if the property
    // still holds earlier reports. An empty state after this block means that there are reports to
    // group.
    if (m_approved->hasError()) {
        state = QStringLiteral("error");
    } else if (!m_approved->hasValue()) {
        state = QStringLiteral("loading");
    }
    const QList<Group> groups = state.isEmpty() ? currentGroups() : QList<Group>();
    if (state.isEmpty()) {
        state = groups.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    const auto dayText = [&](const std::optional<QDate> &day) {
        return day ? dates.date(day->startOfDay()) : QStringLiteral("-");
    };
    QList<QVariantMap> shown;
    for (const Group &group : groups) {
        // A group whose period was never set gets a default one, open on both sides, and the
        // lookup adds no entry to the hash.
        const Period period = m_periods.value(group.key);
        QVariantList rows;
        for (const Intervention &report : filterReportsByPeriod(group.reports, period.from, period.to)) {
            rows.append(QVariantMap{
                {QStringLiteral("id"), report.id},
                {QStringLiteral("dateText"), rowDateText(report)},
                {QStringLiteral("technicianText"),
                 report.assignedTechnician ? *report.assignedTechnician : texts.reportsTechnicianUnassigned()},
            });
        }
        // The count is that of the whole group, not of the period: with 5 reports, 2 of them in
        // the period, the header counts 5 above 2 rows. A group with no row in its period is still
        // listed, with noneInPeriod set.
        shown.append(QVariantMap{
            {QStringLiteral("key"), group.key},
            {QStringLiteral("title"), group.title},
            {QStringLiteral("countText"), texts.reportsCount(group.reports.size())},
            {QStringLiteral("expanded"), m_expanded.contains(group.key)},
            {QStringLiteral("fromText"), dayText(period.from)},
            {QStringLiteral("toText"), dayText(period.to)},
            {QStringLiteral("fromDate"), DatePickerModel::iso(period.from.value_or(QDate()))},
            {QStringLiteral("toDate"), DatePickerModel::iso(period.to.value_or(QDate()))},
            {QStringLiteral("hasPeriod"), period.from.has_value() || period.to.has_value()},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("noneInPeriod"), rows.isEmpty()},
        });
    }
    // The call is made before the test and its result kept. Written inside the condition, after
    // the state comparison, it would be skipped whenever the state had changed, and the model
    // would keep its old rows.
    const bool shownChanged = m_groups->setRows(shown);
    if (state != m_state || shownChanged) {
        m_state = state;
        emit listChanged();
    }
}

void InterventionReportsViewModel::toggleExpanded(const QString &key)
{
    // The removal fails when the key is not in the set, meaning the group is closed, and then the
    // key is added to open it.
    if (!m_expanded.remove(key)) {
        m_expanded.insert(key);
    }
    refresh();
}

void InterventionReportsViewModel::setPeriod(const QString &key, const QString &fromDate, const QString &toDate)
{
    const auto dayOf = [](const QString &iso) -> std::optional<QDate> {
        const QDate day = DatePickerModel::parse(iso);
        return day.isValid() ? std::optional(day) : std::nullopt;
    };
    // Clearing a period also comes through here and stores an entry with two open sides, which
    // refresh treats like no entry at all.
    m_periods.insert(key, Period{dayOf(fromDate), dayOf(toDate)});
    refresh();
}

QString InterventionReportsViewModel::deleteBody(qint64 reportId) const
{
    for (const Intervention &report : m_approved->value().value<QList<Intervention>>()) {
        if (report.id == reportId) {
            return m_localizer.catalogue().reportsDeleteBody(clientNameOf(report), rowDateText(report));
        }
    }
    // Reached when the report has left the list since the row was drawn.
    return QString();
}

namespace {

// Reads the report's activities once and, if its row is still shown, opens
// the report preview over the screen.
QCoro::Task<> openReport(QPointer<QQuickItem> row, QPointer<QQuickItem> screen, ProviderContainer *container,
                         Localizer *localizer, Intervention report, Client client, QString companyName)
{
    // Report, client and company name are the coroutine's own copies, because viewReport has
    // returned and the list may have been replaced by the time the reading ends. The container and
    // the localizer are plain pointers and must still exist then.
    QCoro::Task<AsyncValue<QList<InterventionActivity>>> reading =
        settledValue(*container, interventionActivitiesProvider(report.id), QPointer<QObject>(row.data()));
    const AsyncValue<QList<InterventionActivity>> activities = co_await std::move(reading);
    // Either item may be destroyed during the wait, which turns its pointer null. This test has to
    // come before the first use of the screen, and it also keeps a failed read from showing a
    // message once the row is gone.
    if (!row || !screen) {
        co_return;
    }
    if (activities.hasError()) {
        // The report is not opened without its activities.
        showAppSnackBar(
            localizer->catalogue().commonErrorWithDetail(UncaughtErrors::describe(activities.error())));
        co_return;
    }
    // The wait can also end with neither an error nor a value; nothing is opened and nothing is
    // said.
    if (!activities.hasValue()) {
        co_return;
    }
    QCoro::Task<> showing = showReportPreviewScreen(screen.data(), *container, *localizer, std::move(report),
                                                    activities.value(), std::move(client), std::move(companyName));
    co_await std::move(showing);
}

} // namespace

void InterventionReportsViewModel::viewReport(qint64 reportId, QQuickItem *row, QQuickItem *screen)
{
    for (const Intervention &report : m_approved->value().value<QList<Intervention>>()) {
        if (report.id == reportId) {
            // The client is resolved now, from the list as it stands at the tap, and not after the
            // activities have been read.
            UncaughtErrors::runDetached(openReport(QPointer<QQuickItem>(row), QPointer<QQuickItem>(screen),
                                                   &m_container, &m_localizer, report, clientOf(report),
                                                   companyName()));
            return;
        }
    }
}

void InterventionReportsViewModel::deleteReport(qint64 reportId)
{
    // The guard is per report: a second request for the same id is dropped while the first runs,
    // but another report can be deleted meanwhile.
    if (m_deleting.contains(reportId)) {
        return;
    }
    // The callback marks the id at the start of the write and frees it at the end, so a delete
    // that failed can be tried again. The rows are not touched here: they are rebuilt when the
    // approved reports change.
    runDialogWrite(this, m_container.read(officeInterventionRepositoryProvider)->deleteIntervention(reportId),
                   [this, reportId](bool busy) {
                       if (busy) {
                           m_deleting.insert(reportId);
                       } else {
                           m_deleting.remove(reportId);
                       }
                   });
}
