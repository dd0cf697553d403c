// What the Qt Quick test and the render test set up and inspect around the
// office's tickets section: a fresh office device (TicketsWorld) per reset,
// its rows, and the section's view model.
#pragma once

#include "tickets_world.h"

#include "core/database/sql/enum_traits.h"
#include "features/tickets/presentation/screens/office_tickets_view_model.h"

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include <memory>
#include <vector>

class TicketsHarness : public QObject {
    Q_OBJECT

public:
    explicit TicketsHarness(QObject *parent = nullptr) : QObject(parent) { reset(); }

    TicketsWorld &world() { return *m_world; }

    // A fresh device in the language given ("it" when empty).
    Q_INVOKABLE void reset(const QString &language = QString())
    {
        m_viewModels.clear();
        m_world.reset();
        m_world = std::make_unique<TicketsWorld>();
        if (!language.isEmpty()) {
            m_world->localizer.setLocale(language);
        }
    }

    // The view model of a new section. The harness keeps it until the next
    // reset: an object without a parent that a Q_INVOKABLE returns would
    // otherwise belong to the JavaScript engine.
    Q_INVOKABLE OfficeTicketsViewModel *newViewModel()
    {
        m_viewModels.push_back(std::make_unique<OfficeTicketsViewModel>(*m_world->container, m_world->localizer));
        OfficeTicketsViewModel *viewModel = m_viewModels.back().get();
        QQmlEngine::setObjectOwnership(viewModel, QQmlEngine::CppOwnership);
        return viewModel;
    }

    Q_INVOKABLE qint64 addClient(const QString &name) { return m_world->addClient(name); }
    // status: "open", "inProgress" or "closed".
    Q_INVOKABLE qint64 addTicket(qint64 clientId, const QString &title, const QString &status, int minute,
                                 const QString &description = QStringLiteral("Descrizione del problema"))
    {
        return m_world->addTicket(clientId, title, fromName<TicketStatus>(status), minute, description);
    }
    // sender: "office" or "client".
    Q_INVOKABLE void addMessage(qint64 ticketId, const QString &sender, const QString &text, int second)
    {
        m_world->addMessage(ticketId, fromName<TicketMessageSender>(sender), text, second);
    }
    Q_INVOKABLE void deleteTicket(qint64 id) { m_world->deleteTicket(id); }

    // The stored status, or "" when the ticket is gone.
    Q_INVOKABLE QString ticketStatus(qint64 id)
    {
        const auto ticket = m_world->ticket(id);
        return ticket ? toName(ticket->status) : QString();
    }
    // "<sender>:<text>" of each stored message, in the order stored.
    Q_INVOKABLE QStringList messages(qint64 ticketId)
    {
        QStringList texts;
        for (const TicketMessage &message : m_world->messages(ticketId)) {
            texts.append(toName(message.sender) + QLatin1Char(':') + message.message);
        }
        return texts;
    }
    // The status in the ticket's queued push, or "" when none is queued.
    Q_INVOKABLE QString queuedTicketStatus(qint64 id)
    {
        return m_world->queuedTicket(id).value(QStringLiteral("status")).toString();
    }
    Q_INVOKABLE void clearPushQueue() { m_world->clearPushQueue(); }
    Q_INVOKABLE int uncaughtErrorCount() const { return static_cast<int>(m_world->uncaughtErrors.size()); }

private:
    std::vector<std::unique_ptr<OfficeTicketsViewModel>> m_viewModels;
    std::unique_ptr<TicketsWorld> m_world;
};
