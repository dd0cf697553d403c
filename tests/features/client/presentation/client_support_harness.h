// What the Qt Quick test and the render test of the client's support page
// set up and inspect: a fresh device (TicketsWorld, signed in as the
// client of a stored client row) per reset, its tickets and messages, and
// the page's view model.
#pragma once

#include "../../tickets/presentation/tickets_world.h"

#include "core/database/sql/enum_traits.h"
#include "features/client/presentation/screens/client_support_view_model.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <memory>
#include <vector>

class ClientSupportHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 clientId READ clientId CONSTANT)

public:
    explicit ClientSupportHarness(QObject *parent = nullptr) : QObject(parent) { reset(); }

    TicketsWorld &world() { return *m_world; }
    qint64 clientId() const { return m_clientId; }

    // A fresh device in the language given ("it" when empty).
    Q_INVOKABLE void reset(const QString &language = QString())
    {
        m_viewModels.clear();
        m_world.reset();
        m_world = std::make_unique<TicketsWorld>();
        if (!language.isEmpty()) {
            m_world->localizer.setLocale(language);
        }
        m_clientId = m_world->addClient(QStringLiteral("Hotel Bellavista"));
        AppSession client;
        client.role = AppRole::client;
        client.companyCode = TicketsWorld::kCompany;
        client.clientId = m_clientId;
        m_world->container->notifier(sessionProvider).setState(client);
    }

    // The view model of a new page. The harness keeps it until the next
    // reset, so the JavaScript engine does not take it.
    Q_INVOKABLE ClientSupportViewModel *newViewModel(bool readOnly = false)
    {
        m_viewModels.push_back(std::make_unique<ClientSupportViewModel>(
            *m_world->container, m_world->localizer, m_clientId, readOnly));
        ClientSupportViewModel *viewModel = m_viewModels.back().get();
        QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
        return viewModel;
    }

    // status: "open", "inProgress" or "closed".
    Q_INVOKABLE qint64 addTicket(const QString &title, const QString &status, int minute,
                                 const QString &description = QStringLiteral("Descrizione del problema"))
    {
        return m_world->addTicket(m_clientId, title, fromName<TicketStatus>(status), minute, description);
    }
    // sender: "office" or "client".
    Q_INVOKABLE void addMessage(qint64 ticketId, const QString &sender, const QString &text, int second)
    {
        m_world->addMessage(ticketId, fromName<TicketMessageSender>(sender), text, second);
    }
    // The stored tickets of the client as {title, description, status}.
    Q_INVOKABLE QVariantList storedTickets()
    {
        const TicketsTable t;
        QVariantList tickets;
        for (const Ticket &ticket :
             awaitTask(m_world->database()->select(t).where(t.clientId.equals(m_clientId)).get())) {
            tickets.append(QVariantMap{{QStringLiteral("title"), ticket.title},
                                       {QStringLiteral("description"), ticket.description},
                                       {QStringLiteral("status"), toName(ticket.status)}});
        }
        return tickets;
    }
    Q_INVOKABLE QString ticketStatus(qint64 id)
    {
        const auto ticket = m_world->ticket(id);
        return ticket ? toName(ticket->status) : QString();
    }

private:
    std::vector<std::unique_ptr<ClientSupportViewModel>> m_viewModels;
    std::unique_ptr<TicketsWorld> m_world;
    qint64 m_clientId = 0;
};
