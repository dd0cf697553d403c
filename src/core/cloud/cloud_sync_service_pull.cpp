// Pull half of CloudSyncService: the full sync of one company (push queue,
// then the 28 company tables in a fixed order, then the release list), the
// company-row refresh, the operator's companies sync and settings pull.
//
// Every table pull has the same shape: select the rows (paged by 1000,
// ordered by id descending; the intervention children by 150 intervention
// ids at a time), print the count line, read the table's skip set (ids with
// a queued push or deletion: the local row wins until the queue entry is
// gone), then write each remaining row by insert-or-update on its id, in
// the order received. Each page is mapped and compared with the local rows
// while the next page is on its way; nothing is written before every page
// has arrived, so a network failure leaves the table as it was. The changed
// rows go to the database up to 1000 in one transaction, and a row that
// already holds the cloud's values is not written at all, so a sync of an
// unchanged company wakes no watch stream.
//
// A row that does not fit its table (cloud_row_readers.h), or that a rule of
// the local table refuses, is passed over and logged with its table and id;
// the rest of the table still syncs. Pulls never delete local rows, except
// the company row's copies under another id.
//
// Not here: the row mappings (cloud_row_readers.cpp), the push queue, and
// the transfer of the files that pulled rows refer to.
#include "core/cloud/cloud_sync_service.h"

#include "core/cloud/cloud_row_readers.h"
#include "core/cloud/cloud_sync_log.h"
#include "core/cloud/pulled_file_downloads.h"
#include "core/database/app_database.h"
#include "core/database/seed/seed_data.h"
#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/geo_path_codec.h"

#include <QJsonArray>
#include <QSet>

#include <sqlite3.h>

namespace {

using CloudSyncLog::print;

QString unreachedLine(const QString &label)
{
    return QStringLiteral("[CloudSync] ✗ PULL \"%1\" FALLITO PRIMA DI RAGGIUNGERE IL SERVER (probabile Firewall di "
                          "Windows o assenza di rete/DNS).")
        .arg(label);
}

QString idText(const QJsonValue &row)
{
    const QJsonValue id = row.toObject().value(QLatin1String("id"));
    if (id.isUndefined()) {
        return QStringLiteral("?");
    }
    return id.isDouble() ? QString::number(id.toInteger()) : id.toVariant().toString();
}

void printPassedOver(const QString &table, const QString &id, const QString &reason)
{
    print(QStringLiteral("[CloudSync] ✗ PULL \"%1\": riga id=%2 scartata, le altre righe proseguono: %3")
              .arg(table, id, reason));
}

// Whether writing the companion would leave the stored row as it is: every
// column it carries already holds that value (compared in stored form).
template <typename Companion, typename Row> bool holdsSameValues(const Companion &companion, const Row &stored)
{
    const SqlColumns storedColumns = stored.toColumns(false);
    for (const auto &[name, value] : companion.toColumns()) {
        const SqlValue *current = storedColumns.find(name);
        if (!current || *current != value) {
            return false;
        }
    }
    return true;
}

// The map of a table whose rows are written as they come.
template <typename Companion, typename Row> auto plain(Companion (*read)(const CloudRow &))
{
    return [read](const CloudRow &row, const Row *) { return std::optional<Companion>(read(row)); };
}

int pathPointCount(const std::optional<QString> &path)
{
    if (!path || path->isEmpty()) {
        return 0;
    }
    try {
        return static_cast<int>(decodeGeoPath(*path).size());
    } catch (const std::exception &) {
        return 0;
    }
}

// A campaign whose local status is tracking may be the one this device is
// recording: its status, path and length stay as they are here until the
// recording device has pushed them, unless the cloud is ahead of this device
// (the campaign was completed, or the cloud's path is longer than the local
// one, as on every device that only follows the recording).
void keepLocalRecording(AdulticideCampaignsCompanion &campaign, const AdulticideCampaign &local)
{
    if (local.trackingStatus != CampaignTrackingStatus::tracking) {
        return;
    }
    const bool completedElsewhere = campaign.trackingStatus.isPresent() &&
                                    campaign.trackingStatus.value() == CampaignTrackingStatus::completed;
    const bool cloudPathLonger = campaign.technicianPathJson.isPresent() &&
                                 pathPointCount(campaign.technicianPathJson.value()) >
                                     pathPointCount(local.technicianPathJson);
    if (completedElsewhere || cloudPathLonger) {
        return;
    }
    campaign.trackingStatus = {};
    campaign.technicianPathJson = {};
    campaign.lengthMeters = {};
}

} // namespace

// One run of pulls against one database for one company code (empty for the
// operator's pulls, which are not filtered by company). Lives in the frame
// of the public operation that created it, which awaits every pull it
// starts; it holds the service, so the backend client outlives the run.
class CloudSyncService::TablePulls {
public:
    TablePulls(std::shared_ptr<CloudSyncService> service, std::shared_ptr<AppDatabase> database,
               QString companyCode)
        : _service(std::move(service)), _client(*_service->_client), _database(std::move(database)),
          _companyCode(std::move(companyCode))
    {
    }

    // Prints the start of the pull, awaits body, and prints its end: done,
    // refused by the server (with the server's code, message, details and
    // hint), or failed before reaching it. Never fails.
    static QCoro::Task<void> _guardedPull(QString label, std::function<QCoro::Task<void>()> body);

    QCoro::Task<void> _fullInitialSync();
    QCoro::Task<void> _syncCompaniesFromCloud();
    // Every company row, unfiltered (the operator sees them all).
    QCoro::Task<void> _pullAllCompanies();
    QCoro::Task<void> _pullLicense();
    QCoro::Task<void> _pullSuperAdminSettings();
    QCoro::Task<void> _pullAppReleases();

