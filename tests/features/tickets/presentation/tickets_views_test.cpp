// The decisions of the ticket views in C++: the office list's order and
// rows, the ticket page's title and "not found", the thread's sides, and a
// composer whose store fails.
#include "tickets_world.h"

#include "features/tickets/domain/office_ticket_list.h"
#include "features/tickets/presentation/screens/office_ticket_detail_view_model.h"
#include "features/tickets/presentation/screens/office_tickets_view_model.h"
#include "shared/tickets/ticket_view_support.h"

#include <QVariantList>
#include <QVariantMap>

namespace {

// Spins the event loop until the property holds a value, so the database reads behind it can
// finish. The check is EXPECT because googletest's ASSERT macros need a function returning void.
// After a time-out the test therefore goes on with whatever list the value converts to, and the
// caller must check the size before indexing.
QVariantList listOf(ProviderProperty *property)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return property->hasValue(); }));
    return property->value().toList();
}

TEST(OfficeTicketListTest, SortsByStatusAloneKeepingTheOrderWithinAStatus)
{
    using S = TicketStatus;
    // In the first case the open tickets stand at positions 1 and 3, the one in progress at 2 and
    // the closed one at 0, which gives {1, 3, 2, 0}. Position 1 must stay ahead of 3 because both
    // are open.
    const struct {
        const char *what;
        QList<S> statuses; // newest first, as the repository lists them
        QList<int> expected; // positions in the input
    } cases[] = {
        {"closed, open, in progress, open", {S::closed, S::open, S::inProgress, S::open}, {1, 3, 2, 0}},
        {"already in order", {S::open, S::inProgress, S::closed}, {0, 1, 2}},
        {"one status keeps its order", {S::closed, S::closed, S::closed}, {0, 1, 2}},
        {"none", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<Ticket> tickets;
        for (int i = 0; i < c.statuses.size(); ++i) {
            // The id carries the input position, so the order can be read back from the sorted
            // items by subtracting 100.
            tickets.append(Ticket{.id = 100 + i, .clientId = 7, .status = c.statuses[i]});
        }
        const QList<OfficeTicketListItem> items = officeTicketList(tickets, {{7, QStringLiteral("Rossi")}});
        QList<int> order;
        for (const OfficeTicketListItem &item : items) {
            order.append(static_cast<int>(item.ticket.id - 100));
            EXPECT_EQ(item.clientName, QStringLiteral("Rossi"));
        }
        EXPECT_EQ(order, c.expected);
    }
}

TEST(TicketViewsTest, ListRowsNameTheClientOrItsNumberInTheStatusColour)
{
    TicketsWorld world;
    const qint64 kept = world.addClient(QStringLiteral("Rossi Srl"));
    const qint64 other = world.addClient(QStringLiteral("Bianchi"), QStringLiteral("OTHER"));
    // The minutes run against the status order. Newest first would list closed (30), open (20), in
    // progress (10), while the rows must come as open, in progress, closed.
    const qint64 fromKept = world.addTicket(kept, QStringLiteral("Topi"), TicketStatus::inProgress, 10);
    // A client the office deleted, and one of another company.
    const qint64 fromDeleted = world.addTicket(987654, QStringLiteral("Zanzare"), TicketStatus::open, 20);
    const qint64 fromOther = world.addTicket(other, QStringLiteral("Blatte"), TicketStatus::closed, 30);

    // Declared after the world so that it is destroyed first: the world's destructor resets the
    // container this view model was built on.
    OfficeTicketsViewModel viewModel(*world.container, world.localizer);
    // The list may show first while the clients still load (every row by
    // number); the rows settle once they are in.
    QVariantList rows;
    // Each poll refreshes the captured rows, and the size test must come first to keep rows[1] in
    // range. Row 1 is the ticket in progress, the one row whose text changes from number to name,
    // so it shows that the clients have arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        rows = viewModel.tickets()->hasValue() ? viewModel.tickets()->value().toList() : QVariantList();
        return rows.size() == 3 && rows[1].toMap().value("clientText").toString() == QStringLiteral("Rossi Srl");
    }));
    // Stops here on a wrong count, since the loop below uses the row index on the three expected
    // entries.
    ASSERT_EQ(rows.size(), 3);
    const struct {
        qint64 id;
        QString client;
        QString status;
        QRgb colour;
    } expected[] = {
        {fromDeleted, QStringLiteral("Cliente #987654"), QStringLiteral("Aperto"), 0xFFFF6B35},
        {fromKept, QStringLiteral("Rossi Srl"), QStringLiteral("In lavorazione"), 0xFF3FD0C9},
        {fromOther, QStringLiteral("Cliente #%1").arg(other), QStringLiteral("Chiuso"), 0xFF2FBF71},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows[i].toMap();
        SCOPED_TRACE(row.value("title").toString().toStdString());
        EXPECT_EQ(row.value("id").toLongLong(), expected[i].id);
        EXPECT_EQ(row.value("clientText").toString(), expected[i].client);
        EXPECT_EQ(row.value("statusLabel").toString(), expected[i].status);
        // Compared as QRgb, which is laid out as 0xAARRGGBB; the leading FF in the expected values
        // means fully opaque.
        EXPECT_EQ(row.value("statusColor").value<QColor>().rgba(), expected[i].colour);
    }
    EXPECT_EQ(viewModel.titleText(), QStringLiteral("Ticket Clienti"));
}

