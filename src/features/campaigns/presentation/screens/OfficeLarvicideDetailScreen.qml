// The office's review of a larvicide campaign: the name, the client and
// technician line, the treated and not-treated counts, the numbered points
// on the map, the approval status, the note and the decision. Every decision
// is OfficeLarvicideDetailViewModel's.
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
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        StatCard {
            objectName: "treatedCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: root.texts ? root.texts.campaignTreated : ""
            value: root.viewModel ? String(root.viewModel.treatedCount) : ""
            tint: "#2FBF71"
        }
        StatCard {
            objectName: "notTreatedCard"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: root.texts ? root.texts.campaignNotTreated : ""
            value: root.viewModel ? String(root.viewModel.notTreatedCount) : ""
            tint: "#E53935"
        }
    }
    SchematicPointsMap {
        objectName: "pointsMap"
        Layout.fillWidth: true
        Layout.preferredHeight: 320
        markers: root.viewModel ? root.viewModel.markers : []
        localizer: root.viewModel ? root.viewModel.localizer : null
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
