// A signature pad of the intervention screen: the title with the required
// or optional note and, once signed, a green check mark; the pad (160 high,
// light grey, rounded) that shows the stored picture or takes the strokes;
// under it Clear and, while unsigned, Confirm (enabled once a point is drawn
// and no save runs; "Saving…" while it runs). The decisions and the save are
// the SignaturePadModel's.
//
//   SignaturePad {
//       model: viewModel.technicianSignaturePad
//       texts: controller.tr
//       title: controller.tr.interventionTechnicianSignature
//       isRequired: true
//       onStrokeStarted: page.interactive = false   // no scrolling while drawing
//       onStrokeEnded: page.interactive = true
//   }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

ColumnLayout {
    id: root

    required property SignaturePadModel model
    // The catalogue of the view (signatureRequired, signatureOptional,
    // signatureClear, signatureConfirm, commonSaving).
    property var texts
    property string title
    // Only the note beside the title.
    property bool isRequired: false
    signal strokeStarted()
    signal strokeEnded()

    readonly property color requiredColor: "#CC5510"

    spacing: 8

    Connections {
        target: root.model
        function onStrokeStarted() { root.strokeStarted(); }
        function onStrokeEnded() { root.strokeEnded(); }
    }

    Item {
        id: header
        Layout.fillWidth: true
        implicitHeight: Math.max(title.implicitHeight, check.height)

        Label {
            id: title
            objectName: "signatureTitle"
            anchors.verticalCenter: parent.verticalCenter
            // As wide as the title, at most what the note and the check mark leave.
            width: Math.min(implicitWidth, header.width - note.implicitWidth - check.width - 16)
            text: root.title
            elide: Text.ElideRight
            font.pixelSize: 15
            font.bold: true
            color: AppTheme.navy
        }
        Label {
            id: note
            objectName: "signatureNote"
            anchors.left: title.right
            anchors.leftMargin: 8
            anchors.baseline: title.baseline
            text: root.texts ? (root.isRequired ? root.texts.signatureRequired : root.texts.signatureOptional) : ""
            font.pixelSize: 12
            font.italic: true
            color: root.isRequired ? root.requiredColor : AppTheme.onSurfaceVariant
        }
        AppIcon {
            id: check
            objectName: "signatureCheck"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.model.hasSignature
            name: "check_circle"
            size: 22
            color: "#2E7D32"
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 160
        radius: 12
        color: "#F7F8FA"
        border.width: 1
        border.color: "#C9CED6"

        SignatureSurface {
            objectName: "signatureSurface"
            anchors.fill: parent
            anchors.margins: 1
            model: root.model
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Button {
            objectName: "signatureClearButton"
            flat: true
            Material.foreground: AppTheme.navy
            onClicked: root.model.clear()
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "delete_outline"; size: 20; color: AppTheme.navy }
                Label {
                    text: root.texts ? root.texts.signatureClear : ""
                    font: AppTheme.labelLarge
                    color: AppTheme.navy
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }

        Button {
            id: confirm
            objectName: "signatureConfirmButton"
            visible: !root.model.hasSignature
            enabled: root.model.canConfirm
            highlighted: true
            Material.accent: AppTheme.navy
            onClicked: root.model.confirm()
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "draw"; size: 20; color: confirm.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.38) }
                Label {
                    objectName: "signatureConfirmText"
                    text: root.texts ? (root.model.saving ? root.texts.commonSaving : root.texts.signatureConfirm) : ""
                    font: AppTheme.labelLarge
                    color: confirm.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                }
            }
        }
    }
}
