// The client's support page as a client meets it: the new-ticket dialog
// with blank and padded fields, the read-only portal, a closed ticket,
// closing a ticket, and the sides of the thread.
import QtQuick
import QtQuick.Controls
import QtTest
import Vantoro.Client

Item {
    id: testRoot
    width: 1000
    height: 800

    Component {
        id: pageComponent
        ClientSupportScreen {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ClientSupportScreen"
        when: windowShown

        function init() {
            harness.reset("");
        }

        function openPage(readOnly) {
            const page = createTemporaryObject(pageComponent, testRoot, { viewModel: harness.newViewModel(readOnly) });
            verify(page);
            return page;
        }

        function child(item, name) {
            let found = null;
            tryVerify(() => (found = findChild(item, name)) !== null, 3000, name);
            return found;
        }

        function typeInto(field, text) {
            mouseClick(field);
            verify(field.activeFocus);
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        // Fills the dialog and confirms it.
        function confirmDialog(page, subject, description) {
            const button = child(page, "newTicketButton");
            mouseClick(button);
            const dialog = child(page, "newTicketDialog");
            tryCompare(dialog, "opened", true);
            typeInto(findChild(dialog.contentItem, "ticketSubjectField"), subject);
            typeInto(findChild(dialog.contentItem, "ticketDescriptionField"), description);
            mouseClick(findChild(dialog.footer, "newTicketOpen"));
            tryCompare(dialog, "visible", false);
        }

        function openTicket(page, id) {
            mouseClick(child(page, "ticket:" + id));
            const detail = child(page, "clientTicketDetailScreen");
            tryCompare(page.stack, "busy", false);
            tryVerify(() => detail.shown, 3000, "the ticket shows");
            return detail;
        }

        function test_aBlankSubjectCreatesNothing() {
            const page = openPage(false);
            confirmDialog(page, "   ", "Tracce vicino alla caldaia");
            wait(200);
            compare(harness.storedTickets(), []);
            tryVerify(() => child(page, "ticketsEmpty").visible);
        }

        function test_aConfirmedDialogStoresTrimmedFieldsAndTheTicketHeadsTheListInOrange() {
            harness.addTicket("Ticket precedente", "closed", 5);
            const page = openPage(false);
            tryCompare(child(page, "ticketsList"), "count", 1);
            confirmDialog(page, "  Topi in cantina  ", "  Tracce vicino alla caldaia  ");
            tryVerify(() => harness.storedTickets().length === 2);
            const stored = harness.storedTickets().find(ticket => ticket.title === "Topi in cantina");
            verify(stored, "stored trimmed");
            compare(stored.description, "Tracce vicino alla caldaia");
            compare(stored.status, "open");
            const list = child(page, "ticketsList");
            tryCompare(list, "count", 2);
            const first = list.itemAtIndex(0);
            compare(findChild(first, "ticketTitle").text, "Topi in cantina");
            const badge = findChild(first, "ticketStatusBadge");
            compare(badge.text, "Aperto");
            verify(Qt.colorEqual(badge.tint, "#FF6B35"));
        }

        function test_readOnlyDisablesTheNewTicketButtonAndLocksAnOpenTicket() {
            const id = harness.addTicket("Topi in cantina", "open", 10);
            const page = openPage(true);
            const button = child(page, "newTicketButton");
            verify(!button.enabled);
            verify(Qt.colorEqual(button.Material.background, "#9E9E9E"));
            mouseClick(button);
            verify(!findChild(page, "newTicketDialog").opened);
            const detail = openTicket(page, id);
            const strip = child(detail, "lockStrip");
            tryVerify(() => strip.visible);
            compare(child(detail, "disabledText").text,
                    "Portale in sola lettura: non è possibile inviare nuovi messaggi.");
            // The close button does not depend on the read-only state.
            verify(child(detail, "closeTicketButton").visible);
        }

        function test_aClosedTicketHasNoCloseButtonAndSaysItIsClosed() {
            const id = harness.addTicket("Topi in cantina", "closed", 10);
            const detail = openTicket(openPage(false), id);
            verify(!child(detail, "closeTicketButton").visible);
            tryVerify(() => child(detail, "lockStrip").visible);
            compare(child(detail, "disabledText").text, "Ticket chiuso.");
            verify(Qt.colorEqual(child(detail, "ticketStatusChip").tint, "#2FBF71"));
        }

        function test_closingTurnsTheChipGreenAndDisablesTheInput() {
            const id = harness.addTicket("Topi in cantina", "inProgress", 10);
            const detail = openTicket(openPage(false), id);
            const chip = child(detail, "ticketStatusChip");
            verify(Qt.colorEqual(chip.tint, "#3FD0C9"));
            tryVerify(() => child(detail, "messageField").visible);
            mouseClick(child(detail, "closeTicketButton"));
            tryVerify(() => harness.ticketStatus(id) === "closed");
            tryVerify(() => Qt.colorEqual(chip.tint, "#2FBF71"));
            tryVerify(() => !child(detail, "closeTicketButton").visible);
            tryVerify(() => child(detail, "lockStrip").visible);
            verify(!child(detail, "messageField").visible);
        }

        function test_theClientsMessagesStandOnTheRight() {
            const id = harness.addTicket("Topi in cantina", "inProgress", 10);
            harness.addMessage(id, "client", "Tracce vicino alla caldaia", 1);
            harness.addMessage(id, "office", "Passiamo domani", 2);
            const detail = openTicket(openPage(false), id);
            const list = child(detail, "messageListView");
            tryCompare(list, "count", 2);
            const own = findChild(list.itemAtIndex(0), "bubble");
            const office = findChild(list.itemAtIndex(1), "bubble");
            verify(own.x > 0, "the client's own message on the right");
            compare(office.x, 0);
        }
    }
}