    // ---- the table pulls, in the order of the full sync
    QCoro::Task<void> _pullClients();
    QCoro::Task<void> _pullClientContractStations();
    QCoro::Task<void> _pullTechnicians();
    QCoro::Task<void> _pullTechnicianAttendances();
    QCoro::Task<void> _pullTechnicianExpenses();
    QCoro::Task<void> _pullInterventions();
    QCoro::Task<void> _pullInterventionActivities();
    QCoro::Task<void> _pullCustomActivityTypes();
    QCoro::Task<void> _pullInterventionCustomActivities();
    QCoro::Task<void> _pullInterventionStations();
    QCoro::Task<void> _pullWarehouseStockItems();
    QCoro::Task<void> _pullWarehouseMovements();
    QCoro::Task<void> _pullTickets();
    QCoro::Task<void> _pullTicketMessages();
    QCoro::Task<void> _pullAdulticideCampaigns();
    QCoro::Task<void> _pullLarvicideCampaigns();
    QCoro::Task<void> _pullLarvicidePoints();
    QCoro::Task<void> _pullArticleCategories();
    QCoro::Task<void> _pullArticles();
    QCoro::Task<void> _pullClientDocuments();
    QCoro::Task<void> _pullMaterialSafetySheets();
    QCoro::Task<void> _pullCompanyBranding();
    QCoro::Task<void> _pullCompanyAttendanceSettings();
    QCoro::Task<void> _pullCompanyCertifications();
    QCoro::Task<void> _pullCompanyVehicles();
    QCoro::Task<void> _pullCompanyPayrollSettings();
    QCoro::Task<void> _pullCompanyHolidays();

    struct Step {
        const char *table;
        QCoro::Task<void> (TablePulls::*pull)();
    };
    // The company tables after the company row, in pull order: a pull that
    // reads local rows of another table comes after that table's pull.
    static constexpr std::array<Step, 27> kTableSteps{{
        {"clients", &TablePulls::_pullClients},
        {"client_contract_stations", &TablePulls::_pullClientContractStations},
        {"technicians", &TablePulls::_pullTechnicians},
        {"technician_attendances", &TablePulls::_pullTechnicianAttendances},
        {"technician_expenses", &TablePulls::_pullTechnicianExpenses},
        {"interventions", &TablePulls::_pullInterventions},
        {"intervention_activities", &TablePulls::_pullInterventionActivities},
        {"custom_activity_types", &TablePulls::_pullCustomActivityTypes},
        {"intervention_custom_activities", &TablePulls::_pullInterventionCustomActivities},
        {"intervention_stations", &TablePulls::_pullInterventionStations},
        {"warehouse_stock_items", &TablePulls::_pullWarehouseStockItems},
        {"warehouse_movements", &TablePulls::_pullWarehouseMovements},
        {"tickets", &TablePulls::_pullTickets},
        {"ticket_messages", &TablePulls::_pullTicketMessages},
        {"adulticide_campaigns", &TablePulls::_pullAdulticideCampaigns},
        {"larvicide_campaigns", &TablePulls::_pullLarvicideCampaigns},
        {"larvicide_points", &TablePulls::_pullLarvicidePoints},
        {"article_categories", &TablePulls::_pullArticleCategories},
        {"article_catalog_items", &TablePulls::_pullArticles},
        {"client_documents", &TablePulls::_pullClientDocuments},
        {"company_material_safety_sheets", &TablePulls::_pullMaterialSafetySheets},
        {"company_branding_settings", &TablePulls::_pullCompanyBranding},
        {"company_attendance_settings", &TablePulls::_pullCompanyAttendanceSettings},
        {"company_certifications", &TablePulls::_pullCompanyCertifications},
        {"company_vehicles", &TablePulls::_pullCompanyVehicles},
        {"company_payroll_settings", &TablePulls::_pullCompanyPayrollSettings},
        {"company_holidays", &TablePulls::_pullCompanyHolidays},
    }};

private:
    // A pulled row that was mapped (written, or already stored as it is),
    // with the local row of its id as it was before the write.
    template <typename Row> struct Pulled {
        CloudRow wire;
        std::optional<Row> before;
    };

    // A table's pulled rows between their arrival and their writes: each
    // mapped to its companion and compared with the local row of its id.
    template <typename Table> struct Incoming {
        struct Entry {
            qint64 id;
            CloudRow wire;
            std::optional<typename Table::Row> before;
            // None when the local row already holds these values.
            std::optional<typename Table::Companion> change;
        };
        QList<Entry> entries;
        // Rows received, before any was passed over.
        qsizetype received = 0;
    };
    // What a select does with each page as it arrives.
    using PageHandler = std::function<QCoro::Task<void>(QJsonArray)>;

    // Every row of the table with the sync's company code, in pages.
    QCoro::Task<void> _selectAllForCompany(QString table, PageHandler onPage);
    // Every row of the table whose intervention_id is one of the ids, in
    // chunks of ids, each chunk paged.
    QCoro::Task<void> _selectAllForInterventions(QString table, QList<qint64> interventionIds, PageHandler onPage);
    // Pages of 1000 rows ordered by id descending, for each filter in turn
    // (one per chunk). The next page is asked for before onPage handles the
    // one that arrived, so the network and the handling overlap.
    QCoro::Task<void> _selectPages(QString table, QString filterColumn, QList<QJsonValue> filters, bool in,
                                   PageHandler onPage);
    // Ids of the table with a queued push or a queued deletion (whatever its
    // status or attempts).
    QCoro::Task<QSet<qint64>> _locallyPendingIds(QString table);
    // Gives the company's local settings row the cloud's id, so that the
    // write that follows updates it instead of adding a second row.
    template <typename Table> QCoro::Task<void> _alignSingletonLocalId(Table table, qint64 id);
    // Stores one company row: removes local rows of its company code under
    // another id, then writes it.
    QCoro::Task<void> _upsertLicenseRow(CloudRow row);
    static QCoro::Task<void> _storeLicense(DatabaseOps &tx, CompanyLicensesTable licenses,
                                           CompanyLicensesCompanion companion, bool removeOthers, bool write);

