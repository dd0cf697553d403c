// The sample-data card of the office settings: a flask, what the sample data
// is, and the removal behind a confirmation. Hidden unless the company has
// sample data. Layout only: every decision is the DemoDataCardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property DemoDataCardViewModel viewModel
    readonly property var tr: viewModel.tr

    visible: viewModel.shown

    ConfirmationDialog {
        id: confirm
        objectName: "demoRemoveDialog"
        texts: root.tr
        title: root.tr.subscriptionDemoRemoveTitle
        message: root.tr.subscriptionDemoRemoveBody
        destructive: true
        onAccepted: root.viewModel.remove()
    }

    ColumnLayout {
        width: root.width - 2 * root.padding
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                name: "science"
                size: 24
                color: AppTheme.navy
            }
            Label {
                objectName: "demoPresentText"
                Layout.fillWidth: true
                text: root.tr.subscriptionDemoPresent
                font: AppTheme.bodyMedium
                color: AppTheme.onSurface
                wrapMode: Text.WordWrap
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 4
            BusyIndicator {
                objectName: "demoRemoveSpinner"
                visible: root.viewModel.busy
                running: visible
                implicitWidth: 24
                implicitHeight: 24
            }
            Button {
                objectName: "demoRemove"
                flat: true
                enabled: !root.viewModel.busy
                Material.foreground: AppTheme.navy
                text: root.tr.subscriptionDemoRemove
                onClicked: confirm.open()
            }
        }
    }
}
