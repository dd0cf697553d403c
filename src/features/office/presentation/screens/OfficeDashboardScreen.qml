// The office dashboard, the shell's first section: today's date, the four
// figure cards (4, 2 or 1 to a row by the width) that lead to their sections,
// and the articles below their critical stock. Layout only: the figures and
// the switching are the OfficeDashboardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.TourAnchors
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property OfficeDashboardViewModel viewModel
    readonly property var tr: viewModel.tr

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SectionTitleBar {
            Layout.fillWidth: true
            title: root.tr.dashboardTitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "dashboardLoading"
                anchors.centerIn: parent
                running: visible
                visible: root.viewModel.loading
            }

            Flickable {
                id: body
                objectName: "dashboardBody"
                anchors.fill: parent
                visible: !root.viewModel.loading
                contentHeight: page.height + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                MaxWidthContent {
                    id: page
                    x: 24
                    y: 24
                    width: body.width - 48
                    height: content.implicitHeight
                    maximumWidth: 1400

                    ColumnLayout {
                        id: content
                        width: parent.width
                        spacing: 8

                        Label {
                            objectName: "dashboardToday"
                            Layout.fillWidth: true
                            text: root.tr.dashboardToday
                            font: AppTheme.titleMedium
                            color: AppTheme.onSurfaceVariant
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            objectName: "dashboardDate"
                            Layout.fillWidth: true
                            text: root.viewModel.todayText
                            font.pixelSize: 26
                            font.bold: true
                            color: AppTheme.navy
                            wrapMode: Text.WordWrap
                        }

                        GridLayout {
                            id: grid
                            objectName: "dashboardCards"
                            // The guided tour points at the card grid.
                            readonly property string tourAnchor: root.viewModel.cardsAnchor
                            Layout.fillWidth: true
                            Layout.topMargin: 16
                            columns: content.width > 1000 ? 4 : content.width > 700 ? 2 : 1
                            columnSpacing: 16
                            rowSpacing: 16

                            Repeater {
                                model: root.viewModel.cards
                                DashboardStatCard {
                                    required property var modelData
                                    objectName: "dashboardCard:" + modelData.key
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    Layout.fillHeight: true
                                    card: modelData
                                    onClicked: root.viewModel.goToTab(modelData.target)
                                }
                            }
                        }

                        Label {
                            objectName: "dashboardCriticalHeading"
                            visible: root.viewModel.criticalItems.length > 0
                            Layout.fillWidth: true
                            Layout.topMargin: 24
                            text: root.tr.dashboardCriticalItems
                            font.pixelSize: AppTheme.titleMedium.pixelSize
                            font.bold: true
                            color: AppTheme.navy
                            wrapMode: Text.WordWrap
                        }
                        PremiumCard {
                            objectName: "dashboardCriticalList"
                            visible: root.viewModel.criticalItems.length > 0
                            Layout.fillWidth: true
                            implicitHeight: criticalRows.implicitHeight + 2 * padding

                            Column {
                                id: criticalRows
                                width: parent.width
                                spacing: 12
                                Repeater {
                                    model: root.viewModel.criticalItems
                                    RowLayout {
                                        required property var modelData
                                        required property int index
                                        objectName: "dashboardCritical:" + index
                                        width: criticalRows.width
                                        spacing: 12
                                        AppIcon {
                                            Layout.preferredWidth: 24
                                            Layout.preferredHeight: 24
                                            name: "inventory_2"
                                            size: 24
                                            color: "#E53935"
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 2
                                            Label {
                                                Layout.fillWidth: true
                                                text: modelData.name
                                                font.pixelSize: AppTheme.bodyMedium.pixelSize
                                                font.bold: true
                                                color: AppTheme.onSurface
                                                wrapMode: Text.WordWrap
                                            }
                                            Label {
                                                Layout.fillWidth: true
                                                text: modelData.code
                                                font: AppTheme.bodySmall
                                                color: AppTheme.onSurfaceVariant
                                                wrapMode: Text.WordWrap
                                            }
                                        }
                                        Label {
                                            objectName: "dashboardCriticalQuantity"
                                            text: modelData.quantityText
                                            font.pixelSize: AppTheme.bodyMedium.pixelSize
                                            font.bold: true
                                            color: "#E53935"
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The guided tour's anchor of the card grid.
    TourAnchor {
        target: grid
        anchorId: root.viewModel.cardsAnchor
    }
}
