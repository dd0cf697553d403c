// The report preview: a page over the whole window with a navy app bar (the
// way back, which closes the page, the title, print and share) over the
// report's pages, one below the other on a grey ground, each as wide as the
// page allows up to the width of an A4 sheet on the screen. Until the first
// document is ready a progress indicator shows and print and share stay
// disabled; while a newer document is built over a shown one a thin bar
// runs under the app bar; a failed build shows its error in place of the
// pages. Layout only: every decision is the ReportPreviewScreenViewModel's.
// Opened by showReportPreviewScreen (report_preview_screen.h).
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.ReportPreview

Popup {
    id: root

    required property ReportPreviewScreenViewModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts
    readonly property var tr: viewModel.tr

    objectName: "reportPreviewScreen"
    // Over the whole window, whatever item opened it.
    Component.onCompleted: parent = Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    Material.accent: AppTheme.navy

    background: Rectangle {
        color: "#E4E7EC"
    }

    component BarButton: ToolButton {
        id: barButton
        property string iconName
        property string tip
        enabled: root.viewModel.actionsEnabled
        ToolTip.visible: hovered
        ToolTip.text: tip
        contentItem: AppIcon {
            name: barButton.iconName
            size: 24
            color: barButton.enabled ? "white" : AppTheme.withOpacity("white", 0.4)
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        ToolBar {
            objectName: "reportPreviewBar"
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
                    objectName: "reportPreviewBack"
                    onClicked: root.close()
                    contentItem: AppIcon {
                        name: "arrow_back"
                        size: 24
                        color: "white"
                    }
                }
                Label {
                    id: barTitle
                    objectName: "reportPreviewTitle"
                    Layout.fillWidth: true
                    text: root.viewModel.title
                    font: AppTheme.titleLarge
                    color: "white"
                    wrapMode: Text.WordWrap
                }
                BarButton {
                    objectName: "reportPreviewPrint"
                    iconName: "print"
                    tip: root.tr.reportPreviewPrint
                    onClicked: root.viewModel.print()
                }
                BarButton {
                    objectName: "reportPreviewShare"
                    Layout.rightMargin: 4
                    iconName: "share"
                    tip: root.tr.reportPreviewShare
                    onClicked: root.viewModel.share()
                }
            }
        }

        ProgressBar {
            objectName: "reportPreviewRebuilding"
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            indeterminate: true
            visible: root.viewModel.rebuilding
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "reportPreviewLoading"
                anchors.centerIn: parent
                visible: root.viewModel.state === "loading"
                running: visible
            }

            Label {
                objectName: "reportPreviewError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: root.viewModel.state === "error"
                text: root.viewModel.errorText
                color: AppTheme.error
                font: AppTheme.bodyLarge
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }

            PdfPagesView {
                objectName: "reportPreviewPages"
                anchors.fill: parent
                visible: root.viewModel.state === "ready"
                pages: root.viewModel
                pageNamePrefix: "reportPreviewPage:"
                model: root.viewModel.state === "ready" ? root.viewModel.pageCount : 0
            }
        }
    }
}
