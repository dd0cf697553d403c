// The dialog of a client's contract stations, 460 wide: the explanation, the
// article to place (with completion over name and code), the series fields
// (prefix, first and last number) and Generate, then the stations already
// recorded in a box of fixed height, each with its QR state, a reset of a
// registered QR code (after a confirmation) and an immediate delete. Close
// closes it. Opened by showContractStationsDialog (office_dialogs.h).
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

Dialog {
    id: root

    required property ContractStationsViewModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts
    readonly property alias articlePanel: panel
    readonly property alias resetConfirmation: resetConfirmation

    objectName: "contractStationsDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 600) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    title: viewModel.titleText
    Material.accent: AppTheme.navy

    Connections {
        target: root.viewModel
        function onResetQrConfirmationRequested(stationId, title, body, confirmText) {
            resetConfirmation.stationId = stationId;
            resetConfirmation.title = title;
            resetConfirmation.message = body;
            resetConfirmation.confirmText = confirmText;
            resetConfirmation.open();
        }
    }

    header: Label {
        objectName: "stationsTitle"
        text: root.title
        wrapMode: Text.WordWrap
        padding: 20
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    ConfirmationDialog {
        id: resetConfirmation
        objectName: "resetQrConfirmation"
        property string stationId
        texts: root.texts
        filledConfirm: true
        confirmColor: AppTheme.accentOrange
        onAccepted: root.viewModel.resetQrCode(stationId)
    }

    contentItem: Flickable {
        id: scroller
        implicitWidth: 460
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            objectName: "stationsContent"
            width: scroller.width
            spacing: 12

            Label {
                objectName: "stationsIntro"
                Layout.fillWidth: true
                text: root.texts.stationsIntro
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                color: AppTheme.onSurfaceVariant
            }

            // The article to place, as the catalogue allows.
            BusyIndicator {
                objectName: "articlesLoading"
                visible: root.viewModel.articles.loading && !root.viewModel.articles.hasValue
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 40
                Layout.preferredWidth: 40
            }
            Label {
                objectName: "articlesError"
                visible: root.viewModel.articles.hasError
                Layout.fillWidth: true
                text: root.viewModel.articles.error
                wrapMode: Text.WordWrap
                color: AppTheme.error
            }
            Rectangle {
                objectName: "noEligibleArticles"
                visible: root.viewModel.articles.hasValue && !root.viewModel.articles.hasError
                         && !root.viewModel.hasEligibleArticles
                Layout.fillWidth: true
                implicitHeight: noEligibleText.implicitHeight + 24
                radius: 8
                color: "#FFF8E1"
                border.width: 1
                border.color: "#FFE082"
                Label {
                    id: noEligibleText
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: root.texts.stationsNoEligibleArticles
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: "#6D4C00"
                }
            }
            OfficeTextField {
                id: articleField
                objectName: "articleField"
                visible: root.viewModel.articles.hasValue && !root.viewModel.articles.hasError
                         && root.viewModel.hasEligibleArticles
                Layout.fillWidth: true
                label: root.texts.stationsArticleToPlace
                leadingIcon: "search"
                Component.onCompleted: text = root.viewModel.selectedArticleName
                onTextChanged: root.viewModel.articleQuery = text

                Popup {
                    id: panel
                    objectName: "articlePanel"
                    y: articleField.height + 4
                    width: articleField.width
                    height: Math.min(240, options.contentHeight)
                    padding: 0
                    visible: articleField.activeFocus && articleField.visible && options.count > 0
                    closePolicy: Popup.NoAutoClose
                    Material.elevation: 8
                    background: Rectangle {
                        color: "white"
                        radius: 8
                        border.width: 1
                        border.color: AppTheme.hairline
                    }

                    ListView {
                        id: options
                        objectName: "articleOptions"
                        anchors.fill: parent
                        clip: true
                        model: root.viewModel.articleOptions
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollIndicator.vertical: ScrollIndicator {}

                        delegate: ItemDelegate {
                            id: option
                            required property var modelData
                            objectName: "articleOption:" + modelData.code
                            width: ListView.view.width
                            focusPolicy: Qt.NoFocus
                            leftPadding: 14
                            rightPadding: 14
                            topPadding: 8
                            bottomPadding: 8
                            onClicked: {
                                root.viewModel.chooseArticle(modelData.code);
                                articleField.text = modelData.name;
                                articleField.focus = false;
                            }
                            contentItem: ColumnLayout {
                                spacing: 2
                                Label {
                                    Layout.fillWidth: true
                                    text: option.modelData.name
                                    elide: Text.ElideRight
                                    font.pixelSize: 14
                                    color: AppTheme.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: option.modelData.detail
                                    elide: Text.ElideRight
                                    font.pixelSize: 12
                                    color: AppTheme.onSurfaceVariant
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                OfficeTextField {
                    objectName: "prefixField"
                    // Room for its label on one line.
                    Layout.preferredWidth: Math.max(80, prefixMetrics.advanceWidth + leftPadding + rightPadding + 4)
                    label: root.texts.stationsPrefix
                    text: root.viewModel.prefix
                    onTextEdited: root.viewModel.prefix = text
                    inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText

                    TextMetrics {
                        id: prefixMetrics
                        font.pixelSize: 12
                        text: root.texts.stationsPrefix
                    }
                }
                OfficeTextField {
                    objectName: "firstNumberField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: root.texts.stationsFromNumber
                    text: root.viewModel.firstNumber
                    onTextEdited: root.viewModel.firstNumber = text
                    inputMethodHints: Qt.ImhDigitsOnly
                }
                OfficeTextField {
                    objectName: "lastNumberField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: root.texts.stationsToNumber
                    text: root.viewModel.lastNumber
                    onTextEdited: root.viewModel.lastNumber = text
                    inputMethodHints: Qt.ImhDigitsOnly
                }
            }

            Button {
                objectName: "generateButton"
                Layout.alignment: Qt.AlignRight
                Layout.maximumWidth: column.width
                highlighted: true
                Material.accent: AppTheme.navy
                focusPolicy: Qt.NoFocus
                onClicked: root.viewModel._generate()
                contentItem: RowLayout {
                    spacing: 8
                    AppIcon {
                        name: "add_box"
                        size: 20
                        color: "white"
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.texts.stationsGenerate
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: "white"
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: AppTheme.hairline
            }
            Label {
                Layout.fillWidth: true
                text: root.texts.stationsConfigured
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.onSurface
            }

            // The stations, in a box of fixed height.
            Item {
                objectName: "stationsBox"
                Layout.fillWidth: true
                Layout.preferredHeight: 260

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: root.viewModel.stations.loading && !root.viewModel.stations.hasValue
                    running: visible
                }
                Label {
                    objectName: "stationsError"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: root.viewModel.stations.hasError
                    text: root.viewModel.stations.error
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.error
                }
                Label {
                    objectName: "stationsNone"
                    anchors.centerIn: parent
                    width: parent.width
                    visible: root.viewModel.stations.hasValue && !root.viewModel.stations.hasError
                             && root.viewModel.stationRows.length === 0
                    text: root.texts.stationsNone
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    color: "#9E9E9E"
                }
                ListView {
                    id: stationList
                    objectName: "stationList"
                    anchors.fill: parent
                    visible: !root.viewModel.stations.hasError
                    clip: true
                    model: root.viewModel.stationRows
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {
                        onPressedChanged: if (!pressed) stationList.keptY = stationList.contentY
                    }

                    // A new list (a station added, reset or deleted) starts the
                    // view from the top; it goes back to where the office was.
                    property real keptY: 0
                    onMovementEnded: keptY = contentY
                    onModelChanged: Qt.callLater(function() {
                        stationList.contentY = Math.max(stationList.originY,
                            Math.min(stationList.keptY,
                                     stationList.originY + stationList.contentHeight - stationList.height));
                    })

                    delegate: Item {
                        id: station
                        required property var modelData
                        objectName: "station:" + modelData.label
                        width: ListView.view.width
                        implicitHeight: Math.max(52, stationText.implicitHeight + 12)

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            spacing: 8
                            AppIcon {
                                name: "place"
                                size: 22
                                color: AppTheme.navy
                            }
                            ColumnLayout {
                                id: stationText
                                Layout.fillWidth: true
                                spacing: 1
                                Label {
                                    Layout.fillWidth: true
                                    text: station.modelData.label
                                    elide: Text.ElideRight
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    color: AppTheme.onSurface
                                }
                                Label {
                                    objectName: "stationSubtitle"
                                    Layout.fillWidth: true
                                    text: station.modelData.subtitle
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 12
                                    font.italic: !station.modelData.registered
                                    color: station.modelData.registered ? AppTheme.onSurfaceVariant : "#9E9E9E"
                                }
                            }
                            ToolButton {
                                objectName: "resetQr"
                                visible: station.modelData.registered
                                focusPolicy: Qt.NoFocus
                                ToolTip.visible: hovered
                                ToolTip.text: root.texts.stationsResetQrTooltip
                                onClicked: root.viewModel._confirmAndResetQrCode(station.modelData.id)
                                contentItem: AppIcon {
                                    name: "refresh"
                                    size: 22
                                    color: AppTheme.navy
                                }
                            }
                            ToolButton {
                                objectName: "deleteStation"
                                focusPolicy: Qt.NoFocus
                                ToolTip.visible: hovered
                                ToolTip.text: root.texts.commonDelete
                                onClicked: root.viewModel.deleteStation(station.modelData.id)
                                contentItem: AppIcon {
                                    name: "delete"
                                    size: 22
                                    color: "#EF5350"
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        objectName: "stationsFooter"
        alignment: Qt.AlignRight
        Button {
            objectName: "stationsClose"
            flat: true
            text: root.texts.commonClose
            Material.foreground: AppTheme.navy
            onClicked: root.close()
        }
    }
}
