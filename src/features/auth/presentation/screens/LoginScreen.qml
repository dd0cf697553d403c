// The login page: the dark gradient with two soft glows, the language menu
// in the top-right corner, and centred on it a frosted card (at most 460
// wide, scrollable) with the logo, the subtitle, the e-mail, password and
// company-code inputs, the remember row, the current message, the sign-in
// button and the sign-up link. Layout only: every decision is the LoginViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Auth

Item {
    id: root

    required property LoginViewModel viewModel
    // The router of the window (RouterController): the sign-up link opens
    // "/signup" above this page.
    property var controller: null
    readonly property var tr: viewModel.tr

    // The ground the card's glass blurs: the gradient and the two glows.
    Item {
        id: backdrop
        anchors.fill: parent
        clip: true

        DarkGradient {
            anchors.fill: parent
        }

        // A soft circular glow: the colour fading out towards the rim.
        component Glow: RadialGradient {
            id: glow
            property color tint
            property real strength
            width: 520
            height: 520
            gradient: Gradient {
                GradientStop { position: 0; color: AppTheme.withOpacity(glow.tint, glow.strength) }
                GradientStop { position: 0.5; color: AppTheme.withOpacity(glow.tint, 0) }
            }
        }

        Glow {
            objectName: "orangeGlow"
            x: backdrop.width - width * 0.62
            y: -height * 0.38
            tint: AppTheme.accentOrange
            strength: 0.28
        }
        Glow {
            objectName: "tealGlow"
            x: -width * 0.4
            y: backdrop.height - height * 0.6
            tint: AppTheme.teal
            strength: 0.14
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + topSpace + 24)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Room for the language menu above the card where the card would
        // reach under it (narrow windows).
        readonly property real topSpace: (scroller.width + Math.min(460, scroller.width - 32)) / 2 > languageMenu.x - 8
                                         ? languageMenu.y + languageMenu.height + 12 : 24

        GlassCard {
            id: card
            objectName: "loginCard"
            backdrop: backdrop
            radius: 28
            padding: 32
            width: Math.min(460, scroller.width - 32)
            height: implicitHeight
            x: (scroller.width - width) / 2
            y: Math.max(scroller.topSpace, (scroller.contentHeight - height) / 2)
            implicitHeight: form.implicitHeight + 2 * padding

            ColumnLayout {
                id: form
                width: card.width - 2 * card.padding
                spacing: 0

                VantoroLogoWidget {
                    objectName: "loginLogo"
                    Layout.alignment: Qt.AlignHCenter
                    size: 120
                    stacked: true
                    textColor: "white"
                }

                Label {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    Layout.bottomMargin: 28
                    text: root.tr.loginSubtitle
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 15
                    color: AppTheme.mutedOnDark
                }

                GlassTextField {
                    id: emailField
                    objectName: "emailField"
                    Layout.fillWidth: true
                    label: root.tr.loginEmail
                    text: root.viewModel.email
                    onTextEdited: root.viewModel.email = text
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    onAccepted: passwordField.forceActiveFocus()
                }

                GlassTextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    label: root.tr.loginPassword
                    text: root.viewModel.password
                    onTextEdited: root.viewModel.password = text
                    echoMode: root.viewModel.passwordHidden ? TextInput.Password : TextInput.Normal
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    trailingIcon: root.viewModel.passwordHidden ? "visibility" : "visibility_off"
                    onTrailingClicked: root.viewModel.togglePasswordHidden()
                    onAccepted: {
                        if (root.viewModel.passwordEnterSubmits)
                            root.viewModel.submit();
                        else
                            companyField.forceActiveFocus();
                    }
                }

                // The company code shows and hides with a 200 ms size animation.
                Item {
                    id: companyBox
                    objectName: "companyBox"
                    Layout.fillWidth: true
                    Layout.preferredHeight: root.viewModel.companyCodeVisible ? companyField.implicitHeight + 14 : 0
                    Behavior on Layout.preferredHeight { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
                    clip: true
                    visible: Layout.preferredHeight > 0

                    GlassTextField {
                        id: companyField
                        objectName: "companyField"
                        y: 14
                        width: parent.width
                        label: root.tr.loginCompanyCode
                        text: root.viewModel.companyCode
                        onTextEdited: root.viewModel.companyCode = text
                        font.capitalization: Font.AllUppercase
                        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                        enabled: root.viewModel.companyCodeVisible
                        onAccepted: root.viewModel.submit()
                    }
                }

                // Tapping the row or the box toggles remember credentials.
                AbstractButton {
                    id: rememberRow
                    objectName: "rememberRow"
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    focusPolicy: Qt.NoFocus
                    onClicked: root.viewModel.toggleRemember()
                    implicitHeight: rememberContent.implicitHeight
                    contentItem: RowLayout {
                        id: rememberContent
                        spacing: 4
                        CheckBox {
                            objectName: "rememberBox"
                            Layout.leftMargin: -8
                            checked: root.viewModel.remember
                            onToggled: root.viewModel.remember = checked
                            focusPolicy: Qt.NoFocus
                            Material.theme: Material.Dark
                            Material.accent: AppTheme.accentOrange
                        }
                        Label {
                            objectName: "rememberLabel"
                            Layout.fillWidth: true
                            text: root.tr.loginRememberCredentials
                            wrapMode: Text.WordWrap
                            font.pixelSize: 14
                            color: AppTheme.lightOnDark
                        }
                    }
                    background: null
                }

                Label {
                    objectName: "errorLabel"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: text !== ""
                    text: root.viewModel.errorText
                    wrapMode: Text.WordWrap
                    font.pixelSize: 14
                    color: "#FFB4AB"
                }

                Button {
                    id: signInButton
                    objectName: "signInButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 18
                    Layout.preferredHeight: 54
                    enabled: !root.viewModel.busy
                    onClicked: root.viewModel.submit()
                    Material.elevation: 0
                    background: Rectangle {
                        radius: 14
                        color: signInButton.down ? Qt.darker(AppTheme.accentOrange, 1.12) : AppTheme.accentOrange
                        opacity: signInButton.enabled ? 1 : 0.6
                    }
                    contentItem: Item {
                        implicitHeight: signInRow.implicitHeight
                        implicitWidth: signInRow.implicitWidth
                        RowLayout {
                            id: signInRow
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, parent.width)
                            spacing: 10
                            BusyIndicator {
                                objectName: "signInBusy"
                                visible: root.viewModel.busy
                                running: visible
                                Layout.preferredWidth: 22
                                Layout.preferredHeight: 22
                                padding: 0
                                Material.accent: "white"
                            }
                            AppIcon {
                                visible: !root.viewModel.busy
                                name: "login"
                                size: 22
                                color: "white"
                            }
                            Label {
                                objectName: "signInLabel"
                                Layout.fillWidth: true
                                text: root.tr.loginSignIn
                                elide: Text.ElideRight
                                font.pixelSize: 16
                                font.bold: true
                                color: "white"
                            }
                        }
                    }
                }

                // "No account? Register your company": opens the sign-up.
                AbstractButton {
                    id: signupLink
                    objectName: "signupLink"
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    enabled: !root.viewModel.busy
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        if (root.controller)
                            root.controller.push("/signup");
                    }
                    implicitHeight: signupText.implicitHeight + 12
                    background: null
                    contentItem: Label {
                        id: signupText
                        objectName: "signupLinkText"
                        text: root.tr.signupNoAccount + " <b><font color=\"" + AppTheme.accentOrange + "\">"
                              + root.tr.signupTryFree + "</font></b>"
                        textFormat: Text.StyledText
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        color: AppTheme.lightOnDark
                        opacity: signupLink.enabled ? 1 : 0.5
                    }
                }
            }
        }
    }

    LanguageMenuButton {
        id: languageMenu
        objectName: "languageMenu"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 12
        anchors.rightMargin: 12
        controller: root.viewModel.languageMenu
        color: "white"
    }
}
