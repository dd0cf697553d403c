// CloudSyncService: the one object through which the program talks to the
// backend's tables. It pushes every local write of a synced row (one push
// operation per table), keeps what could not be sent in the local queue
// tables and sends it again, deletes cloud rows, and holds the backend
// sign-in of the user who is signed in to the program.
//
// The class is implemented in several files that share this header:
//   cloud_sync_service.cpp            creation and the shared helpers
//   cloud_sync_service_auth.cpp       backend sign-in
//   cloud_sync_service_push.cpp       push path, push queue, quick retry
//   cloud_sync_service_push_ops.cpp   the push operation of every table
//   cloud_sync_service_deletions.cpp  cloud deletes and the deletion queue
//   cloud_sync_service_pull.cpp       full sync, table pulls, company rows,
//                                     operator settings and release list
//
// Lifetime: one per process, owned by cloudSyncServiceProvider, created only
// through create() so that it is always held by a shared_ptr. Every coroutine
// that can be started from outside (push, queue pass, deletion, timer) first
// takes a shared_ptr to the service, so the service, its backend client and
// its database outlive every suspension of work they started.
//
// Everything runs on the UI thread's event loop; the busy flags and the
// in-flight table are plain members. No push, queue pass or deletion raises
// for a network or server failure: those are logged and queued. A database
// failure travels through the returned task.
#pragma once

#include "core/cloud/async_completion.h"
#include "core/cloud/backend_client.h"
#include "core/cloud/changed_columns.h"
#include "core/database/tables/database_tables.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <array>
#include <exception>
#include <memory>
#include <optional>

class AppDatabase;
class ClockTimer;
class SupabaseStorageService;

// The result of every backend sign-in check; compared by identity only.
enum class CloudSessionState {
    // The backend holds a valid authenticated session for the credentials.
    active,
    // No credentials, no answer, or the account was not confirmed.
    unavailable,
    // The backend rejects credentials that were active earlier since sign-in.
    revoked,
};

// The result of provisioning the backend account; callers test the position
// (before rejected, rejected, after it).
enum class ProvisionOutcome { ok, rejected, rateLimited, unavailable };

class CloudSyncService : public std::enable_shared_from_this<CloudSyncService> {
    struct CreateKey {};

public:
    // The signed-in user's credentials, in memory only, from
    // startCloudSession to signOutCloud.
    struct Credentials {
        std::optional<QString> companyCode; // none for the operator
        QString email;
        QString password;
    };

    // Delays of the quick retry's successive runs, in seconds; the last one
    // repeats while work is waiting.
    static constexpr std::array<int, 5> kQuickRetryDelaysSecs{3, 5, 10, 20, 30};
    // A queued deletion is attempted at most this many times.
    static constexpr int kMaxDeletionAttempts = 10;
    // A queued push that the backend refuses for good is sent at most this
    // many times, then set aside: it stays in pending_pushes with this
    // retry_count and no pass sends it again. An unreadable payload is set
    // aside at once.
    static constexpr int kMaxPushRefusals = kMaxDeletionAttempts;

    // database: the local database the push path writes its queue rows to;
    // it must be the one the file queue holds. fileQueue may be null where no
    // file queue is needed.
    static std::shared_ptr<CloudSyncService>
    create(std::shared_ptr<BackendClient> client, std::shared_ptr<AppDatabase> database,
           std::shared_ptr<SupabaseStorageService> fileQueue = nullptr);
    CloudSyncService(CreateKey, std::shared_ptr<BackendClient> client, std::shared_ptr<AppDatabase> database,
                     std::shared_ptr<SupabaseStorageService> fileQueue);
    ~CloudSyncService();
    CloudSyncService(const CloudSyncService &) = delete;
    CloudSyncService &operator=(const CloudSyncService &) = delete;

    BackendClient &backendClient() const { return *_client; }
    const std::shared_ptr<AppDatabase> &database() const { return _database; }
    // The file queue of the downloads that the pulls queue; null where the
    // service was created without one.
    const std::shared_ptr<SupabaseStorageService> &fileQueue() const { return _fileQueue; }

    // Runs a push without waiting for it, as repositories do after a local
    // write: its failure (only a database failure can reach here) is logged
    // through the uncaught-error hook, never thrown into the caller.
    static void pushWithoutWaiting(QCoro::Task<bool> push);

    // ---- backend sign-in (cloud_sync_service_auth.cpp)

