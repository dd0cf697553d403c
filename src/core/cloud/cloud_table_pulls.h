// The machinery of the table pulls (see cloud_sync_service_pull.cpp): one
// run of pulls against one database, and the shape every table pull shares.
// Private to the pull sources, which split the 27 table pulls between them so
// that they compile in parallel.
#pragma once

#include "core/cloud/cloud_row_readers.h"
#include "core/cloud/cloud_sync_log.h"
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/pulled_file_downloads.h"
#include "core/database/app_database.h"
#include "core/database/seed/seed_data.h"
#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/geo_path_codec.h"

#include <QJsonArray>
#include <QSet>

#include <sqlite3.h>

#include <array>
#include <functional>

namespace cloud_pulls {

using CloudSyncLog::print;

inline QString idText(const QJsonValue &row)
{
    const QJsonValue id = row.toObject().value(QLatin1String("id"));
    if (id.isUndefined()) {
        return QStringLiteral("?");
    }
    return id.isDouble() ? QString::number(id.toInteger()) : id.toVariant().toString();
}

inline void printPassedOver(const QString &table, const QString &id, const QString &reason)
{
    print(QStringLiteral("[CloudSync] ✗ PULL \"%1\": riga id=%2 scartata, le altre righe proseguono: %3")
              .arg(table, id, reason));
}

// The rows of an answer that no JSON reader could take (a value nested
// deeper than it allows), each with its line; the other rows go on.
inline void printUnreadable(const QString &table, const QList<UnreadableRow> &rows)
{
    for (const UnreadableRow &row : rows) {
        printPassedOver(table, row.id ? QString::number(*row.id) : QStringLiteral("?"),
                        QStringLiteral("valore JSON non leggibile (riga %1 della risposta: %2)")
                            .arg(row.position + 1)
                            .arg(row.reason));
    }
}

inline bool isEmpty(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

// Whether writing the companion would leave the stored row as it is: every
// column it carries already holds that value (compared in stored form).
template <typename Companion, typename Row>
bool holdsSameValues(const Companion &companion, const Row &stored)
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

} // namespace cloud_pulls

using namespace cloud_pulls;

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
    // Removes the local company rows of these ids that no queued push or
    // deletion holds (the operator's sync, after the whole list was read).
    QCoro::Task<void> _dropCompaniesNotListed(QSet<qint64> candidates);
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
    // Removes the company's local documents that a whole pull did not bring
    // (received) and that wait for no push of their own (pending), with
    // their cached files: documents deleted in the cloud, and on a
    // technician's device those the office no longer shows technicians.
    QCoro::Task<void> _dropClientDocumentsNotPulled(QSet<qint64> received, QSet<qint64> pending);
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
        // With keepIds, the ids of the rows received whose id reads, passed
        // over or not (a pull that removes what it did not bring).
        bool keepIds = false;
        QSet<qint64> ids;
        // False once a row came whose id could not be read: then ids may
        // lack a row the cloud still holds, and nothing may be removed for
        // not having come.
        bool everyIdRead = true;
    };
    // What a select does with each page as it arrives.
    using PageHandler = std::function<QCoro::Task<void>(SelectedRows)>;

    // Every row of the table with the sync's company code, in pages.
    QCoro::Task<void> _selectAllForCompany(QString table, PageHandler onPage);
    // Every row of the table whose intervention_id is one of the ids, in
    // chunks of ids, each chunk paged.
    QCoro::Task<void> _selectAllForInterventions(QString table, QList<qint64> interventionIds,
                                                 PageHandler onPage);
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

    // Runs after the writes of a whole pull, with the ids it received and
    // those that wait for a push of their own (left as they are).
    using AfterWrites = std::function<QCoro::Task<void>(QSet<qint64> received, QSet<qint64> pending)>;
    // The company-wide pull of one table: select, count line, skip set,
    // writes, then afterWrites if given. map gives the companion of a row,
    // or none to pass over it.
    template <typename Table, typename Map>
    QCoro::Task<QList<Pulled<typename Table::Row>>> _pullCompanyTable(Table table, Map map,
                                                                      QString arrow = QStringLiteral("→"),
                                                                      AfterWrites afterWrites = {});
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
    QCoro::Task<void> _prepare(Table table, SelectedRows page, Map map, Incoming<Table> &incoming);
    template <typename Table, typename Map>
    QCoro::Task<void> _prepareWithParents(Table table, SelectedRows page, const char *parentColumn,
                                          QString parentTable, Map map, Incoming<Table> &incoming);
    // Writes the changed rows in order, up to 1000 in one transaction; rows
    // whose id is in skip are left alone. Gives the rows that were not
    // skipped, with the local row each had before.
    template <typename Table>
    QCoro::Task<QList<Pulled<typename Table::Row>>> _write(const Incoming<Table> &incoming,
                                                           QSet<qint64> skip);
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

