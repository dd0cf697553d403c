// The confirmation of a company's deletion (CompanyDeleteModel): over a
// black barrier at 55 %, a dark warning panel at most 420 wide, the screen
// behind it blurred: the orange shield badge, the title, the warning that
// the company and all its data go for good, and Cancel beside the orange
// Delete. A tap on the barrier closes it like Cancel.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.SuperAdmin

Dialog {
    id: root

    required property CompanyDeleteModel viewModel
    property var texts

    objectName: "companyDeleteDialog"
    modal: true
    closePolicy: viewModel.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (Overlay.overlay ? Overlay.overlay.width : 600) - 32)
    padding: 24

    Connections {
        target: root.viewModel
        function onCloseRequested() { root.close(); }
    }

    Overlay.modal: Rectangle {
        objectName: "companyDeleteBarrier"
        color: Qt.rgba(0, 0, 0, 0.55)
    }

    // The screen behind, taken once as the panel opens (a live view of the
    // page would hold the page while the dialog goes) and shown blurred
    // under the panel's gradient.
    onAboutToShow: {
        if (root.parent)
            root.parent.grabToImage(result => shot.source = result.url);
    }

    background: Item {
        id: face

        Item {
            id: behind
            anchors.fill: parent
            clip: true
            visible: false
            Image {
                id: shot
                // The popup's place in the page it was opened from.
                x: -root.x
                y: -root.y
            }
        }
        FastBlur {
            id: blurred
            anchors.fill: parent
            source: behind
            radius: 48
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: blurred
            maskSource: Rectangle {
                width: face.width
                height: face.height
                radius: 20
            }
        }
        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            source: Rectangle {
                width: face.width
                height: face.height
                radius: 20
            }
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0.06, 0.14, 0.28, 0.88) }
                GradientStop { position: 1; color: Qt.rgba(0.02, 0.05, 0.12, 0.94) }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: "transparent"
            border.color: Qt.rgba(1, 1, 1, 0.18)
            border.width: 1
        }
    }

    contentItem: ColumnLayout {
        objectName: "companyDeleteContent"
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            radius: 28
            color: AppTheme.accentOrange
            AppIcon {
                anchors.centerIn: parent
                name: "gpp_maybe"
                size: 30
                color: "white"
            }
        }
        Label {
            objectName: "companyDeleteTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.texts.superadminRevokeTitle
            font.pixelSize: 18
            font.weight: Font.Bold
            color: "white"
        }
        Label {
            objectName: "companyDeleteBody"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.texts.superadminRevokeBody
            font.pixelSize: 14
            color: Qt.rgba(1, 1, 1, 0.82)
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 6
            spacing: 8
            Button {
                objectName: "companyDeleteCancel"
                flat: true
                enabled: !root.viewModel.busy
                text: root.texts.commonCancel
                Material.foreground: "white"
                onClicked: root.close()
            }
            Button {
                objectName: "companyDeleteConfirm"
                highlighted: true
                enabled: !root.viewModel.busy
                Material.background: AppTheme.accentOrange
                text: root.texts.commonDelete
                onClicked: root.viewModel.confirm()
            }
        }
    }
}