    // Holds the user's credentials after the program's sign-in (companyCode
    // none for the operator) and checks the backend sign-in for them. A
    // different user's sign-in first ends the backend sign-in of the last one.
    QCoro::Task<CloudSessionState> startCloudSession(std::optional<QString> companyCode, QString email,
                                                     QString password);
    // Checks (and where needed establishes) the backend sign-in of the held
    // credentials. Callers that ask while a check runs share that check and
    // its result. The quick retry runs its queue passes only on active.
    QCoro::Task<CloudSessionState> ensureCloudSession();
    // Asks the backend function "provision-user" to create or update the
    // backend account of these credentials, then signs in to the backend's
    // authentication with the account it names. Never fails for network or
    // server reasons: those give rejected, rateLimited or unavailable.
    QCoro::Task<ProvisionOutcome> provisionSupabaseAuthAccount(std::optional<QString> companyCode,
                                                               QString email, QString password);
    // After the user changed the own password: signs in to the backend with
    // the new one and, when that worked, holds it instead of the old one.
    QCoro::Task<bool> refreshSessionAfterPasswordChange(QString newPassword);
    // Whether the backend sign-in of the held credentials is active now.
    QCoro::Task<bool> canReachCloudAsCurrentUser();
    // Forgets the credentials and the backend sign-in and stops the quick
    // retry; never fails.
    QCoro::Task<void> signOutCloud();

    // ---- push operations (cloud_sync_service_push_ops.cpp)
    //
    // Each takes the row a repository has just written and re-read, builds
    // its cloud row map (cloud_row_maps.h) and hands it to _upsert: true when
    // the row reached the cloud now, false when it waits in the queue.
    //
    // The rows that more than one role writes also take the columns an update
    // changed (changedColumnsOf the update's companion; none, the default,
    // for the whole row, as an insert pushes it): the push then sends
    // only those, so it never puts back a value another role changed since
    // this device last pulled the row. The queue merges them into what waits
    // for the row, so an insert still queued goes out whole with the newer
    // values. An update map changes the cloud row in place; when the cloud
    // does not hold the row yet (a station seeded here, which reaches the
    // cloud with its first change), the stored row is sent whole.

    QCoro::Task<bool> pushClient(Client client, bool includePassword = true, ChangedColumns changed = {});
    QCoro::Task<bool> pushTechnician(Technician technician, bool includePassword = true,
                                     ChangedColumns changed = {});
    QCoro::Task<bool> pushLicense(CompanyLicense company, bool includePassword = true,
                                  ChangedColumns changed = {});
    QCoro::Task<bool> pushSuperAdminSetting(SuperAdminSetting setting);
    QCoro::Task<bool> pushCompanyHoliday(CompanyHoliday holiday);
    QCoro::Task<bool> pushLarvicideCampaign(LarvicideCampaign campaign);
    QCoro::Task<bool> pushAdulticideCampaign(AdulticideCampaign campaign);
    QCoro::Task<bool> pushTicket(Ticket ticket, ChangedColumns changed = {});
    QCoro::Task<bool> pushTicketMessage(TicketMessage message, QString companyCode);
    QCoro::Task<bool> pushClientDocument(ClientDocument document, ChangedColumns changed = {});
    QCoro::Task<bool> pushIntervention(Intervention intervention, ChangedColumns changed = {});
    QCoro::Task<bool> pushInterventionActivity(InterventionActivity activity, ChangedColumns changed = {});
    QCoro::Task<bool> pushCompanyVehicle(CompanyVehicle vehicle);
    QCoro::Task<bool> pushAppRelease(AppRelease release);
    QCoro::Task<bool> pushTechnicianAttendance(TechnicianAttendance shift);
    QCoro::Task<bool> pushWarehouseMovement(WarehouseMovement movement);
    QCoro::Task<bool> pushWarehouseStockItem(WarehouseStockItem item);
    QCoro::Task<bool> pushArticle(ArticleCatalogItem article);
    QCoro::Task<bool> pushClientContractStation(ClientContractStation station);
    QCoro::Task<bool> pushCompanyBrandingSetting(CompanyBrandingSetting branding);
    QCoro::Task<bool> pushCompanyAttendanceSetting(CompanyAttendanceSetting setting);
    QCoro::Task<bool> pushCompanyPayrollSetting(CompanyPayrollSetting setting);
    QCoro::Task<bool> pushInterventionCustomActivity(InterventionCustomActivity activity,
                                                     ChangedColumns changed = {});
    QCoro::Task<bool> pushTechnicianExpense(TechnicianExpense expense);
    QCoro::Task<bool> pushLarvicidePoint(LarvicidePoint point, QString companyCode);
    QCoro::Task<bool> pushMaterialSafetySheet(CompanyMaterialSafetySheet sheet);
    QCoro::Task<bool> pushArticleCategory(ArticleCategoryRow category);
    QCoro::Task<bool> pushCompanyCertification(CompanyCertification certification);
    QCoro::Task<bool> pushCustomActivityType(CustomActivityType type);
    QCoro::Task<bool> pushInterventionStation(InterventionStation station, QString companyCode,
                                              ChangedColumns changed = {});

