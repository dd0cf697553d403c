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
// the company row's copies under another id and, in the operator's sync,
// the company rows the cloud no longer lists (unless a queued push or
// deletion holds them).
//
// The pull machinery is in cloud_table_pulls.h, the table pulls in
// cloud_sync_service_pull_field.cpp and cloud_sync_service_pull_company.cpp.
// Not here: the row mappings (cloud_row_readers.cpp), the push queue, and
// the transfer of the files that pulled rows refer to.
#include "core/cloud/cloud_table_pulls.h"

namespace {

QString unreachedLine(const QString &label)
{
    return QStringLiteral("[CloudSync] ✗ PULL \"%1\" FALLITO PRIMA DI RAGGIUNGERE IL SERVER (probabile Firewall di "
                          "Windows o assenza di rete/DNS).")
        .arg(label);
}

} // namespace

// ---- public operations

// Each run writes through the database's sync handle (syncWriter()): its
// writes pass the read-only guard, a screen's write made meanwhile does not.

QCoro::Task<void> CloudSyncService::fullInitialSync(std::shared_ptr<AppDatabase> database, QString companyCode)
{
    TablePulls pulls(shared_from_this(), database->syncWriter(), std::move(companyCode));
    co_await pulls._fullInitialSync();
}

QCoro::Task<void> CloudSyncService::refreshLicense(std::shared_ptr<AppDatabase> database, QString companyCode)
{
    TablePulls pulls(shared_from_this(), database->syncWriter(), std::move(companyCode));
    co_await TablePulls::_guardedPull(QStringLiteral("company_licenses"),
                                      [&pulls] { return pulls._pullLicense(); });
}

QCoro::Task<void> CloudSyncService::syncCompaniesFromCloud(std::shared_ptr<AppDatabase> database)
{
    TablePulls pulls(shared_from_this(), database->syncWriter(), QString());
    co_await pulls._syncCompaniesFromCloud();
}

QCoro::Task<void> CloudSyncService::pullSuperAdminSettings(std::shared_ptr<AppDatabase> database)
{
    TablePulls pulls(shared_from_this(), database->syncWriter(), QString());
    co_await TablePulls::_guardedPull(QStringLiteral("super_admin_settings"),
                                      [&pulls] { return pulls._pullSuperAdminSettings(); });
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
    const auto licenses = _database->companyLicenses();
    // The rows here before the list is read: only those can have gone from
    // the cloud. A company created meanwhile is not among them, nor is one
    // whose queued push may land after the list was read.
    const QList<CompanyLicense> stored = co_await _database->select(licenses).get();
    const QSet<qint64> pendingBefore = co_await _locallyPendingIds(name);
    QSet<qint64> localBefore;
    for (const CompanyLicense &row : stored) {
        localBefore.insert(row.id);
    }
    // The backend answers at most one page a request: the list is read page
    // by page, in the order of the ids, until a page is not full.
    QJsonArray rows;
    QList<UnreadableRow> unreadable;
    for (qint64 offset = 0;; offset += kPullPageSize) {
        SelectedRows page = co_await _client.from(name)
                                .order(QStringLiteral("id"), SortOrder::Descending, NullsOrder::Last)
                                .offset(offset)
                                .limit(kPullPageSize)
                                .getRows();
        const qsizetype received = page.rows.size() + page.unreadable.size();
        for (const QJsonValue &value : std::as_const(page.rows)) {
            rows.append(value);
        }
        unreadable.append(page.unreadable);
        if (received < kPullPageSize) {
            break;
        }
    }
    print(QStringLiteral("[CloudSync]   \"company_licenses\" (tutte, nessun filtro) → %1 riga/e.")
              .arg(rows.size() + unreadable.size()));
    printUnreadable(name, unreadable);
    const QSet<qint64> skip = co_await _locallyPendingIds(name);
    // The ids the cloud listed, also of rows this pass could not take; a row
    // without a readable id leaves the list incomplete.
    QSet<qint64> listed;
    bool everyIdKnown = true;
    for (const UnreadableRow &row : std::as_const(unreadable)) {
        if (row.id) {
            listed.insert(*row.id);
        } else {
            everyIdKnown = false;
        }
    }
    // The rows are compared with the local ones in memory and the changed
    // ones written in one unit: the registry can hold thousands.
    QHash<qint64, CompanyLicense> localById;
    QHash<QString, qint64> localIdOfCode;
    for (const CompanyLicense &row : stored) {
        localById.insert(row.id, row);
        localIdOfCode.insert(row.companyCode, row.id);
    }
    QList<CompanyLicensesCompanion> changed;
    QList<qint64> replaced;
    for (const QJsonValue &value : std::as_const(rows)) {
        const CloudRow row(value.toObject());
        CompanyLicensesCompanion companion;
        try {
            companion = companyLicenseFromCloud(row);
            CompanyLicensesTable::validateIntegrity(companion, true);
        } catch (const std::exception &error) {
            printPassedOver(name, idText(value), QString::fromUtf8(error.what()));
            try {
                listed.insert(row.id());
            } catch (const std::exception &) {
                everyIdKnown = false;
            }
            continue;
        }
        const qint64 id = companion.id.value();
        listed.insert(id);
        if (skip.contains(id)) {
            continue;
        }
        // The company's copy under another id gives way to the cloud's row.
        const qint64 localIdOfItsCode = localIdOfCode.value(companion.companyCode.value(), id);
        if (localIdOfItsCode != id) {
            replaced.append(localIdOfItsCode);
        }
        const auto before = localById.constFind(id);
        if (before == localById.cend() || !holdsSameValues(companion, *before)) {
            changed.append(std::move(companion));
        }
    }
    if (!changed.isEmpty() || !replaced.isEmpty()) {
        const std::function<void(Batch &)> build = [&](Batch &batch) {
            if (!replaced.isEmpty()) {
                batch.deleteWhere(licenses, licenses.id.isIn(replaced));
            }
            batch.insertAll(changed, InsertMode::InsertOrUpdate);
        };
        co_await _database->batch(build);
    }
    if (everyIdKnown) {
        co_await _dropCompaniesNotListed(localBefore - listed - pendingBefore - skip);
    }
}

