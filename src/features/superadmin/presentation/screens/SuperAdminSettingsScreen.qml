// The operator's settings section (SuperAdminSettingsScreen): the title bar;
// while the release list loads a centred ring, on its failure the centred
// error; otherwise one scrolling column, 16 apart, of the tour card, the
// master-password card (once the operator settings row has arrived), the
// issuer's billing data, the support contacts, the language, the problem
// report and the version cards, then the distribution heading and the
// releases (or the empty state); the floating button of a new upload over
// it. The upload dialog and the delete confirmation open from here. Layout
// only: every decision is the view models'.

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings
import Vantoro.Tour
import Vantoro.Billing
import Vantoro.Support
import Vantoro.BugReports
import Vantoro.SuperAdmin

Item {
    id: root

    required property SuperAdminSettingsViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property ReleaseTilesViewModel releases: viewModel.releases

    function openUploadDialog() {
        uploadComponent.createObject(root, { viewModel: root.releases.newUploadDialog() }).open();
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
            title: root.tr.superadminSettingsTitle
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "superAdminSettingsLoading"
                anchors.centerIn: parent
                visible: root.releases.loading
                running: visible
            }
            Label {
                objectName: "superAdminSettingsError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 560)
                visible: root.releases.errorText !== ""
                text: root.releases.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.error
            }

            Flickable {
                id: flick
                objectName: "superAdminSettingsList"
                anchors.fill: parent
                visible: !root.releases.loading && root.releases.errorText === ""
                contentWidth: width
                // Margins 16, 88 below so that the floating button never
                // hides the last row.
                contentHeight: cards.implicitHeight + 16 + 88
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: cards
                    objectName: "superAdminSettingsCards"
                    x: (flick.width - width) / 2
                    y: 16
                    width: Math.min(flick.width - 32, 900)
                    spacing: 16

                    TourRestartCard {
                        objectName: "superAdminTourCard"
                        Layout.fillWidth: true
                        viewModel: root.viewModel.tourCard
                    }
                    // The card once the row has arrived: a direct child of
                    // the column, so that the column lays it out itself.
                    Repeater {
                        objectName: "superAdminPasswordCardSlot"
                        model: root.viewModel.passwordCard ? [root.viewModel.passwordCard] : []
                        ChangePasswordCard {
                            required property var modelData
                            objectName: "superAdminPasswordCard"
                            Layout.fillWidth: true
                            viewModel: modelData
                        }
                    }
                    BillingSettingsCard {
                        objectName: "superAdminBillingCard"
                        Layout.fillWidth: true
                        viewModel: root.viewModel.billingCard
                        texts: root.tr
                    }
                    SupportContactsAdminCard {
                        objectName: "superAdminSupportCard"
                        Layout.fillWidth: true
                        viewModel: root.viewModel.supportCard
                    }
                    LanguageCard {
                        objectName: "superAdminLanguageCard"
                        Layout.fillWidth: true
                        viewModel: root.viewModel.languageCard
                    }
                    ReportBugCard {
                        objectName: "superAdminReportBugCard"
                        Layout.fillWidth: true
                        viewModel: root.viewModel.reportBugCard
                    }
                    AppVersionCard {
                        objectName: "superAdminVersionCard"
                        Layout.fillWidth: true
                        viewModel: root.viewModel.versionCard
                    }
                    Label {
                        objectName: "releasesDistributionHeading"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        text: root.tr.releasesDistribution
                        font: AppTheme.titleMedium
                        color: AppTheme.navy
                        wrapMode: Text.WordWrap
                    }
                    ColumnLayout {
                        objectName: "releasesEmpty"
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        visible: root.releases.empty
                        spacing: 8
                        AppIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "cloud_upload"
                            size: 64
                            color: AppTheme.outline
                        }
                        Label {
                            Layout.fillWidth: true
                            text: root.tr.releasesNoneUploaded
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            font: AppTheme.bodyMedium
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    Repeater {
                        model: root.releases.releases
                        ReleaseTile {
                            required property var model
                            Layout.fillWidth: true
                            viewModel: root.releases
                            release: model
                        }
                    }
                }
            }

            ExtendedFloatingButton {
                objectName: "releasesUploadNewButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                iconName: "upload"
                text: root.tr.releasesUploadNew
                labelName: "releasesUploadNewLabel"
                onClicked: root.openUploadDialog()
            }
        }
    }

    Connections {
        target: root.releases
        function onDeleteRequested(id) {
            deleteComponent.createObject(root, { releaseId: id }).open();
        }
    }

    Component {
        id: uploadComponent
        ReleaseUploadDialog {}
    }
    Component {
        id: deleteComponent
        ReleaseDeleteDialog {
            viewModel: root.releases
        }
    }
}
