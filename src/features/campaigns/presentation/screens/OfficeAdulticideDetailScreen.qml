// The office's review of an adulticide campaign: the name, the client and
// technician line, the legend, the planned route and the recorded path on
// the map, distance, average speed, tracking and approval status, the note
// and the decision. Every decision is OfficeAdulticideDetailViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Map
import Vantoro.Campaigns

CampaignReviewFrame {
    id: root

    readonly property var texts: viewModel ? viewModel.tr : null

    Label {
        objectName: "campaignName"
        Layout.fillWidth: true
        text: root.viewModel ? root.viewModel.name : ""
        font: AppTheme.headlineSmall
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }
    Label {
        objectName: "campaignSubtitle"
        Layout.fillWidth: true
        text: root.viewModel ? root.viewModel.subtitle : ""
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    Flow {
        Layout.fillWidth: true
        spacing: 16
        LegendDot {
            color: "#2F6FED"
            label: root.texts ? root.texts.campaignKmlTrack : ""
        }
        LegendDot {
            color: "#FF6B35"
            label: root.texts ? root.texts.campaignTechnicianPath : ""
        }
    }
    SchematicTrackMap {
        objectName: "trackMap"
        Layout.fillWidth: true
        Layout.preferredHeight: 320
        kmlPoints: root.viewModel ? root.viewModel.kmlPoints : []
        technicianPath: root.viewModel ? root.viewModel.technicianPath : []
        localizer: root.viewModel ? root.viewModel.localizer : null
    }
    StatRow {
        objectName: "distanceRow"
        Layout.fillWidth: true
        label: root.texts ? root.texts.campaignDistance : ""
        value: root.viewModel ? root.viewModel.distanceText : ""
    }
    StatRow {
        objectName: "speedRow"
        Layout.fillWidth: true
        label: root.texts ? root.texts.campaignAverageSpeed : ""
        value: root.viewModel ? root.viewModel.speedText : ""
    }
    StatRow {
        Layout.fillWidth: true
        label: root.texts ? root.texts.campaignTrackingStatus : ""
        value: root.viewModel ? root.viewModel.trackingStatusText : ""
    }
    StatRow {
        objectName: "approvalRow"
        Layout.fillWidth: true
        label: root.texts ? root.texts.commonApprovalStatus : ""
        value: root.viewModel ? root.viewModel.statusLabel : ""
    }
    CampaignDecision {
        Layout.fillWidth: true
        viewModel: root.viewModel
    }
}
