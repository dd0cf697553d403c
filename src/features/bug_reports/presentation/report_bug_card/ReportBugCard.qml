// The problem-report card of every role's settings: what a report holds and
// the button that opens ReportBugDialog (ReportBugCardViewModel).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.BugReports

PremiumCard {
    id: root

    required property ReportBugCardViewModel viewModel
    readonly property var texts: viewModel.tr
    readonly property alias dialog: dialog

    ColumnLayout {
        width: root.width - 2 * (root.padding + root.margin)
        spacing: 12

        SettingsCardHeader {
            Layout.fillWidth: true
            icon: "bug_report"
            title: root.texts.bugReportTitle
        }
        Label {
            Layout.fillWidth: true
            text: root.texts.bugReportIntro
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        Button {
            id: openButton
            objectName: "bugReportOpen"
            Layout.maximumWidth: parent.width
            highlighted: true
            text: root.texts.bugReportButton
            contentItem: RowLayout {
                spacing: 8
                AppIcon { name: "send"; size: 18; color: AppTheme.onPrimary }
                Label {
                    Layout.fillWidth: true
                    text: openButton.text
                    font: AppTheme.labelLarge
                    color: AppTheme.onPrimary
                    elide: Text.ElideRight
                }
            }
            onClicked: {
                root.viewModel.openDialog()
                dialog.open()
            }
        }
    }

    ReportBugDialog {
        id: dialog
        model: root.viewModel.dialog
    }
}