    // What the download steps of the pulls work with; none where the service
    // has no file queue (then pulls queue no downloads).
    std::optional<PullDownloadContext> _downloads() const;
    // Runs the table's download step for each pulled row, after the writes,
    // except rows whose local row already showed its files before the pull
    // (servedLocally), which the step would pass over anyway.
    // (Defined here: GCC 12 matches no out-of-class definition of it.)
    template <typename Row, typename Step, typename Served>
    QCoro::Task<void> _downloadMissingFiles(const QList<Pulled<Row>> &pulled, Step step, Served servedLocally)
    {
        const std::optional<PullDownloadContext> context = _downloads();
        if (!context) {
            co_return;
        }
        for (const Pulled<Row> &row : pulled) {
            if (!row.before || !servedLocally(*row.before)) {
                co_await step(*context, row.wire.json());
            }
        }
    }

    // Ids of the local interventions of the company.
    QCoro::Task<QList<qint64>> _localInterventionIds();
    // Those of ids that name a row of the table locally.
    QCoro::Task<QSet<qint64>> _existingIds(QString table, QSet<qint64> ids);

    void _printCount(const QString &table, qsizetype count, const QString &arrow = QStringLiteral("→")) const
    {
        print(QStringLiteral("[CloudSync]   \"%1\" per company_code=%2 %3 %4 riga/e.")
                  .arg(table, _companyCode, arrow)
                  .arg(count));
    }

    // The company-wide pull of one table: select, count line, skip set,
    // writes. map gives the companion of a row, or none to pass over it.
    template <typename Table, typename Map>
    QCoro::Task<QList<Pulled<typename Table::Row>>> _pullCompanyTable(Table table, Map map,
                                                                       QString arrow = QStringLiteral("→"));
    template <typename Table, typename Map>
    QCoro::Task<QList<Pulled<typename Table::Row>>> _pullInterventionChildren(Table table, Map map);
    // A company table whose rows refer to rows of a parent table:
    // map(row, parents) is given the referenced ids that exist locally.
    template <typename Table, typename Map>
    QCoro::Task<void> _pullWithParents(Table table, const char *parentColumn, QString parentTable, Map map);
    // The settings singleton of one table: one row, skip check, alignment.
    template <typename Table, typename Map>
    QCoro::Task<QList<Pulled<typename Table::Row>>> _pullSingleton(Table table, Map map);

    // Maps one page of pulled rows and compares each with its local row;
    // writes nothing. A row that does not fit is passed over and logged.
    template <typename Table, typename Map>
    QCoro::Task<void> _prepare(Table table, QJsonArray page, Map map, Incoming<Table> &incoming);
    template <typename Table, typename Map>
    QCoro::Task<void> _prepareWithParents(Table table, QJsonArray page, const char *parentColumn, QString parentTable,
                                          Map map, Incoming<Table> &incoming);
    // Writes the changed rows in order, up to 1000 in one transaction; rows
    // whose id is in skip are left alone. Gives the rows that were not
    // skipped, with the local row each had before.
    template <typename Table>
    QCoro::Task<QList<Pulled<typename Table::Row>>> _write(const Incoming<Table> &incoming, QSet<qint64> skip);
    // Changed rows in one transaction; when a rule of the local table refuses
    // one of them, they are written row by row and the refused rows are
    // passed over.
    template <typename Companion> QCoro::Task<void> _writePage(QString table, QList<Companion> changes);
    template <typename Companion>
    static QCoro::Task<void> _writeOneByOne(DatabaseOps &tx, QString table, QList<Companion> changes);

    std::shared_ptr<CloudSyncService> _service;
    BackendClient &_client;
    std::shared_ptr<AppDatabase> _database;
    QString _companyCode;
};

// ---- public operations

QCoro::Task<void> CloudSyncService::fullInitialSync(std::shared_ptr<AppDatabase> database, QString companyCode)
{
    TablePulls pulls(shared_from_this(), std::move(database), std::move(companyCode));
    co_await TenantWriteGuard::runSync([&pulls] { return pulls._fullInitialSync(); });
}

QCoro::Task<void> CloudSyncService::refreshLicense(std::shared_ptr<AppDatabase> database, QString companyCode)
{
    TablePulls pulls(shared_from_this(), std::move(database), std::move(companyCode));
    co_await TenantWriteGuard::runSync([&pulls] {
        return TablePulls::_guardedPull(QStringLiteral("company_licenses"), [&pulls] { return pulls._pullLicense(); });
    });
}

QCoro::Task<void> CloudSyncService::syncCompaniesFromCloud(std::shared_ptr<AppDatabase> database)
{
    TablePulls pulls(shared_from_this(), std::move(database), QString());
    co_await TenantWriteGuard::runSync([&pulls] { return pulls._syncCompaniesFromCloud(); });
}

QCoro::Task<void> CloudSyncService::pullSuperAdminSettings(std::shared_ptr<AppDatabase> database)
{
    TablePulls pulls(shared_from_this(), std::move(database), QString());
    co_await TenantWriteGuard::runSync([&pulls] {
        return TablePulls::_guardedPull(QStringLiteral("super_admin_settings"),
                                        [&pulls] { return pulls._pullSuperAdminSettings(); });
    });
}

QCoro::Task<void> CloudSyncService::pullAppReleases(std::shared_ptr<AppDatabase> database)
{
    TablePulls pulls(shared_from_this(), std::move(database), QString());
    co_await TablePulls::_guardedPull(QStringLiteral("app_releases"), [&pulls] { return pulls._pullAppReleases(); });
}

// ---- the runs

QCoro::Task<void> CloudSyncService::TablePulls::_fullInitialSync()
{
    // Local writes still queued reach the cloud before its rows are read.
    co_await _service->processPushQueue(_database);
    co_await _guardedPull(QStringLiteral("company_licenses"), [this] { return _pullLicense(); });
    for (const Step &step : kTableSteps) {
        co_await _guardedPull(QLatin1String(step.table), [this, step] { return (this->*step.pull)(); });
    }
    co_await _service->pullAppReleases(_database);
}

