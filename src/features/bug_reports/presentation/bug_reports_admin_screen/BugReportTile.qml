// One problem report of the triage (_ReportTile): the state icon, the
// creation date and time in bold and the delete button; the company, role
// and reporter; version and device; the note, selectable; the log's size or
// that it was deleted; the resolution date in green; the buttons to read
// the log and to resolve. The screen asks before it resolves or deletes.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

PremiumCard {
    id: root

    // A row of BugReportsAdminViewModel.reports.
    required property var report
    required property var texts
    readonly property color green: "#2FBF71"

    signal viewLogRequested()
    signal resolveRequested()
    signal deleteRequested()

    objectName: "bugReportTile:" + report.id

    ColumnLayout {
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon {
                objectName: "bugReportStateIcon"
                name: root.report.resolved ? "check_circle" : "report"
                size: 24
                color: root.report.resolved ? root.green : AppTheme.accentOrange
            }
            Label {
                objectName: "bugReportCreated"
                Layout.fillWidth: true
                text: root.report.title
                font.pixelSize: AppTheme.titleSmall.pixelSize
                font.bold: true
                color: AppTheme.onSurface
                wrapMode: Text.WordWrap
            }
            ToolButton {
                objectName: "bugReportDelete"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: root.texts.commonDelete
                onClicked: root.deleteRequested()
                contentItem: AppIcon {
                    name: "delete"
                    size: 22
                    color: AppTheme.onSurfaceVariant
                }
            }
        }
        Label {
            objectName: "bugReportMeta"
            Layout.fillWidth: true
            text: root.report.meta
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "bugReportDevice"
            Layout.fillWidth: true
            text: root.report.device
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        TextEdit {
            objectName: "bugReportNote"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: root.report.note
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: AppTheme.bodyLarge
            color: AppTheme.onSurface
            selectionColor: AppTheme.withOpacity(AppTheme.navy, 0.25)
        }
        Label {
            objectName: "bugReportLogLine"
            Layout.fillWidth: true
            text: root.report.logLine
            font: AppTheme.bodySmall
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Label {
            objectName: "bugReportResolvedOn"
            visible: text !== ""
            Layout.fillWidth: true
            text: root.report.resolvedOn
            font: AppTheme.bodySmall
            color: root.green
            wrapMode: Text.WordWrap
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            visible: root.report.hasLog || root.report.canResolve

            Button {
                id: viewLogButton
                objectName: "bugReportViewLog"
                visible: root.report.hasLog
                flat: true
                text: root.texts.bugAdminViewLog
                onClicked: root.viewLogRequested()
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "article"; size: 18; color: AppTheme.navy }
                    Label {
                        text: viewLogButton.text
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                    }
                }
            }
            Button {
                id: resolveButton
                objectName: "bugReportResolve"
                visible: root.report.canResolve
                highlighted: true
                Material.accent: root.green
                text: root.texts.bugAdminResolve
                onClicked: root.resolveRequested()
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon { name: "check"; size: 18; color: "white" }
                    Label {
                        text: resolveButton.text
                        font: AppTheme.labelLarge
                        color: "white"
                    }
                }
            }
        }
    }
}
