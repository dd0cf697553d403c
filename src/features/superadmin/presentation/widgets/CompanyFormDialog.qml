// The dialog of one company of the registry (CompanyFormModel): registering
// a new one (name, code, then the first office access: e-mail and password)
// or editing one (name, then the office access: e-mail and a new password,
// blank to keep the stored one). The content scrolls, 420 wide. Cancel
// closes without writing; the confirming button hands the fields to the
// model, which closes the dialog once the write succeeded.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.SuperAdmin

Dialog {
    id: root

    required property CompanyFormModel viewModel
    property var texts

    objectName: "companyFormDialog"
    modal: true
    closePolicy: viewModel.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(420 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 600) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    title: viewModel.title
    Material.accent: AppTheme.navy

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    component Heading: Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        wrapMode: Text.WordWrap
        font: AppTheme.fontOfSize(12.5, Font.Bold)
        color: "#37474F"
    }

    // An outlined field with its label, an icon before the text when given.
    component Field: TextField {
        id: field
        property string iconName
        Layout.fillWidth: true
        enabled: !root.viewModel.busy
        leftPadding: iconName !== "" ? 44 : 12
        AppIcon {
            visible: field.iconName !== ""
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            size: 20
            color: AppTheme.onSurfaceVariant
        }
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
        objectName: "companyFormContent"
        implicitWidth: 420
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: scroller.width
            spacing: 12

            Field {
                id: name
                objectName: "companyFormName"
                placeholderText: root.texts.commonCompanyName
                text: root.viewModel.initialName
            }
            Field {
                id: code
                objectName: "companyFormCode"
                visible: !root.viewModel.editing
                placeholderText: root.texts.superadminCompanyCode
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
            }
            Label {
                visible: !root.viewModel.editing
                Layout.fillWidth: true
                Layout.topMargin: -8
                leftPadding: 12
                text: root.texts.superadminCompanyCodeHint
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            MenuSeparator {
                Layout.fillWidth: true
                padding: 0
            }
            Heading {
                text: root.viewModel.editing ? root.texts.superadminOfficeAccess
                                             : root.texts.superadminInitialOfficeAccess
            }
            Field {
                id: email
                objectName: "companyFormEmail"
                iconName: "email"
                placeholderText: root.texts.superadminAdminEmail
                text: root.viewModel.initialEmail
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            }
            Field {
                id: password
                objectName: "companyFormPassword"
                iconName: root.viewModel.editing ? "lock_reset" : "lock"
                placeholderText: root.viewModel.editing ? root.texts.superadminNewAdminPassword
                                                        : root.texts.superadminAdminPassword
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            }
            Label {
                visible: root.viewModel.editing
                Layout.fillWidth: true
                Layout.topMargin: -8
                leftPadding: 12
                text: root.texts.commonLeaveBlankToKeep
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "companyFormCancel"
            flat: true
            text: root.texts.commonCancel
            enabled: !root.viewModel.busy
            onClicked: root.close()
        }
        Button {
            objectName: "companyFormConfirm"
            highlighted: true
            Material.background: AppTheme.navy
            enabled: !root.viewModel.busy
            text: root.viewModel.editing ? root.texts.commonSave : root.texts.commonCreate
            onClicked: root.viewModel.submit(name.text, code.text, email.text, password.text)
        }
    }
}
