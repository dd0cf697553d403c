// The office shell's campaigns section: the two tabs, and the review page of
// a campaign pushed over them on a tap (with its own view model, owned by
// the page); the page's way back returns to the list.
import QtQuick
import QtQuick.Controls
import Vantoro.Campaigns

Item {
    id: root

    required property OfficeCampaignsViewModel viewModel
    readonly property alias stack: stack

    function openCampaign(adulticide, campaignId) {
        stack.push(adulticide ? adulticidePage : larvicidePage, { campaignId: campaignId });
    }

    StackView {
        id: stack
        objectName: "campaignsStack"
        anchors.fill: parent
        initialItem: OfficeCampaignsScreen {
            objectName: "officeCampaignsScreen"
            viewModel: root.viewModel
            onOpenCampaign: (adulticide, campaignId) => root.openCampaign(adulticide, campaignId)
        }
    }

    Component {
        id: adulticidePage
        OfficeAdulticideDetailScreen {
            id: page
            objectName: "adulticideReview"
            property var campaignId
            onBack: stack.pop()
            Component.onCompleted: page.viewModel = root.viewModel.createAdulticideDetail(page, page.campaignId)
        }
    }
    Component {
        id: larvicidePage
        OfficeLarvicideDetailScreen {
            id: page
            objectName: "larvicideReview"
            property var campaignId
            onBack: stack.pop()
            Component.onCompleted: page.viewModel = root.viewModel.createLarvicideDetail(page, page.campaignId)
        }
    }
}
