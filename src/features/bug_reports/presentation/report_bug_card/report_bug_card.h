// The sender's side of problem reports: ReportBugCard (on the settings page
// of every role) opens ReportBugDialog, where the user writes a note and
// sends it with the diagnostic log (BugReportService).
#pragma once

#include "core/providers/provider_container.h"
#include "core/session/app_session.h"
#include "features/bug_reports/domain/bug_report.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <qcoro/qcorotask.h>

class BugReportService;

class ReportBugDialogViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ReportBugCardViewModel")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    // The catalogue key of the error shown under the note, empty for none,
    // and its text in the current language.
    Q_PROPERTY(QString errorKey READ errorKey NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)

public:
    static constexpr int kMaxNoteLength = 4000;

    ReportBugDialogViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString note() const { return m_note; }
    // Keeps at most kMaxNoteLength characters.
    void setNote(const QString &note);
    int maxLength() const { return kMaxNoteLength; }
    bool sending() const { return m_sending; }
    QString errorKey() const { return m_errorKey; }
    QString errorText() const;

    // An empty note and no error, for a dialog that opens afresh.
    void reset();
    // Sends the trimmed note for the session; an empty one shows
    // bugReportNoteRequired. Sent: closeRequested and the snack bar
    // bugReportSent; otherwise the error in place, the note kept.
    Q_INVOKABLE void send();

signals:
    void languageChanged();
    void noteChanged();
    void sendingChanged();
    void errorChanged();
    void closeRequested();

private:
    void setSending(bool sending);
    void setError(const QString &key);
    static QCoro::Task<> runSend(QPointer<ReportBugDialogViewModel> dialog,
                                 std::shared_ptr<BugReportService> service, QString note, AppSession session,
                                 QString sentText);
    void finish(BugReportSendResult result, const QString &sentText);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QString m_note;
    bool m_sending = false;
    QString m_errorKey;
};

class ReportBugCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page that shows the card")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(ReportBugDialogViewModel *dialog READ dialog CONSTANT)

public:
    ReportBugCardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    ReportBugDialogViewModel *dialog() const { return m_dialog; }

    // Prepares the dialog for a new report; the card opens it after.
    Q_INVOKABLE void openDialog();

signals:
    void languageChanged();

private:
    Localizer &m_localizer;
    ReportBugDialogViewModel *m_dialog;
};
