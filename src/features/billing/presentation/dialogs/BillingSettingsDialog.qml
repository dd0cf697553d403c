// The operator's issuer settings dialog, 480 wide and scrolling: legal data,
// IBAN, payment days, next number and number format, the preview of the
// next number (following every keystroke), the stamp-duty switch and the
// error lines in red; Cancel and Save (a spinner while saving). Opened by
// showBillingSettingsDialog; layout only: every decision is the
// BillingSettingsDialogModel's.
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

    required property BillingSettingsDialogModel viewModel
    property var texts

    objectName: "billingSettingsDialog"
    modal: true
    closePolicy: viewModel.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(480 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 600) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    title: texts.billingSettingsTitle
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
            objectName: "billingSettingsContent"
            width: scroller.width
            spacing: 10

            Repeater {
                model: [
                    {name: "name", label: root.texts.billingFieldLegalName, upper: false, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "vat", label: root.texts.billingFieldVat, upper: false, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "taxCode", label: root.texts.billingFieldTaxCode, upper: true, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "address", label: root.texts.billingFieldAddress, upper: false, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "postalCode", label: root.texts.billingFieldPostalCode, upper: false, max: 32767, hints: Qt.ImhDigitsOnly, help: ""},
                    {name: "city", label: root.texts.billingFieldCity, upper: false, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "province", label: root.texts.billingFieldProvince, upper: true, max: 2, hints: Qt.ImhNone, help: ""},
                    {name: "iban", label: root.texts.billingFieldIban, upper: true, max: 32767, hints: Qt.ImhNone, help: ""},
                    {name: "days", label: root.texts.billingFieldPaymentDays, upper: false, max: 32767, hints: Qt.ImhDigitsOnly, help: ""},
                    {name: "nextNumber", label: root.texts.billingFieldNextNumber, upper: false, max: 32767, hints: Qt.ImhDigitsOnly, help: root.texts.billingFieldNextNumberHelp},
                    {name: "numberFormat", label: root.texts.billingFieldNumberFormat, upper: false, max: 32767, hints: Qt.ImhNone, help: root.texts.billingFieldNumberFormatHelp}
                ]
                BillingField {
                    required property var modelData
                    objectName: "settings_" + modelData.name
                    Layout.fillWidth: true
                    label: modelData.label
                    helpText: modelData.help
                    upperCase: modelData.upper
                    maximumLength: modelData.max
                    inputMethodHints: modelData.hints
                    initialText: root.viewModel.fields[modelData.name] || ""
                    enabled: !root.viewModel.saving
                    field.validator: modelData.hints === Qt.ImhDigitsOnly ? digitsOnly : null
                    onEdited: text => root.viewModel.setField(modelData.name, text)
                }
            }
            RegularExpressionValidator {
                id: digitsOnly
                regularExpression: /[0-9]*/
            }
            Label {
                objectName: "settingsPreview"
                Layout.fillWidth: true
                text: root.viewModel.preview
                wrapMode: Text.WordWrap
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: root.texts.billingFieldChargeStamp
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.texts.billingFieldChargeStampHelp
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        color: AppTheme.onSurfaceVariant
                    }
                }
                Switch {
                    objectName: "settingsChargeStamp"
                    checked: root.viewModel.chargeStamp
                    enabled: !root.viewModel.saving
                    Material.accent: AppTheme.navy
                    onToggled: root.viewModel.chargeStamp = checked
                }
            }
            Repeater {
                model: root.viewModel.errors
                Label {
                    required property string modelData
                    required property int index
                    objectName: "settingsError:" + index
                    Layout.fillWidth: true
                    text: modelData
                    color: AppTheme.error
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "settingsCancel"
            flat: true
            text: root.texts.commonCancel
            enabled: !root.viewModel.saving
            onClicked: root.close()
        }
        BusyButton {
            objectName: "settingsSave"
            text: root.texts.commonSave
            busy: root.viewModel.saving
            onClicked: root.viewModel.save()
        }
    }
}
