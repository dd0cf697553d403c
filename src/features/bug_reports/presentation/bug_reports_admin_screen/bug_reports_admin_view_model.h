// The operator's triage of problem reports (BugReportsAdminScreen): the
// reports of every company read from the cloud, split into open and
// resolved with the counts of both, one tile per report of the chosen group,
// the log of a report to read, copy and save, and resolving or deleting a
// report after the screen's confirmation. Every cloud call goes through
// BugReportService; the screen needs a connection and retries nothing by
// itself (the refresh action reads again).
#pragma once

#include "core/providers/provider_container.h"
#include "features/bug_reports/domain/bug_report.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <qcoro/qcorotask.h>

class AppLocalizations;
class BugReportService;
class ScaffoldMessenger;

// The role a report names, as the tiles show it: the localised label of
// "office", "technician", "client" and "superadmin"; any other text as it
// is stored.
QString bugReportRoleLabel(const AppLocalizations &texts, const QString &role);

// The name the save dialog proposes for a report's log:
// "segnalazione-<company code>-<first 8 characters of the id>.log".
QString bugReportLogFileName(const BugReport &report);

class BugReportsAdminViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's console")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    // "loading", "failed" or "loaded".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool showResolved READ showResolved WRITE setShowResolved NOTIFY showResolvedChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY listChanged)
    Q_PROPERTY(int resolvedCount READ resolvedCount NOTIFY listChanged)
    // The selector's two labels, bugAdminOpen(n) and bugAdminResolved(n).
    Q_PROPERTY(QString openLabel READ openLabel NOTIFY listChanged)
    Q_PROPERTY(QString resolvedLabel READ resolvedLabel NOTIFY listChanged)
    // The tiles of the chosen group, in list order. Rows: id, resolved,
    // title (creation date and time), meta, device, note, hasLog, logLine
    // (its size, or bugAdminLogDeleted), resolvedOn (empty unless resolved
    // and known), canResolve.
    Q_PROPERTY(KeyedListModel *reports READ reports CONSTANT)
    // The log the dialog shows, and the report it belongs to.
    Q_PROPERTY(QString logText READ logText NOTIFY logChanged)
    Q_PROPERTY(QString logReportId READ logReportId NOTIFY logChanged)

public:
    // The container and the localizer must outlive the view model. The list
    // is read at once.
    BugReportsAdminViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~BugReportsAdminViewModel() override;

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString state() const { return m_state; }
    bool showResolved() const { return m_showResolved; }
    void setShowResolved(bool showResolved);
    int openCount() const;
    int resolvedCount() const;
    QString openLabel() const;
    QString resolvedLabel() const;
    KeyedListModel *reports() const { return m_rows; }
    QString logText() const { return m_logText; }
    QString logReportId() const { return m_logReportId; }

    // The reports as last read (open first).
    const QList<BugReport> &list() const { return m_reports; }

    // Reads the list again; a read still running is superseded.
    Q_INVOKABLE void reload();
    // Downloads the report's log: logOpened once it is there, the snack bar
    // bugAdminActionFailed when it is not.
    Q_INVOKABLE void viewLog(const QString &id);
    // The dialog's log on the clipboard, with bugAdminLogCopied.
    Q_INVOKABLE void copyLog();
    // The dialog's log as UTF-8 through the save dialog; bugAdminLogSaved
    // once written, nothing when cancelled, the error when the file could
    // not be written.
    Q_INVOKABLE void saveLog();
    // After the screen's confirmation: resolves or deletes the report, then
    // reads the list again; bugAdminActionFailed and the list unchanged when
    // the cloud refuses or cannot be reached.
    Q_INVOKABLE void resolve(const QString &id);
    Q_INVOKABLE void deleteReport(const QString &id);

signals:
    void languageChanged();
    void stateChanged();
    void showResolvedChanged();
    void listChanged();
    void logChanged();
    // The log of logReportId is ready for the dialog.
    void logOpened();
    // A resolve, delete or reload finished (tests wait for it).
    void actionFinished();

private:
    enum class Action { resolve, remove };

    std::shared_ptr<BugReportService> service() const;
    const BugReport *reportOf(const QString &id) const;
    void setState(const QString &state);
    void refreshRows();
    void runAction(const QString &id, Action action);

    static QCoro::Task<> runLoad(QPointer<BugReportsAdminViewModel> self,
                                 std::shared_ptr<BugReportService> service, quint64 generation);
    static QCoro::Task<> runViewLog(QPointer<BugReportsAdminViewModel> self,
                                    std::shared_ptr<BugReportService> service, BugReport report,
                                    QPointer<ScaffoldMessenger> messenger, QString failedText);
    static QCoro::Task<> runSave(QPointer<BugReportsAdminViewModel> self, QString fileName, QString text,
                                 QPointer<ScaffoldMessenger> messenger, Localizer *localizer);
    static QCoro::Task<> runReportAction(QPointer<BugReportsAdminViewModel> self,
                                         std::shared_ptr<BugReportService> service, BugReport report,
                                         Action action, QPointer<ScaffoldMessenger> messenger,
                                         QString failedText);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QString m_state = QStringLiteral("loading");
    bool m_showResolved = false;
    QList<BugReport> m_reports;
    quint64 m_loadGeneration = 0;
    KeyedListModel *m_rows;
    QString m_logText;
    QString m_logReportId;
    BugReport m_logReport;
};
