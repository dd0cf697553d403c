// Wraps a page: the page fills the overlay, and while the view model says so
// the update panel stands over it at the bottom right, 16 pixels from the
// edges, at most 380 pixels wide. The panel is made only while it shows, so
// a panel shown again starts with its notes closed.
import QtQuick
import Vantoro.Update

Item {
    id: root

    required property AppUpdateViewModel viewModel
    // The page.
    default property alias content: page.data

    Item {
        id: page
        anchors.fill: parent
    }

    Loader {
        id: panel

        objectName: "appUpdatePanelLoader"
        active: root.viewModel.panelShown
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        width: Math.max(0, Math.min(380, root.width - 32))

        sourceComponent: AppUpdatePanel {
            viewModel: root.viewModel
        }
    }
}
