// The program's own view of a PDF document: a page over the whole window
// with a navy app bar (the way back, which closes the page, and the
// document's title) over the document's pages on a grey ground. A progress
// indicator shows while the pages are drawn; a file that cannot be shown
// gives its message in place of the pages. Layout only: the
// DocumentPdfViewModel decides. Opened by showDocumentPdfView.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.DocumentViews

Popup {
    id: root

    required property DocumentPdfViewModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts

    objectName: "documentPdfView"
    // Over the whole window, whatever item opened it.
    Component.onCompleted: parent = Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    Material.accent: AppTheme.navy

    background: Rectangle {
        color: "#E4E7EC"
    }

    contentItem: ColumnLayout {
        spacing: 0

        ToolBar {
            Layout.fillWidth: true
            implicitHeight: Math.max(56, barTitle.implicitHeight + 16)
            Material.background: AppTheme.navy
            Material.foreground: "white"
            Material.elevation: 0

            RowLayout {
                anchors.fill: parent
                anchors.rightMargin: 16
                spacing: 4
                ToolButton {
                    objectName: "documentPdfBack"
                    onClicked: root.close()
                    contentItem: AppIcon {
                        name: "arrow_back"
                        size: 24
                        color: "white"
                    }
                }
                Label {
                    id: barTitle
                    objectName: "documentPdfTitle"
                    Layout.fillWidth: true
                    text: root.viewModel.title
                    font: AppTheme.titleLarge
                    color: "white"
                    wrapMode: Text.WordWrap
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "documentPdfLoading"
                anchors.centerIn: parent
                visible: root.viewModel.state === "loading"
                running: visible
            }

            Label {
                objectName: "documentPdfError"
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
                objectName: "documentPdfPages"
                anchors.fill: parent
                visible: root.viewModel.state === "ready"
                pages: root.viewModel
                pageNamePrefix: "documentPdfPage:"
                model: root.viewModel.state === "ready" ? root.viewModel.pageCount : 0
            }
        }
    }
}
