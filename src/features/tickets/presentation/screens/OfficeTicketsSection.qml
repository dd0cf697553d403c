// The office shell's tickets section: the list, and the page of a ticket
// pushed over it on a tap (with its own view model, owned by the page);
// the page's way back returns to the list.
import QtQuick
import QtQuick.Controls
import Vantoro.Tickets

Item {
    id: root

    required property OfficeTicketsViewModel viewModel
    readonly property alias stack: stack

    // Opens the page of a ticket over the list.
    function openTicket(ticketId) {
        stack.push(detailPage, { ticketId: ticketId });
    }

    StackView {
        id: stack
        objectName: "ticketsStack"
        anchors.fill: parent
        initialItem: OfficeTicketsScreen {
            objectName: "officeTicketsScreen"
            viewModel: root.viewModel
            onTicketTapped: ticketId => root.openTicket(ticketId)
        }
    }

    Component {
        id: detailPage
        OfficeTicketDetailScreen {
            id: page
            objectName: "officeTicketDetailScreen"
            property var ticketId
            onBack: stack.pop()
            Component.onCompleted: page.viewModel = root.viewModel.createDetailViewModel(page, page.ticketId)
        }
    }
}
