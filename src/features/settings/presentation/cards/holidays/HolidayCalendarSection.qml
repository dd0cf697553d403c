// The holiday calendar card of the settings page: the header (calendar icon,
// title, explanation), the calendar in use in a grey box, the region block,
// the proposals waiting for a decision (at most eight rows and the "and N
// more" line), the check-now and export buttons side by side, and the
// sources footnote. Layout only: every decision is the
// HolidayCalendarSectionViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property HolidayCalendarSectionViewModel viewModel
    readonly property var tr: viewModel.tr

    objectName: "holidayCalendarSection"
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                Layout.alignment: Qt.AlignTop
                name: "event"
                size: 28
                color: AppTheme.navy
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "holidayCalendarTitle"
                    Layout.fillWidth: true
                    text: root.tr.holidayCalendarTitle
                    wrapMode: Text.WordWrap
                    font: AppTheme.titleMedium
                    color: AppTheme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: root.tr.holidayCalendarSubtitle
                    wrapMode: Text.WordWrap
                    font: AppTheme.bodyMedium
                    color: AppTheme.onSurfaceVariant
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: inUse.implicitHeight + 20
            radius: 8
            color: "#F2F3F5"
            Label {
                id: inUse
                objectName: "holidayCalendarInUse"
                anchors.fill: parent
                anchors.margins: 10
                text: root.viewModel.inUseText
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
            }
        }

        HolidayRegionPicker {
            Layout.fillWidth: true
            viewModel: root.viewModel.regionPicker
            tr: root.tr
        }

        ColumnLayout {
            objectName: "holidayPending"
            Layout.fillWidth: true
            visible: root.viewModel.pendingCount > 0
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon {
                    name: "mail"
                    size: 20
                    color: AppTheme.accentOrange
                }
                Label {
                    objectName: "holidayPendingTitle"
                    Layout.fillWidth: true
                    text: root.viewModel.pendingTitle
                    wrapMode: Text.WordWrap
                    font: AppTheme.titleSmall
                    color: AppTheme.onSurface
                }
            }
            Label {
                Layout.fillWidth: true
                text: root.tr.holidayCalendarPendingHint
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            Repeater {
                model: root.viewModel.pending
                delegate: PendingRow {
                    required property var model
                    Layout.fillWidth: true
                    section: root.viewModel
                    holiday: ({"id": model.id, "date": model.date, "name": model.name})
                    tr: root.tr
                }
            }
            Label {
                objectName: "holidayPendingMore"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.viewModel.moreText
                wrapMode: Text.WordWrap
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: root.width < 420 ? 1 : 2
            columnSpacing: 8
            rowSpacing: 8
            Button {
                objectName: "holidayCheckNow"
                Layout.fillWidth: true
                flat: false
                highlighted: false
                text: root.tr.holidayCalendarCheckNow
                icon.source: ""
                onClicked: root.viewModel.checkNow()
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon {
                        Layout.alignment: Qt.AlignVCenter
                        name: "download"
                        size: 18
                        color: AppTheme.navy
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.tr.holidayCalendarCheckNow
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: AppTheme.navy
                    }
                }
            }
            Button {
                objectName: "holidayExport"
                Layout.fillWidth: true
                text: root.tr.holidayExport
                onClicked: root.viewModel.exportCsv()
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon {
                        Layout.alignment: Qt.AlignVCenter
                        name: "description"
                        size: 18
                        color: AppTheme.navy
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.tr.holidayExport
                        wrapMode: Text.WordWrap
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: AppTheme.navy
                    }
                }
            }
        }

        Label {
            objectName: "holidaySources"
            Layout.fillWidth: true
            text: root.tr.holidayCalendarSources
            wrapMode: Text.WordWrap
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
        }
    }
}