QCoro::Task<void> CloudSyncService::TablePulls::_syncCompaniesFromCloud()
{
    co_await _service->processPushQueue(_database);
    co_await _guardedPull(QStringLiteral("company_licenses (tutte le ditte, solo SuperAdmin)"),
                          [this] { return _pullAllCompanies(); });
    co_await _service->pullAppReleases(_database);
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullAllCompanies()
{
    const QString name = QStringLiteral("company_licenses");
    const QJsonArray rows = co_await _client.from(name).get();
    print(QStringLiteral("[CloudSync]   \"company_licenses\" (tutte, nessun filtro) → %1 riga/e.").arg(rows.size()));
    const QSet<qint64> skip = co_await _locallyPendingIds(name);
    for (const QJsonValue &value : rows) {
        const CloudRow row(value.toObject());
        try {
            if (skip.contains(row.id())) {
                continue;
            }
        } catch (const CloudRowError &error) {
            printPassedOver(name, idText(value), QString::fromUtf8(error.what()));
            continue;
        }
        co_await _upsertLicenseRow(row);
    }
}

QCoro::Task<void> CloudSyncService::TablePulls::_guardedPull(QString label, std::function<QCoro::Task<void>()> body)
{
    print(QStringLiteral("[CloudSync] ← PULL \"%1\"…").arg(label));
    std::exception_ptr failure;
    try {
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        print(QStringLiteral("[CloudSync] ✓ PULL \"%1\" completato.").arg(label));
        co_return;
    }
    const QString stackLabel = QStringLiteral("[CloudSync] stack trace PULL \"%1\"").arg(label);
    try {
        std::rethrow_exception(failure);
    } catch (const ServerRefusalError &refusal) {
        CloudSyncLog::printRefusal(
            QStringLiteral("[CloudSync] ✗ PULL \"%1\" RESPINTO DAL SERVER (non è un problema di rete/Firewall).")
                .arg(label),
            refusal,
            {QStringLiteral("Se la tabella esiste ma non restituisce righe che sai essere presenti: una policy RLS "
                            "`tenant_isolation` sta nascondendo i dati — verifica che questo dispositivo abbia una "
                            "sessione Supabase Auth stabilita (vedi \"Sessione Supabase Auth stabilita per ...\" più "
                            "sopra nei log) e che `user_company_roles` contenga davvero la riga per questo utente."),
             QStringLiteral("Se code è PGRST204/PGRST205 o il messaggio cita \"relation ... does not exist\"/\"column "
                            "... does not exist\"/\"Could not find the ... in the schema cache\": esegui/ri-esegui "
                            "INTEGRALMENTE supabase/schema.sql nel SQL Editor di Supabase.")},
            stackLabel);
    } catch (const std::exception &error) {
        CloudSyncLog::printUnreached(unreachedLine(label), error, {}, stackLabel);
    } catch (...) {
        CloudSyncLog::printUnreached(unreachedLine(label),
                                     std::runtime_error(UncaughtErrors::describe(failure).toStdString()), {},
                                     stackLabel);
    }
}

// ---- selects

QCoro::Task<void> CloudSyncService::TablePulls::_selectPages(QString table, QString filterColumn,
                                                             QList<QJsonValue> filters, bool in, PageHandler onPage)
{
    if (filters.isEmpty()) {
        co_return;
    }
    const auto request = [&](qsizetype filter, qint64 offset) {
        TableQuery query = _client.from(table);
        if (in) {
            query.in(filterColumn, filters.at(filter).toArray());
        } else {
            query.eq(filterColumn, filters.at(filter));
        }
        return query.order(QStringLiteral("id"), SortOrder::Descending, NullsOrder::Last)
            .offset(offset)
            .limit(kPullPageSize)
            .get();
    };
    qsizetype filter = 0;
    qint64 offset = 0;
    QCoro::Task<QJsonArray> next = request(filter, offset);
    for (;;) {
        const QJsonArray page = co_await std::move(next);
        // A page of fewer rows (also an empty one) ends its filter's pages;
        // a full one costs one more request.
        if (page.size() >= kPullPageSize) {
            offset += kPullPageSize;
        } else {
            ++filter;
            offset = 0;
        }
        const bool more = filter < filters.size();
        if (more) {
            next = request(filter, offset);
        }
        std::exception_ptr failure;
        try {
            co_await onPage(page);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // No request outlives the pull that asked for it.
            if (more) {
                try {
                    co_await std::move(next);
                } catch (...) {
                }
            }
            std::rethrow_exception(failure);
        }
        if (!more) {
            co_return;
        }
    }
}

QCoro::Task<void> CloudSyncService::TablePulls::_selectAllForCompany(QString table, PageHandler onPage)
{
    QList<QJsonValue> filters{QJsonValue(_companyCode)};
    co_await _selectPages(std::move(table), QStringLiteral("company_code"), std::move(filters), false,
                          std::move(onPage));
}

QCoro::Task<void> CloudSyncService::TablePulls::_selectAllForInterventions(QString table, QList<qint64> interventionIds,
                                                                           PageHandler onPage)
{
    QList<QJsonValue> chunks;
    for (qsizetype start = 0; start < interventionIds.size(); start += kPullChunkSize) {
        QJsonArray chunk;
        for (qint64 id : interventionIds.mid(start, kPullChunkSize)) {
            chunk.append(id);
        }
        chunks.append(chunk);
    }
    co_await _selectPages(std::move(table), QStringLiteral("intervention_id"), std::move(chunks), true,
                          std::move(onPage));
}

// ---- local reads

QCoro::Task<QSet<qint64>> CloudSyncService::TablePulls::_locallyPendingIds(QString table)
{
    QSet<qint64> ids;
    const auto pushes = _database->pendingPushes();
    const QList<PendingPush> queuedPushes =
        co_await _database->select(pushes).where(pushes.targetTableName.equals(table)).get();
    for (const PendingPush &push : queuedPushes) {
        ids.insert(push.recordId);
    }
    const auto deletions = _database->pendingDeletions();
    const QList<PendingDeletion> queuedDeletions =
        co_await _database->select(deletions).where(deletions.targetTableName.equals(table)).get();
    for (const PendingDeletion &deletion : queuedDeletions) {
        ids.insert(deletion.remoteRecordId);
    }
    co_return ids;
}

QCoro::Task<QList<qint64>> CloudSyncService::TablePulls::_localInterventionIds()
{
    QList<qint64> ids;
    // Arguments built apart: GCC 12 rejects braced lists in a co_await.
    const QList<SqlValue> args{SqlValue(_companyCode)};
    const QList<SqlRow> rows =
        co_await _database->customSelect(QStringLiteral("SELECT id FROM interventions WHERE company_code = ?"), args);
    for (const SqlRow &row : rows) {
        ids.append(std::get<qint64>(row.value(QStringLiteral("id"))));
    }
    co_return ids;
}

QCoro::Task<QSet<qint64>> CloudSyncService::TablePulls::_existingIds(QString table, QSet<qint64> ids)
{
    QSet<qint64> existing;
    const QList<qint64> wanted(ids.begin(), ids.end());
    constexpr qsizetype kIdsPerQuery = 500;
    for (qsizetype start = 0; start < wanted.size(); start += kIdsPerQuery) {
        QStringList marks;
        QList<SqlValue> args;
        for (qint64 id : wanted.mid(start, kIdsPerQuery)) {
            marks.append(QStringLiteral("?"));
            args.append(SqlValue(id));
        }
        // table is one of this file's table names, never text from a row.
        const QList<SqlRow> rows = co_await _database->customSelect(
            QStringLiteral("SELECT id FROM %1 WHERE id IN (%2)").arg(table, marks.join(QLatin1Char(','))), args);
        for (const SqlRow &row : rows) {
            existing.insert(std::get<qint64>(row.value(QStringLiteral("id"))));
        }
    }
    co_return existing;
}

// ---- writes

template <typename Table, typename Map>
QCoro::Task<void> CloudSyncService::TablePulls::_prepare(Table table, QJsonArray page, Map map,
                                                         Incoming<Table> &incoming)
{
    using Row = typename Table::Row;
    using Companion = typename Table::Companion;
    const QString name = Table::entityName();
    incoming.received += page.size();
    // The rows whose id reads.
    QList<CloudRow> rows;
    QList<qint64> ids;
    for (const QJsonValue &value : page) {
        if (!value.isObject()) {
            printPassedOver(name, QStringLiteral("?"), QStringLiteral("la riga non è un oggetto JSON"));
            continue;
        }
        CloudRow row(value.toObject());
        try {
            ids.append(row.id());
            rows.append(std::move(row));
        } catch (const CloudRowError &error) {
            printPassedOver(name, idText(value), QString::fromUtf8(error.what()));
        }
    }
    if (rows.isEmpty()) {
        co_return;
    }
    QList<Row> storedRows = co_await _database->select(table).where(table.id.isIn(ids)).get();
    QHash<qint64, Row> stored;
    for (Row &row : storedRows) {
        stored.insert(row.id, std::move(row));
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CloudRow &row = rows.at(i);
        const auto found = stored.constFind(ids.at(i));
        const Row *before = found == stored.cend() ? nullptr : &found.value();
        std::optional<Companion> companion;
        try {
            companion = map(row, before);
            if (companion) {
                Table::validateIntegrity(*companion, true);
            }
        } catch (const std::exception &error) {
            printPassedOver(name, QString::number(ids.at(i)), QString::fromUtf8(error.what()));
            continue;
        }
        if (!companion) {
            continue;
        }
        const bool unchanged = before && holdsSameValues(*companion, *before);
        incoming.entries.append({ids.at(i), row, before ? std::optional<Row>(*before) : std::nullopt,
                                 unchanged ? std::nullopt : std::move(companion)});
    }
}

template <typename Table, typename Map>
QCoro::Task<void> CloudSyncService::TablePulls::_prepareWithParents(Table table, QJsonArray page,
                                                                    const char *parentColumn, QString parentTable,
                                                                    Map map, Incoming<Table> &incoming)
{
    QSet<qint64> referenced;
    for (const QJsonValue &value : page) {
        const QJsonValue id = value.toObject().value(QLatin1String(parentColumn));
        if (id.isDouble()) {
            referenced.insert(id.toInteger());
        }
    }
    const QSet<qint64> parents = co_await _existingIds(std::move(parentTable), std::move(referenced));
    // A named closure, moved in: GCC 12 destroys the captures of a closure
    // written out as a coroutine's argument twice.
    auto mapWithParents = [parents, map](const CloudRow &row, const typename Table::Row *) {
        return map(row, parents);
    };
    co_await _prepare(std::move(table), std::move(page), std::move(mapWithParents), incoming);
}

template <typename Table>
QCoro::Task<QList<CloudSyncService::TablePulls::Pulled<typename Table::Row>>>
CloudSyncService::TablePulls::_write(const Incoming<Table> &incoming, QSet<qint64> skip)
{
    const QString name = Table::entityName();
    QList<Pulled<typename Table::Row>> pulled;
    QList<typename Table::Companion> changes;
    for (const auto &entry : incoming.entries) {
        if (skip.contains(entry.id)) {
            continue;
        }
        pulled.append({entry.wire, entry.before});
        if (entry.change) {
            changes.append(*entry.change);
            if (changes.size() == kPullPageSize) {
                co_await _writePage(name, std::exchange(changes, {}));
            }
        }
    }
    co_await _writePage(name, std::move(changes));
    co_return pulled;
}

template <typename Companion>
QCoro::Task<void> CloudSyncService::TablePulls::_writePage(QString table, QList<Companion> changes)
{
    if (changes.isEmpty()) {
        co_return;
    }
    bool refused = false;
    try {
        const std::function<void(Batch &)> build = [&changes](Batch &batch) {
            for (const Companion &companion : changes) {
                batch.insert(companion, InsertMode::InsertOrUpdate);
            }
        };
        co_await _database->batch(build);
    } catch (const SqliteException &error) {
        if (error.primaryCode() != SQLITE_CONSTRAINT) {
            throw;
        }
        refused = true;
    }
    if (refused) {
        co_await _database->transaction(
            [&table, &changes](DatabaseOps &tx) { return _writeOneByOne(tx, table, changes); });
    }
}

template <typename Companion>
QCoro::Task<void> CloudSyncService::TablePulls::_writeOneByOne(DatabaseOps &tx, QString table,
                                                               QList<Companion> changes)
{
    for (const Companion &companion : changes) {
        try {
            co_await tx.insertOrUpdate(companion);
        } catch (const SqliteException &error) {
            if (error.primaryCode() != SQLITE_CONSTRAINT) {
                throw;
            }
            printPassedOver(table, QString::number(companion.id.value()), error.message());
        }
    }
}

// ---- the shapes of the table pulls

template <typename Table, typename Map>
QCoro::Task<QList<CloudSyncService::TablePulls::Pulled<typename Table::Row>>>
CloudSyncService::TablePulls::_pullCompanyTable(Table table, Map map, QString arrow)
{
    const QString name = Table::entityName();
    Incoming<Table> incoming;
    co_await _selectAllForCompany(name, [&](QJsonArray page) { return _prepare(table, std::move(page), map, incoming); });
    _printCount(name, incoming.received, arrow);
    QSet<qint64> skip = co_await _locallyPendingIds(name);
    co_return co_await _write(incoming, std::move(skip));
}

template <typename Table, typename Map>
QCoro::Task<QList<CloudSyncService::TablePulls::Pulled<typename Table::Row>>>
CloudSyncService::TablePulls::_pullInterventionChildren(Table table, Map map)
{
    const QString name = Table::entityName();
    QList<qint64> interventionIds = co_await _localInterventionIds();
    if (interventionIds.isEmpty()) {
        co_return {};
    }
    Incoming<Table> incoming;
    co_await _selectAllForInterventions(name, std::move(interventionIds), [&](QJsonArray page) {
        return _prepare(table, std::move(page), map, incoming);
    });
    _printCount(name, incoming.received);
    QSet<qint64> skip = co_await _locallyPendingIds(name);
    co_return co_await _write(incoming, std::move(skip));
}

template <typename Table, typename Map>
QCoro::Task<QList<CloudSyncService::TablePulls::Pulled<typename Table::Row>>>
CloudSyncService::TablePulls::_pullSingleton(Table table, Map map)
{
    const QString name = Table::entityName();
    QJsonArray rows = co_await _client.from(name).eq(QStringLiteral("company_code"), _companyCode).limit(1).get();
    _printCount(name, rows.size());
    if (rows.isEmpty()) {
        co_return {};
    }
    QSet<qint64> skip = co_await _locallyPendingIds(name);
    qint64 id = 0;
    try {
        id = CloudRow(rows.first().toObject()).id();
    } catch (const CloudRowError &error) {
        printPassedOver(name, idText(rows.first()), QString::fromUtf8(error.what()));
        co_return {};
    }
    if (skip.contains(id)) {
        co_return {};
    }
    co_await _alignSingletonLocalId(table, id);
    Incoming<Table> incoming;
    co_await _prepare(table, std::move(rows), std::move(map), incoming);
    co_return co_await _write(incoming, std::move(skip));
}

template <typename Table, typename Map>
QCoro::Task<void> CloudSyncService::TablePulls::_pullWithParents(Table table, const char *parentColumn,
                                                                 QString parentTable, Map map)
{
    const QString name = Table::entityName();
    Incoming<Table> incoming;
    co_await _selectAllForCompany(name, [&](QJsonArray page) {
        return _prepareWithParents(table, std::move(page), parentColumn, parentTable, map, incoming);
    });
    _printCount(name, incoming.received);
    QSet<qint64> skip = co_await _locallyPendingIds(name);
    co_await _write(incoming, std::move(skip));
}

template <typename Table> QCoro::Task<void> CloudSyncService::TablePulls::_alignSingletonLocalId(Table table, qint64 id)
{
    // UPDATE <table> SET id = ? WHERE company_code = ? AND id <> ?, asked
    // first, so that a company whose row already has the cloud's id changes
    // nothing and wakes no watch stream.
    const SqlExpr others = table.companyCode.equals(_companyCode) && table.id.notEquals(id);
    const auto stored = co_await _database->select(table).where(others).get();
    if (stored.isEmpty()) {
        co_return;
    }
    typename Table::Companion aligned;
    aligned.id = id;
    co_await _database->update(aligned, others);
}

// ---- the company row, the operator's settings, the release list

QCoro::Task<void> CloudSyncService::TablePulls::_pullLicense()
{
    QJsonArray rows = co_await _client.from(QStringLiteral("company_licenses"))
                          .eq(QStringLiteral("company_code"), _companyCode)
                          .limit(1)
                          .get();
    if (rows.isEmpty()) {
        // The row may be hidden from a select; the procedure gives the
        // caller's own company row.
        const QJsonValue answer = co_await _client.rpc(QStringLiteral("current_company_license"));
        if (!answer.isArray()) {
            throw std::runtime_error("current_company_license non ha risposto con un elenco di righe");
        }
        rows = answer.toArray();
    }
    _printCount(QStringLiteral("company_licenses"), rows.size());
    if (rows.isEmpty()) {
        co_return;
    }
    const CloudRow row(rows.first().toObject());
    // A row of another company is never stored.
    if (row.json().value(QLatin1String("company_code")) != QJsonValue(_companyCode)) {
        co_return;
    }
    const QSet<qint64> skip = co_await _locallyPendingIds(QStringLiteral("company_licenses"));
    if (skip.contains(row.id())) {
        co_return;
    }
    co_await _upsertLicenseRow(row);
}

QCoro::Task<void> CloudSyncService::TablePulls::_upsertLicenseRow(CloudRow row)
{
    CompanyLicensesCompanion companion;
    try {
        companion = companyLicenseFromCloud(row);
        CompanyLicensesTable::validateIntegrity(companion, true);
    } catch (const std::exception &error) {
        printPassedOver(QStringLiteral("company_licenses"), idText(row.json()), QString::fromUtf8(error.what()));
        co_return;
    }
    const qint64 id = companion.id.value();
    const QString code = companion.companyCode.value();
    const auto licenses = _database->companyLicenses();
    const QList<CompanyLicense> stored =
        co_await _database->select(licenses)
            .where(licenses.companyCode.equals(code) || licenses.id.equals(id))
            .get();
    bool othersOfCode = false;
    std::optional<CompanyLicense> before;
    for (const CompanyLicense &license : stored) {
        if (license.id == id) {
            before = license;
        } else if (license.companyCode == code) {
            othersOfCode = true;
        }
    }
    const bool write = !before || !holdsSameValues(companion, *before);
    if (!othersOfCode && !write) {
        co_return;
    }
    // One unit, so the company is never left without its row.
    co_await _database->transaction([&](DatabaseOps &tx) {
        return _storeLicense(tx, licenses, companion, othersOfCode, write);
    });
}

QCoro::Task<void> CloudSyncService::TablePulls::_storeLicense(DatabaseOps &tx, CompanyLicensesTable licenses,
                                                              CompanyLicensesCompanion companion, bool removeOthers,
                                                              bool write)
{
    if (removeOthers) {
        co_await tx.deleteWhere(licenses, licenses.companyCode.equals(companion.companyCode.value()) &&
                                              licenses.id.notEquals(companion.id.value()));
    }
    if (write) {
        co_await tx.insertOrUpdate(companion);
    }
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullSuperAdminSettings()
{
    const QJsonArray rows = co_await _client.from(QStringLiteral("super_admin_settings")).limit(1).get();
    print(QStringLiteral("[CloudSync]   \"super_admin_settings\" (globale, nessun filtro) → %1 riga/e.").arg(rows.size()));
    if (rows.isEmpty()) {
        co_return;
    }
    const QString passwordHash = CloudRow(rows.first().toObject()).text("password_hash");
    const auto settings = _database->superAdminSettings();
    const std::optional<SuperAdminSetting> local =
        co_await _database->select(settings).where(settings.slug.equals(QStringLiteral("SUPERADMIN"))).getSingleOrNull();
    SuperAdminSettingsCompanion companion;
    companion.passwordHash = passwordHash;
    if (!local) {
        co_await _database->insert(companion);
    } else if (local->passwordHash != passwordHash) {
        co_await _database->update(companion, settings.id.equals(local->id));
    }
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullAppReleases()
{
    QJsonArray rows = co_await _client.from(QStringLiteral("app_releases")).get();
    print(QStringLiteral("[CloudSync]   \"app_releases\" (globale, nessun filtro) → %1 riga/e.").arg(rows.size()));
    // Every row, whatever the queues hold.
    Incoming<AppReleasesTable> incoming;
    co_await _prepare(_database->appReleases(), std::move(rows), plain<AppReleasesCompanion, AppRelease>(&appReleaseFromCloud),
                      incoming);
    co_await _write(incoming, {});
}

// ---- downloads of the files pulled rows refer to

std::optional<PullDownloadContext> CloudSyncService::TablePulls::_downloads() const
{
    const std::shared_ptr<SupabaseStorageService> &storage = _service->_fileQueue;
    if (!storage) {
        return std::nullopt;
    }
    return PullDownloadContext{_database, storage, _companyCode, storage->documentsDir()};
}

namespace {

bool isEmpty(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

} // namespace

// ---- the company tables


QCoro::Task<void> CloudSyncService::TablePulls::_pullClients()
{
    co_await _pullCompanyTable(_database->clients(), plain<ClientsCompanion, Client>(&clientFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullClientContractStations()
{
    co_await _pullCompanyTable(_database->clientContractStations(),
                               plain<ClientContractStationsCompanion, ClientContractStation>(&clientContractStationFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTechnicians()
{
    co_await _pullCompanyTable(_database->technicians(), plain<TechniciansCompanion, Technician>(&technicianFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTechnicianAttendances()
{
    co_await _pullCompanyTable(_database->technicianAttendances(),
                               plain<TechnicianAttendancesCompanion, TechnicianAttendance>(&technicianAttendanceFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTechnicianExpenses()
{
    // An expense is written only when its shift is on this device.
    co_await _pullWithParents(_database->technicianExpenses(), "attendance_id", QStringLiteral("technician_attendances"),
                              [](const CloudRow &row, const QSet<qint64> &shifts) {
                                  if (!shifts.contains(row.whole("attendance_id"))) {
                                      return std::optional<TechnicianExpensesCompanion>();
                                  }
                                  return std::optional(technicianExpenseFromCloud(row));
                              });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventions()
{
    const auto pulled =
        co_await _pullCompanyTable(_database->interventions(), plain<InterventionsCompanion, Intervention>(&interventionFromCloud));
    co_await _downloadMissingFiles(pulled, &enqueueInterventionSignatureDownloads, [](const Intervention &local) {
        return !isEmpty(local.technicianSignaturePath) && !isEmpty(local.clientSignaturePath);
    });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventionActivities()
{
    co_await _pullInterventionChildren(_database->interventionActivities(),
                                       plain<InterventionActivitiesCompanion, InterventionActivity>(&interventionActivityFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCustomActivityTypes()
{
    co_await _pullCompanyTable(_database->customActivityTypes(),
                               plain<CustomActivityTypesCompanion, CustomActivityType>(&customActivityTypeFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventionCustomActivities()
{
    co_await _pullInterventionChildren(
        _database->interventionCustomActivities(),
        plain<InterventionCustomActivitiesCompanion, InterventionCustomActivity>(&interventionCustomActivityFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullInterventionStations()
{
    const auto pulled = co_await _pullInterventionChildren(
        _database->interventionStations(), plain<InterventionStationsCompanion, InterventionStation>(&interventionStationFromCloud));
    co_await _downloadMissingFiles(pulled, &enqueueStationAnomalyDownload,
                                   [](const InterventionStation &local) { return !isEmpty(local.anomalyPhotoPath); });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullWarehouseStockItems()
{
    co_await _pullCompanyTable(_database->warehouseStockItems(),
                               plain<WarehouseStockItemsCompanion, WarehouseStockItem>(&warehouseStockItemFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullWarehouseMovements()
{
    // A movement of an intervention is written only when the intervention is
    // on this device; one without an intervention always.
    co_await _pullWithParents(_database->warehouseMovements(), "intervention_id", QStringLiteral("interventions"),
                              [](const CloudRow &row, const QSet<qint64> &interventions) {
                                  const std::optional<qint64> intervention = row.optionalWhole("intervention_id");
                                  if (intervention && !interventions.contains(*intervention)) {
                                      return std::optional<WarehouseMovementsCompanion>();
                                  }
                                  return std::optional(warehouseMovementFromCloud(row));
                              });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTickets()
{
    co_await _pullCompanyTable(_database->tickets(), plain<TicketsCompanion, Ticket>(&ticketFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullTicketMessages()
{
    co_await _pullCompanyTable(_database->ticketMessages(), plain<TicketMessagesCompanion, TicketMessage>(&ticketMessageFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullAdulticideCampaigns()
{
    const auto pulled = co_await _pullCompanyTable(_database->adulticideCampaigns(), [](const CloudRow &row, const AdulticideCampaign *local) {
        // The path's points carry the completion time, else the creation time,
        // when only the polyline form is usable.
        const QDateTime pointsTime = row.optionalTimestamp("completed_at").value_or(row.timestamp("created_at"));
        AdulticideCampaignsCompanion campaign =
            adulticideCampaignFromCloud(row, technicianPathFromWire(row.id(), row.json(), pointsTime));
        if (local) {
            keepLocalRecording(campaign, *local);
        }
        return std::optional(std::move(campaign));
    });
    co_await _downloadMissingFiles(pulled, &enqueueCampaignKmlDownload,
                                   [](const AdulticideCampaign &local) { return !isEmpty(local.kmlTrackBase); });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullLarvicideCampaigns()
{
    co_await _pullCompanyTable(_database->larvicideCampaigns(),
                               plain<LarvicideCampaignsCompanion, LarvicideCampaign>(&larvicideCampaignFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullLarvicidePoints()
{
    co_await _pullCompanyTable(_database->larvicidePoints(), plain<LarvicidePointsCompanion, LarvicidePoint>(&larvicidePointFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullArticleCategories()
{
    co_await _pullCompanyTable(_database->articleCategories(),
                               plain<ArticleCategoriesCompanion, ArticleCategoryRow>(&articleCategoryFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullArticles()
{
    const auto pulled = co_await _pullCompanyTable(_database->articleCatalogItems(),
                                                   plain<ArticleCatalogItemsCompanion, ArticleCatalogItem>(&articleFromCloud));
    // A local photo is never replaced by the cloud's.
    co_await _downloadMissingFiles(pulled, &enqueueArticlePhotoDownload, [](const ArticleCatalogItem &local) {
        return !local.photoPlaceholder.isEmpty() && local.photoPlaceholder != QLatin1String(seed::kNoPhotoAsset);
    });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullClientDocuments()
{
    const auto pulled =
        co_await _pullCompanyTable(_database->clientDocuments(), plain<ClientDocumentsCompanion, ClientDocument>(&clientDocumentFromCloud));
    // Every row: the cache file may have gone since the last sync.
    co_await _downloadMissingFiles(pulled, &enqueueClientDocumentDownload, [](const ClientDocument &) { return false; });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullMaterialSafetySheets()
{
    const auto pulled = co_await _pullCompanyTable(
        _database->companyMaterialSafetySheets(),
        plain<CompanyMaterialSafetySheetsCompanion, CompanyMaterialSafetySheet>(&materialSafetySheetFromCloud));
    co_await _downloadMissingFiles(pulled, &enqueueMaterialSafetySheetDownload,
                                   [](const CompanyMaterialSafetySheet &) { return false; });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyBranding()
{
    const auto pulled = co_await _pullSingleton(
        _database->companyBrandingSettings(),
        plain<CompanyBrandingSettingsCompanion, CompanyBrandingSetting>(&companyBrandingFromCloud));
    co_await _downloadMissingFiles(pulled, &enqueueCompanyLogoDownload,
                                   [](const CompanyBrandingSetting &local) { return !isEmpty(local.logoPlaceholder); });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyAttendanceSettings()
{
    co_await _pullSingleton(_database->companyAttendanceSettings(),
                            plain<CompanyAttendanceSettingsCompanion, CompanyAttendanceSetting>(&companyAttendanceSettingFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyCertifications()
{
    const auto pulled = co_await _pullCompanyTable(_database->companyCertifications(), [](const CloudRow &row, const CompanyCertification *local) {
        return std::optional(companyCertificationFromCloud(row, local ? std::optional(local->imagePlaceholder) : std::nullopt));
    });
    // An image the device already showed before the write is kept; the
    // rows that get here showed none.
    co_await _downloadMissingFiles(
        pulled,
        [](PullDownloadContext context, QJsonObject wire) {
            return enqueueCertificationImageDownload(std::move(context), std::move(wire), true);
        },
        [](const CompanyCertification &local) { return !local.imagePlaceholder.isEmpty(); });
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyVehicles()
{
    co_await _pullCompanyTable(_database->companyVehicles(), plain<CompanyVehiclesCompanion, CompanyVehicle>(&companyVehicleFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyPayrollSettings()
{
    co_await _pullSingleton(_database->companyPayrollSettings(),
                            plain<CompanyPayrollSettingsCompanion, CompanyPayrollSetting>(&companyPayrollSettingFromCloud));
}

QCoro::Task<void> CloudSyncService::TablePulls::_pullCompanyHolidays()
{
    // The one count line with "->".
    co_await _pullCompanyTable(_database->companyHolidays(),
                               plain<CompanyHolidaysCompanion, CompanyHoliday>(&companyHolidayFromCloud),
                               QStringLiteral("->"));
}
