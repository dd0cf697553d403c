// The top bar of the wide frame, 64 high on the page background with a navy
// hairline at its bottom: the title, the user chip (initials, name, second
// line) and the sign-out button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    property string title
    property string userName
    property string userSecondLine
    property string signOutText
    signal signOut()

    implicitHeight: ShellChrome.topBarHeight
    color: AppTheme.pageBackground

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: AppTheme.withOpacity(AppTheme.navy, 0.12)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 20
        spacing: 12

        Label {
            objectName: "topBarTitle"
            Layout.fillWidth: true
            text: root.title
            elide: Text.ElideRight
            font.pixelSize: AppTheme.titleLarge.pixelSize
            font.bold: true
            color: AppTheme.navy
        }

        // The user chip.
        Item {
            Layout.preferredHeight: 44
            Layout.preferredWidth: chipRow.implicitWidth + 16
            Layout.maximumWidth: 320

            ShadowBox {
                target: chip
                shadow: AppTheme.softShadow
                radius: chip.radius
            }
            Rectangle {
                id: chip
                anchors.fill: parent
                radius: height / 2
                color: "white"
                border.color: AppTheme.hairline

                RowLayout {
                    id: chipRow
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 10
                    spacing: 10

                    Rectangle {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        radius: 16
                        color: AppTheme.navy
                        Label {
                            objectName: "userInitials"
                            anchors.centerIn: parent
                            text: ShellChrome.initials(root.userName)
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: root.userName
                            elide: Text.ElideRight
                            font: AppTheme.labelLarge
                            color: AppTheme.navy
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: root.userSecondLine !== ""
                            text: root.userSecondLine
                            elide: Text.ElideRight
                            font: AppTheme.bodySmall
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                }
            }
        }

        AbstractButton {
            id: signOutButton
            objectName: "topBarSignOut"
            Layout.preferredHeight: 40
            padding: 12
            onClicked: root.signOut()
            background: Rectangle {
                radius: AppTheme.buttonRadius
                color: AppTheme.withOpacity(AppTheme.navy, signOutButton.hovered ? 0.12 : 0.07)
            }
            contentItem: RowLayout {
                spacing: 8
                AppIcon {
                    name: "logout"
                    size: 20
                    color: AppTheme.navy
                }
                Label {
                    text: root.signOutText
                    font: AppTheme.labelLarge
                    color: AppTheme.navy
                }
            }
        }
    }
}
