// The custom activity types card: the header, the introduction, the list
// (or its empty text) with a numbered badge, the name and the product of
// each type and its edit and remove buttons, and the add button. Layout
// only: every decision is the CustomActivitiesCardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property CustomActivitiesCardViewModel viewModel
    readonly property var tr: viewModel.tr

    Connections {
        target: root.viewModel
        function onDialogRequested(dialog) {
            dialogComponent.createObject(root, { dialog: dialog, tr: root.tr }).open();
        }
        function onRemoveConfirmationRequested(id, title, body) {
            removeComponent.createObject(root, { typeId: id, title: title, message: body }).open();
        }
    }
    Component {
        id: dialogComponent
        CustomActivityDialog {
            // The dialog goes first, then its model (both at the next turn
            // of the event loop, in this order).
            onClosed: {
                destroy();
                dialog.dispose();
            }
        }
    }
    Component {
        id: removeComponent
        ConfirmationDialog {
            property var typeId
            objectName: "customActivityRemoveDialog"
            texts: root.tr
            destructive: true
            filledConfirm: true
            confirmText: root.tr.settingsCustomActivitiesRemove
            header: DialogTitle { text: title }
            onAccepted: root.viewModel.confirmRemove(typeId)
            onClosed: destroy()
        }
    }

    ColumnLayout {
        width: root.width - 2 * root.padding
        spacing: 12

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "checklist"
            title: root.tr.settingsCustomActivitiesTitle
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.settingsCustomActivitiesIntro
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "customActivitiesEmpty"
            visible: root.viewModel.types.count === 0
            Layout.fillWidth: true
            text: root.tr.settingsCustomActivitiesEmpty
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Repeater {
            model: root.viewModel.types
            delegate: RowLayout {
                id: typeRow
                required property var id
                required property int number
                required property string name
                required property string productText
                objectName: "customActivityRow" + number
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                    radius: 16
                    color: AppTheme.navy
                    Label {
                        anchors.centerIn: parent
                        text: typeRow.number
                        color: "white"
                        font: AppTheme.labelLarge
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: typeRow.name
                        font: AppTheme.bodyLarge
                        color: AppTheme.onSurface
                        wrapMode: Text.Wrap
                    }
                    Label {
                        visible: typeRow.productText !== ""
                        Layout.fillWidth: true
                        text: typeRow.productText
                        font: AppTheme.bodySmall
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
                ToolButton {
                    objectName: "customActivityEdit" + typeRow.number
                    ToolTip.visible: hovered
                    ToolTip.text: root.tr.commonEdit
                    contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.onSurfaceVariant }
                    onClicked: root.viewModel.edit(typeRow.id)
                }
                ToolButton {
                    objectName: "customActivityRemove" + typeRow.number
                    ToolTip.visible: hovered
                    ToolTip.text: root.tr.settingsCustomActivitiesRemove
                    contentItem: AppIcon { name: "delete"; size: 20; color: AppTheme.error }
                    onClicked: root.viewModel.remove(typeRow.id)
                }
            }
        }
        Button {
            objectName: "customActivityAdd"
            flat: true
            leftPadding: 16
            rightPadding: 16
            background: Rectangle {
                implicitHeight: 40
                radius: AppTheme.buttonRadius
                color: AppTheme.secondaryContainer
            }
            contentItem: RowLayout {
                spacing: 8
                AppIcon { name: "add"; size: 18; color: AppTheme.onSecondaryContainer }
                Label {
                    Layout.fillWidth: true
                    text: root.tr.settingsCustomActivitiesAdd
                    font: AppTheme.labelLarge
                    color: AppTheme.onSecondaryContainer
                    elide: Text.ElideRight
                }
            }
            onClicked: root.viewModel.edit(0)
        }
    }
}
