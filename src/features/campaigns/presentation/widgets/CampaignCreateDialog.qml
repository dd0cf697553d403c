// The create dialog of a campaign: the name, the client and technician
// drop-downs, for an adulticide campaign the KML button, the error box, and
// Cancel and Create (a progress circle and commonSaving while saving, when
// every control is disabled). A tap outside does not close it. Layout only:
// every decision is the CampaignCreateDialogModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Campaigns

Dialog {
    id: root

    required property CampaignCreateDialogModel model
    property var texts

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 32 : 420)
    title: root.model.titleText

    Connections {
        target: root.model
        function onCloseRequested() { root.close(); }
    }

    contentItem: Flickable {
        id: body
        implicitHeight: Math.min(fields.implicitHeight, (root.parent ? root.parent.height : 800) - 220)
        contentHeight: fields.implicitHeight
        clip: true
        interactive: root.model.adulticide && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: body.width
            spacing: 6
            enabled: !root.model.saving

            Label {
                Layout.fillWidth: true
                text: root.texts.campaignName
                font: AppTheme.labelMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            TextField {
                objectName: "campaignNameField"
                Layout.fillWidth: true
                text: root.model.name
                selectByMouse: true
                onTextEdited: root.model.name = text
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: root.texts.campaignClientOptional
                font: AppTheme.labelMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            ComboBox {
                objectName: "campaignClientBox"
                Layout.fillWidth: true
                model: root.model.clientEntries
                currentIndex: root.model.clientIndex
                onActivated: index => root.model.chooseClient(index)
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: root.texts.campaignAssignedTechnician
                font: AppTheme.labelMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            ComboBox {
                objectName: "campaignTechnicianBox"
                Layout.fillWidth: true
                model: root.model.technicianEntries
                currentIndex: root.model.technicianIndex
                onActivated: index => root.model.chooseTechnician(index)
            }
            Button {
                objectName: "campaignKmlButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: root.model.adulticide
                flat: true
                onClicked: root.model.chooseKml()
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: AppTheme.outline
                }
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon {
                        name: "upload_file"
                        size: 20
                        color: AppTheme.navy
                    }
                    Label {
                        objectName: "campaignKmlButtonText"
                        Layout.fillWidth: true
                        text: root.model.kmlButtonText
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                        elide: Text.ElideMiddle
                    }
                }
            }
            Rectangle {
                objectName: "campaignErrorBox"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: root.model.errorText !== ""
                implicitHeight: errorLabel.implicitHeight + 20
                radius: 8
                color: "#FDECEA"
                Label {
                    id: errorLabel
                    objectName: "campaignErrorText"
                    anchors.fill: parent
                    anchors.margins: 10
                    text: root.model.errorText
                    color: "#8B1A1A"
                    font: AppTheme.bodyMedium
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "campaignCancel"
            flat: true
            enabled: !root.model.saving
            text: root.texts.commonCancel
            onClicked: root.close()
        }
        Button {
            objectName: "campaignCreate"
            highlighted: true
            enabled: !root.model.saving
            Material.background: AppTheme.navy
            onClicked: root.model.create()
            contentItem: RowLayout {
                spacing: 8
                BusyIndicator {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    visible: root.model.saving
                    running: visible
                    padding: 0
                    Material.accent: "white"
                }
                AppIcon {
                    visible: !root.model.saving
                    name: "check"
                    size: 18
                    color: "white"
                }
                Label {
                    text: root.model.saving ? root.texts.commonSaving : root.texts.commonCreate
                    font: AppTheme.labelLarge
                    color: "white"
                }
            }
        }
    }
}
