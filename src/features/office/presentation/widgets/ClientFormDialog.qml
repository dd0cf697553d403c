// The dialog in which the office creates or edits a client: master data,
// coordinates, on-site contact, office phone, WhatsApp notice, QR
// requirement, document language, notes and the portal login, in a
// scrolling column 460 wide. Cancel closes without saving; Save hands every
// field's text to the view model, which closes the dialog once all is
// written. Opened by showClientFormDialog (office_dialogs.h).
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Dialog {
    id: root

    required property ClientFormViewModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts
    readonly property var initial: viewModel.initialFields
    readonly property alias content: column

    // Every field's text, as the view model's save takes them.
    function fields() {
        return {
            name: nameField.text,
            address: addressField.text,
            city: cityField.text,
            province: provinceField.text,
            latitude: latitudeField.text,
            longitude: longitudeField.text,
            contactName: contactNameField.text,
            contactPhone: contactPhoneField.text,
            phone: phoneField.text,
            noticeHours: noticeField.text,
            notes: notesField.text,
            loginEmail: emailField.text,
            password: passwordField.text
        };
    }

    objectName: "clientFormDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 600) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    title: viewModel.titleText
    closePolicy: viewModel.saving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    Material.accent: AppTheme.navy

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    header: Label {
        objectName: "clientFormTitle"
        text: root.title
        wrapMode: Text.WordWrap
        padding: 20
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: 1
        color: AppTheme.hairline
    }

    component Heading: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font.pixelSize: 13
        font.weight: Font.Bold
        color: AppTheme.onSurfaceVariant
    }

    contentItem: Flickable {
        id: scroller
        objectName: "clientFormScroller"
        implicitWidth: 460
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "clientFormContent"
            width: scroller.width
            spacing: 12

            Item { implicitHeight: 4 }

            OfficeTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                label: root.texts.importField_name
                text: root.initial.name
            }
            OfficeTextField {
                id: addressField
                objectName: "addressField"
                Layout.fillWidth: true
                label: root.texts.importField_address
                text: root.initial.address
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                OfficeTextField {
                    id: cityField
                    objectName: "cityField"
                    Layout.fillWidth: true
                    label: root.texts.importField_city
                    text: root.initial.city
                }
                OfficeTextField {
                    id: provinceField
                    objectName: "provinceField"
                    // Room for its whole label beside the city.
                    Layout.preferredWidth: Math.max(90, provinceMetrics.advanceWidth + leftPadding + rightPadding + 4)
                    label: root.texts.clientFormProvinceShort
                    text: root.initial.province
                    maximumLength: 2

                    TextMetrics {
                        id: provinceMetrics
                        font.pixelSize: 12
                        text: root.texts.clientFormProvinceShort
                    }
                    inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                OfficeTextField {
                    id: latitudeField
                    objectName: "latitudeField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: column.width / 2
                    label: root.texts.importField_latitude
                    text: root.initial.latitude
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                OfficeTextField {
                    id: longitudeField
                    objectName: "longitudeField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: column.width / 2
                    label: root.texts.importField_longitude
                    text: root.initial.longitude
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
            }

            Divider {}
            Heading { text: root.texts.clientFormOnSiteContact }
            OfficeTextField {
                id: contactNameField
                objectName: "contactNameField"
                Layout.fillWidth: true
                label: root.texts.importField_contactName
                text: root.initial.contactName
            }
            OfficeTextField {
                id: contactPhoneField
                objectName: "contactPhoneField"
                Layout.fillWidth: true
                label: root.texts.clientFormContactPhone
                hint: "+39..."
                text: root.initial.contactPhone
                inputMethodHints: Qt.ImhDialableCharactersOnly
            }

            Divider {}
            OfficeTextField {
                id: phoneField
                objectName: "phoneField"
                Layout.fillWidth: true
                label: root.texts.clientFormOfficePhone
                hint: "+39..."
                text: root.initial.phone
                inputMethodHints: Qt.ImhDialableCharactersOnly
            }
            OfficeTextField {
                id: noticeField
                objectName: "noticeHoursField"
                Layout.fillWidth: true
                label: root.texts.clientFormWhatsappNotice
                text: root.initial.noticeHours
                inputMethodHints: Qt.ImhDigitsOnly
            }

            // The QR requirement: a tap anywhere on the row switches it.
            AbstractButton {
                id: qrRow
                objectName: "qrRow"
                Layout.fillWidth: true
                focusPolicy: Qt.NoFocus
                implicitHeight: qrContent.implicitHeight + 8
                onClicked: root.viewModel.qrCodeRequired = !root.viewModel.qrCodeRequired
                contentItem: RowLayout {
                    id: qrContent
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: root.texts.clientFormQrRequired
                            wrapMode: Text.WordWrap
                            font.pixelSize: 15
                            color: AppTheme.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            text: root.texts.clientFormQrRequiredHelp
                            wrapMode: Text.WordWrap
                            font.pixelSize: 13
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    Switch {
                        objectName: "qrSwitch"
                        checked: root.viewModel.qrCodeRequired
                        Material.accent: "#FF6B35"
                        onToggled: root.viewModel.qrCodeRequired = checked
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: root.texts.clientFormLanguage
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    color: AppTheme.onSurfaceVariant
                }
                ComboBox {
                    id: languageBox
                    objectName: "languageBox"
                    Layout.fillWidth: true
                    model: root.viewModel.languageLabels
                    currentIndex: root.viewModel.languageIndex
                    onActivated: index => root.viewModel.chooseLanguage(index)
                    background: Rectangle {
                        implicitHeight: 48
                        radius: 8
                        color: "white"
                        border.width: languageBox.activeFocus ? 2 : 1
                        border.color: languageBox.activeFocus ? AppTheme.navy : AppTheme.outline
                    }
                }
                Label {
                    objectName: "languageHelp"
                    Layout.fillWidth: true
                    text: root.texts.clientFormLanguageHelp
                    wrapMode: Text.WordWrap
                    font.pixelSize: 12
                    color: AppTheme.onSurfaceVariant
                }
            }

            Divider {}
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: root.texts.commonNotes
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: notesField.activeFocus ? AppTheme.navy : AppTheme.onSurfaceVariant
                }
                TextArea {
                    id: notesField
                    objectName: "notesField"
                    Layout.fillWidth: true
                    // Three lines of text.
                    Layout.preferredHeight: Math.max(implicitHeight, 3 * 20 + topPadding + bottomPadding)
                    text: root.initial.notes
                    placeholderText: root.texts.clientFormNotesHint
                    placeholderTextColor: AppTheme.withOpacity(AppTheme.onSurfaceVariant, 0.7)
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 15
                    color: AppTheme.onSurface
                    topPadding: 10
                    bottomPadding: 10
                    leftPadding: 14
                    rightPadding: 14
                    background: Rectangle {
                        radius: 8
                        color: "white"
                        border.width: notesField.activeFocus ? 2 : 1
                        border.color: notesField.activeFocus ? AppTheme.navy : AppTheme.outline
                    }
                }
            }

            Divider {}
            Heading { text: root.texts.clientFormPortalAccess }
            Label {
                objectName: "portalAccessHelp"
                Layout.fillWidth: true
                text: root.viewModel.portalAccessHelpText
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
            }
            OfficeTextField {
                id: emailField
                objectName: "loginEmailField"
                Layout.fillWidth: true
                label: root.texts.commonEmailLogin
                leadingIcon: "mail"
                text: root.initial.loginEmail
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            }
            OfficeTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                label: root.texts.commonPassword
                hint: root.viewModel.passwordHint
                leadingIcon: "lock"
                trailingIcon: root.viewModel.passwordHidden ? "visibility" : "visibility_off"
                echoMode: root.viewModel.passwordHidden ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                inputMethodHints: root.viewModel.passwordHidden
                    ? (Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText)
                    : (Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText)
                onTrailingClicked: root.viewModel.togglePasswordHidden()
            }
            Item { implicitHeight: 4 }
        }
    }

    footer: DialogButtonBox {
        objectName: "clientFormFooter"
        alignment: Qt.AlignRight
        Button {
            objectName: "clientFormCancel"
            flat: true
            text: root.texts.commonCancel
            enabled: !root.viewModel.saving
            Material.foreground: AppTheme.navy
            onClicked: root.close()
        }
        Button {
            objectName: "clientFormSave"
            highlighted: true
            text: root.texts.commonSave
            enabled: !root.viewModel.saving
            Material.accent: AppTheme.navy
            onClicked: root.viewModel.save(root.fields())
        }
    }
}
