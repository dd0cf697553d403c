/*
 * Drives the operator's screen of problem reports: it loads them, shows either the open or the
 * resolved ones, and runs the viewing, saving, resolving and deleting. m_reports is the source
 * from which rows, counts and labels are derived, so a change to it has to be followed by
 * refreshRows and listChanged. The asynchronous work runs in detached coroutines that hold a
 * guarded pointer to the view model and test it after waiting, before they touch its members. A
 * successful action does not edit the list but starts a new load, and only the newest load may
 * store its result.
 */
#include "bug_reports_admin_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/display_format.h"
#include "core/i18n/view_dates.h"
#include "features/bug_reports/data/bug_report_service.h"
#include "features/bug_reports/presentation/providers/bug_report_service_provider.h"
#include "l10n/generated/app_localizations.h"
#include "platform/file_save_attempt.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

const QString kDash = QStringLiteral("\u2014");

QString orDash(const std::optional<QString> &text)
{
    // Only an absent text becomes the dash; a present but empty one stays empty.
    return text ? *text : kDash;
}

void showOn(const QPointer<ScaffoldMessenger> &messenger, const QString &text)
{
    // The messenger may have been destroyed while a coroutine waited; the guarded pointer is then
    // null and the message is dropped.
    if (messenger) {
        messenger->showSnackBar(text);
    }
}

} // namespace

QString bugReportRoleLabel(const AppLocalizations &texts, const QString &role)
{
    // These are the role texts as the table holds them, not enumerator values. A role without a
    // label here is shown as stored, so the row stays readable.
    if (role == QLatin1String("office")) {
        return texts.bugAdminRoleOffice();
    }
    if (role == QLatin1String("technician")) {
        return texts.bugAdminRoleTechnician();
    }
    if (role == QLatin1String("client")) {
        return texts.bugAdminRoleClient();
    }
    if (role == QLatin1String("superadmin")) {
        return texts.bugAdminRoleSuperAdmin();
    }
    return role;
}

QString bugReportLogFileName(const BugReport &report)
{
    // The first eight characters are the first group of the UUID: company "AB1" and an id starting
    // "3f2a9c10-" give "segnalazione-AB1-3f2a9c10.log".
    return QStringLiteral("segnalazione-%1-%2.log").arg(report.companyCode, report.id.left(8));
}

// The names given to the list model are the keys that refreshRows puts into each row, so a new
// column has to be added in both places.
BugReportsAdminViewModel::BugReportsAdminViewModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_rows(new KeyedListModel({QStringLiteral("id"), QStringLiteral("resolved"), QStringLiteral("title"),
                                 QStringLiteral("meta"), QStringLiteral("device"), QStringLiteral("note"),
                                 QStringLiteral("hasLog"), QStringLiteral("logLine"),
                                 QStringLiteral("resolvedOn"), QStringLiteral("canResolve")},
                                QStringLiteral("id"), this))
{
    // The rows hold finished texts in the old language, so they are rebuilt before the signals go
    // out. Passing this as context ends the connection with the view model.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        refreshRows();
        emit listChanged();
        emit languageChanged();
    });
    reload();
}

BugReportsAdminViewModel::~BugReportsAdminViewModel() = default;

std::shared_ptr<BugReportService> BugReportsAdminViewModel::service() const
{
    // Read anew for each operation. The coroutine receives the shared pointer and so keeps the
    // service alive until it is done.
    return m_container.read(bugReportServiceProvider);
}

// The pointer leads into m_reports and is valid only until the next load replaces the list.
// Callers copy the report at once and must not hold the pointer across a suspension.
const BugReport *BugReportsAdminViewModel::reportOf(const QString &id) const
{
    for (const BugReport &report : m_reports) {
        if (report.id == id) {
            return &report;
        }
    }
    return nullptr;
}

void BugReportsAdminViewModel::setState(const QString &state)
{
    // A reload requested while one is still running finds "loading" already set and emits nothing.
    if (state != m_state) {
        m_state = state;
        emit stateChanged();
    }
}

void BugReportsAdminViewModel::setShowResolved(bool showResolved)
{
    if (showResolved == m_showResolved) {
        return;
    }
    // Both groups are already in m_reports, so switching needs no new read. The rows are replaced
    // before the signal, so its listeners find the matching list.
    m_showResolved = showResolved;
    refreshRows();
    emit showResolvedChanged();
}

