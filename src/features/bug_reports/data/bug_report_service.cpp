/*
 * Sends, lists, reads, resolves and deletes problem reports across two stores that share no
 * transaction: a log file, and a table row that points to it through log_path. The order of steps
 * takes the transaction's place: sending uploads the file before inserting the row, while
 * resolving and deleting remove the file before touching the row. The operator's operations start
 * with requireBackend and let failures reach the caller, whereas send turns them into its result.
 * Each coroutine holds the shared clients itself, so they survive a service dropped during a
 * suspension.
 */
#include "features/bug_reports/data/bug_report_service.h"

#include "build_settings.h"
#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_files.h"
#include "core/cloud/error_description.h"
#include "core/cloud/object_gone.h"
#include "core/diagnostics/debug_log.h"
#include "core/diagnostics/platform_description.h"
#include "platform/clock.h"

#include <QJsonObject>
#include <QStringList>

#include <openssl/rand.h>

#include <stdexcept>

// m_files is built from the member, not from the parameter, which has already been moved from.
// This relies on m_backend being declared before m_files, since members are initialised in
// declaration order.
BugReportService::BugReportService(std::shared_ptr<BackendClient> backend, DebugLog &log)
    : m_backend(std::move(backend)), m_log(log),
      m_files(m_backend ? CloudFiles::forBackend(m_backend) : nullptr)
{
}

QString BugReportService::_uuidText(const QByteArray &bytes)
{
    // Sixteen bytes give 32 hex digits, cut 8-4-4-4-12. Byte 6 therefore opens the third group and
    // byte 8 the fourth.
    const QByteArray hex = bytes.toHex();
    return QString::fromLatin1(hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20, 12));
}

QString BugReportService::_uuidV4()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // The array is uninitialised until RAND_bytes returns 1, so any other result has to stop here.
    // Within send this ends as a failed report.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size())) != 1) {
        throw std::runtime_error("no secure random bytes");
    }
    // Keeps the low four bits and sets the high four to 4, the version: 0xAB becomes 0x4B.
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to binary 10, the variant: 0xFF becomes 0xBF, so
    // the fourth group starts with 8, 9, a or b.
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    return _uuidText(bytes);
}

QString BugReportService::_rowRole(AppRole role)
{
    // bugReportRoleLabel compares the stored text with this exact spelling, so the two must change
    // together.
    return role == AppRole::superAdmin ? QStringLiteral("superadmin") : appRoleName(role);
}

QString BugReportService::_header(const AppSession &session, const QString &note, const QString &platform,
                                  const QDateTime &sentAt)
{
    // The empty last entry makes the joined text end in a newline, so the collected log starts on
    // a line of its own. The role and company code are filled in by a single arg call, so a "%2"
    // inside one of them is not taken for a place marker.
    return QStringList{
        QStringLiteral("=== Segnalazione Vantoro ==="),
        QStringLiteral("Versione: %1 (build %2)")
            .arg(BuildSettings::version())
            .arg(BuildSettings::buildNumber()),
        QStringLiteral("Dispositivo: %1").arg(platform),
        QStringLiteral("Ruolo: %1 \u00B7 Ditta: %2").arg(appRoleName(session.role), session.companyCode),
        QStringLiteral("Inviata: %1").arg(sentAt.toLocalTime().toString(Qt::ISODateWithMs)),
        QStringLiteral("Nota: %1").arg(DebugLog::redact(note)),
        QStringLiteral("=== Registro tecnico (dal pi\u00F9 vecchio al pi\u00F9 recente) ==="),
        QString(),
    }
        .join(QLatin1Char('\n'));
}

QCoro::Task<BugReportSendResult> BugReportService::send(QString note, AppSession session)
{
    if (!m_backend || !m_backend->currentSession()) {
        co_return BugReportSendResult::notConnected;
    }
    // What the task needs after a suspension is held here, not through the
    // service, which its owner may drop meanwhile.
    const std::shared_ptr<BackendClient> backend = m_backend;
    const std::shared_ptr<CloudFiles> files = m_files;
    DebugLog &log = m_log;
    // The block starts before the id is made, so a failure of the random source or of the log
    // collection also ends as failed instead of leaving the coroutine.
    try {
        const QString trimmed = note.trimmed();
        const QString id = _uuidV4();
        // The same id names the file and the row, which gives each report a path of its own under
        // its company's code.
        const QString logPath =
            session.companyCode + QStringLiteral("/bug-reports/") + id + QStringLiteral(".log");
        const QString platform = platformDescription();
        const QString header = _header(session, trimmed, platform, Clock::instance().now());
        const QString collected = co_await log.collect();
        // The size stored in the row is that of these encoded bytes, header included, not a count
        // of characters: "è" counts as two.
        const QByteArray bytes = (header + collected).toUtf8();

        // The upload must succeed before the insert; a failure here skips it, so no row is written
        // for a log that never arrived.
        co_await files->uploadBytes(kBucket, logPath, bytes, kContentType);
        const QJsonObject row{
            {"id", id},
            {"company_code", session.companyCode},
            {"role", _rowRole(session.role)},
            {"reporter", session.displayName},
            {"app_version",
             QStringLiteral("%1 (%2)").arg(BuildSettings::version()).arg(BuildSettings::buildNumber())},
            {"platform", platform},
            {"note", trimmed},
            {"log_path", logPath},
            {"log_bytes", qint64(bytes.size())},
        };
        co_await backend->from(kTable).insert(row);
        log.add(kLogCategory, QStringLiteral("inviata %1 (%2 byte)").arg(id).arg(bytes.size()));
        co_return BugReportSendResult::sent;
    } catch (...) {
        log.add(kLogCategory,
                QStringLiteral("invio non riuscito: %1").arg(errorText(std::current_exception())));
        co_return BugReportSendResult::failed;
    }
}

