/*
 * A note is cut to length when set, trimmed when sent and handed to the service in a detached
 * coroutine, whose result comes back through finish(). The sending flag is the gate: while it is
 * set, a second send() and a reset() do nothing. Errors are kept as catalogue keys and become text
 * only when read. The card owns one dialog model and clears it before each opening.
 */
#include "features/bug_reports/presentation/report_bug_card/report_bug_card.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/bug_reports/presentation/providers/bug_report_service_provider.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

ReportBugDialogViewModel::ReportBugDialogViewModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &ReportBugDialogViewModel::languageChanged);
    // The key stays the same when the language changes, so this signal is what makes bindings read
    // errorText again.
    connect(&m_localizer, &Localizer::languageChanged, this, &ReportBugDialogViewModel::errorChanged);
}

void ReportBugDialogViewModel::setNote(const QString &note)
{
    const QString kept = note.left(kMaxNoteLength);
    if (kept != m_note) {
        m_note = kept;
    }
    // Also when the text was cut: the field shows what is kept.
    emit noteChanged();
}

QString ReportBugDialogViewModel::errorText() const
{
    if (m_errorKey.isEmpty()) {
        return {};
    }
    // The key is also the name of a property of the texts object.
    return m_localizer.tr()->property(m_errorKey.toUtf8().constData()).toString();
}

void ReportBugDialogViewModel::setSending(bool sending)
{
    if (sending != m_sending) {
        m_sending = sending;
        emit sendingChanged();
    }
}

void ReportBugDialogViewModel::setError(const QString &key)
{
    if (key != m_errorKey) {
        m_errorKey = key;
        emit errorChanged();
    }
}

void ReportBugDialogViewModel::reset()
{
    // A report under way keeps its note, so it is still there if the sending fails.
    if (m_sending) {
        return;
    }
    setNote(QString());
    setError(QString());
}

void ReportBugDialogViewModel::send()
{
    if (m_sending) {
        return;
    }
    const QString note = m_note.trimmed();
    if (note.isEmpty()) {
        setError(QStringLiteral("bugReportNoteRequired"));
        return;
    }
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    if (!session) {
        return;
    }
    // Set before the coroutine starts: it runs at once up to its first suspension, and a result
    // that is ready by then would have its finish() undone by a later call here.
    setSending(true);
    setError(QString());
    UncaughtErrors::runDetached(runSend(this, m_container.read(bugReportServiceProvider), note, *session,
                                        m_localizer.catalogue().bugReportSent()));
}

// Static, with its arguments by value, because the dialog may be destroyed while the service
// works; the pointer is then null and the result is dropped.
QCoro::Task<> ReportBugDialogViewModel::runSend(QPointer<ReportBugDialogViewModel> dialog,
                                                std::shared_ptr<BugReportService> service, QString note,
                                                AppSession session, QString sentText)
{
    QCoro::Task<BugReportSendResult> sending = service->send(note, session);
    const BugReportSendResult result = co_await std::move(sending);
    if (dialog) {
        dialog->finish(result, sentText);
    }
}

void ReportBugDialogViewModel::finish(BugReportSendResult result, const QString &sentText)
{
    // Cleared first, so that a handler of closeRequested can already call reset().
    setSending(false);
    switch (result) {
    case BugReportSendResult::sent:
        emit closeRequested();
        showAppSnackBar(sentText);
        break;
    case BugReportSendResult::notConnected:
        setError(QStringLiteral("bugReportNotConnected"));
        break;
    case BugReportSendResult::failed:
        setError(QStringLiteral("bugReportFailed"));
        break;
    }
}

ReportBugCardViewModel::ReportBugCardViewModel(ProviderContainer &container, Localizer &localizer,
                                               QObject *parent)
    : QObject(parent), m_localizer(localizer),
      m_dialog(new ReportBugDialogViewModel(container, localizer, this))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &ReportBugCardViewModel::languageChanged);
}

void ReportBugCardViewModel::openDialog()
{
    m_dialog->reset();
}
