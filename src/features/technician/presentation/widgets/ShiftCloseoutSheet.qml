// The close-out sheet of a shift just closed: a bottom sheet that closes only
// through confirm. The shift's times; the break switch with its minus and
// plus steps; a divider; the expenses switch (the receipt reminder the first
// time) with the draft expenses and the entry row for another; the
// full-width confirm button, a small progress indicator while it stores.
// Its snack bars show above the sheet. Every decision is the
// ShiftCloseoutSheetViewModel's; the sheet tells it when it has closed and
// destroys itself then (its text fields go with it).
//
//   const sheet = sheetComponent.createObject(screen, { model: sheetModel });
//   sheet.open();
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

ModalBottomSheet {
    id: root

    required property ShiftCloseoutSheetViewModel model
    // Narrow sheets put the description field under the amount.
    readonly property bool narrow: width < 560

    objectName: "closeoutSheet"
    dismissible: false

    onClosed: {
        if (root.model)
            root.model.viewClosed();
        root.destroy();
    }
    // Gone with the screen while still open: the clock-out waiting for it ends.
    Component.onDestruction: {
        if (root.model)
            root.model.viewClosed();
    }

    Connections {
        target: root.model
        function onClosed() { root.close(); }
        function onReceiptReminderRequested(title, body, buttonText) {
            receiptReminder.show(title, body, buttonText);
        }
        function onSnackBarRequested(text) { snackBars.show(text); }
    }

    // Content of the sheet, at most 720 wide and centred.
    ColumnLayout {
        Layout.fillWidth: true
        Layout.maximumWidth: 720
        Layout.alignment: Qt.AlignHCenter
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: 20
        spacing: 12

        Label {
            objectName: "closeoutTitle"
            Layout.fillWidth: true
            text: root.model.titleText
            wrapMode: Text.WordWrap
            font: AppTheme.titleLarge
            color: AppTheme.navy
        }

        // The break.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: root.model.breakQuestionText
                wrapMode: Text.WordWrap
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
            }
            Switch {
                objectName: "breakSwitch"
                // The view model owns the state; a click asks it.
                checkable: false
                checked: root.model.breakTaken
                onClicked: root.model.breakTaken = !root.model.breakTaken
            }
        }
        RowLayout {
            objectName: "breakStepper"
            Layout.alignment: Qt.AlignHCenter
            visible: root.model.breakTaken
            spacing: 16
            RoundButton {
                objectName: "breakMinus"
                enabled: root.model.canDecreaseBreak
                flat: true
                contentItem: AppIcon {
                    name: "remove"
                    size: 22
                    color: parent.enabled ? AppTheme.navy : AppTheme.outlineVariant
                }
                onClicked: root.model.decreaseBreak()
            }
            Label {
                objectName: "breakValue"
                Layout.minimumWidth: 96
                horizontalAlignment: Text.AlignHCenter
                text: root.model.breakText
                font: AppTheme.titleMedium
                color: AppTheme.onSurface
            }
            RoundButton {
                objectName: "breakPlus"
                enabled: root.model.canIncreaseBreak
                flat: true
                contentItem: AppIcon {
                    name: "add"
                    size: 22
                    color: parent.enabled ? AppTheme.navy : AppTheme.outlineVariant
                }
                onClicked: root.model.increaseBreak()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.hairline
        }

        // The expenses.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: root.model.expensesQuestionText
                wrapMode: Text.WordWrap
                font: AppTheme.bodyLarge
                color: AppTheme.onSurface
            }
            Switch {
                objectName: "expensesSwitch"
                checkable: false
                checked: root.model.expensesOn
                onClicked: root.model.setExpensesOn(!root.model.expensesOn)
            }
        }

        ColumnLayout {
            objectName: "expensesPart"
            Layout.fillWidth: true
            visible: root.model.expensesOn
            spacing: 8

            Repeater {
                model: root.model.drafts
                delegate: RowLayout {
                    id: draft
                    required property int index
                    required property var modelData
                    objectName: "draft" + index
                    Layout.fillWidth: true
                    spacing: 12

                    AppIcon {
                        name: "payments"
                        size: 22
                        color: AppTheme.navy
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            objectName: "draftAmount"
                            Layout.fillWidth: true
                            text: draft.modelData.amountText
                            font.pixelSize: 15
                            font.bold: true
                            color: AppTheme.onSurface
                        }
                        Label {
                            objectName: "draftDescription"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: draft.modelData.description
                            wrapMode: Text.WordWrap
                            font: AppTheme.bodyMedium
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    ToolButton {
                        objectName: "draftRemove"
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        padding: 0
                        contentItem: AppIcon {
                            name: "close"
                            size: 20
                            color: AppTheme.error
                        }
                        onClicked: root.model.removeDraft(draft.index)
                    }
                }
            }

            GridLayout {
                Layout.fillWidth: true
                columns: root.narrow ? 2 : 3
                columnSpacing: 12
                rowSpacing: 8

                ColumnLayout {
                    Layout.fillWidth: root.narrow
                    Layout.preferredWidth: root.narrow ? -1 : 180
                    Layout.columnSpan: root.narrow ? 2 : 1
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: root.model.amountLabel
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppTheme.onSurfaceVariant
                    }
                    TextField {
                        objectName: "amountField"
                        Layout.fillWidth: true
                        text: root.model.amountText
                        onTextEdited: root.model.amountText = text
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onAccepted: root.model.addDraft()
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: root.model.descriptionLabel
                        wrapMode: Text.WordWrap
                        font: AppTheme.bodySmall
                        color: AppTheme.onSurfaceVariant
                    }
                    TextField {
                        objectName: "descriptionField"
                        Layout.fillWidth: true
                        text: root.model.descriptionText
                        onTextEdited: root.model.descriptionText = text
                        onAccepted: root.model.addDraft()
                    }
                }
                RoundButton {
                    objectName: "addDraftButton"
                    Layout.alignment: Qt.AlignBottom
                    Material.background: AppTheme.navy
                    contentItem: AppIcon {
                        name: "add"
                        size: 22
                        color: "white"
                    }
                    onClicked: root.model.addDraft()
                }
            }
        }

        Button {
            objectName: "confirmButton"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: 52
            enabled: !root.model.saving
            highlighted: true
            Material.accent: AppTheme.navy
            text: root.model.saving ? "" : root.model.confirmText
            onClicked: root.model.confirm()

            BusyIndicator {
                objectName: "confirmProgress"
                anchors.centerIn: parent
                width: 28
                height: 28
                running: root.model.saving
                visible: running
            }
        }
    }

    AttendanceNoticeDialog {
        id: receiptReminder
        objectName: "receiptReminder"
        onClosed: root.model.receiptReminderClosed()
    }

    // The sheet's snack bars, above it (the page's would be hidden under
    // it): a disabled popup that lets every tap through to what lies below.
    Popup {
        parent: root.parent
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 2
        visible: root.visible
        enabled: false
        modal: false
        dim: false
        focus: false
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: null

        SnackBarHost {
            id: snackBars
            objectName: "closeoutSnackBars"
            anchors.fill: parent
        }
    }
}
