// The report preview, at most 640 × 780: a dark-blue header band (client,
// technician and completion, a close button) over a scrolling body with the
// technician's notes, the activities done (with the stations of completed
// rodent-control and monitoring activities), the warehouse discharges and
// both signatures side by side. Opened by showReportPreviewDialog
// (office_dialogs.h); layout only, the rows are the ReportPreviewViewModel's.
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

    required property ReportPreviewViewModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts
    readonly property var tr: viewModel.tr

    readonly property color green: "#2FBF71"
    readonly property color red: "#E53935"

    objectName: "reportPreviewDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(640, (Overlay.overlay ? Overlay.overlay.width : 640) - 24)
    height: Math.min(780, (Overlay.overlay ? Overlay.overlay.height : 780) - 24)
    padding: 0
    topPadding: 0
    Material.accent: AppTheme.navy

    component SectionTitle: Label {
        Layout.fillWidth: true
        Layout.topMargin: 12
        font.pixelSize: AppTheme.titleMedium.pixelSize
        font.bold: true
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }

    component StatusRow: RowLayout {
        id: statusRow
        property var row
        Layout.fillWidth: true
        spacing: 10
        AppIcon {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            name: statusRow.row.completed ? "check_circle" : "radio_button_unchecked"
            size: 22
            color: statusRow.row.completed ? root.green : AppTheme.outline
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                objectName: "previewActivityText"
                Layout.fillWidth: true
                text: statusRow.row.text
                font.pixelSize: AppTheme.bodyMedium.pixelSize
                font.bold: true
                color: statusRow.row.completed ? AppTheme.onSurface : AppTheme.outline
                wrapMode: Text.WordWrap
            }
            Label {
                visible: statusRow.row.note !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: statusRow.row.note
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: statusRow.row.stations
                RowLayout {
                    id: station
                    required property var modelData
                    objectName: "previewStation"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    spacing: 6
                    AppIcon {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        name: station.modelData.verified ? "check_box" : "check_box_outline_blank"
                        size: 18
                        color: station.modelData.verified ? root.green : AppTheme.outline
                    }
                    // Takes the row's room, so that it wraps only when the row
                    // has none for it beside the chip and the mark.
                    Label {
                        objectName: "previewStationLabel"
                        Layout.fillWidth: true
                        text: station.modelData.label
                        font: AppTheme.bodySmall
                        color: AppTheme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Rectangle {
                        id: consumptionChip
                        visible: station.modelData.consumption !== ""
                        implicitWidth: chipText.implicitWidth + 12
                        implicitHeight: chipText.implicitHeight + 4
                        radius: 8
                        color: AppTheme.withOpacity(AppTheme.accentOrange, 0.15)
                        Label {
                            id: chipText
                            objectName: "previewStationConsumption"
                            anchors.centerIn: parent
                            text: station.modelData.consumption
                            font: AppTheme.labelSmall
                            color: "#B84A1F"
                        }
                    }
                    AppIcon {
                        id: anomalyMark
                        objectName: "previewStationAnomaly"
                        visible: station.modelData.anomaly
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        name: "warning"
                        size: 18
                        color: root.red
                    }
                }
            }
        }
    }

    component SignaturePreview: ColumnLayout {
        id: signature
        property string label
        property string source
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: signature.label
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 100
            radius: 8
            color: "white"
            border.color: AppTheme.hairline
            Image {
                id: image
                objectName: "previewSignatureImage"
                anchors.fill: parent
                anchors.margins: 6
                source: signature.source
                asynchronous: true
                cache: false
                fillMode: Image.PreserveAspectFit
            }
            Label {
                objectName: "previewNotSigned"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 12)
                visible: signature.source === "" || image.status === Image.Error
                         || (image.status === Image.Ready && image.implicitWidth === 0)
                text: root.tr.previewNotSigned
                font.pixelSize: AppTheme.bodySmall.pixelSize
                font.italic: true
                color: AppTheme.outline
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }

    header: Rectangle {
        implicitHeight: headerColumn.implicitHeight + 32
        color: AppTheme.navy
        radius: 4
        Rectangle {
            // Square lower corners against the body.
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 4
            color: AppTheme.navy
        }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            anchors.rightMargin: 8
            spacing: 8
            ColumnLayout {
                id: headerColumn
                Layout.fillWidth: true
                spacing: 4
                Label {
                    objectName: "previewTitle"
                    Layout.fillWidth: true
                    text: root.viewModel.title
                    font.pixelSize: 18
                    font.bold: true
                    color: "white"
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "previewSubtitle"
                    Layout.fillWidth: true
                    text: root.viewModel.subtitle
                    font: AppTheme.bodySmall
                    color: AppTheme.mutedOnDark
                    wrapMode: Text.WordWrap
                }
            }
            ToolButton {
                objectName: "previewClose"
                Layout.alignment: Qt.AlignTop
                contentItem: AppIcon {
                    name: "close"
                    size: 22
                    color: "white"
                }
                onClicked: root.close()
            }
        }
    }

    contentItem: Flickable {
        id: scroller
        contentWidth: width
        contentHeight: body.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            objectName: "previewBody"
            x: 20
            y: 12
            width: scroller.width - 40
            spacing: 8

            SectionTitle {
                text: root.tr.interventionTechnicianNotes
            }
            Label {
                objectName: "previewNotes"
                Layout.fillWidth: true
                text: root.viewModel.notes !== "" ? root.viewModel.notes : root.tr.previewNoNotes
                font.pixelSize: AppTheme.bodyMedium.pixelSize
                font.italic: root.viewModel.notes === ""
                color: root.viewModel.notes !== "" ? AppTheme.onSurface : AppTheme.outline
                wrapMode: Text.WordWrap
            }

            SectionTitle {
                text: root.tr.previewActivitiesDone
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: root.viewModel.activitiesState === "loading"
                running: visible
            }
            Label {
                objectName: "previewActivitiesError"
                Layout.fillWidth: true
                visible: root.viewModel.activitiesState === "error"
                text: root.viewModel.activitiesError
                color: AppTheme.error
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: root.viewModel.activities
                StatusRow {
                    required property var modelData
                    row: modelData
                }
            }

            SectionTitle {
                text: root.tr.previewWarehouseDischarges
            }
            Label {
                objectName: "previewNoDischarges"
                Layout.fillWidth: true
                visible: root.viewModel.dischargesState === "empty"
                text: root.tr.previewNoDischarges
                font: AppTheme.bodyMedium
                color: AppTheme.outline
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: root.viewModel.discharges
                RowLayout {
                    id: discharge
                    required property var modelData
                    objectName: "previewDischarge"
                    Layout.fillWidth: true
                    spacing: 10
                    AppIcon {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        name: "inventory_2"
                        size: 20
                        color: AppTheme.navy
                    }
                    Label {
                        Layout.fillWidth: true
                        text: discharge.modelData.text
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        objectName: "previewDischargeQuantity"
                        text: discharge.modelData.quantity
                        font.pixelSize: AppTheme.bodyMedium.pixelSize
                        font.bold: true
                        color: AppTheme.onSurface
                    }
                }
            }

            SectionTitle {
                text: root.tr.previewSignatures
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                SignaturePreview {
                    objectName: "previewTechnicianSignature"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: root.tr.interventionTechnicianSignature
                    source: root.viewModel.technicianSignature
                }
                SignaturePreview {
                    objectName: "previewClientSignature"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: root.tr.interventionClientSignature
                    source: root.viewModel.clientSignature
                }
            }
        }
    }
}
