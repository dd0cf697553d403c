// The dialog of a custom activity type, new or edited: the name (focused;
// Enter saves) with its error under it, the product selector across the
// width, Cancel and a filled Save. Layout only: every decision is the
// CustomActivityDialogModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Settings

Dialog {
    id: root

    required property CustomActivityDialogModel dialog
    required property var tr

    objectName: "customActivityDialog"
    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 32 : 420)
    header: DialogTitle {
        objectName: root.objectName + "Title"
        text: root.dialog.titleText
    }
    onOpened: nameField.input.forceActiveFocus()

    Connections {
        target: root.dialog
        function onCloseRequested() { root.close(); }
    }

    contentItem: ColumnLayout {
        spacing: 12
        CardTextField {
            id: nameField
            objectName: "customActivityName"
            Layout.fillWidth: true
            label: root.tr.settingsCustomActivitiesName
            text: root.dialog.name
            input.font.capitalization: Font.MixedCase
            inputMethodHints: Qt.ImhNone
            onEdited: text => root.dialog.name = text
            onAccepted: root.dialog.save()
        }
        Label {
            objectName: "customActivityError"
            visible: root.dialog.errorText !== ""
            Layout.fillWidth: true
            text: root.dialog.errorText
            color: AppTheme.error
            font: AppTheme.bodySmall
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.settingsCustomActivitiesProduct
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
        }
        ComboBox {
            id: productBox
            objectName: "customActivityProduct"
            Layout.fillWidth: true
            model: root.dialog.productEntries
            currentIndex: root.dialog.productIndex
            onActivated: index => root.dialog.chooseProduct(index)
            delegate: ItemDelegate {
                required property int index
                required property string modelData
                width: productBox.width
                text: modelData
                highlighted: productBox.highlightedIndex === index
                contentItem: Label {
                    text: parent.text
                    elide: Text.ElideRight
                }
            }
            contentItem: Label {
                leftPadding: 12
                rightPadding: productBox.indicator.width
                text: productBox.displayText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "customActivityCancel"
            flat: true
            text: root.tr.commonCancel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        BusyButton {
            objectName: "customActivitySave"
            text: root.tr.commonSave
            busy: root.dialog.checking
            // The dialog closes itself once its model answers.
            onClicked: root.dialog.save()
        }
    }
}
