// One office device for the tests of the ticket views: the program's
// database (in a scratch folder of its own), a cloud that cannot be reached
// (what would be sent waits in pending_pushes, where the tests read it), an
// office session of ACME, the localizer, and the errors that reach the
// uncaught-error hook.
#pragma once

#include "core/cloud/backend_client_setup.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "core/tickets/ticket_providers.h"
#include "l10n/localizer.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class TicketsWorld {
public:
    static inline const QString kCompany = QStringLiteral("ACME");

    TicketsWorld()
    {
        // Test mode sends the program's folders to a scratch location; the
        // process id and the counter keep worlds apart.
        static int worldNumber = 0;
        m_previousName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("vantoro_tickets_test_%1_%2")
                                                 .arg(QCoreApplication::applicationPid())
                                                 .arg(++worldNumber));
        QStandardPaths::setTestModeEnabled(true);
        QFile::remove(AppDatabase::defaultPath());
        m_previousHandler = UncaughtErrors::setHandler([this](std::exception_ptr error, const QString &) {
            uncaughtErrors.append(UncaughtErrors::describe(error));
            return true;
        });
        localizer.setLocale(QStringLiteral("it"));
        // Port 1 on the loopback refuses every connection at once.
        awaitTask(initializeBackendClient(*container, QUrl(QStringLiteral("http://127.0.0.1:1")),
                                          QStringLiteral("key"), store));
        AppSession office;
        office.role = AppRole::office;
        office.companyCode = kCompany;
        container->notifier(sessionProvider).setState(office);
    }
    ~TicketsWorld()
    {
        // Background writes and pushes (each holds the database) end before
        // its folder goes.
        const std::weak_ptr<AppDatabase> opened = database();
        container.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.expired(); }, 10000));
        UncaughtErrors::setHandler(m_previousHandler);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
        QCoreApplication::setApplicationName(m_previousName);
    }
    TicketsWorld(const TicketsWorld &) = delete;
    TicketsWorld &operator=(const TicketsWorld &) = delete;

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    qint64 addClient(const QString &name, const QString &company = kCompany)
    {
        return awaitTask(database()->insert(ClientsCompanion::insert(name, {.companyCode = company})));
    }
    // A ticket as a pull or the client's portal leaves it, created at the
    // given minute of one day.
    qint64 addTicket(qint64 clientId, const QString &title, TicketStatus status, int minute,
                     const QString &description = QStringLiteral("Descrizione del problema"))
    {
        return awaitTask(database()->insert(TicketsCompanion::insert(
            clientId, title, description,
            {.companyCode = kCompany,
             .status = status,
             .createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, minute), Qt::LocalTime)})));
    }
    qint64 addMessage(qint64 ticketId, TicketMessageSender sender, const QString &text, int second)
    {
        return awaitTask(database()->insert(TicketMessagesCompanion::insert(
            ticketId, sender, text,
            {.sentAt = QDateTime(QDate(2026, 3, 14), QTime(10, 0, second), Qt::LocalTime)})));
    }
    void deleteTicket(qint64 id)
    {
        const TicketsTable t;
        awaitTask(database()->deleteWhere(t, t.id.equals(id)));
    }
    std::optional<Ticket> ticket(qint64 id)
    {
        const TicketsTable t;
        return awaitTask(database()->select(t).where(t.id.equals(id)).getSingleOrNull());
    }
    QList<TicketMessage> messages(qint64 ticketId)
    {
        const TicketMessagesTable t;
        auto query = database()->select(t);
        query.where(t.ticketId.equals(ticketId)).orderBy({t.id.asc()});
        return awaitTask(query.get());
    }
    // The payload queued for the ticket's push, or an empty object.
    QJsonObject queuedTicket(qint64 id)
    {
        const PendingPushesTable t;
        const auto queued = awaitTask(database()
                                          ->select(t)
                                          .where(t.targetTableName.equals(QStringLiteral("tickets")) &&
                                                 t.recordId.equals(id))
                                          .getSingleOrNull());
        return queued ? QJsonDocument::fromJson(queued->payloadJson.toUtf8()).object() : QJsonObject();
    }
    void clearPushQueue()
    {
        const PendingPushesTable t;
        awaitTask(database()->deleteWhere(t, SqlExpr()));
    }

    FakeCredentialStore store;
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
    Localizer localizer;
    QStringList uncaughtErrors;

private:
    QString m_previousName;
    UncaughtErrors::Handler m_previousHandler;
};
