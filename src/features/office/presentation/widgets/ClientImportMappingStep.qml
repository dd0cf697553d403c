// The client import's mapping step: the explanation, one line per column of
// the file (its header, cut with an ellipsis, and a drop-down of the client
// fields showing the column's current field), the red warning while no
// column holds the name, and the buttons back and on to the review. Two
// columns on a wide window, the drop-down under the header on a narrow one.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Office

ColumnLayout {
    id: root

    required property ClientImportWizardViewModel viewModel
    property var texts

    spacing: 0

    Label {
        objectName: "mappingIntro"
        Layout.fillWidth: true
        Layout.margins: 16
        text: root.texts ? root.texts.importMappingIntro : ""
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }

    ListView {
        id: columns
        objectName: "mappingColumns"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.viewModel.columnTitles
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: line
            required property int index
            required property string modelData
            readonly property bool wide: columns.width >= 560

            width: columns.width
            implicitHeight: grid.implicitHeight + 16

            GridLayout {
                id: grid
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                columns: line.wide ? 2 : 1
                columnSpacing: 16
                rowSpacing: 4

                Label {
                    objectName: "columnTitle:" + line.index
                    Layout.fillWidth: true
                    text: line.modelData
                    font.pixelSize: AppTheme.bodyLarge.pixelSize
                    font.bold: true
                    color: AppTheme.onSurface
                    elide: Text.ElideRight
                }
                ComboBox {
                    objectName: "columnField:" + line.index
                    Layout.fillWidth: !line.wide
                    Layout.preferredWidth: line.wide ? 320 : -1
                    model: root.viewModel.fieldLabels
                    currentIndex: root.viewModel.columnFields[line.index]
                    Material.accent: AppTheme.navy
                    onActivated: (choice) => root.viewModel.setColumnField(line.index, choice)
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: AppTheme.hairline
            }
        }
    }

    // The warning and the buttons, under the scrolling list.
    ColumnLayout {
        objectName: "mappingFooter"
        Layout.fillWidth: true
        spacing: 0

        Label {
            objectName: "needNameColumn"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: !root.viewModel.hasNameMapped
            text: root.texts ? root.texts.importNeedNameColumn : ""
            font: AppTheme.bodyMedium
            color: AppTheme.error
            wrapMode: Text.WordWrap
        }

        ClientImportStepButtons {
            Layout.fillWidth: true
            Layout.margins: 16
            backName: "mappingBack"
            nextName: "mappingNext"
            backText: root.texts ? root.texts.commonBack : ""
            nextText: root.texts ? root.texts.importNextReview : ""
            nextEnabled: root.viewModel.hasNameMapped && !root.viewModel.busy
            onBack: root.viewModel.backToPickFile()
            onNext: root.viewModel.confirmMapping()
        }
    }
}
