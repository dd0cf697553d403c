// The day dialog over the whole window: the background blurs and darkens
// while the panel fades in, grows and tilts upright (the curves are the
// view model's). The panel, 520 wide on windows of at least 560 (else 92 %
// of the width) and 72 % of the window high, has a navy header with the day
// and a close button, the day's interventions (or an icon and
// scheduleNothingPlanned) and "new on this day" at the bottom. A tap on the
// darkened background closes it.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Popup {
    id: root

    required property DayDetailViewModel model
    property var texts
    // Announced for accessibility.
    property string barrierLabel
    // The point of the opening animation, 0 to 1.
    property real t: 0

    // What the backdrop blurs: the window's content under the overlay.
    readonly property Item windowContent: parent && parent.Window.window ? parent.Window.window.contentItem : null

    objectName: "dayDetailDialog"
    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: false
    closePolicy: Popup.CloseOnEscape
    background: null

    enter: Transition {
        NumberAnimation { property: "t"; from: 0; to: 1; duration: 380 }
    }
    exit: Transition {
        NumberAnimation { property: "t"; to: 0; duration: 220 }
    }

    contentItem: Item {
        // The blurred, darkened window behind the panel.
        ShaderEffectSource {
            id: backdrop
            anchors.fill: parent
            // Only while shown: a closed dialog holds nothing of the window.
            sourceItem: root.visible ? root.windowContent : null
            visible: false
        }
        GaussianBlur {
            anchors.fill: parent
            source: backdrop
            deviation: root.model.blurSigma(root.t)
            radius: Math.ceil(2 * deviation)
            samples: 2 * radius + 1
        }
        Rectangle {
            objectName: "dayDetailBarrier"
            anchors.fill: parent
            Accessible.name: root.barrierLabel
            color: Qt.rgba(0.02, 0.03, 0.06, root.model.dimOpacity(root.t))
            MouseArea {
                anchors.fill: parent
                onClicked: root.close()
            }
        }

        Rectangle {
            id: panel
            objectName: "dayDetailPanel"
            anchors.centerIn: parent
            width: root.width >= 560 ? 520 : root.width * 0.92
            height: root.height * 0.72
            radius: 16
            color: AppTheme.surface
            clip: true
            opacity: root.model.panelOpacity(root.t)
            transform: [
                Rotation {
                    origin.x: panel.width / 2
                    origin.y: panel.height / 2
                    axis { x: 1; y: 0; z: 0 }
                    angle: root.model.panelTiltDegrees(root.t)
                },
                Scale {
                    origin.x: panel.width / 2
                    origin.y: panel.height / 2
                    xScale: root.model.panelScale(root.t)
                    yScale: root.model.panelScale(root.t)
                }
            ]

            // A tap inside the panel does not close it.
            MouseArea {
                anchors.fill: parent
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: header.implicitHeight + 24
                    color: AppTheme.navy
                    RowLayout {
                        id: header
                        anchors.fill: parent
                        anchors.leftMargin: 20
                        anchors.rightMargin: 8
                        spacing: 8
                        Label {
                            objectName: "dayDetailTitle"
                            Layout.fillWidth: true
                            text: root.model.titleText
                            wrapMode: Text.WordWrap
                            font: AppTheme.titleMedium
                            color: "white"
                        }
                        ToolButton {
                            objectName: "dayDetailClose"
                            ToolTip.visible: hovered
                            ToolTip.text: root.model.texts.close
                            onClicked: root.close()
                            contentItem: AppIcon { name: "close"; size: 22; color: "white" }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    BusyIndicator {
                        anchors.centerIn: parent
                        running: root.model.loading
                        visible: running
                    }
                    Label {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: root.model.errorText !== ""
                        text: root.model.errorText
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        color: AppTheme.error
                    }
                    ColumnLayout {
                        objectName: "dayDetailEmpty"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: !root.model.loading && root.model.errorText === "" && root.model.tiles.length === 0
                        spacing: 8
                        AppIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "event_busy"
                            size: 56
                            color: AppTheme.outlineVariant
                        }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: root.model.texts.nothingPlanned
                            wrapMode: Text.WordWrap
                            font: AppTheme.bodyLarge
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    ListView {
                        id: list
                        objectName: "dayDetailList"
                        anchors.fill: parent
                        anchors.margins: 12
                        visible: root.model.tiles.length > 0
                        clip: true
                        spacing: 8
                        model: root.model.tiles
                        delegate: DayDetailEventTile {
                            required property var modelData
                            width: ListView.view.width
                            tileData: modelData
                            editText: root.model.texts.edit
                            deleteText: root.model.texts.delete
                            whatsappText: root.model.texts.whatsapp
                            onOpened: root.model.openEvent(modelData.id)
                            onWhatsappRequested: root.model.sendWhatsAppReminder(this, modelData.id)
                            onDeleteRequested: {
                                confirmation.interventionId = modelData.id;
                                confirmation.message = root.model.deleteBody(modelData.id);
                                confirmation.open();
                            }
                        }
                    }
                }

                Button {
                    objectName: "dayDetailNew"
                    Layout.fillWidth: true
                    Layout.margins: 12
                    highlighted: true
                    Material.accent: AppTheme.navy
                    onClicked: root.model.newOnThisDay()
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        AppIcon { name: "add"; size: 20; color: "white" }
                        Label {
                            text: root.model.texts.newOnThisDay
                            font: AppTheme.labelLarge
                            color: "white"
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
        }
    }

    ConfirmationDialog {
        id: confirmation
        objectName: "dayDeleteConfirmation"
        property var interventionId: null
        texts: root.texts
        title: root.model.texts.deleteTitle
        destructive: true
        filledConfirm: true
        onAccepted: root.model.deleteIntervention(confirmation.interventionId)
    }
}
