/*
 * Creates sample clients, articles and interventions for a company whose license row requests
 * them, and deletes them on demand. Seeding reads the row, claims the work, creates the rows while
 * noting each in a Made record, then reports their ids to the backend; removal later takes the ids
 * from the license row. A failure before the ids are recorded undoes what was made, a later one
 * leaves it in place. Both deletions go through interventions, articles and clients, the reverse
 * of the creation order, so an intervention goes before its client.
 */
#include "features/signup/data/demo_data_service_impl.h"

#include "core/cloud/error_description.h"
#include "core/company_lists/client_repository.h"
#include "core/database/tenant_write_guard.h"
#include "core/tenant/company_license_state.h"
#include "core/utils/scope_guard.h"
#include "features/office/domain/entities/default_article_category_names.h"
#include "features/office/domain/repositories/article_repository.h"
#include "features/office/domain/repositories/office_intervention_repository.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"

#include <QDebug>
#include <QJsonArray>

namespace {

// Whether the table holds the row of that id for that company.
template <typename Table>
QCoro::Task<bool> owns(std::shared_ptr<AppDatabase> database, qint64 id, QString companyCode)
{
    const Table t;
    // Both conditions must hold, so an id whose row is already gone, or belongs to another
    // company, gives false and the removal skips it.
    const auto found = co_await database->select(t)
                           .where(t.id.equals(id) && t.companyCode.equals(companyCode))
                           .getSingleOrNull();
    co_return found.has_value();
}

QJsonArray toArray(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids) {
        array.append(id);
    }
    return array;
}

} // namespace

DemoDataServiceImpl::DemoDataServiceImpl(DemoDataDependencies dependencies) : m_deps(std::move(dependencies))
{
}

QDateTime DemoDataServiceImpl::firstInterventionTime(const QDateTime &now)
{
    // Converted to local time first, because the day counted from is the local one: at UTC+2,
    // 23:30 UTC on 4 May is already 5 May, which gives 6 May at 09:00.
    return QDateTime(now.toLocalTime().date().addDays(1), QTime(9, 0));
}

QDateTime DemoDataServiceImpl::secondInterventionTime(const QDateTime &now)
{
    // With a local date of 4 May this gives 7 May at 14:30, while the first intervention falls on
    // 5 May.
    return QDateTime(now.toLocalTime().date().addDays(3), QTime(14, 30));
}

QCoro::Task<std::optional<CompanyLicense>> DemoDataServiceImpl::_row(QString companyCode)
{
    const CompanyLicensesTable t;
    co_return co_await m_deps.database()
        ->select(t)
        .where(t.companyCode.equals(companyCode))
        .getSingleOrNull();
}

QCoro::Task<void> DemoDataServiceImpl::seedIfRequested(QString companyCode)
{
    // One flag serves the whole service, not one per company: a call that arrives during a running
    // creation is dropped, not queued.
    if (m_busy) {
        co_return;
    }
    // Set before the first wait: a second delivery of the row while this one
    // reads it must not start another creation.
    m_busy = true;
    // Lowers the flag on every way out, early returns included. It captures this, so the service
    // must outlive the running coroutine.
    const ScopeGuard lower([this] { m_busy = false; });
    std::optional<CompanyLicense> row;
    try {
        row = co_await _row(companyCode);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Dati di esempio] creazione non riuscita: %1")
                                  .arg(errorText(std::current_exception()));
        co_return;
    }
    // These conditions are checked before the claim, so a device that would create nothing does
    // not take the work.
    if (!row || CompanyLicenseState::demoState(*row) != DemoDataState::requested ||
        CompanyLicenseState::isReadOnly(*row)) {
        co_return;
    }
    Made made;
    bool recorded = false;
    // Kept for after the handler, because C++ forbids co_await inside a catch block and the undo
    // has to be awaited.
    std::exception_ptr failure;
    try {
        if (!co_await m_deps.claim()) {
            co_return;
        }
        // The record is passed by pointer and lives in this coroutine's frame: when the creation
        // throws, its return value is lost but the record still tells what exists.
        const QJsonObject rows = co_await _create(companyCode, &made);
        co_await m_deps.setRows(std::optional<QJsonObject>(rows));
        // Set between the two calls on purpose: a failed refresh after this point is only printed
        // and deletes nothing.
        recorded = true;
        co_await m_deps.refreshLicense(companyCode);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    // Rows the backend does not list would carry a note promising a removal
    // that never comes: they go again. Once listed, they stay for the card.
    if (!recorded) {
        co_await _undo(companyCode, made);
    }
    qDebug().noquote()
        << QStringLiteral("[Dati di esempio] creazione non riuscita: %1").arg(errorText(failure));
}

