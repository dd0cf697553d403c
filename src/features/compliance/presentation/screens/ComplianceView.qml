// The compliance page, on a dark ground that always scrolls under a pinned
// bar with its title: the hosting badge, the headline and the introduction,
// the four pillars (two by two when wide enough), the technical measures,
// the closing statement and the legal disclaimer. Static: the texts and the
// number of pillar columns are ComplianceViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Compliance

Rectangle {
    id: root

    required property ComplianceViewModel viewModel
    readonly property var tr: viewModel.tr

    color: "#060B18"

    Flickable {
        id: flick
        objectName: "complianceScroll"
        anchors.fill: parent
        anchors.topMargin: bar.height
        // One pixel more than the page, so it scrolls even when it fits.
        contentHeight: Math.max(column.implicitHeight + 48, height + 1)
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "complianceColumn"
            x: 20
            y: 8
            width: flick.width - 40
            spacing: 0

            InfrastructureComplianceBadge {
                objectName: "complianceBadge"
                Layout.maximumWidth: column.width
                text: root.viewModel.badgeText
            }
            Label {
                objectName: "complianceHeadline"
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: root.tr.complianceHeadline
                font.pixelSize: 28
                font.weight: Font.ExtraBold
                color: AppTheme.lightOnDark
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "complianceIntro"
                Layout.fillWidth: true
                Layout.topMargin: 16
                text: root.viewModel.introText
                font: AppTheme.bodyLarge
                lineHeight: 1.2
                color: AppTheme.mutedOnDark
                wrapMode: Text.WordWrap
            }

            GridLayout {
                id: pillars
                objectName: "pillars"
                Layout.fillWidth: true
                Layout.topMargin: 32
                columns: root.viewModel.pillarColumns(column.width)
                columnSpacing: 16
                rowSpacing: 16

                Repeater {
                    model: root.viewModel.pillars
                    delegate: CompliancePillarCard {
                        required property var modelData
                        required property int index
                        objectName: "pillar:" + index
                        // Equal widths; the cells of a row are as tall as its
                        // tallest.
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        icon: modelData.icon
                        title: modelData.title
                        description: modelData.description
                    }
                }
            }

            Label {
                objectName: "measuresTitle"
                Layout.fillWidth: true
                Layout.topMargin: 32
                Layout.bottomMargin: 16
                text: root.tr.complianceMeasuresTitle
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.lightOnDark
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: root.viewModel.measures
                delegate: RowLayout {
                    id: measure
                    required property var modelData
                    required property int index
                    objectName: "measure:" + index
                    Layout.fillWidth: true
                    Layout.bottomMargin: 14
                    spacing: 12
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "check_circle"
                        size: 22
                        color: "#2FBF71"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            Layout.fillWidth: true
                            text: measure.modelData.title
                            font.pixelSize: 15
                            font.bold: true
                            color: AppTheme.lightOnDark
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: measure.modelData.detail
                            font: AppTheme.bodyMedium
                            color: AppTheme.mutedOnDark
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            Rectangle {
                objectName: "closingStatement"
                Layout.fillWidth: true
                Layout.topMargin: 18
                implicitHeight: closing.implicitHeight + 48
                radius: 16
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.navy }
                    GradientStop { position: 1; color: "#1C3A73" }
                }

                ColumnLayout {
                    id: closing
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        AppIcon {
                            Layout.alignment: Qt.AlignTop
                            name: "workspace_premium"
                            size: 28
                            color: AppTheme.gold
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            text: root.tr.complianceClosingTitle
                            font.pixelSize: 18
                            font.bold: true
                            color: "white"
                            wrapMode: Text.WordWrap
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.tr.complianceClosingBody
                        font: AppTheme.bodyMedium
                        color: AppTheme.lightOnDark
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Rectangle {
                objectName: "legalDisclaimer"
                Layout.fillWidth: true
                Layout.topMargin: 20
                implicitHeight: disclaimer.implicitHeight + 28
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: "#2C3A57"

                RowLayout {
                    id: disclaimer
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "info"
                        size: 18
                        color: AppTheme.mutedOnDark
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.viewModel.disclaimerText
                        font: AppTheme.bodySmall
                        color: AppTheme.mutedOnDark
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }

    Rectangle {
        id: bar
        objectName: "complianceBar"
        width: parent.width
        height: 56
        color: root.color

        Label {
            objectName: "complianceTitle"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            text: root.tr.complianceTitle
            font: AppTheme.titleLarge
            color: AppTheme.lightOnDark
            elide: Text.ElideRight
        }
    }
}
