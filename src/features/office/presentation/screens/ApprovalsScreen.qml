// The approvals section of the office (ApprovalsScreen): the title bar over
// the list of reports waiting for approval in its state (progress, error,
// empty, cards), and the request-changes dialog of a card. Layout only: every
// decision is the ApprovalsViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Item {
    id: root

    required property ApprovalsViewModel viewModel
    readonly property var tr: viewModel.tr
    // The report whose changes the dialog asks for.
    property var requestId: 0

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SectionTitleBar {
            Layout.fillWidth: true
            title: root.tr.approvalsTitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "approvalsLoading"
                anchors.centerIn: parent
                running: visible
                visible: root.viewModel.listState === "loading"
            }
            Label {
                objectName: "approvalsError"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.listState === "error"
                text: root.viewModel.pending.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.error
            }
            EmptyListMessage {
                objectName: "approvalsEmpty"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: root.viewModel.listState === "empty"
                icon: "fact_check"
                iconSize: 56
                text: root.tr.approvalsEmpty
            }
            Flickable {
                id: list
                objectName: "approvalsList"
                anchors.fill: parent
                visible: root.viewModel.listState === "list"
                contentHeight: cards.implicitHeight + 32
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: cards
                    x: 16
                    y: 16
                    width: list.width - 32
                    spacing: 12
                    Repeater {
                        model: root.viewModel.cards
                        ApprovalCard {
                            required property var model
                            objectName: "approvalCard:" + model.id
                            width: cards.width
                            card: model
                            texts: root.tr
                            onApproveClicked: root.viewModel.approve(model.id)
                            onPreviewClicked: root.viewModel.preview(model.id, root)
                            onRequestChangesClicked: {
                                root.requestId = model.id;
                                requestDialog.open();
                            }
                        }
                    }
                }
            }
        }
    }

    RequestChangesDialog {
        id: requestDialog
        objectName: "requestChangesDialog"
        texts: root.tr
        onConfirmed: note => root.viewModel.requestChanges(root.requestId, note)
    }
}