    // ---- push queue (cloud_sync_service_push.cpp)

    // One pass over the pending_pushes rows not set aside, in id order. A
    // row is removed only when the payload that was sent is still the queued
    // one. A row refused for good stays (retry_count + 1, set aside at
    // kMaxPushRefusals) and the pass goes on; a refusal that may pass (401,
    // 408, 429, 5xx) counts nothing and the pass goes on; a network failure
    // counts nothing and ends the pass; a payload that is no JSON object is
    // set aside. A second call while a pass runs returns at once.
    QCoro::Task<void> processPushQueue(std::shared_ptr<AppDatabase> database);

    // ---- deletions (cloud_sync_service_deletions.cpp)

    // Deletes the cloud row (by id and company code) after the local row is
    // gone. The deletion is queued before it is sent and the queued pushes of
    // the same row are dropped, so neither a crash nor a later push pass can
    // bring the row back. Completes when the cloud delete succeeded or the
    // deletion waits in the queue; never fails for network or server reasons.
    QCoro::Task<void> deleteAndSync(std::shared_ptr<AppDatabase> database, QString companyCode, qint64 id,
                                    QString table);
    // One delete request: true when the backend accepted it (also when no row
    // matched).
    QCoro::Task<bool> pushDeletion(QString companyCode, qint64 id, QString table);
    // One pass over the queued deletions with fewer than 10 attempts. Only a
    // refusal by the server counts as an attempt; a deletion is marked failed
    // at the tenth. A second call while a pass runs returns at once.
    QCoro::Task<void> processDeletionQueue(std::shared_ptr<AppDatabase> database);

    // ---- pulls (cloud_sync_service_pull.cpp)
    //
    // Each runs to its end: a table that fails is logged and the next one
    // follows; only a failure of the opening push-queue pass reaches the
    // caller of the two syncs.

    // Rows per request of a paged select.
    static constexpr int kPullPageSize = 1000;
    // Intervention ids per request of the intervention children.
    static constexpr int kPullChunkSize = 150;

    // Sends the push queue, then pulls the company's 28 tables in order,
    // then the release list; inside the tenant write guard's sync scope.
    QCoro::Task<void> fullInitialSync(std::shared_ptr<AppDatabase> database, QString companyCode);
    // Pulls the company row again (after a deletion request, its
    // cancellation, or a change of sample data); inside the sync scope.
    QCoro::Task<void> refreshLicense(std::shared_ptr<AppDatabase> database, QString companyCode);
    // The operator's sync: the push queue, every company row (read in pages
    // until the list is complete; a local row the list lacks is removed
    // unless a queued push or deletion holds it), the release list; inside
    // the sync scope.
    QCoro::Task<void> syncCompaniesFromCloud(std::shared_ptr<AppDatabase> database);
    // The operator's password hash from the cloud settings row; inside the
    // sync scope.
    QCoro::Task<void> pullSuperAdminSettings(std::shared_ptr<AppDatabase> database);
    // The installer release list; relies on the caller's sync scope.
    QCoro::Task<void> pullAppReleases(std::shared_ptr<AppDatabase> database);

private:
    // One run of pulls for one database and company: the table pulls and the
    // machinery they share (cloud_sync_service_pull.cpp).
    class TablePulls;
    friend class TablePulls;

    // The outcome of one upsert or delete attempt.
    enum class UpsertOutcome {
        sent,         // the backend accepted it
        rejected,     // the backend answered with a database or REST error
        networkError, // anything else: no server answer
        // Push only: the backend refused it for now (expired sign-in,
        // time-out, rate limit, server failure); asking again may succeed.
        refusedForNow,
        // Push only: the queued payload is no JSON object; nothing was sent.
        unreadable,
        // Push only: an update map found no cloud row to change.
        absent,
    };

    // ---- backend sign-in

    // "<COMPANY CODE>|<e-mail>", trimmed; the operator's key starts with the bar.
    static QString _sessionKeyFor(const std::optional<QString> &companyCode, const QString &email);
    // The check behind ensureCloudSession, on the credentials held when it starts.
    QCoro::Task<CloudSessionState> _ensureCloudSession();
    // Runs one shared check to its end and hands its result to every waiter.
    struct EnsureCheck;
    QCoro::Task<void> _runEnsureCheck(std::shared_ptr<EnsureCheck> check);
    // Whether the backend still accepts the current session: none when it
    // could not be asked.
    QCoro::Task<std::optional<bool>> _isCurrentSessionValid();

