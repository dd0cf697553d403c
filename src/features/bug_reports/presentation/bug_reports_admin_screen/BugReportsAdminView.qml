// The operator's problem-report triage (BugReportsAdminScreen): the title
// bar with the refresh action; centred under 1,400 a progress ring while the
// list is read, bugAdminOffline when it could not be, or the introduction,
// the open/resolved selector with the counts of both groups and one tile
// per report of the chosen group (bugAdminEmpty when it has none). Resolve
// and delete ask first (_confirm); the log opens in its dialog. Layout only:
// every decision is the BugReportsAdminViewModel's.
// (No bound components here: the list's header, created by the list, would
// be refused outside the view's creation context.)
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.BugReports

Item {
    id: root

    required property BugReportsAdminViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property alias logDialog: logDialog
    readonly property alias confirmation: confirmation

    objectName: "bugReportsAdminScreen"

    // Asks with the title, the body and the action's label; onYes runs only
    // on the action's button (Cancel, Escape and a tap outside are no).
    function _confirm(title, body, actionLabel, onYes) {
        confirmation.title = title;
        confirmation.message = body;
        confirmation.confirmText = actionLabel;
        confirmation.pendingYes = onYes;
        confirmation.open();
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
            title: root.tr.sectionProblemReports
            ToolButton {
                objectName: "bugReportsReload"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: root.tr.bugAdminReload
                onClicked: root.viewModel.reload()
                contentItem: AppIcon { name: "refresh"; size: 24; color: AppTheme.navy }
            }
        }
        MaxWidthContent {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "bugReportsLoading"
                anchors.centerIn: parent
                visible: root.viewModel.state === "loading"
                running: visible
            }
            Label {
                objectName: "bugReportsOffline"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 32)
                visible: root.viewModel.state === "failed"
                text: root.tr.bugAdminOffline
                font: AppTheme.bodyLarge
                color: AppTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            ListView {
                id: list
                objectName: "bugReportsList"
                anchors.fill: parent
                visible: root.viewModel.state === "loaded"
                bottomMargin: 16
                spacing: 12
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: root.viewModel.reports

                header: listHeader
                delegate: BugReportTile {
                    id: tile
                    required property var model
                    report: model
                    texts: root.tr
                    x: 16
                    width: ListView.view.width - 32
                    onViewLogRequested: root.viewModel.viewLog(tile.model.id)
                    onResolveRequested: {
                        const id = tile.model.id;
                        root._confirm(root.tr.bugAdminResolveTitle, root.tr.bugAdminResolveBody,
                                      root.tr.bugAdminResolve, () => root.viewModel.resolve(id));
                    }
                    onDeleteRequested: {
                        const id = tile.model.id;
                        root._confirm(root.tr.bugAdminDeleteTitle, root.tr.bugAdminDeleteBody,
                                      root.tr.commonDelete, () => root.viewModel.deleteReport(id));
                    }
                }
            }
        }
    }

    // Above the tiles, scrolling with them: the introduction, the selector
    // and the empty state.
    Component {
        id: listHeader
        ColumnLayout {
            x: 16
            width: list.width - 32
            spacing: 12
            // The list keeps its first tile where it was when the header
            // grows (the introduction wrapping, the empty text showing):
            // back to the top, so that the header shows whole.
            onHeightChanged: Qt.callLater(list.positionViewAtBeginning)
            Label {
                objectName: "bugReportsIntro"
                Layout.fillWidth: true
                // The list's own top margin, inside the header that
                // positionViewAtBeginning brings to the top.
                Layout.topMargin: 16
                text: root.tr.bugAdminIntro
                font: AppTheme.bodyMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            SegmentedButton {
                objectName: "bugReportsGroups"
                Layout.fillWidth: true
                Layout.maximumWidth: 520
                segments: [
                    { label: root.viewModel.openLabel, icon: "report", name: "bugReportsOpenGroup" },
                    { label: root.viewModel.resolvedLabel, icon: "check_circle",
                      name: "bugReportsResolvedGroup" }
                ]
                currentIndex: root.viewModel.showResolved ? 1 : 0
                onActivated: index => root.viewModel.showResolved = index === 1
            }
            Label {
                objectName: "bugReportsEmpty"
                visible: list.count === 0
                Layout.fillWidth: true
                Layout.topMargin: 32
                text: root.tr.bugAdminEmpty
                font: AppTheme.bodyLarge
                color: AppTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            // The space between the selector and the first tile.
            Item { implicitHeight: 0 }
        }
    }

    BugReportLogDialog {
        id: logDialog
        viewModel: root.viewModel
    }

    ConfirmationDialog {
        id: confirmation
        objectName: "bugReportConfirmation"
        property var pendingYes: null
        texts: root.tr
        onAccepted: {
            const yes = pendingYes;
            pendingYes = null;
            if (yes)
                yes();
        }
        onRejected: pendingYes = null
    }

    Connections {
        target: root.viewModel
        function onLogOpened() {
            logDialog.open();
        }
    }
}
