// One technician's device for the intervention screen's tests: a container
// built as the program builds it (a local database in test mode, a backend
// that cannot be reached, so every push waits in pending_pushes), a
// technician signed in to "ACME", and helpers that seed what an office would
// have scheduled: an intervention with its ten activity rows (written in
// reverse activity order, so their ids do not follow the numbers), the
// default articles with stock, a client with contracted rodent stations,
// custom activity types. Snack bars, QR sheets and uncaught errors are
// collected.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/seed/seed_data.h"
#include "core/database/sync_id.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/interventions/intervention_providers.h"
#include "features/technician/presentation/screens/intervention_screen_view_model.h"
#include "l10n/generated/app_localizations.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/scoped_env.h"
#include "support/snack_bar_recorder.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace intervention_screen_testing {

inline const QString kCompany = QStringLiteral("ACME");
inline const QString kTechnician = QStringLiteral("Luca Verdi");

class InterventionScreenWorld {
public:
    explicit InterventionScreenWorld(const QString &language = QStringLiteral("it"))
    {
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QStringLiteral("vantoro_intervention_screen_test_%1").arg(QCoreApplication::applicationPid()));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        localizer.setLocale(language);
        container = std::make_unique<ProviderContainer>();
        awaitTask(
            initializeBackendClient(*container, TestHttpServer::refusingUrl(), QStringLiteral("key"), store));
        database = container->read(appDatabaseProvider);
        AppSession session;
        session.role = AppRole::technician;
        session.companyCode = kCompany;
        session.displayName = kTechnician;
        session.technicianId = 7;
        session.technicianName = kTechnician;
        container->notifier(sessionProvider).setState(session);
    }
    ~InterventionScreenWorld()
    {
        screen.reset();
        // Writes the screen started (pushes, uploads) end first.
        QTest::qWait(100);
        database.reset();
        container->dispose();
        container.reset();
        QFile::remove(AppDatabase::defaultPath());
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
        UncaughtErrors::setHandler(m_previousHandler);
    }
    InterventionScreenWorld(const InterventionScreenWorld &) = delete;
    InterventionScreenWorld &operator=(const InterventionScreenWorld &) = delete;

    // ---- what an office would have written

    // An intervention of the technician with its ten activity rows, inserted
    // from the last activity to the first.
    qint64 addIntervention(Intervention row = {})
    {
        row.id = row.id ? row.id : SyncId::next();
        row.companyCode = kCompany;
        if (row.clientName.isEmpty()) {
            row.clientName = QStringLiteral("Rossi Alimentari Srl");
        }
        row.assignedTechnician = kTechnician;
        row.scheduledAt = QDateTime::currentDateTime();
        row.createdAt = QDateTime::fromSecsSinceEpoch(1735689600);
        awaitTask(database->insert(row));
        QList<TechnicianActivityType> types = enumValues<TechnicianActivityType>();
        std::reverse(types.begin(), types.end());
        for (TechnicianActivityType type : types) {
            awaitTask(database->insert(InterventionActivitiesCompanion::insert(row.id, type)));
        }
        return row.id;
    }
    // The default article of every activity and a second rodent bait, with stock.
    void addArticles()
    {
        for (const auto &[type, code] : defaultArticleCodeForActivity()) {
            addArticle(code, QStringLiteral("Prodotto ") + code, 2, 100);
        }
        addArticle(QStringLiteral("ESC-02"), QStringLiteral("Esca in pasta"), 3, 40, TechnicianActivityType::derattizzazione);
    }
    void addArticle(const QString &code, const QString &name, double dose, double stock,
                    std::optional<TechnicianActivityType> target = std::nullopt)
    {
        awaitTask(database->insert(ArticleCatalogItemsCompanion::insert(
            code, name,
            {.companyCode = kCompany, .standardDose = dose, .unit = QStringLiteral("g"), .targetActivityType = target})));
        awaitTask(database->insert(WarehouseStockItemsCompanion::insert(
            code, name, QStringLiteral("g"), {.companyCode = kCompany, .quantityOnHand = stock})));
    }
    // A client whose rodent stations are contracted with these codes (and,
    // where given, QR codes), written in the order given.
    qint64 addClientWithStations(const QList<std::pair<QString, std::optional<QString>>> &stations)
    {
        const qint64 clientId = SyncId::next();
        for (const auto &[code, qr] : stations) {
            awaitTask(database->insert(ClientContractStationsCompanion::insert(
                clientId, TechnicianActivityType::derattizzazione, code, QStringLiteral("Esca ") + code,
                {.companyCode = kCompany, .qrCodeValue = qr})));
        }
        return clientId;
    }
    qint64 addCustomType(const QString &name, int sortOrder, bool archived = false)
    {
        const qint64 id = SyncId::next();
        awaitTask(database->insert(CustomActivityTypesCompanion::insert(
            kCompany, name, {.id = id, .sortOrder = sortOrder, .archived = archived})));
        return id;
    }

    // ---- the screen

    InterventionScreenViewModel &openScreen(qint64 interventionId)
    {
        screen = std::make_unique<InterventionScreenViewModel>(*container, localizer, interventionId);
        QObject::connect(screen.get(), &InterventionScreenViewModel::qrSheetRequested,
                         [this](QrScanSheetViewModel *sheet) { sheets.append(sheet); });
        return *screen;
    }
    // Waits until the screen shows its row, activities and movements.
    bool waitUntilShown()
    {
        return QTest::qWaitFor(
            [&] {
                return screen->bodyState() != QStringLiteral("loading") && screen->activities()->hasValue() &&
                       screen->dischargesShown();
            },
            5000);
    }

    // ---- reads

    Intervention intervention(qint64 id)
    {
        const InterventionsTable t;
        return awaitTask(database->select(t).where(t.id.equals(id)).getSingle());
    }
    InterventionActivity activity(qint64 interventionId, TechnicianActivityType type)
    {
        const InterventionActivitiesTable t;
        return awaitTask(database->select(t)
                             .where(t.interventionId.equals(interventionId) && t.activityType.equals(type))
                             .getSingle());
    }
    QList<InterventionCustomActivity> customRows(qint64 interventionId)
    {
        const InterventionCustomActivitiesTable t;
        auto query = database->select(t);
        query.where(t.interventionId.equals(interventionId));
        return awaitTask(query.get());
    }
    // Empties the push queue, so the next write of a row shows there again.
    void clearPushes() { awaitTask(database->customStatement(QStringLiteral("DELETE FROM pending_pushes"))); }
    bool pushQueued(const QString &table, qint64 recordId)
    {
        const PendingPushesTable t;
        auto query = database->select(t);
        query.where(t.targetTableName.equals(table) && t.recordId.equals(recordId));
        return !awaitTask(query.get()).isEmpty();
    }

    const AppLocalizations &texts() const { return localizer.catalogue(); }

private:
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;

public:
    Localizer localizer;
    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<InterventionScreenViewModel> screen;
    // The application's messenger while the world lives.
    SnackBarRecorder snacks;
    QStringList &snackBars = snacks.texts;
    QList<QPointer<QrScanSheetViewModel>> sheets;
    QStringList uncaughtErrors;
};

} // namespace intervention_screen_testing