int BugReportsAdminViewModel::resolvedCount() const
{
    return int(
        std::count_if(m_reports.cbegin(), m_reports.cend(), [](const BugReport &r) { return r.resolved; }));
}

int BugReportsAdminViewModel::openCount() const
{
    // Derived from the total, so the two counts add up to the whole list: 12 reports with 5
    // resolved leave 7 open.
    return int(m_reports.size()) - resolvedCount();
}

QString BugReportsAdminViewModel::openLabel() const
{
    return m_localizer.catalogue().bugAdminOpen(openCount());
}

QString BugReportsAdminViewModel::resolvedLabel() const
{
    return m_localizer.catalogue().bugAdminResolved(resolvedCount());
}

void BugReportsAdminViewModel::refreshRows()
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    QList<QVariantMap> rows;
    for (const BugReport &report : std::as_const(m_reports)) {
        // Keeps just the group being shown, in the order the service delivered, which is newest
        // first.
        if (report.resolved != m_showResolved) {
            continue;
        }
        // The path decides whether there is a log, not the size: a log of unknown size is shown as
        // 0 bytes, and a report without a path gets the text for a deleted log.
        const bool hasLog = report.logPath.has_value();
        rows.append(QVariantMap{
            {QStringLiteral("id"), report.id},
            {QStringLiteral("resolved"), report.resolved},
            {QStringLiteral("title"), dates.dateTime(report.createdAt)},
            {QStringLiteral("meta"),
             texts.bugAdminMeta(report.companyCode, bugReportRoleLabel(texts, report.role),
                                orDash(report.reporter))},
            {QStringLiteral("device"),
             texts.bugAdminDevice(orDash(report.appVersion), orDash(report.platform))},
            {QStringLiteral("note"), report.note},
            {QStringLiteral("hasLog"), hasLog},
            {QStringLiteral("logLine"), hasLog ? texts.bugAdminLogSize(DisplayFormat::bytes(
                                                     m_localizer.localeName(), report.logBytes.value_or(0)))
                                               : texts.bugAdminLogDeleted()},
            {QStringLiteral("resolvedOn"), report.resolved && report.resolvedAt
                                               ? texts.bugAdminResolvedOn(dates.date(*report.resolvedAt))
                                               : QString()},
            {QStringLiteral("canResolve"), !report.resolved},
        });
    }
    m_rows->setRows(rows);
}

void BugReportsAdminViewModel::reload()
{
    setState(QStringLiteral("loading"));
    // Raising the counter here makes a load still under way find a different number when it
    // resumes, so a slow older answer cannot overwrite a newer one.
    UncaughtErrors::runDetached(runLoad(this, service(), ++m_loadGeneration));
}

QCoro::Task<> BugReportsAdminViewModel::runLoad(QPointer<BugReportsAdminViewModel> self,
                                                std::shared_ptr<BugReportService> service, quint64 generation)
{
    // An empty optional means that the read failed, which keeps it apart from a successful read of
    // an empty list.
    std::optional<QList<BugReport>> reports;
    try {
        QCoro::Task<QList<BugReport>> reading = service->list();
        reports = co_await std::move(reading);
    } catch (...) {
    }
    // A later read supersedes this one.
    if (!self || generation != self->m_loadGeneration) {
        co_return;
    }
    // The reports of the last successful load stay in place. actionFinished is emitted here as
    // well, because this load may be the one that follows an action.
    if (!reports) {
        self->setState(QStringLiteral("failed"));
        emit self->actionFinished();
        co_return;
    }
    // The list and its rows are in place before any signal goes out, and "loaded" comes last, so a
    // view reacting to the state finds the data complete.
    self->m_reports = std::move(*reports);
    self->refreshRows();
    emit self->listChanged();
    self->setState(QStringLiteral("loaded"));
    emit self->actionFinished();
}

void BugReportsAdminViewModel::viewLog(const QString &id)
{
    const BugReport *report = reportOf(id);
    if (!report) {
        return;
    }
    // The messenger and the failure text are fetched now, so a failure can still be reported if
    // the view model is gone by the time the download ends.
    UncaughtErrors::runDetached(runViewLog(this, service(), *report, appScaffoldMessengerKey().currentState(),
                                           m_localizer.catalogue().bugAdminActionFailed()));
}