QCoro::Task<void> CloudSyncService::TablePulls::_dropCompaniesNotListed(QSet<qint64> candidates)
{
    if (candidates.isEmpty()) {
        co_return;
    }
    // One statement, so a push or deletion queued since the skip set was
    // read still keeps its row; the device's own sample company is never
    // the cloud's.
    QStringList marks;
    QList<SqlValue> args;
    for (const qint64 id : std::as_const(candidates)) {
        marks.append(QStringLiteral("?"));
        args.append(SqlValue(id));
    }
    args.append(SqlValue(QString::fromLatin1(seed::kDemoCompanyCode)));
    const int removed = co_await _database->customStatement(
        QStringLiteral(
            "DELETE FROM company_licenses WHERE id IN (%1) AND company_code <> ? "
            "AND id NOT IN (SELECT record_id FROM pending_pushes WHERE target_table_name = "
            "'company_licenses') "
            "AND id NOT IN (SELECT remote_record_id FROM pending_deletions WHERE target_table_name = "
            "'company_licenses')")
            .arg(marks.join(QLatin1Char(','))),
        args);
    if (removed > 0) {
        print(QStringLiteral(
                  "[CloudSync]   \"company_licenses\": %1 ditta/e non più nel cloud rimossa/e in locale.")
                  .arg(removed));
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
            .getRows();
    };
    qsizetype filter = 0;
    qint64 offset = 0;
    QCoro::Task<SelectedRows> next = request(filter, offset);
    for (;;) {
        SelectedRows page = co_await std::move(next);
        // A page of fewer rows (also an empty one) ends its filter's pages;
        // a full one costs one more request. Rows that could not be read
        // count: they took their place in the page.
        if (page.rows.size() + page.unreadable.size() >= kPullPageSize) {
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
            co_await onPage(std::move(page));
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

// ---- the company row, the operator's settings, the release list

QCoro::Task<void> CloudSyncService::TablePulls::_pullLicense()
{
    const QString name = QStringLiteral("company_licenses");
    SelectedRows page = co_await _client.from(name).eq(QStringLiteral("company_code"), _companyCode).limit(1).getRows();
    QJsonArray rows = std::move(page.rows);
    if (rows.isEmpty() && page.unreadable.isEmpty()) {
        // The row may be hidden from a select; the procedure gives the
        // caller's own company row.
        JsonAnswer answer = co_await _client.rpcRows(QStringLiteral("current_company_license"));
        if (!answer.value.isArray()) {
            throw std::runtime_error("current_company_license non ha risposto con un elenco di righe");
        }
        rows = answer.value.toArray();
        page.unreadable = std::move(answer.unreadable);
    }
    _printCount(name, rows.size() + page.unreadable.size());
    printUnreadable(name, page.unreadable);
    if (rows.isEmpty()) {
        co_return;
    }
    const CloudRow row(rows.first().toObject());
    // A row of another company is never stored.
    if (row.json().value(QLatin1String("company_code")) != QJsonValue(_companyCode)) {
        co_return;
    }
    const QSet<qint64> skip = co_await _locallyPendingIds(name);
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
    const QString name = QStringLiteral("super_admin_settings");
    const SelectedRows page = co_await _client.from(name).limit(1).getRows();
    print(QStringLiteral("[CloudSync]   \"super_admin_settings\" (globale, nessun filtro) → %1 riga/e.")
              .arg(page.rows.size() + page.unreadable.size()));
    printUnreadable(name, page.unreadable);
    const QJsonArray &rows = page.rows;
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
    SelectedRows rows = co_await _client.from(QStringLiteral("app_releases")).getRows();
    print(QStringLiteral("[CloudSync]   \"app_releases\" (globale, nessun filtro) → %1 riga/e.")
              .arg(rows.rows.size() + rows.unreadable.size()));
    // Every row, whatever the queues hold.
    Incoming<AppReleasesTable> incoming;
    co_await _prepare(_database->appReleases(), std::move(rows), plain<AppReleasesCompanion, AppRelease>(&appReleaseFromCloud),
                      incoming);
    const QSet<qint64> noSkip;
    co_await _write(incoming, noSkip);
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