TEST(TicketViewsTest, TheTicketPageFollowsItsTicketToNotFound)
{
    TicketsWorld world;
    const qint64 client = world.addClient(QStringLiteral("Rossi Srl"));
    const qint64 id = world.addTicket(client, QStringLiteral("Topi"), TicketStatus::closed, 10);
    // The last argument is the second of the sending time, so the client's message comes before
    // the office's.
    world.addMessage(id, TicketMessageSender::client, QStringLiteral("Aiuto"), 1);
    world.addMessage(id, TicketMessageSender::office, QStringLiteral("Arriviamo"), 2);

    OfficeTicketDetailViewModel page(*world.container, world.localizer, id);
    // Read before the event loop has run for this page, so the ticket has not been delivered yet.
    EXPECT_EQ(page.titleText(), QStringLiteral("Ticket")) << "ticketTitle while the ticket loads";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.ticket()->hasValue(); }));
    EXPECT_EQ(page.titleText(), QStringLiteral("Topi"));
    // The index matches the place in statusLabels: 2 is the third label, "Chiuso", for a closed
    // ticket.
    EXPECT_EQ(page.ticket()->value().toMap().value("statusIndex").toInt(), 2);
    EXPECT_EQ(page.statusLabels(),
              QStringList({QStringLiteral("Aperto"), QStringLiteral("In lavorazione"), QStringLiteral("Chiuso")}));

    // Viewed as the office: its own message on the right, the client's on the left.
    const QVariantList thread = listOf(page.messageList()->messages());
    ASSERT_EQ(thread.size(), 2);
    EXPECT_FALSE(thread[0].toMap().value("own").toBool());
    EXPECT_EQ(thread[0].toMap().value("senderLabel").toString(), QStringLiteral("Cliente"));
    EXPECT_TRUE(thread[1].toMap().value("own").toBool());
    EXPECT_EQ(thread[1].toMap().value("senderLabel").toString(), QStringLiteral("Ufficio"));

    // Another device deleted it: not found, and the title falls back.
    world.deleteTicket(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.ticket()->value().isNull(); }));
    // A null value together with hasValue() is what marks a missing ticket; while the ticket
    // loads, hasValue() is still false.
    EXPECT_TRUE(page.ticket()->hasValue());
    EXPECT_EQ(page.titleText(), QStringLiteral("Ticket"));
    EXPECT_EQ(page.notFoundText(), QStringLiteral("Ticket non trovato"));
}

TEST(TicketViewsTest, AFailedStoreKeepsTheTextAndReachesTheUncaughtErrorHook)
{
    TicketsWorld world;
    // The ticket is gone from this device: the store fails.
    TicketMessageInputModel input(*world.container, world.localizer, 424242, TicketMessageSender::office, true);
    // The outer spaces are deliberate: the comparison after the failure shows that the text is
    // kept exactly as typed, not trimmed.
    input.setText(QStringLiteral("  Arriviamo domani "));
    input.send();
    // The flag must be up as soon as send() returns, before the event loop runs; the failure
    // arrives later, during the wait.
    EXPECT_TRUE(input.sending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !input.sending(); }));
    EXPECT_EQ(input.text(), QStringLiteral("  Arriviamo domani "));
    // The world's handler appends one description per error it receives, so a size of 1 means the
    // failure was reported exactly once.
    EXPECT_EQ(world.uncaughtErrors.size(), 1);
    EXPECT_TRUE(world.messages(424242).isEmpty());

    // Disabled: the strip's text, the given one or ticketCannotSend; nothing is sent.
    TicketMessageInputModel locked(*world.container, world.localizer, 424242, TicketMessageSender::client, false);
    EXPECT_EQ(locked.disabledText(), QStringLiteral("Non è possibile inviare nuovi messaggi."));
    locked.setDisabledHint(QStringLiteral("Ticket chiuso."));
    EXPECT_EQ(locked.disabledText(), QStringLiteral("Ticket chiuso."));
    locked.setText(QStringLiteral("Ciao"));
    locked.send();
    // No wait is needed: a send that starts raises the flag before send() returns, as the first
    // composer showed.
    EXPECT_FALSE(locked.sending());
}

} // namespace
