// The operator's invoice dialog of one company, 620 wide and scrolling:
// issuer and customer tiles, the number with the date button, the lines,
// the totals box, the error lines in red, how to upload the file, and the
// invoices issued before with their download buttons; Close and the issue
// button (a spinner while issuing). While it loads a spinner shows, a failed
// load one text. Opened by showInvoiceDialog; layout only: every decision is
// the InvoiceDialogModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Billing

Dialog {
    id: root

    required property InvoiceDialogModel viewModel
    property var texts
    readonly property bool loaded: viewModel.state === "loaded"
    readonly property alias dismissConfirmation: dismissConfirmation

    objectName: "invoiceDialog"
    modal: true
    closePolicy: viewModel.issuing ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(620 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 700) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    title: viewModel.titleText
    Material.accent: AppTheme.navy

    onClosed: viewModel.dialogClosed()

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    header: Label {
        objectName: "invoiceDialogTitle"
        text: root.title
        wrapMode: Text.WordWrap
        padding: 20
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    DatePickerDialog {
        id: datePicker
        objectName: "invoiceDatePicker"
        texts: root.texts
        localeName: root.viewModel.localeName
        firstDate: root.viewModel.firstDateIso
        lastDate: root.viewModel.lastDateIso
        initialDate: root.viewModel.dateIso
        onPicked: date => root.viewModel.pickDate(date)
    }

    Dialog {
        id: dismissConfirmation
        objectName: "dismissConfirmation"
        property int lineKey: -1
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, (parent ? parent.width : 420) - 32)
        title: root.texts.invoiceDismissTitle
        Material.accent: AppTheme.navy
        onAboutToShow: noteField.text = ""
        contentItem: ColumnLayout {
            objectName: "dismissContent"
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: root.texts.invoiceDismissBody
                wrapMode: Text.WordWrap
            }
            TextField {
                id: noteField
                objectName: "dismissNote"
                Layout.fillWidth: true
                placeholderText: root.texts.invoiceDismissNote
                selectByMouse: true
            }
        }
        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            Button {
                objectName: "dismissCancel"
                flat: true
                text: root.texts.commonCancel
                onClicked: dismissConfirmation.close()
            }
            BusyButton {
                objectName: "dismissConfirm"
                text: root.texts.invoiceDismiss
                onClicked: {
                    dismissConfirmation.close();
                    root.viewModel.dismiss(dismissConfirmation.lineKey, noteField.text);
                }
            }
        }
    }

    contentItem: Flickable {
        id: scroller
        implicitWidth: 620
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "invoiceDialogContent"
            width: scroller.width
            spacing: 12

            BusyIndicator {
                objectName: "invoiceLoading"
                visible: root.viewModel.state === "loading"
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 120
                Layout.preferredWidth: 48
            }
            Label {
                objectName: "invoiceLoadFailed"
                visible: root.viewModel.state === "failed"
                Layout.fillWidth: true
                text: root.viewModel.failureText
                wrapMode: Text.WordWrap
            }

            InvoicePartyTile {
                objectName: "issuerTile"
                visible: root.loaded
                Layout.fillWidth: true
                party: root.viewModel.issuerTile
                texts: root.texts
                enabled: !root.viewModel.issuing
                onEditRequested: root.viewModel.editSettings()
            }
            InvoicePartyTile {
                objectName: "customerTile"
                visible: root.loaded
                Layout.fillWidth: true
                party: root.viewModel.customerTile
                texts: root.texts
                enabled: !root.viewModel.issuing
                onEditRequested: root.viewModel.editProfile()
            }

            ColumnLayout {
                visible: root.loaded
                Layout.fillWidth: true
                spacing: 2
                RowLayout {
                    spacing: 12
                    BillingField {
                        objectName: "invoiceNumber"
                        Layout.preferredWidth: 160
                        Layout.maximumWidth: 160
                        label: root.texts.invoiceNumber
                        initialText: root.viewModel.number
                        enabled: !root.viewModel.issuing
                        onEdited: text => root.viewModel.number = text
                    }
                    Button {
                        objectName: "invoiceDateButton"
                        Layout.alignment: Qt.AlignBottom
                        flat: true
                        enabled: !root.viewModel.issuing
                        text: root.viewModel.dateText
                        icon.source: ""
                        leftPadding: 8
                        Material.foreground: AppTheme.navy
                        contentItem: RowLayout {
                            spacing: 6
                            AppIcon {
                                name: "calendar_today"
                                size: 18
                                color: AppTheme.navy
                            }
                            Label {
                                text: root.viewModel.dateText
                                color: AppTheme.navy
                            }
                        }
                        onClicked: datePicker.open()
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: root.texts.invoiceNumberHelp
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    color: AppTheme.onSurfaceVariant
                }
            }

            Label {
                visible: root.loaded
                text: root.texts.invoiceLines
                font.weight: Font.Bold
                font.pixelSize: 15
            }
            Label {
                objectName: "invoiceNoPendingItems"
                visible: root.loaded && root.viewModel.lines.count === 0
                Layout.fillWidth: true
                text: root.texts.invoiceNoPendingItems
                wrapMode: Text.WordWrap
                color: AppTheme.onSurfaceVariant
            }
            Repeater {
                model: root.loaded ? root.viewModel.lines : null
                InvoiceLineEditor {
                    Layout.fillWidth: true
                    viewModel: root.viewModel
                    texts: root.texts
                    onDismissRequested: key => {
                        dismissConfirmation.lineKey = key;
                        dismissConfirmation.open();
                    }
                }
            }
            Button {
                objectName: "invoiceAddLine"
                visible: root.loaded
                flat: true
                enabled: !root.viewModel.issuing
                text: "+ " + root.texts.invoiceAddLine
                Material.foreground: AppTheme.navy
                onClicked: root.viewModel.addLine()
            }

            Rectangle {
                visible: root.loaded
                Layout.fillWidth: true
                implicitHeight: totals.implicitHeight + 24
                radius: 10
                color: Qt.rgba(AppTheme.navy.r, AppTheme.navy.g, AppTheme.navy.b, 0.06)
                ColumnLayout {
                    id: totals
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 4
                    Label {
                        objectName: "invoiceTaxable"
                        Layout.fillWidth: true
                        text: root.viewModel.taxableText
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        objectName: "invoiceStamp"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: root.viewModel.stampText
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        objectName: "invoiceTotal"
                        Layout.fillWidth: true
                        text: root.viewModel.totalText
                        font.weight: Font.Bold
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.texts.invoiceForfettarioNote
                        font.pixelSize: 12
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Repeater {
                model: root.viewModel.errors
                Label {
                    required property string modelData
                    required property int index
                    objectName: "invoiceError:" + index
                    Layout.fillWidth: true
                    text: modelData
                    color: AppTheme.error
                    wrapMode: Text.WordWrap
                }
            }

            Label {
                visible: root.loaded
                Layout.fillWidth: true
                text: root.texts.invoiceArubaHowTo
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
            }

            Rectangle {
                visible: root.loaded && root.viewModel.issued.count > 0
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.hairline
            }
            Label {
                visible: root.loaded && root.viewModel.issued.count > 0
                text: root.texts.invoiceIssuedList
                font.weight: Font.Bold
                font.pixelSize: 15
            }
            Repeater {
                model: root.loaded ? root.viewModel.issued : null
                RowLayout {
                    id: issuedRow
                    required property string id
                    required property string rowText
                    required property string detailText
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: issuedRow.rowText
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: issuedRow.detailText
                            font.pixelSize: 12
                            color: AppTheme.onSurfaceVariant
                            wrapMode: Text.WrapAnywhere
                        }
                    }
                    ToolButton {
                        objectName: "invoiceDownload:" + issuedRow.id
                        enabled: !root.viewModel.issuing
                        ToolTip.visible: hovered
                        ToolTip.text: root.texts.invoiceDownload
                        contentItem: AppIcon {
                            name: "download"
                            size: 22
                            color: AppTheme.navy
                        }
                        onClicked: root.viewModel.download(issuedRow.id)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "invoiceClose"
            flat: true
            text: root.texts.commonClose
            enabled: !root.viewModel.issuing
            onClicked: root.close()
        }
        BusyButton {
            objectName: "invoiceGenerate"
            text: root.texts.invoiceGenerate
            iconName: "download"
            busy: root.viewModel.issuing
            enabled: root.viewModel.canIssue
            onClicked: root.viewModel.issue()
        }
    }
}
