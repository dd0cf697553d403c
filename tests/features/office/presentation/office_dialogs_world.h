// One office device for the tests of the client dialogs: the program's
// providers over a local database in a scratch application folder, the
// cloud out of reach (pushes wait in the local queue), the office of "ACME"
// signed in, the texts in Italian, and the errors that reach the
// uncaught-error hook collected.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "l10n/localizer.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Holds the state that a test shares with the dialogs: the container with the providers, the
// localizer and the list of uncaught errors. The constructor changes settings of the whole process
// (error handler, application name, test mode of the standard paths) and the destructor puts them
// back, so worlds should follow one another and not overlap.
class OfficeDialogsWorld {
public:
    // Used for the session and for the rows added here, so the signed-in office and its data
    // belong to the same company.
    static inline const QString kCompany = QStringLiteral("ACME");

    OfficeDialogsWorld()
    {
        // Installed before anything else, so errors during the set-up are collected too. The
        // handler holds this world's address, which is why the previous one has to come back
        // before the world is gone.
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        // A folder of its own for each world, also across test processes
        // that run in parallel.
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        // The application name is part of the data folder's path. The process id separates test
        // processes and the counter separates worlds in one process: the second world of process
        // 4711 gets "vantoro_office_dialogs_test_4711_2".
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_office_dialogs_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        // Moves the standard paths away from the user's real data. It has to stand before
        // defaultPath is asked for on the next line.
        QStandardPaths::setTestModeEnabled(true);
        // Process ids are used again, so a run that ended early may have left a database under the
        // same name. Removing it makes the world start empty.
        QFile::remove(AppDatabase::defaultPath());
        awaitTask(initializeBackendClient(*container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), s_store));
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        // Signs the office in by setting the session state directly, without a login.
        container->notifier(sessionProvider).setState(office);
        localizer.setLocale(QStringLiteral("it"));
    }
    ~OfficeDialogsWorld()
    {
        // The order matters. The container goes first, so that what it holds is released before
        // its files are deleted. The folder is then looked up while the scratch name and the test
        // mode still apply; after they are put back, the same call would name a different folder
        // and removeRecursively would delete that one.
        container.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
        UncaughtErrors::setHandler(m_previousHandler);
    }
    // The error handler keeps a pointer to this object, so a copy would not receive any errors and
    // would undo the settings a second time.
    OfficeDialogsWorld(const OfficeDialogsWorld &) = delete;
    OfficeDialogsWorld &operator=(const OfficeDialogsWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    Client addClient(const QString &name)
    {
        // The repository returns the new id. The row is then read back, so the caller gets the
        // client as stored, with the defaults of the fields not given here.
        const qint64 id =
            awaitTask(container->read(clientRepositoryProvider)->create(kCompany, name, std::nullopt, {}));
        return *client(id);
    }
    std::optional<Client> client(qint64 id)
    {
        const ClientsTable t;
        // An id without a row gives an empty optional; tests use this type of result to see
        // whether a row exists.
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    // The target activity decides for which stations the article can be used. It may be left
    // empty.
    void addArticle(const QString &code, const QString &name, std::optional<TechnicianActivityType> target)
    {
        awaitTask(container->read(articleRepositoryProvider)
                      ->create({.companyCode = kCompany,
                                .code = code,
                                .name = name,
                                .category = QStringLiteral("Esche"),
                                .unit = QStringLiteral("pz"),
                                .targetActivityType = target}));
    }
    qint64 articleId(const QString &code)
    {
        const ArticleCatalogItemsTable t;
        // Expects exactly one article with that code in the company, so the article must have been
        // added before.
        return awaitTask(database()
                             ->select(t)
                             .where(t.companyCode.equals(kCompany) && t.code.equals(code))
                             .getSingle())
            .id;
    }
    QList<ClientContractStation> stations(qint64 clientId)
    {
        const ClientContractStationsTable t;
        return awaitTask(database()
                             ->select(t)
                             .where(t.clientId.equals(clientId))
                             .orderBy({t.activityType.asc(), t.stationCode.asc()})
                             .get());
    }
    // Gives the station a registered sticker, as a scan in the field does.
    void registerSticker(qint64 stationId, const QString &value)
    {
        ClientContractStationsCompanion values;
        // The one column given a value; the condition on the id keeps the change to a single
        // station.
        values.qrCodeValue = std::optional<QString>(value);
        const ClientContractStationsTable t;
        awaitTask(database()->update(values, t.id.equals(stationId)));
    }

    // Held by pointer so that the destructor can end it before it removes the database folder.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    Localizer localizer;
    QStringList uncaughtErrors;

private:
    // Shared by all worlds of the process and so outlives each container that was set up with it.
    static inline FakeCredentialStore s_store;
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;
};
