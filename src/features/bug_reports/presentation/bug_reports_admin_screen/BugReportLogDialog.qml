// The log of a problem report: at most 1,000 × 760 with 16 of inset, a
// header with the title, the close button, Copy and Save, then under a
// divider the log as sent, selectable, in a 12-point monospace font,
// scrolling. Copy and save are the view model's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.BugReports

Dialog {
    id: root

    required property BugReportsAdminViewModel viewModel
    readonly property var texts: viewModel.tr

    objectName: "bugReportLogDialog"
    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(1000, parent ? parent.width - 32 : 1000)
    height: Math.min(760, parent ? parent.height - 32 : 760)
    padding: 0
    topPadding: 0
    closePolicy: Popup.CloseOnEscape

    // The title with the close button, under it Copy and Save (a row of
    // their own, so that long titles and labels fit a phone).
    header: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 4
            Label {
                objectName: "bugReportLogTitle"
                Layout.fillWidth: true
                text: root.texts.bugAdminViewLog
                font: AppTheme.titleLarge
                color: AppTheme.navy
                wrapMode: Text.WordWrap
            }
            ToolButton {
                objectName: "bugReportCloseLog"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: root.texts.commonClose
                onClicked: root.close()
                contentItem: AppIcon { name: "close"; size: 22; color: AppTheme.onSurfaceVariant }
            }
        }
        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 4
            spacing: 4
            Button {
                id: copyButton
                objectName: "bugReportCopyLog"
                flat: true
                text: root.texts.bugAdminCopyLog
                onClicked: root.viewModel.copyLog()
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "content_copy"; size: 18; color: AppTheme.navy }
                    Label { text: copyButton.text; font: AppTheme.labelLarge; color: AppTheme.navy }
                }
            }
            Button {
                id: saveButton
                objectName: "bugReportSaveLog"
                flat: true
                text: root.texts.bugAdminSaveLog
                onClicked: root.viewModel.saveLog()
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "save_alt"; size: 18; color: AppTheme.navy }
                    Label { text: saveButton.text; font: AppTheme.labelLarge; color: AppTheme.navy }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.outlineVariant
        }
    }

    contentItem: ScrollView {
        id: scroller
        clip: true
        contentWidth: availableWidth

        TextEdit {
            objectName: "bugReportLogText"
            width: scroller.availableWidth
            padding: 16
            text: root.viewModel.logText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: "monospace"
            font.pointSize: 12
            color: AppTheme.onSurface
            selectionColor: AppTheme.withOpacity(AppTheme.navy, 0.25)
        }
    }
}