    // ---- push path

    // Queues the row map (merged into the queued payload of the same row),
    // then sends the row's queued payload. True when it reached the cloud.
    QCoro::Task<bool> _upsert(QString table, QJsonObject rowMap,
                              std::optional<QString> onConflict = std::nullopt);
    // One upsert attempt with its log lines; no queue work.
    QCoro::Task<UpsertOutcome> _trySendUpsert(QString table, QJsonObject rowMap,
                                              std::optional<QString> onConflict);
    // Sends the map of an update as a change of the cloud row: false when
    // the cloud holds no such row (or none this user may change).
    QCoro::Task<bool> _sendUpdateMap(QString table, QJsonObject rowMap, std::optional<QString> onConflict);
    // Writes the map into the row's pending_pushes entry, merged over what
    // was queued before (new values win, older keys stay).
    static QCoro::Task<void> _enqueuePush(std::shared_ptr<AppDatabase> database, QString table,
                                          qint64 recordId, QJsonObject rowMap,
                                          std::optional<QString> onConflict);
    // Sends what is queued for one row, one send per row at a time, until
    // the sent payload is the queued one (which is then removed). sent also
    // when nothing is queued any more for the row.
    QCoro::Task<UpsertOutcome> _sendQueuedRow(std::shared_ptr<AppDatabase> database, QString table,
                                              qint64 recordId);
    QCoro::Task<UpsertOutcome> _sendQueuedRowNow(std::shared_ptr<AppDatabase> database, QString table,
                                                 qint64 recordId);
    // The whole row map of the stored row, for an update map whose row the
    // cloud does not hold; none when the row is gone here too or its table
    // takes no update maps.
    static QCoro::Task<std::optional<QJsonObject>> _storedWholeRow(std::shared_ptr<AppDatabase> database,
                                                                   QString table, qint64 recordId);
    // Waits until no send of the row is in flight.
    QCoro::Task<void> _waitForRowSend(QString rowKey);
    static QString _rowKey(const QString &table, qint64 recordId);

    // ---- quick retry

    void _scheduleQuickRetry();
    QCoro::Task<void> _runQuickRetry();
    // Whether a push not set aside, or a deletion with attempts left, waits
    // in the queues.
    static QCoro::Task<bool> _hasQueuedWork(std::shared_ptr<AppDatabase> database);
    // Marks a queued push as set aside, with its line in the log.
    static QCoro::Task<void> _setPushAside(std::shared_ptr<AppDatabase> database, PendingPush row,
                                           QString reason);

    // ---- deletions

    QCoro::Task<UpsertOutcome> _tryDelete(QString companyCode, qint64 id, QString table);

    // ---- fields, in the order of the service's data model

    std::shared_ptr<BackendClient> _client;
    std::shared_ptr<SupabaseStorageService> _fileQueue;
    // The database of the push path's queue rows (the file queue's database).
    std::shared_ptr<AppDatabase> _database;
    bool _deletionQueueBusy = false;
    // Key of the established backend sign-in: "<COMPANY>|<email>".
    std::optional<QString> _sessionKey;
    std::optional<Credentials> _credentials;
    // The last provisioning the backend rejected, as a SHA-256 digest of
    // "<session key>|<password>": enough to recognise the same attempt
    // without keeping a refused password in memory after sign-out.
    std::optional<QByteArray> _lastRejectedAttempt;
    bool _wasActiveSinceSignIn = false;
    // The sign-in check that is running, shared by every caller that asks
    // meanwhile.
    struct EnsureCheck {
        AsyncCompletion done;
        CloudSessionState state = CloudSessionState::unavailable;
        std::exception_ptr error;
    };
    std::shared_ptr<EnsureCheck> _ensureInFlight;
    std::unique_ptr<ClockTimer> _quickRetryTimer;
    int _quickRetryAttempt = 0;
    bool _pushQueueBusy = false;
    // Counts signOutCloud calls: a provisioning that a sign-out overtook
    // does not leave a backend session behind.
    quint64 _signOutCount = 0;

    // Rows whose upsert is in flight ("<table>/<id>"), each with the
    // completion its waiters resume on. Keeps one send per row at a time, so
    // an older payload can never land after a newer one.
    QHash<QString, std::shared_ptr<AsyncCompletion>> _rowSendsInFlight;
};
