// One station of an activity's list, in a card with a grey border while
// open and a green one once confirmed. Locked (QR required, not yet
// scanned): the lock, the label and Unlock. Otherwise: the verified box, the
// bold label with the QR and lock marks; under it the bait consumption
// chips, the anomaly choice with the photo button, the product (the search
// field while open, the article's name once confirmed) and Confirm, or the
// green confirmed line. The decisions are the StationTileViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

Rectangle {
    id: root

    required property StationTileViewModel station
    required property InterventionScreenViewModel screen
    readonly property color green: "#2E7D32"

    implicitHeight: (station.locked ? lockedRow.implicitHeight : openColumn.implicitHeight) + 20
    radius: 10
    color: "#FAFBFC"
    border.width: 1.2
    border.color: station.confirmed ? green : "#C9CED6"

    RowLayout {
        id: lockedRow
        x: 10
        y: 10
        width: parent.width - 20
        visible: root.station.locked
        spacing: 8

        AppIcon { name: "lock"; size: 20; color: AppTheme.onSurfaceVariant }
        Label {
            objectName: "stationLockedLabel"
            Layout.fillWidth: true
            text: root.station.label
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: AppTheme.onSurface
        }
        Button {
            id: unlockButton
            objectName: "stationUnlockButton"
            flat: true
            enabled: !root.station.busy
            Material.foreground: AppTheme.navy
            onClicked: root.station.unlock()
            background: Rectangle {
                implicitHeight: 40
                radius: 20
                color: "white"
                border.width: 1
                border.color: AppTheme.outline
            }
            contentItem: RowLayout {
                spacing: 6
                AppIcon { name: "qr_code_scanner"; size: 18; color: AppTheme.navy }
                Label { text: root.station.tr.stationUnlock; font: AppTheme.labelLarge; color: AppTheme.navy }
            }
        }
    }

    ColumnLayout {
        id: openColumn
        x: 10
        y: 10
        width: parent.width - 20
        visible: !root.station.locked
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            CheckBox {
                objectName: "stationVerified"
                checked: root.station.verified
                enabled: root.station.open
                Material.accent: root.green
                onToggled: root.station.setVerified(checked)
            }
            Label {
                objectName: "stationLabel"
                Layout.fillWidth: true
                text: root.station.label
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                font.bold: true
                color: AppTheme.onSurface
            }
            AppIcon {
                objectName: "stationQrIcon"
                visible: root.station.showQrIcon
                name: "qr_code_2"
                size: 18
                color: root.green
            }
            AppIcon {
                objectName: "stationLockIcon"
                visible: root.station.confirmed
                name: "lock"
                size: 18
                color: root.green
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: root.station.tr.stationBaitConsumption
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: root.station.consumptionLabels
                    ChoiceChip {
                        required property string modelData
                        required property int index
                        objectName: "consumption:" + modelData
                        text: modelData
                        selected: index === root.station.consumptionIndex
                        onClicked: root.station.chooseConsumption(index)
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                text: root.station.tr.stationAnomaly
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            ComboBox {
                objectName: "stationAnomalyChoice"
                Layout.fillWidth: true
                Layout.maximumWidth: 360
                model: root.station.anomalyLabels
                currentIndex: root.station.anomalyIndex
                enabled: root.station.open
                Material.accent: AppTheme.navy
                onActivated: index => root.station.chooseAnomaly(index)
            }
            Button {
                id: photoButton
                objectName: "stationPhotoButton"
                visible: root.station.showPhotoButton
                enabled: root.station.open && !root.station.busy
                flat: true
                Material.foreground: AppTheme.navy
                onClicked: root.station.attachPhoto()
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: "transparent"
                    border.width: 1
                    border.color: photoButton.enabled ? AppTheme.outline : AppTheme.withOpacity(AppTheme.onSurface, 0.12)
                }
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon {
                        name: root.station.hasPhoto ? "check" : "photo_camera"
                        size: 18
                        color: photoButton.enabled ? AppTheme.navy : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                    }
                    Label {
                        objectName: "stationPhotoText"
                        text: root.station.hasPhoto ? root.station.tr.stationPhotoAttached : root.station.tr.stationAttachPhoto
                        font: AppTheme.labelLarge
                        color: photoButton.enabled ? AppTheme.navy : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                    }
                }
            }

            Label {
                objectName: "stationPhotoError"
                Layout.fillWidth: true
                visible: root.station.showPhotoButton && root.station.photoError !== ""
                text: root.station.photoError
                font.pixelSize: 12
                color: AppTheme.error
                wrapMode: Text.Wrap
            }

            Label {
                Layout.fillWidth: true
                text: root.station.tr.stationProduct
                font.pixelSize: 12
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            ActivityProductField {
                objectName: "stationProductField"
                Layout.fillWidth: true
                visible: root.station.open
                screen: root.screen
                product: root.station.product
                activity: root.station.activityName
                showDischarge: false
                onSelected: code => root.station.chooseProduct(code)
            }
            Label {
                objectName: "stationProductText"
                Layout.fillWidth: true
                visible: root.station.confirmed
                text: root.station.productText
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: AppTheme.onSurface
            }

            Button {
                id: confirmButton
                objectName: "stationConfirmButton"
                Layout.alignment: Qt.AlignRight
                visible: !root.station.confirmed
                enabled: root.station.canConfirm
                highlighted: true
                Material.accent: AppTheme.navy
                onClicked: root.station.confirm()
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon {
                        name: "check"
                        size: 18
                        color: confirmButton.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                    }
                    Label {
                        text: root.station.tr.stationConfirmCheck
                        font: AppTheme.labelLarge
                        color: confirmButton.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                    }
                }
            }
            Label {
                objectName: "stationConfirmedText"
                Layout.fillWidth: true
                visible: root.station.confirmed
                text: root.station.tr.stationConfirmed
                wrapMode: Text.WordWrap
                font.italic: true
                font.pixelSize: 13
                color: root.green
            }
        }
    }
}
