// The frame of the technician and vehicle forms: a modal dialog 440 wide
// (narrower only when the window is) with the title, the scrolling fields
// (the content), and the actions: when editing, a red delete button at the
// left; Cancel and the filled Save at the right. The delete asks for the
// confirmation the form words; yes deletes, and both dialogs close. Any way
// of closing other than Save discards the input.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Dialog {
    id: root

    // The form's view model (TechnicianFormViewModel, VehicleFormViewModel).
    required property var form
    property var texts
    default property alias fields: fieldColumn.data
    // The width the dialog asks for (narrower only when the window is).
    property int preferredWidth: 440
    // Whether the delete button shows (an edit of a form that deletes).
    property bool deletable: form.editing

    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(root.preferredWidth, parent ? parent.width - 32 : root.preferredWidth)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    title: form.titleText
    padding: 0
    topPadding: 0

    header: Label {
        objectName: "formTitle"
        text: root.title
        padding: 24
        bottomPadding: 12
        font: AppTheme.headlineSmall
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }

    contentItem: Flickable {
        id: scroller
        implicitHeight: fieldColumn.implicitHeight + 8
        contentHeight: fieldColumn.implicitHeight + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: fieldColumn
            x: 24
            width: scroller.width - 48
            spacing: 12
        }
    }

    footer: Item {
        implicitHeight: actions.implicitHeight + 24
        RowLayout {
            id: actions
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            anchors.bottomMargin: 16
            spacing: 8

            Button {
                objectName: "formDelete"
                visible: root.deletable
                flat: true
                enabled: !root.form.busy
                Material.foreground: AppTheme.error
                icon.source: ""
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        name: "delete"
                        size: 18
                        color: AppTheme.error
                    }
                    Label {
                        text: root.texts ? root.texts.commonDelete : ""
                        font: AppTheme.labelLarge
                        color: AppTheme.error
                    }
                }
                onClicked: root.form.requestDelete()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "formCancel"
                flat: true
                text: root.texts ? root.texts.commonCancel : ""
                onClicked: root.close()
            }
            Button {
                objectName: "formSave"
                highlighted: true
                enabled: !root.form.busy
                text: root.texts ? root.texts.commonSave : ""
                onClicked: root.form.save()
            }
        }
    }

    Connections {
        target: root.form
        function onCloseRequested() {
            confirmation.close();
            root.close();
        }
        function onDeleteConfirmationRequested(title, message) {
            confirmation.title = title;
            confirmation.message = message;
            confirmation.open();
        }
    }

    ConfirmationDialog {
        id: confirmation
        objectName: "formDeleteConfirmation"
        texts: root.texts
        destructive: true
        filledConfirm: true
        onAccepted: root.form.confirmDelete()
    }
}