// ---- writes

template <typename Table, typename Map>
QCoro::Task<void> CloudSyncService::TablePulls::_prepare(Table table, SelectedRows page, Map map,
                                                         Incoming<Table> &incoming)
{
    using Row = typename Table::Row;
    using Companion = typename Table::Companion;
    const QString name = Table::entityName();
    incoming.received += page.rows.size() + page.unreadable.size();
    printUnreadable(name, page.unreadable);
    for (const UnreadableRow &unreadable : page.unreadable) {
        if (!unreadable.id) {
            incoming.everyIdRead = false;
        } else if (incoming.keepIds) {
            incoming.ids.insert(*unreadable.id);
        }
    }
    // The rows whose id reads.
    QList<CloudRow> rows;
    QList<qint64> ids;
    for (const QJsonValue &value : page.rows) {
        if (!value.isObject()) {
            printPassedOver(name, QStringLiteral("?"), QStringLiteral("la riga non è un oggetto JSON"));
            incoming.everyIdRead = false;
            continue;
        }
        CloudRow row(value.toObject());
        try {
            ids.append(row.id());
            if (incoming.keepIds) {
                incoming.ids.insert(ids.last());
            }
            rows.append(std::move(row));
        } catch (const CloudRowError &error) {
            incoming.everyIdRead = false;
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
QCoro::Task<void>
CloudSyncService::TablePulls::_prepareWithParents(Table table, SelectedRows page, const char *parentColumn,
                                                  QString parentTable, Map map, Incoming<Table> &incoming)
{
    QSet<qint64> referenced;
    for (const QJsonValue &value : page.rows) {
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
                QList<typename Table::Companion> page = std::exchange(changes, {});
                co_await _writePage(name, std::move(page));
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
CloudSyncService::TablePulls::_pullCompanyTable(Table table, Map map, QString arrow, AfterWrites afterWrites)
{
    const QString name = Table::entityName();
    Incoming<Table> incoming;
    incoming.keepIds = bool(afterWrites);
    co_await _selectAllForCompany(
        name, [&](SelectedRows page) { return _prepare(table, std::move(page), map, incoming); });
    _printCount(name, incoming.received, arrow);
    QSet<qint64> skip = co_await _locallyPendingIds(name);
    auto pulled = co_await _write(incoming, skip);
    // Only a pull that read the id of every row the cloud gave may act on
    // what did not come; a failed page request has already ended the pull.
    if (afterWrites && incoming.everyIdRead) {
        co_await afterWrites(std::move(incoming.ids), std::move(skip));
    } else if (afterWrites) {
        print(QStringLiteral("[CloudSync]   \"%1\": righe senza id leggibile, nessuna riga locale rimossa.").arg(name));
    }
    co_return pulled;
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
    co_await _selectAllForInterventions(name, std::move(interventionIds), [&](SelectedRows page) {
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
    SelectedRows page =
        co_await _client.from(name).eq(QStringLiteral("company_code"), _companyCode).limit(1).getRows();
    _printCount(name, page.rows.size() + page.unreadable.size());
    printUnreadable(name, page.unreadable);
    const QJsonArray rows = std::move(page.rows);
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
    // A named page, not a temporary in the co_await: GCC 12 destroys such a
    // temporary argument of a coroutine twice.
    SelectedRows single{rows, {}};
    co_await _prepare(table, std::move(single), std::move(map), incoming);
    co_return co_await _write(incoming, std::move(skip));
}

template <typename Table, typename Map>
QCoro::Task<void> CloudSyncService::TablePulls::_pullWithParents(Table table, const char *parentColumn,
                                                                 QString parentTable, Map map)
{
    const QString name = Table::entityName();
    Incoming<Table> incoming;
    co_await _selectAllForCompany(name, [&](SelectedRows page) {
        return _prepareWithParents(table, std::move(page), parentColumn, parentTable, map, incoming);
    });
    _printCount(name, incoming.received);
    QSet<qint64> skip = co_await _locallyPendingIds(name);
    co_await _write(incoming, std::move(skip));
}

template <typename Table>
QCoro::Task<void> CloudSyncService::TablePulls::_alignSingletonLocalId(Table table, qint64 id)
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
