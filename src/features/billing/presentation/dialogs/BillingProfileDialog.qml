// The billing profile dialog of one company, 480 wide and scrolling: the
// introduction, the ten fields (VAT number, tax code, province, country and
// recipient code upper-cased as typed), the error lines in red; Cancel and
// Save (a spinner while saving). Opened by showBillingProfileDialog; layout
// only: every decision is the BillingProfileDialogModel's.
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

    required property BillingProfileDialogModel viewModel
    property var texts

    objectName: "billingProfileDialog"
    modal: true
    closePolicy: viewModel.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(480 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 600) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    title: texts.billingProfileTitle
    Material.accent: AppTheme.navy

    onClosed: viewModel.dialogClosed()

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    header: Label {
        text: root.title
        wrapMode: Text.WordWrap
        padding: 20
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    contentItem: Flickable {
        id: scroller
        implicitWidth: 480
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "billingProfileContent"
            width: scroller.width
            spacing: 10

            Label {
                Layout.fillWidth: true
                text: root.texts.billingProfileIntro
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                color: AppTheme.onSurfaceVariant
            }
            Repeater {
                model: [
                    {name: "name", label: root.texts.billingFieldLegalName, upper: false, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "vat", label: root.texts.billingFieldVat, upper: true, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "taxCode", label: root.texts.billingFieldTaxCode, upper: true, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "address", label: root.texts.billingFieldAddress, upper: false, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "postalCode", label: root.texts.billingFieldPostalCode, upper: false, max: 32767, hints: Qt.ImhDigitsOnly, help: ""},
                    {name: "city", label: root.texts.billingFieldCity, upper: false, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "province", label: root.texts.billingFieldProvince, upper: true, max: 2, hints: Qt.ImhNone, help: ""},
                    {name: "country", label: root.texts.billingFieldCountry, upper: true, max: 2, hints: Qt.ImhNone, help: ""},
                    {name: "sdi", label: root.texts.billingFieldSdi, upper: true, max: 7, hints: Qt.ImhNone, help: root.texts.billingFieldSdiHelp},
                    {name: "pec", label: root.texts.billingFieldPec, upper: false, max: 32767, hints: Qt.ImhEmailCharactersOnly, help: ""}
                ]
                BillingField {
                    required property var modelData
                    objectName: "profile_" + modelData.name
                    Layout.fillWidth: true
                    label: modelData.label
                    helpText: modelData.help
                    upperCase: modelData.upper
                    maximumLength: modelData.max
                    inputMethodHints: modelData.hints
                    initialText: root.viewModel.fields[modelData.name] || ""
                    enabled: !root.viewModel.saving
                    onEdited: text => root.viewModel.setField(modelData.name, text)
                }
            }
            Repeater {
                model: root.viewModel.errors
                Label {
                    required property string modelData
                    required property int index
                    objectName: "profileError:" + index
                    Layout.fillWidth: true
                    text: modelData
                    color: AppTheme.error
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "profileCancel"
            flat: true
            text: root.texts.commonCancel
            enabled: !root.viewModel.saving
            onClicked: root.close()
        }
        BusyButton {
            objectName: "profileSave"
            text: root.texts.commonSave
            busy: root.viewModel.saving
            onClicked: root.viewModel.save()
        }
    }
}