QCoro::Task<QJsonObject> DemoDataServiceImpl::_create(QString companyCode, Made *made)
{
    const std::unique_ptr<AppLocalizations> texts = m_deps.catalogue();
    const QString note = texts->demoNote();

    ClientRepository::CreateRequest restaurant;
    const qint64 client1 =
        co_await m_deps.clients()->create(companyCode, texts->demoClientRestaurant(), note, restaurant);
    // Each id is noted right after its row exists. If the third client fails, the record holds two
    // clients and no articles, and the undo removes just those two.
    made->clients.append(client1);
    ClientRepository::CreateRequest bakery;
    const qint64 client2 =
        co_await m_deps.clients()->create(companyCode, texts->demoClientBakery(), note, bakery);
    made->clients.append(client2);
    ClientRepository::CreateRequest warehouse;
    warehouse.qrCodeRequired = true;
    const qint64 client3 =
        co_await m_deps.clients()->create(companyCode, texts->demoClientWarehouse(), note, warehouse);
    made->clients.append(client3);

    ArticleRepository::CreateRequest bait;
    bait.companyCode = companyCode;
    bait.code = kBaitCode;
    bait.name = texts->demoArticleBait();
    bait.category = texts->articleFormOtherCategory();
    bait.targetActivityType = TechnicianActivityType::derattizzazione;
    bait.criticalStockThreshold = 0;
    bait.standardDose = 0.02;
    bait.unit = QStringLiteral("kg");
    co_await m_deps.articles()->create(bait);
    // Articles are noted by code, not by id; their ids are looked up from the codes, here and in
    // the undo.
    made->articleCodes.append(kBaitCode);
    ArticleRepository::CreateRequest insecticide;
    insecticide.companyCode = companyCode;
    insecticide.code = kInsecticideCode;
    insecticide.name = texts->demoArticleInsecticide();
    // value(0) gives an empty text for an empty list, where indexing would be out of range.
    insecticide.category = defaultArticleCategoryNames(*texts).value(0);
    insecticide.targetActivityType = TechnicianActivityType::striscianti;
    insecticide.criticalStockThreshold = 0;
    insecticide.standardDose = 0.05;
    insecticide.unit = QStringLiteral("l");
    co_await m_deps.articles()->create(insecticide);
    made->articleCodes.append(kInsecticideCode);
    const QList<qint64> articleIds = co_await _articleIds(companyCode, made->articleCodes);

    // Read once, so both interventions count from the same day even if midnight passes between the
    // two calls.
    const QDateTime now = Clock::instance().now();
    const qint64 intervention1 = co_await m_deps.interventions()->scheduleIntervention(
        client1, companyCode, note, firstInterventionTime(now), std::nullopt);
    made->interventions.append(intervention1);
    const qint64 intervention2 = co_await m_deps.interventions()->scheduleIntervention(
        client2, companyCode, note, secondInterventionTime(now), std::nullopt);
    made->interventions.append(intervention2);

    QJsonObject rows;
    // The removal reads the ids back under these same keys, so both sides must keep using the
    // shared constants.
    rows.insert(kClients, toArray(made->clients));
    rows.insert(kArticles, toArray(articleIds));
    rows.insert(kInterventions, toArray(made->interventions));
    co_return rows;
}

QCoro::Task<QList<qint64>> DemoDataServiceImpl::_articleIds(QString companyCode, QStringList codes)
{
    QList<qint64> ids;
    // Reached by the undo when the creation failed before its first article; there is nothing to
    // query then.
    if (codes.isEmpty()) {
        co_return ids;
    }
    const ArticleCatalogItemsTable t;
    const QList<ArticleCatalogItem> items =
        co_await m_deps.database()
            ->select(t)
            .where(t.companyCode.equals(companyCode) && t.code.isIn(codes))
            .get();
    for (const ArticleCatalogItem &item : items) {
        ids.append(item.id);
    }
    co_return ids;
}

QCoro::Task<void> DemoDataServiceImpl::_undo(QString companyCode, Made made)
{
    // Wraps one deletion so that its failure is printed and the loops go on to the remaining rows.
    const auto attempt = [](QCoro::Task<void> task) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("[Dati di esempio] eliminazione non riuscita: %1")
                                      .arg(errorText(std::current_exception()));
        }
    };
    for (const qint64 id : made.interventions) {
        QCoro::Task<void> step = m_deps.interventions()->deleteIntervention(id);
        co_await attempt(std::move(step));
    }
    QList<qint64> articleIds;
    try {
        // A failed lookup leaves the list empty: the articles stay, but the clients below are
        // still deleted.
        articleIds = co_await _articleIds(companyCode, made.articleCodes);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[Dati di esempio] eliminazione non riuscita: %1")
                                  .arg(errorText(std::current_exception()));
    }
    for (const qint64 id : articleIds) {
        QCoro::Task<void> step = m_deps.articles()->remove(id);
        co_await attempt(std::move(step));
    }
    for (const qint64 id : made.clients) {
        QCoro::Task<void> step = m_deps.clients()->remove(id);
        co_await attempt(std::move(step));
    }
}

// Unlike the seeding, this lets errors reach the caller, and a failed deletion stops the ones
// after it. A company without a license row is left alone silently.
QCoro::Task<void> DemoDataServiceImpl::remove(QString companyCode)
{
    const std::optional<CompanyLicense> row = co_await _row(companyCode);
    if (!row) {
        co_return;
    }
    // The write guard would refuse the local deletions after the backend
    // already forgot the rows: refused here, before anything is sent.
    if (CompanyLicenseState::isReadOnly(*row)) {
        throw ReadOnlyTenantException();
    }
    // Taken from the row read above, before the next call makes the backend forget the list.
    const QMap<QString, QList<qint64>> ids = CompanyLicenseState::demoRowIds(*row);
    // Sent before any local deletion: when this call fails, its exception leaves all the sample
    // rows in place.
    co_await m_deps.setRows(std::nullopt);
    for (const qint64 id : ids.value(kInterventions)) {
        if (co_await owns<InterventionsTable>(m_deps.database(), id, companyCode)) {
            co_await m_deps.interventions()->deleteIntervention(id);
        }
    }
    for (const qint64 id : ids.value(kArticles)) {
        if (co_await owns<ArticleCatalogItemsTable>(m_deps.database(), id, companyCode)) {
            co_await m_deps.articles()->remove(id);
        }
    }
    for (const qint64 id : ids.value(kClients)) {
        if (co_await owns<ClientsTable>(m_deps.database(), id, companyCode)) {
            co_await m_deps.clients()->remove(id);
        }
    }
    co_await m_deps.refreshLicense(companyCode);
}
