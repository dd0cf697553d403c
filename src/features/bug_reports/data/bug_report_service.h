// Problem reports in the cloud. The sender's side: the note with a header
// and the device's diagnostic log goes to the file store (bucket
// "bug-reports") as one UTF-8 text file, and the report becomes a row of the
// cloud table "bug_reports". The operator's side: the list of reports, the
// log of one, resolving (the log goes, the note stays) and deleting. All are
// direct backend calls, outside the sync; nothing is queued or retried.
#pragma once

#include "core/session/app_session.h"
#include "features/bug_reports/domain/bug_report.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

class BackendClient;
class CloudFiles;
class DebugLog;

class BugReportService {
public:
    static inline const QString kBucket = QStringLiteral("bug-reports");
    static inline const QString kTable = QStringLiteral("bug_reports");
    static inline const QString kContentType = QStringLiteral("text/plain; charset=utf-8");
    static inline const QString kLogCategory = QStringLiteral("segnalazione");

    // Without a backend client every send answers notConnected. The log must
    // outlive the service.
    BugReportService(std::shared_ptr<BackendClient> backend, DebugLog &log);

    // Uploads the log file, then inserts the row. Never throws: no signed-in
    // backend account gives notConnected (nothing sent or logged); a failed
    // upload or insert gives failed, with a line in the diagnostic log.
    QCoro::Task<BugReportSendResult> send(QString note, AppSession session);

    // The operator's list: the kMaxListed newest rows, the open reports
    // before the resolved ones, each group newest first. A row that cannot
    // be read as a report is left out and named in the diagnostic log; a
    // failed read fails the task.
    static constexpr qint64 kMaxListed = 500;
    QCoro::Task<QList<BugReport>> list();
    // The report's log as UTF-8 text (malformed sequences replaced); empty
    // when it has no log file.
    QCoro::Task<QString> downloadLog(BugReport report);
    // Deletes the log file, then marks the row resolved (status, the time in
    // UTC) without its log path and size. A failed file deletion leaves the
    // row as it was and fails the task; a file the store no longer has
    // counts as deleted, so a resolve whose row update was lost can be
    // repeated.
    QCoro::Task<void> resolve(BugReport report);
    // Deletes the log file as resolve does, then the row.
    QCoro::Task<void> deleteReport(BugReport report);

    // A version-4 UUID from 16 secure random bytes, lower-case, 36 characters.
    static QString _uuidV4();
    // The bytes of _uuidV4 written out (bytes 6 and 8 already carry the
    // version and variant bits).
    static QString _uuidText(const QByteArray &bytes);
    // The eight header lines of the log file, the last one empty.
    static QString _header(const AppSession &session, const QString &note, const QString &platform,
                           const QDateTime &sentAt);
    // The role as the row names it: the AppRole's name, "superadmin" for the operator.
    static QString _rowRole(AppRole role);

private:
    // The backend client for an operator's operation; fails without one.
    std::shared_ptr<BackendClient> requireBackend() const;
    // Deletes the report's log file, if it has one (see resolve).
    static QCoro::Task<void> deleteLogFile(std::shared_ptr<CloudFiles> files, BugReport report);

    std::shared_ptr<BackendClient> m_backend;
    DebugLog &m_log;
    std::shared_ptr<CloudFiles> m_files;
};