std::shared_ptr<BackendClient> BugReportService::requireBackend() const
{
    // Handing back the shared pointer lets callers keep the client alive across their suspensions;
    // downloadLog makes the call for the check alone.
    if (!m_backend || !m_files) {
        throw std::runtime_error("no backend client");
    }
    return m_backend;
}

QCoro::Task<QList<BugReport>> BugReportService::list()
{
    const std::shared_ptr<BackendClient> backend = requireBackend();
    DebugLog &log = m_log;
    // The descending sort goes with the limit: past kMaxListed rows it is the oldest that drop
    // out.
    QCoro::Task<SelectedRows> reading = backend->from(kTable)
                                            .select(QStringLiteral("*"))
                                            .order(QStringLiteral("created_at"), SortOrder::Descending)
                                            .limit(kMaxListed)
                                            .getRows();
    const SelectedRows selected = co_await std::move(reading);
    for (const UnreadableRow &row : selected.unreadable) {
        log.add(kLogCategory,
                QStringLiteral("riga %1 illeggibile, saltata: %2").arg(row.position).arg(row.reason));
    }
    QList<BugReport> open;
    QList<BugReport> resolved;
    for (qsizetype i = 0; i < selected.rows.size(); ++i) {
        const QJsonObject row = selected.rows.at(i).toObject();
        // The try sits inside the loop so that a bad row costs only itself. Appending in arrival
        // order keeps each group newest first: resolved A, open B, open C come out as B, C, A.
        try {
            BugReport report = BugReport::fromJson(row);
            (report.resolved ? resolved : open).append(std::move(report));
        } catch (const std::exception &e) {
            log.add(kLogCategory, QStringLiteral("riga %1 illeggibile, saltata: %2")
                                      .arg(row.value(QStringLiteral("id")).toVariant().toString(),
                                           QString::fromUtf8(e.what())));
        }
    }
    co_return open + resolved;
}

QCoro::Task<QString> BugReportService::downloadLog(BugReport report)
{
    requireBackend();
    // A resolved report has had its path cleared, so it ends here without a request to the file
    // store.
    if (!report.logPath) {
        co_return QString();
    }
    const std::shared_ptr<CloudFiles> files = m_files;
    const QByteArray bytes = co_await files->download(kBucket, *report.logPath);
    co_return QString::fromUtf8(bytes);
}

QCoro::Task<void> BugReportService::deleteLogFile(std::shared_ptr<CloudFiles> files, BugReport report)
{
    if (!report.logPath) {
        co_return;
    }
    // Only a CloudFilesException saying that the object is gone is absorbed; other exceptions pass
    // on and stop the caller before it touches the row.
    try {
        co_await files->deleteObject(kBucket, *report.logPath);
    } catch (const CloudFilesException &e) {
        if (!isObjectGone(e)) {
            throw;
        }
    }
}

QCoro::Task<void> BugReportService::resolve(BugReport report)
{
    const std::shared_ptr<BackendClient> backend = requireBackend();
    // This must finish before the update, which clears log_path: the other way round, a failed
    // deletion would leave a file that the row no longer points to.
    co_await deleteLogFile(m_files, report);
    const QJsonObject values{
        {"status", QStringLiteral("resolved")},
        {"resolved_at", Clock::instance().now().toUTC().toString(Qt::ISODateWithMs)},
        {"log_path", QJsonValue::Null},
        {"log_bytes", QJsonValue::Null},
    };
    co_await backend->from(kTable).eq(QStringLiteral("id"), report.id).update(values);
}

QCoro::Task<void> BugReportService::deleteReport(BugReport report)
{
    const std::shared_ptr<BackendClient> backend = requireBackend();
    co_await deleteLogFile(m_files, report);
    // The row goes last because it holds the path needed to repeat a failed file deletion.
    co_await backend->from(kTable).eq(QStringLiteral("id"), report.id).remove();
}
