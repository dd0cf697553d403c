// The sign-up page: on the dark gradient, a top row with the back arrow and
// the language menu, and below it, centred and scrollable, one frosted card
// (at most 480 wide) with the current step: the form, the code sent by
// e-mail, or the new company code. Layout only: every decision is the
// SignupViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Signup

Item {
    id: root

    required property SignupViewModel viewModel
    // The router of the window (RouterController); the page leaves through it.
    property var controller: null
    readonly property var tr: viewModel.tr
    readonly property bool busy: viewModel.busy
    // The error text on the dark ground, as on the login page.
    readonly property color errorColor: "#FFB4AB"

    Connections {
        target: root.viewModel
        function onLeave() {
            if (root.controller)
                root.controller.go("/");
        }
    }

    // The system back: taken here on the verify and done steps; on the form
    // it goes on to the window's way back, which leaves the page.
    focus: true
    Keys.onPressed: event => {
        if (root.controller && root.controller.isBackKey(event.key, event.modifiers)
                || event.key === Qt.Key_Back) {
            event.accepted = root.viewModel.systemBack();
        }
    }

    Item {
        id: backdrop
        anchors.fill: parent
        DarkGradient {
            anchors.fill: parent
        }
    }

    // A line under a field: its message when it is invalid.
    component FieldMessage: Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.leftMargin: 16
        visible: text !== ""
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: root.errorColor
    }

    // The error line of a step.
    component ErrorLine: Label {
        objectName: "errorLine"
        Layout.fillWidth: true
        Layout.topMargin: 12
        visible: text !== ""
        text: root.viewModel.errorText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
        color: root.errorColor
    }

    component StepTitle: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 22
        font.bold: true
        color: "white"
    }

    component StepText: Label {
        Layout.fillWidth: true
        Layout.topMargin: 8
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 15
        color: AppTheme.mutedOnDark
    }

    // The primary button of a step: an orange button with its icon, or a
    // small progress ring while a request runs (then it does nothing).
    component PrimaryButton: Button {
        id: primary
        property string iconName
        property string label
        Layout.fillWidth: true
        Layout.topMargin: 18
        Layout.preferredHeight: 54
        Material.elevation: 0
        background: Rectangle {
            radius: 14
            color: primary.down ? Qt.darker(AppTheme.accentOrange, 1.12) : AppTheme.accentOrange
            opacity: primary.enabled ? 1 : 0.6
        }
        contentItem: Item {
            implicitHeight: primaryRow.implicitHeight
            implicitWidth: primaryRow.implicitWidth
            RowLayout {
                id: primaryRow
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                spacing: 10
                BusyIndicator {
                    objectName: "busyRing"
                    visible: root.busy
                    running: visible
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    padding: 0
                    Material.accent: "white"
                }
                AppIcon {
                    visible: !root.busy
                    name: primary.iconName
                    size: 22
                    color: "white"
                }
                Label {
                    Layout.fillWidth: true
                    text: primary.label
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 16
                    font.bold: true
                    color: "white"
                }
            }
        }
    }

    // A check box with a wrapping text beside it; a tap on the text ticks it.
    component CheckRow: AbstractButton {
        id: checkRow
        property string label
        property bool ticked
        signal toggledTo(bool value)
        Layout.fillWidth: true
        Layout.topMargin: 6
        focusPolicy: Qt.NoFocus
        enabled: !root.busy
        onClicked: checkRow.toggledTo(!checkRow.ticked)
        implicitHeight: checkContent.implicitHeight
        background: null
        contentItem: RowLayout {
            id: checkContent
            spacing: 4
            CheckBox {
                objectName: checkRow.objectName + "Box"
                Layout.leftMargin: -8
                Layout.alignment: Qt.AlignTop
                checked: checkRow.ticked
                enabled: checkRow.enabled
                onToggled: checkRow.toggledTo(checked)
                focusPolicy: Qt.NoFocus
                Material.theme: Material.Dark
                Material.accent: AppTheme.accentOrange
            }
            Label {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: checkRow.label
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: AppTheme.lightOnDark
            }
        }
    }

    component LegalLink: Button {
        id: link
        property string documentCode
        flat: true
        Material.foreground: AppTheme.accentOrange
        font.pixelSize: 13
        font.capitalization: Font.MixedCase
        leftPadding: 8
        rightPadding: 8
        onClicked: root.viewModel.openLegal(link.documentCode)
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        anchors.topMargin: topRow.y + topRow.height + 4
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        GlassCard {
            id: card
            objectName: "signupCard"
            backdrop: backdrop
            radius: 28
            padding: 28
            width: Math.min(480, scroller.width - 32)
            height: implicitHeight
            x: (scroller.width - width) / 2
            y: Math.max(16, (scroller.contentHeight - height) / 2)
            implicitHeight: steps.implicitHeight + 2 * padding

            ColumnLayout {
                id: steps
                width: card.width - 2 * card.padding
                spacing: 0

                // The form.
                ColumnLayout {
                    objectName: "formStep"
                    visible: root.viewModel.stepName === "form"
                    Layout.fillWidth: true
                    spacing: 0

                    StepTitle {
                        objectName: "formTitle"
                        Layout.bottomMargin: 20
                        text: root.tr.signupFormTitle
                    }

                    GlassTextField {
                        id: companyNameField
                        objectName: "companyNameField"
                        Layout.fillWidth: true
                        label: root.tr.signupCompanyName
                        text: root.viewModel.companyName
                        enabled: !root.busy
                        onTextEdited: root.viewModel.companyName = text
                        onAccepted: vatField.forceActiveFocus()
                    }
                    FieldMessage {
                        objectName: "companyNameError"
                        text: root.viewModel.companyNameError
                    }

                    // The country: a tap opens the picker.
                    AbstractButton {
                        id: countryField
                        objectName: "countryField"
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        implicitHeight: 58
                        enabled: !root.busy
                        focusPolicy: Qt.TabFocus
                        onClicked: root.viewModel.chooseCountry(countryField)
                        Keys.onReturnPressed: root.viewModel.chooseCountry(countryField)
                        background: Rectangle {
                            radius: 14
                            color: AppTheme.withOpacity("white", countryField.activeFocus ? 0.10 : 0.06)
                            border.width: countryField.activeFocus ? 1.5 : 1
                            border.color: countryField.activeFocus ? AppTheme.accentOrange
                                                                   : AppTheme.withOpacity("white", 0.18)
                            opacity: countryField.enabled ? 1 : 0.6
                        }
                        contentItem: Item {
                            Label {
                                x: 16
                                y: 7
                                width: parent.width - 56
                                text: root.tr.signupCountry
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: AppTheme.mutedOnDark
                            }
                            Label {
                                objectName: "countryText"
                                x: 16
                                y: 26
                                width: parent.width - 56
                                text: root.viewModel.countryText
                                elide: Text.ElideRight
                                font.pixelSize: 16
                                color: "white"
                            }
                            AppIcon {
                                anchors.right: parent.right
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                name: "public"
                                size: 22
                                color: AppTheme.mutedOnDark
                            }
                        }
                    }
                    Label {
                        objectName: "countryHint"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        Layout.leftMargin: 16
                        text: root.tr.signupCountryHint
                        wrapMode: Text.WordWrap
                        font.pixelSize: 12
                        color: AppTheme.mutedOnDark
                    }

                    GlassTextField {
                        id: vatField
                        objectName: "vatField"
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        label: root.tr.signupVatNumber
                        text: root.viewModel.vatNumber
                        enabled: !root.busy
                        font.capitalization: Font.AllUppercase
                        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                        onTextEdited: root.viewModel.vatNumber = text
                        onAccepted: emailField.forceActiveFocus()
                    }
                    FieldMessage {
                        objectName: "vatError"
                        text: root.viewModel.vatNumberError
                    }

                    GlassTextField {
                        id: emailField
                        objectName: "emailField"
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        label: root.tr.signupAdminEmail
                        text: root.viewModel.email
                        enabled: !root.busy
                        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        onTextEdited: root.viewModel.email = text
                        onAccepted: passwordField.forceActiveFocus()
                    }
                    FieldMessage {
                        objectName: "emailError"
                        text: root.viewModel.emailError
                    }

                    GlassTextField {
                        id: passwordField
                        objectName: "passwordField"
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        label: root.tr.loginPassword
                        text: root.viewModel.password
                        enabled: !root.busy
                        echoMode: root.viewModel.passwordsHidden ? TextInput.Password : TextInput.Normal
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        trailingIcon: root.viewModel.passwordsHidden ? "visibility" : "visibility_off"
                        onTrailingClicked: root.viewModel.togglePasswordsHidden()
                        onTextEdited: root.viewModel.password = text
                        onAccepted: confirmationField.forceActiveFocus()
                    }
                    FieldMessage {
                        objectName: "passwordError"
                        text: root.viewModel.passwordError
                    }

                    GlassTextField {
                        id: confirmationField
                        objectName: "confirmationField"
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        label: root.tr.signupConfirmPassword
                        text: root.viewModel.passwordConfirmation
                        enabled: !root.busy
                        echoMode: root.viewModel.passwordsHidden ? TextInput.Password : TextInput.Normal
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        onTextEdited: root.viewModel.passwordConfirmation = text
                    }
                    FieldMessage {
                        objectName: "confirmationError"
                        text: root.viewModel.passwordConfirmationError
                    }

                    // The sample-data switch.
                    AbstractButton {
                        id: demoRow
                        objectName: "demoRow"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        focusPolicy: Qt.NoFocus
                        enabled: !root.busy
                        onClicked: root.viewModel.demoData = !root.viewModel.demoData
                        implicitHeight: demoContent.implicitHeight
                        background: null
                        contentItem: RowLayout {
                            id: demoContent
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: root.tr.signupDemoData
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 15
                                    color: "white"
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: root.tr.signupDemoDataHelp
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 12
                                    color: AppTheme.mutedOnDark
                                }
                            }
                            Switch {
                                objectName: "demoSwitch"
                                checked: root.viewModel.demoData
                                enabled: demoRow.enabled
                                focusPolicy: Qt.NoFocus
                                onToggled: root.viewModel.demoData = checked
                                Material.theme: Material.Dark
                                Material.accent: AppTheme.accentOrange
                            }
                        }
                    }

                    // The legal block.
                    CheckRow {
                        objectName: "legalAccept"
                        Layout.topMargin: 14
                        label: root.tr.signupLegalAccept
                        ticked: root.viewModel.legalAccepted
                        onToggledTo: value => root.viewModel.legalAccepted = value
                    }
                    CheckRow {
                        objectName: "clausesApproval"
                        label: root.tr.signupClausesApproval
                        ticked: root.viewModel.clausesApproved
                        onToggledTo: value => root.viewModel.clausesApproved = value
                    }
                    Flow {
                        objectName: "legalLinks"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 4
                        LegalLink {
                            objectName: "termsLink"
                            documentCode: "terms"
                            text: root.tr.legalTermsName
                        }
                        LegalLink {
                            objectName: "dpaLink"
                            documentCode: "dpa"
                            text: root.tr.legalDpaName
                        }
                        LegalLink {
                            objectName: "privacyLink"
                            documentCode: "privacy"
                            text: root.tr.legalPrivacyName
                        }
                    }

                    ErrorLine {
                        objectName: "formError"
                    }

                    PrimaryButton {
                        objectName: "createButton"
                        iconName: "check"
                        label: root.tr.signupCreate
                        onClicked: root.viewModel.start()
                    }
                }

                // The code sent by e-mail.
                ColumnLayout {
                    objectName: "verifyStep"
                    visible: root.viewModel.stepName === "verify"
                    Layout.fillWidth: true
                    spacing: 0

                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 12
                        name: "mail"
                        size: 56
                        color: AppTheme.accentOrange
                    }
                    StepTitle {
                        objectName: "verifyTitle"
                        text: root.tr.signupVerifyTitle
                    }
                    StepText {
                        objectName: "verifyBody"
                        Layout.bottomMargin: 20
                        text: root.viewModel.verifyBody
                    }
                    GlassTextField {
                        id: codeField
                        objectName: "codeField"
                        Layout.fillWidth: true
                        label: root.tr.signupVerifyCode
                        text: root.viewModel.code
                        enabled: !root.busy
                        font.pixelSize: 22
                        inputMethodHints: Qt.ImhDigitsOnly
                        // A blank or a dash between the two groups is let in
                        // and dropped: the view model keeps the digits.
                        validator: RegularExpressionValidator { regularExpression: /[0-9 \-]{0,7}/ }
                        onTextEdited: root.viewModel.code = text
                        onAccepted: root.viewModel.confirm()
                    }
                    ErrorLine {
                        objectName: "verifyError"
                    }
                    PrimaryButton {
                        objectName: "confirmButton"
                        iconName: "check"
                        label: root.tr.commonConfirm
                        onClicked: root.viewModel.confirm()
                    }
                }

                // The new company code.
                ColumnLayout {
                    objectName: "doneStep"
                    visible: root.viewModel.stepName === "done"
                    Layout.fillWidth: true
                    spacing: 0

                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 12
                        name: "check_circle"
                        size: 56
                        color: AppTheme.teal
                    }
                    StepTitle {
                        objectName: "doneTitle"
                        text: root.tr.signupDoneTitle
                    }
                    StepText {
                        objectName: "doneBody"
                        text: root.viewModel.doneBody
                    }
                    // A tap copies the code.
                    AbstractButton {
                        id: codeBox
                        objectName: "companyCodeBox"
                        Layout.fillWidth: true
                        Layout.topMargin: 18
                        implicitHeight: 68
                        focusPolicy: Qt.NoFocus
                        onClicked: root.viewModel.copyCompanyCode()
                        background: Rectangle {
                            radius: 14
                            color: AppTheme.withOpacity("white", codeBox.down ? 0.14 : 0.08)
                            border.width: 1.5
                            border.color: AppTheme.withOpacity(AppTheme.accentOrange, 0.7)
                        }
                        contentItem: RowLayout {
                            spacing: 8
                            TextEdit {
                                objectName: "companyCodeText"
                                Layout.fillWidth: true
                                Layout.leftMargin: 40
                                horizontalAlignment: Text.AlignHCenter
                                text: root.viewModel.companyCode
                                readOnly: true
                                selectByMouse: true
                                font.pixelSize: 28
                                font.bold: true
                                font.letterSpacing: 6
                                color: "white"
                                selectionColor: AppTheme.withOpacity(AppTheme.accentOrange, 0.45)
                            }
                            AppIcon {
                                Layout.rightMargin: 14
                                name: "content_copy"
                                size: 24
                                color: AppTheme.mutedOnDark
                            }
                        }
                    }
                    ErrorLine {
                        objectName: "doneError"
                    }
                    PrimaryButton {
                        objectName: "enterButton"
                        iconName: "login"
                        label: root.tr.signupEnter
                        onClicked: root.viewModel.enter()
                    }
                }
            }
        }
    }

    RowLayout {
        id: topRow
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        ToolButton {
            objectName: "backButton"
            enabled: !root.busy
            onClicked: root.viewModel.back()
            ToolTip.visible: hovered
            ToolTip.text: root.tr.commonBack
            contentItem: AppIcon {
                name: "arrow_back"
                size: 24
                color: "white"
                opacity: parent.enabled ? 1 : 0.5
            }
        }
        Item {
            Layout.fillWidth: true
        }
        LanguageMenuButton {
            objectName: "languageMenu"
            controller: root.viewModel.languageMenu
            color: "white"
        }
    }
}
