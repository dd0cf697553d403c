// The office's tickets section as a user meets it: the list's order, a tap
// that opens the ticket, picking statuses, and writing messages with the
// send button and Enter.
import QtQuick
import QtQuick.Controls
import QtTest
import Vantoro.Tickets

Item {
    id: testRoot
    width: 1000
    height: 800

    Component {
        id: sectionComponent
        OfficeTicketsSection {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "OfficeTicketsSection"
        when: windowShown

        function init() {
            harness.reset("");
        }

        function openSection() {
            const section = createTemporaryObject(sectionComponent, testRoot, { viewModel: harness.newViewModel() });
            verify(section);
            return section;
        }

        function child(item, name) {
            let found = null;
            tryVerify(() => (found = findChild(item, name)) !== null, 3000, name);
            return found;
        }

        // The titles of the cards from top to bottom.
        function listedTitles(section) {
            const list = child(section, "ticketsList");
            const titles = [];
            for (let i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Visible);
                const card = list.itemAtIndex(i);
                titles.push(findChild(card, "ticketTitle").text);
            }
            return titles;
        }

        // Opens the ticket's page through its card.
        function openTicket(section, id) {
            const card = child(section, "ticket:" + id);
            mouseClick(card);
            const page = child(section, "officeTicketDetailScreen");
            tryCompare(section.stack, "busy", false);
            tryVerify(() => page.shown, 3000, "the ticket shows");
            return page;
        }

        function typeInto(field, text) {
            mouseClick(field);
            verify(field.activeFocus);
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function test_openTicketsFirstThenInProgressThenClosed() {
            const client = harness.addClient("Rossi Srl");
            // Newest first from the repository: closed, open, in progress, open.
            harness.addTicket(client, "Chiuso", "closed", 40);
            harness.addTicket(client, "Aperto nuovo", "open", 30);
            harness.addTicket(client, "In lavorazione", "inProgress", 20);
            harness.addTicket(client, "Aperto vecchio", "open", 10);
            const section = openSection();
            tryCompare(child(section, "ticketsList"), "count", 4);
            compare(listedTitles(section), ["Aperto nuovo", "Aperto vecchio", "In lavorazione", "Chiuso"]);
        }

        function test_aTapOpensTheTicketAndBackReturns() {
            const client = harness.addClient("Rossi Srl");
            const id = harness.addTicket(client, "Topi in cantina", "open", 10, "Tracce vicino alla caldaia");
            harness.addMessage(id, "client", "Tracce vicino alla caldaia", 1);
            const section = openSection();
            const page = openTicket(section, id);
            compare(child(page, "ticketBarTitle").text, "Topi in cantina");
            compare(child(page, "ticketDescription").text, "Tracce vicino alla caldaia");
            compare(child(page, "statusBox").currentText, "Aperto");
            tryVerify(() => findChild(page, "messageListView") && findChild(page, "messageListView").count === 1);
            mouseClick(child(page, "backButton"));
            tryCompare(section.stack, "depth", 1);
        }

        function test_pickingAStatusWritesAndPushesItTheCurrentOneIncluded() {
            const client = harness.addClient("Rossi Srl");
            const id = harness.addTicket(client, "Topi", "open", 10);
            const page = openTicket(openSection(), id);
            const box = child(page, "statusBox");
            const picks = [
                { index: 2, status: "closed", label: "Chiuso" },
                { index: 2, status: "closed", label: "Chiuso" }, // the current one again
                { index: 1, status: "inProgress", label: "In lavorazione" },
                { index: 0, status: "open", label: "Aperto" },
            ];
            for (const pick of picks) {
                harness.clearPushQueue();
                box.popup.open();
                tryCompare(box.popup, "opened", true);
                const delegate = box.popup.contentItem.itemAtIndex(pick.index);
                verify(delegate);
                mouseClick(delegate);
                tryCompare(box.popup, "visible", false);
                tryVerify(() => harness.ticketStatus(id) === pick.status, 3000, pick.status);
                tryVerify(() => harness.queuedTicketStatus(id) === pick.status, 3000, "pushed " + pick.status);
                tryCompare(box, "currentText", pick.label);
            }
        }

        function test_aTrimmedMessageOnAnOpenTicketMovesItToInProgressAndClearsTheField() {
            const client = harness.addClient("Rossi Srl");
            const id = harness.addTicket(client, "Topi", "open", 10);
            const page = openTicket(openSection(), id);
            const field = child(page, "messageField");
            typeInto(field, "  Arriviamo domani  ");
            mouseClick(child(page, "sendButton"));
            tryCompare(field, "text", "");
            compare(harness.messages(id), ["office:Arriviamo domani"]);
            tryVerify(() => harness.ticketStatus(id) === "inProgress");
            tryCompare(child(page, "statusBox"), "currentText", "In lavorazione");
            // The thread shows it on the office's side, the right.
            const list = child(page, "messageListView");
            tryCompare(list, "count", 1);
            const bubble = findChild(list.itemAtIndex(0), "bubble");
            verify(bubble.x > 0);
        }

        function test_blanksAreNotSentAndStayInTheField() {
            const client = harness.addClient("Rossi Srl");
            const id = harness.addTicket(client, "Topi", "open", 10);
            const page = openTicket(openSection(), id);
            const field = child(page, "messageField");
            typeInto(field, "   ");
            mouseClick(child(page, "sendButton"));
            keyClick(Qt.Key_Return);
            wait(200);
            compare(field.text, "   ");
            compare(harness.messages(id), []);
            compare(harness.ticketStatus(id), "open");
        }

        function test_aDoubleEnterSendsOnce() {
            const client = harness.addClient("Rossi Srl");
            const id = harness.addTicket(client, "Topi", "inProgress", 10);
            const page = openTicket(openSection(), id);
            const field = child(page, "messageField");
            typeInto(field, "Confermato");
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_Return);
            tryCompare(field, "text", "");
            wait(200);
            compare(harness.messages(id), ["office:Confermato"]);
            compare(harness.uncaughtErrorCount(), 0);
        }
    }
}
