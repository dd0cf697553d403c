// The company deletion card: the dark red title and what a deletion means,
// then either the request button or the scheduled date with the cancel
// button. Layout only: every decision is the CompanyDeletionCardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property CompanyDeletionCardViewModel viewModel
    readonly property var tr: viewModel.tr

    Connections {
        target: root.viewModel
        function onConfirmationRequested(dialog) {
            confirmComponent.createObject(root, { dialog: dialog, tr: root.tr }).open();
        }
    }
    Component {
        id: confirmComponent
        ConfirmDeletionDialog {
            onAccepted: root.viewModel.confirmRequest()
            // The dialog goes first, then its model (both at the next turn
            // of the event loop, in this order).
            onClosed: {
                destroy();
                dialog.dispose();
            }
        }
    }

    ColumnLayout {
        width: root.width - 2 * root.padding
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                name: "delete_forever"
                size: 24
                color: AppTheme.error
            }
            Label {
                Layout.fillWidth: true
                text: root.tr.deletionCardTitle
                font: AppTheme.titleMedium
                color: AppTheme.error
                wrapMode: Text.WordWrap
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.deletionCardBody
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        BusyButton {
            objectName: "deletionRequest"
            visible: !root.viewModel.scheduled
            outlined: true
            tone: AppTheme.error
            iconName: "delete"
            busy: root.viewModel.busy
            text: root.tr.deletionRequestAction
            onClicked: root.viewModel.request()
        }
        Label {
            objectName: "deletionScheduledText"
            visible: root.viewModel.scheduled
            Layout.fillWidth: true
            text: root.viewModel.scheduledText
            font.bold: true
            font.pixelSize: AppTheme.bodyMedium.pixelSize
            color: AppTheme.error
            wrapMode: Text.WordWrap
        }
        BusyButton {
            objectName: "deletionCancel"
            visible: root.viewModel.scheduled
            iconName: "undo"
            busy: root.viewModel.busy
            text: root.tr.deletionCancelAction
            onClicked: root.viewModel.cancelDeletion()
        }
    }
}