QCoro::Task<> BugReportsAdminViewModel::runViewLog(QPointer<BugReportsAdminViewModel> self,
                                                   std::shared_ptr<BugReportService> service,
                                                   BugReport report, QPointer<ScaffoldMessenger> messenger,
                                                   QString failedText)
{
    std::optional<QString> text;
    try {
        QCoro::Task<QString> reading = service->downloadLog(report);
        text = co_await std::move(reading);
    } catch (...) {
    }
    // Tested before the view model, since the message does not need it. An empty but present text
    // is a success: a report without a log file opens with empty text.
    if (!text) {
        showOn(messenger, failedText);
        co_return;
    }
    if (!self) {
        co_return;
    }
    // The report is kept beside its text because saveLog builds the file name from it, and the
    // list may have been reloaded by then. logChanged precedes logOpened, so the new text is
    // announced before the opening.
    self->m_logReport = report;
    self->m_logReportId = report.id;
    self->m_logText = std::move(*text);
    emit self->logChanged();
    emit self->logOpened();
}

void BugReportsAdminViewModel::copyLog()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(m_logText);
    }
    showAppSnackBar(m_localizer.catalogue().bugAdminLogCopied());
}

void BugReportsAdminViewModel::saveLog()
{
    // The text and file name are passed as copies, so opening another log while the dialog is up
    // does not change what is saved.
    UncaughtErrors::runDetached(runSave(this, bugReportLogFileName(m_logReport), m_logText,
                                        appScaffoldMessengerKey().currentState(), &m_localizer));
}

QCoro::Task<> BugReportsAdminViewModel::runSave(QPointer<BugReportsAdminViewModel> self, QString fileName,
                                                QString text, QPointer<ScaffoldMessenger> messenger,
                                                Localizer *localizer)
{
    FileSaveRequest request;
    request.title = localizer->catalogue().bugAdminSaveLog();
    request.fileName = fileName;
    request.extensions = {QStringLiteral("log")};
    request.bytes = text.toUtf8();
    QCoro::Task<FileSaveAttempt> saving = attemptFileSave(std::move(request));
    const FileSaveAttempt saved = co_await std::move(saving);
    // The localizer lives as long as the view model.
    if (!self) {
        co_return;
    }
    // There are three outcomes: a failure is shown with its detail, a path confirms the save, and
    // neither means that the dialog was cancelled, which shows nothing.
    if (saved.failure) {
        showOn(messenger, describeErrorWithDetail(localizer->catalogue(), saved.failure));
    } else if (saved.path) {
        showOn(messenger, localizer->catalogue().bugAdminLogSaved());
    }
}

void BugReportsAdminViewModel::resolve(const QString &id)
{
    runAction(id, Action::resolve);
}

void BugReportsAdminViewModel::deleteReport(const QString &id)
{
    runAction(id, Action::remove);
}

void BugReportsAdminViewModel::runAction(const QString &id, Action action)
{
    // A report that left the list meanwhile (a reload) is not acted on.
    const BugReport *report = reportOf(id);
    if (!report) {
        return;
    }
    // The report is copied into the coroutine, so a reload that replaces the list during the
    // action does not affect it.
    UncaughtErrors::runDetached(runReportAction(this, service(), *report, action,
                                                appScaffoldMessengerKey().currentState(),
                                                m_localizer.catalogue().bugAdminActionFailed()));
}

QCoro::Task<> BugReportsAdminViewModel::runReportAction(QPointer<BugReportsAdminViewModel> self,
                                                        std::shared_ptr<BugReportService> service,
                                                        BugReport report, Action action,
                                                        QPointer<ScaffoldMessenger> messenger,
                                                        QString failedText)
{
    // Neither action returns a value, so this flag records success; it is set only once the
    // awaited task has ended without throwing.
    bool done = false;
    try {
        QCoro::Task<void> running =
            action == Action::resolve ? service->resolve(report) : service->deleteReport(report);
        co_await std::move(running);
        done = true;
    } catch (...) {
    }
    // After a failure the list is left alone and actionFinished is emitted here. After a success
    // the signal comes from the load that reload starts, once the new list is in or that read has
    // failed.
    if (!done) {
        showOn(messenger, failedText);
        if (self) {
            emit self->actionFinished();
        }
        co_return;
    }
    if (self) {
        self->reload();
    }
}
