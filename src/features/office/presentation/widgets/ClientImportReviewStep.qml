// The client import's review step: a band with the counts, one line per row
// of the file (a checkbox for a row with a name, a red error icon for one
// without, a green tick for a row already created; the name or the row's
// number; the details or the warning in its colour), the failure of the
// last import in red, and the buttons back and import.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ColumnLayout {
    id: root

    required property ClientImportWizardViewModel viewModel
    property var texts

    spacing: 0

    Rectangle {
        objectName: "reviewBand"
        Layout.fillWidth: true
        implicitHeight: band.implicitHeight + 24
        color: AppTheme.withOpacity(AppTheme.navy, 0.06)
        Label {
            id: band
            objectName: "reviewSummary"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: root.viewModel.reviewSummaryText
            font.pixelSize: AppTheme.bodyLarge.pixelSize
            font.bold: true
            color: AppTheme.navy
            wrapMode: Text.WordWrap
        }
    }

    ListView {
        id: rows
        objectName: "reviewRows"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.viewModel.drafts
        ScrollBar.vertical: ScrollBar {}

        delegate: Item {
            id: draft
            required property int index
            required property string title
            required property string subtitle
            required property string subtitleTone
            required property bool hasName
            required property bool selected
            required property bool imported

            width: rows.width
            implicitHeight: Math.max(56, lines.implicitHeight + 16)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 16
                spacing: 8

                Item {
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: 48
                    CheckBox {
                        objectName: "draftCheck:" + draft.index
                        anchors.centerIn: parent
                        visible: draft.hasName && !draft.imported
                        checked: draft.selected
                        enabled: !root.viewModel.busy
                        Material.accent: AppTheme.navy
                        onToggled: root.viewModel.setDraftSelected(draft.index, checked)
                    }
                    AppIcon {
                        objectName: "draftMissingName:" + draft.index
                        anchors.centerIn: parent
                        visible: !draft.hasName
                        name: "error"
                        size: 24
                        color: AppTheme.error
                    }
                    AppIcon {
                        objectName: "draftImported:" + draft.index
                        anchors.centerIn: parent
                        visible: draft.imported
                        name: "check_circle"
                        size: 24
                        color: "#2E7D32"
                    }
                }
                ColumnLayout {
                    id: lines
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2
                    Label {
                        objectName: "draftTitle:" + draft.index
                        Layout.fillWidth: true
                        text: draft.title
                        font: AppTheme.bodyLarge
                        color: AppTheme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        objectName: "draftSubtitle:" + draft.index
                        Layout.fillWidth: true
                        text: draft.subtitle
                        font: AppTheme.bodySmall
                        color: draft.subtitleTone === "error" ? AppTheme.error
                             : draft.subtitleTone === "warning" ? AppTheme.accentOrange
                             : AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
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

    // The failure and the buttons, under the scrolling list.
    ColumnLayout {
        objectName: "reviewFooter"
        Layout.fillWidth: true
        spacing: 0

        Label {
            objectName: "importError"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: text !== ""
            text: root.viewModel.importErrorText
            font: AppTheme.bodyMedium
            color: AppTheme.error
            wrapMode: Text.WordWrap
        }

        ClientImportStepButtons {
            Layout.fillWidth: true
            Layout.margins: 16
            backName: "reviewBack"
            nextName: "reviewImport"
            backText: root.texts ? root.texts.commonBack : ""
            nextText: root.viewModel.confirmText
            backEnabled: !root.viewModel.busy
            nextEnabled: root.viewModel.canImport
            busy: root.viewModel.busy
            onBack: root.viewModel.backToMapping()
            onNext: root.viewModel.confirmImport()
        }
    }
}
