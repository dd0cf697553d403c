// The operator's companies registry, the shell's first section: the title
// bar; by the state of the list a spinner, the error, the empty state, or
// the billing panel above one tile per company; and the floating button that
// registers a new company. Layout only: the list, the dialogs and every
// write are the SuperAdminDashboardViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Billing
import Vantoro.SuperAdmin

Item {
    id: root

    required property SuperAdminDashboardViewModel viewModel
    readonly property var tr: viewModel.tr

    // The view shown while no company exists, with the action that opens the
    // create dialog.
    component EmptyState: ColumnLayout {
        id: empty
        signal registerRequested()
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "domain_add"
            size: 72
            color: AppTheme.onSurfaceVariant
        }
        Label {
            objectName: "superAdminNoCompanies"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: root.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.tr.superadminNoCompanies
            font: AppTheme.titleMedium
            color: AppTheme.onSurface
        }
        Button {
            objectName: "superAdminRegisterFirst"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            Material.background: AppTheme.navy
            text: root.tr.superadminRegisterFirst
            onClicked: empty.registerRequested()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SectionTitleBar {
            Layout.fillWidth: true
            title: root.tr.superadminDashboardTitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "superAdminLoading"
                anchors.centerIn: parent
                visible: root.viewModel.listState === "loading"
                running: visible
            }

            Label {
                objectName: "superAdminError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: root.viewModel.listState === "error"
                text: root.viewModel.errorText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.error
            }

            EmptyState {
                objectName: "superAdminEmptyState"
                anchors.centerIn: parent
                visible: root.viewModel.listState === "empty"
                onRegisterRequested: root.viewModel.showCreateDialog(root)
            }

            ColumnLayout {
                anchors.fill: parent
                visible: root.viewModel.listState === "list"
                spacing: 0

                // The invoicing feature's panel, where the program gives one.
                Loader {
                    id: panel
                    readonly property bool shown: panel.item !== null && root.viewModel.billingPanel.shown
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: panel.shown ? 12 : 0
                    active: root.viewModel.billingPanel !== null
                    visible: panel.shown
                    sourceComponent: BillingPanel {
                        objectName: "superAdminBillingPanel"
                        viewModel: root.viewModel.billingPanel
                        texts: root.tr
                    }
                }

                ListView {
                    id: list
                    objectName: "superAdminCompanies"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    topMargin: 12
                    // Room under the last tile for the floating button.
                    bottomMargin: 12 + 72
                    spacing: 8
                    model: root.viewModel.companies
                    delegate: CompanyLicenseTile {
                        required property var model
                        objectName: "companyTile:" + model.id
                        x: 16
                        width: list.width - 32
                        name: model.name
                        codeLine: model.codeLine
                        texts: root.tr
                        onEditRequested: root.viewModel.showEditDetailsDialog(model.id, root)
                        onInvoicesRequested: root.viewModel.showInvoices(model.id, root)
                        onDeleteRequested: root.viewModel.confirmRevokeAndDelete(model.id, root)
                    }
                    ScrollBar.vertical: ScrollBar {}
                }
            }
        }
    }

    ExtendedFloatingButton {
        objectName: "superAdminNewCompany"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        iconName: "add_business"
        text: root.tr.superadminNewCompany
        onClicked: root.viewModel.showCreateDialog(root)
    }
}
