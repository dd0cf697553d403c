// One party of the invoice dialog, issuer or customer: a green check when
// its data are complete, else a red error icon; the title in bold, the
// party's lines, invoiceDataIncomplete when incomplete, and the edit button
// on the right.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Rectangle {
    id: root

    // {title, lines, complete}.
    property var party: ({})
    property var texts
    signal editRequested()

    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: "transparent"
    border.color: AppTheme.hairline

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        AppIcon {
            objectName: root.objectName + "Icon"
            Layout.alignment: Qt.AlignTop
            name: root.party.complete ? "check_circle" : "error"
            size: 22
            color: root.party.complete ? "#2FBF71" : AppTheme.error
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.party.title || ""
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: root.party.lines || []
                Label {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    // Certified e-mail addresses are long words.
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    color: AppTheme.onSurface
                }
            }
            Label {
                objectName: root.objectName + "Incomplete"
                Layout.fillWidth: true
                visible: !root.party.complete
                text: root.texts.invoiceDataIncomplete
                color: AppTheme.error
                wrapMode: Text.WordWrap
            }
        }
        Button {
            objectName: root.objectName + "Edit"
            Layout.alignment: Qt.AlignTop
            flat: true
            text: root.texts.commonEdit
            Material.foreground: AppTheme.navy
            onClicked: root.editRequested()
        }
    }
}
