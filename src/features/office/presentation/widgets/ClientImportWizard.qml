// The client import wizard: a page over the whole window with a navy app
// bar (the way back, which closes the wizard, and the title) over the
// tinted body of the current step: choosing the file, mapping its columns,
// reviewing its rows, the summary. Layout only: every decision is the
// ClientImportWizardViewModel's. Opened by showClientImportWizard
// (office_dialogs.h); closing it at any step drops its state.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Popup {
    id: root

    required property ClientImportWizardViewModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts

    objectName: "clientImportWizard"
    // Over the whole window, whatever item opened it.
    Component.onCompleted: parent = Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    padding: 0
    closePolicy: root.viewModel.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    Material.accent: AppTheme.navy

    background: Rectangle {
        color: AppTheme.pageBackground
    }

    // A filled navy button with an icon or, while busy, a small white
    // progress indicator before its text.
    component FilledButton: Button {
        id: button
        property string iconName
        property bool busy: false
        highlighted: true
        Material.accent: AppTheme.navy
        leftPadding: 24
        rightPadding: 24
        contentItem: RowLayout {
            spacing: 8
            Item {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                visible: button.iconName !== "" || button.busy
                AppIcon {
                    anchors.centerIn: parent
                    visible: !button.busy
                    name: button.iconName
                    size: 20
                    color: "white"
                }
                BusyIndicator {
                    anchors.fill: parent
                    padding: 0
                    visible: button.busy
                    running: visible
                    Material.accent: "white"
                }
            }
            Label {
                Layout.fillWidth: true
                text: button.text
                font: AppTheme.labelLarge
                color: button.busy ? AppTheme.withOpacity("white", 0.8) : "white"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
        background: Rectangle {
            implicitHeight: 44
            radius: AppTheme.buttonRadius
            color: button.enabled || button.busy ? AppTheme.navy : AppTheme.withOpacity(AppTheme.navy, 0.5)
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        ToolBar {
            objectName: "importBar"
            Layout.fillWidth: true
            // The title wraps on a narrow window rather than being cut.
            implicitHeight: Math.max(56, barTitle.implicitHeight + 16)
            Material.background: AppTheme.navy
            Material.foreground: "white"
            Material.elevation: 0

            RowLayout {
                anchors.fill: parent
                spacing: 4
                ToolButton {
                    objectName: "importClose"
                    enabled: !root.viewModel.busy
                    onClicked: root.close()
                    contentItem: AppIcon {
                        name: "arrow_back"
                        size: 24
                        color: "white"
                    }
                }
                Label {
                    id: barTitle
                    objectName: "importTitle"
                    Layout.fillWidth: true
                    Layout.rightMargin: 16
                    text: root.texts ? root.texts.importTitle : ""
                    font: AppTheme.titleLarge
                    color: "white"
                    wrapMode: Text.WordWrap
                }
            }
        }

        StackLayout {
            objectName: "importSteps"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: root.viewModel.step

            // Choosing the file.
            Flickable {
                id: pickScroller
                objectName: "pickStep"
                contentWidth: width
                contentHeight: Math.max(height, pickColumn.implicitHeight + 48)
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: pickColumn
                    width: Math.min(480, pickScroller.width - 48)
                    x: (pickScroller.width - width) / 2
                    y: Math.max(24, (pickScroller.height - implicitHeight) / 2)
                    spacing: 12

                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64
                        name: "upload_file"
                        size: 64
                        color: AppTheme.outline
                    }
                    Label {
                        objectName: "importHeading"
                        Layout.fillWidth: true
                        text: root.texts ? root.texts.importHeading : ""
                        font: AppTheme.titleLarge
                        color: AppTheme.onSurface
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Label {
                        objectName: "importIntro"
                        Layout.fillWidth: true
                        text: root.texts ? root.texts.importIntro : ""
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Label {
                        objectName: "pickError"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.viewModel.errorText
                        font: AppTheme.bodyMedium
                        color: AppTheme.error
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    FilledButton {
                        objectName: "chooseFile"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 8
                        Layout.maximumWidth: pickColumn.width
                        iconName: "folder_open"
                        busy: root.viewModel.busy
                        enabled: !root.viewModel.busy
                        text: root.texts ? (root.viewModel.busy ? root.texts.importReading
                                                                : root.texts.importChooseFile) : ""
                        onClicked: root.viewModel.pickFile()
                    }
                }
            }

            ClientImportMappingStep {
                objectName: "mappingStep"
                viewModel: root.viewModel
                texts: root.texts
            }

            ClientImportReviewStep {
                objectName: "reviewStep"
                viewModel: root.viewModel
                texts: root.texts
            }

            // The summary.
            Flickable {
                id: summaryScroller
                objectName: "summaryStep"
                contentWidth: width
                contentHeight: Math.max(height, summaryColumn.implicitHeight + 48)
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                ColumnLayout {
                    id: summaryColumn
                    width: Math.min(480, summaryScroller.width - 48)
                    x: (summaryScroller.width - width) / 2
                    y: Math.max(24, (summaryScroller.height - implicitHeight) / 2)
                    spacing: 8

                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 64
                        Layout.preferredHeight: 64
                        name: "check_circle"
                        size: 64
                        color: "#2E7D32"
                    }
                    Label {
                        objectName: "importedCount"
                        Layout.fillWidth: true
                        text: root.viewModel.importedText
                        font: AppTheme.titleLarge
                        color: AppTheme.onSurface
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Label {
                        objectName: "excludedInvalid"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.viewModel.excludedText
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    Label {
                        objectName: "skippedDuplicates"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: root.viewModel.skippedText
                        font: AppTheme.bodyMedium
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    FilledButton {
                        objectName: "backToClients"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 16
                        Layout.maximumWidth: summaryColumn.width
                        text: root.texts ? root.texts.importBackToClients : ""
                        onClicked: root.close()
                    }
                }
            }
        }
    }
}
