// The client portal's documents tab: centred under 1,400, the list's state
// or a card per document, newest first. An unread document has the orange
// dot on its avatar, its title in weight 800 and the docsNewBadge pill; a
// read one its title in weight 600 and a chevron. A tap opens the document.
// Layout only: every decision is the ClientDocumentsTabViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Documents

Item {
    id: root

    required property ClientDocumentsTabViewModel viewModel
    readonly property var tr: viewModel.tr

    objectName: "clientDocumentsTab"

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    MaxWidthContent {
        anchors.fill: parent

        DocumentListState {
            anchors.fill: parent
            listState: root.viewModel.state
            errorText: root.viewModel.errorText
            emptyText: root.tr.docsNoneAvailable
            emptyIcon: "folder_open"
            emptyIconColor: "#BDBDBD"
        }
        ListView {
            objectName: "clientDocumentsList"
            anchors.fill: parent
            visible: root.viewModel.state === "list"
            topMargin: 16
            bottomMargin: 16
            spacing: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            model: root.viewModel.documents
            delegate: DocumentCard {
                id: card
                required property var model
                objectName: "documentCard:" + model.id
                x: 16
                width: ListView.view.width - 32
                iconName: model.icon
                title: model.title
                subtitle: model.subtitle
                unread: model.unread
                opening: model.opening
                titleWeight: model.unread ? Font.ExtraBold : Font.DemiBold
                onClicked: root.viewModel.open(model.id, root)
                trailing: [
                    Rectangle {
                        objectName: "newBadge"
                        visible: card.model.unread
                        implicitWidth: badgeText.implicitWidth + 16
                        implicitHeight: badgeText.implicitHeight + 6
                        radius: 20
                        color: AppTheme.withOpacity(AppTheme.accentOrange, 0.15)
                        Label {
                            id: badgeText
                            anchors.centerIn: parent
                            text: root.tr.docsNewBadge
                            font.pixelSize: 11
                            font.weight: Font.ExtraBold
                            font.letterSpacing: 0.4
                            color: AppTheme.accentOrange
                        }
                    },
                    AppIcon {
                        visible: !card.model.unread
                        name: "chevron_right"
                        size: 24
                        color: AppTheme.onSurfaceVariant
                    }
                ]
            }
        }
    }
}
