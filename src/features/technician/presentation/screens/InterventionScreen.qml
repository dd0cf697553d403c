// The technician's page of one intervention: the app bar titled
// interventionReportTitle over the body, which shows a progress indicator
// while the row loads, the error or interventionNotFound centred, or the
// intervention on one scrolling list at most 720 wide: the client header,
// the site documents of the client (when it has some for technicians),
// the activities (standard, then custom), the warehouse discharges, the
// notes, the two signature pads and the Complete button or the completed
// banner. The list does not scroll while a stroke is drawn. Layout only:
// every decision is the InterventionScreenViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Router
import Vantoro.Technician
import Vantoro.DocumentViews

Item {
    id: root

    required property InterventionScreenViewModel viewModel
    property RouterController controller
    readonly property var tr: viewModel.tr
    readonly property color green: "#2E7D32"
    readonly property color orange: "#CC5510"

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }

    TechnicianAppBar {
        id: appBar
        objectName: "interventionAppBar"
        width: parent.width
        controller: root.controller
        title: root.tr.interventionReportTitle
        backArrow: true
    }

    Item {
        id: bodyArea
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            anchors.centerIn: parent
            visible: running
            running: root.viewModel.bodyState === "loading"
            Material.accent: AppTheme.navy
        }
        Label {
            objectName: "interventionMessage"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            visible: root.viewModel.bodyState === "error" || root.viewModel.bodyState === "notFound"
            text: root.viewModel.messageText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 16
            color: AppTheme.onSurface
        }

        Flickable {
            id: list
            objectName: "interventionList"
            anchors.fill: parent
            visible: root.viewModel.bodyState === "ready"
            interactive: !root.viewModel.scrollLocked
            contentWidth: width
            contentHeight: body.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {}

            // A tap outside a field takes the focus from it (which saves it).
            MouseArea {
                width: list.width
                height: Math.max(list.height, list.contentHeight)
                onClicked: list.forceActiveFocus()
            }

            ColumnLayout {
                id: body
                objectName: "interventionBody"
                width: Math.min(list.width, 720)
                x: (list.width - width) / 2
                spacing: 14

                // ---- client header
                Rectangle {
                    objectName: "clientHeader"
                    Layout.fillWidth: true
                    implicitHeight: header.implicitHeight + 32
                    color: "transparent"

                    // The band spans the page's width; its texts keep to the
                    // body's.
                    DarkGradient {
                        objectName: "clientHeaderBand"
                        x: -body.x
                        width: list.width
                        height: parent.height
                    }

                    ColumnLayout {
                        id: header
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            AppIcon { name: "storefront"; size: 22; color: "white"; Layout.alignment: Qt.AlignTop }
                            Label {
                                objectName: "clientName"
                                Layout.fillWidth: true
                                text: root.viewModel.clientName
                                wrapMode: Text.WordWrap
                                font.pixelSize: 18
                                font.bold: true
                                color: "white"
                            }
                            Rectangle {
                                objectName: "qrRequiredChip"
                                visible: root.viewModel.qrCodeRequired
                                Layout.alignment: Qt.AlignTop
                                Layout.maximumWidth: header.width / 2
                                implicitWidth: qrChipRow.implicitWidth + 20
                                implicitHeight: 28
                                radius: 14
                                color: AppTheme.accentOrange
                                RowLayout {
                                    id: qrChipRow
                                    anchors.centerIn: parent
                                    width: Math.min(implicitWidth, parent.width - 20)
                                    spacing: 6
                                    AppIcon { name: "qr_code_2"; size: 16; color: "white" }
                                    Label {
                                        Layout.fillWidth: true
                                        text: root.tr.interventionQrRequired
                                        elide: Text.ElideRight
                                        font.pixelSize: 12
                                        font.bold: true
                                        color: "white"
                                    }
                                }
                            }
                        }
                        Label {
                            objectName: "clientAddress"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: root.viewModel.clientAddress
                            wrapMode: Text.WordWrap
                            font.pixelSize: 14
                            color: AppTheme.lightOnDark
                        }
                        Flow {
                            Layout.fillWidth: true
                            visible: root.viewModel.contactText !== ""
                            spacing: 10
                            RowLayout {
                                width: Math.min(implicitWidth, header.width)
                                height: 30
                                spacing: 6
                                AppIcon { name: "person"; size: 18; color: AppTheme.lightOnDark }
                                Label {
                                    objectName: "contactText"
                                    Layout.fillWidth: true
                                    text: root.viewModel.contactText
                                    elide: Text.ElideRight
                                    font.pixelSize: 14
                                    color: "white"
                                }
                            }
                            AbstractButton {
                                id: callChip
                                objectName: "callChip"
                                visible: root.viewModel.phone !== ""
                                implicitWidth: callRow.implicitWidth + 20
                                implicitHeight: 30
                                onClicked: root.viewModel.callContact()
                                background: Rectangle {
                                    radius: 15
                                    color: callChip.down ? Qt.darker(AppTheme.accentOrange, 1.15) : AppTheme.accentOrange
                                }
                                contentItem: RowLayout {
                                    id: callRow
                                    spacing: 6
                                    AppIcon { name: "phone"; size: 16; color: "white"; Layout.leftMargin: 10 }
                                    Label {
                                        text: root.viewModel.phone
                                        font.pixelSize: 13
                                        font.bold: true
                                        color: "white"
                                        Layout.rightMargin: 10
                                    }
                                }
                            }
                        }
                        Rectangle {
                            objectName: "officeNotes"
                            Layout.fillWidth: true
                            visible: root.viewModel.officeNotes !== ""
                            implicitHeight: notesRow.implicitHeight + 20
                            radius: 10
                            color: AppTheme.withOpacity("white", 0.08)
                            border.width: 1
                            border.color: AppTheme.withOpacity("white", 0.3)
                            RowLayout {
                                id: notesRow
                                x: 10
                                y: 10
                                width: parent.width - 20
                                spacing: 8
                                AppIcon {
                                    Layout.alignment: Qt.AlignTop
                                    name: "sticky_note_2"
                                    size: 18
                                    color: AppTheme.gold
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: root.viewModel.officeNotes
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 13
                                    color: "white"
                                }
                            }
                        }
                    }
                }

                // ---- site documents (nothing without documents for technicians)
                OnsiteDocumentsSection {
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    viewModel: root.viewModel.siteDocuments
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    spacing: 12

                    // ---- activities
                    Label {
                        Layout.fillWidth: true
                        text: root.tr.interventionActivitiesTitle
                        font: AppTheme.titleMedium
                        color: AppTheme.navy
                        wrapMode: Text.WordWrap
                    }
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        visible: running
                        running: root.viewModel.activities.loading && !root.viewModel.activities.hasValue
                        Material.accent: AppTheme.navy
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: root.viewModel.activities.hasError
                        text: root.viewModel.activities.error
                        color: AppTheme.error
                        wrapMode: Text.WordWrap
                    }
                    Repeater {
                        model: root.viewModel.activityTiles
                        delegate: ActivityTile {
                            required property string key
                            objectName: "activity:" + key
                            Layout.fillWidth: true
                            screen: root.viewModel
                        }
                    }
                    Repeater {
                        model: root.viewModel.customTiles
                        delegate: CustomActivityTile {
                            required property string key
                            objectName: "activity:" + key
                            Layout.fillWidth: true
                            screen: root.viewModel
                        }
                    }

                    // ---- warehouse discharges
                    ColumnLayout {
                        Layout.fillWidth: true
                        visible: root.viewModel.dischargesShown
                        spacing: 4

                        ItemDelegate {
                            objectName: "dischargesHeader"
                            Layout.fillWidth: true
                            onClicked: root.viewModel.toggleDischarges()
                            contentItem: RowLayout {
                                spacing: 8
                                AppIcon { name: "inventory_2"; size: 20; color: AppTheme.navy }
                                Label {
                                    objectName: "dischargesTitle"
                                    Layout.fillWidth: true
                                    text: root.viewModel.dischargesTitle
                                    wrapMode: Text.WordWrap
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                    color: AppTheme.navy
                                }
                                AppIcon {
                                    name: root.viewModel.dischargesExpanded ? "expand_less" : "expand_more"
                                    size: 22
                                    color: AppTheme.navy
                                }
                            }
                        }
                        Label {
                            objectName: "noDischarges"
                            Layout.fillWidth: true
                            Layout.leftMargin: 12
                            visible: root.viewModel.dischargesExpanded && root.viewModel.dischargeLines.length === 0
                            text: root.tr.interventionNoDischarges
                            wrapMode: Text.WordWrap
                            font.pixelSize: 13
                            color: AppTheme.onSurfaceVariant
                        }
                        Repeater {
                            model: root.viewModel.dischargesExpanded ? root.viewModel.dischargeLines : []
                            Label {
                                required property string modelData
                                objectName: "dischargeLine"
                                Layout.fillWidth: true
                                Layout.leftMargin: 12
                                text: modelData
                                wrapMode: Text.WordWrap
                                font.pixelSize: 13
                                color: AppTheme.onSurface
                            }
                        }
                    }

                    // ---- notes
                    Label {
                        Layout.fillWidth: true
                        text: root.tr.interventionTechnicianNotes
                        font: AppTheme.titleMedium
                        color: AppTheme.navy
                        wrapMode: Text.WordWrap
                    }
                    TextArea {
                        id: notes
                        objectName: "technicianNotes"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(implicitHeight, 4 * notesMetrics.lineSpacing + topPadding + bottomPadding)
                        enabled: root.viewModel.notesEnabled
                        // The hint wraps (the field's own placeholder is one line).
                        Label {
                            objectName: "notesHint"
                            x: notes.leftPadding
                            y: notes.topPadding
                            width: notes.width - notes.leftPadding - notes.rightPadding
                            visible: notes.text === "" && notes.preeditText === ""
                            text: root.tr.interventionNotesHint
                            wrapMode: Text.WordWrap
                            font: notes.font
                            color: AppTheme.onSurfaceVariant
                        }
                        wrapMode: TextEdit.Wrap
                        text: root.viewModel.notesText
                        Material.accent: AppTheme.navy
                        background: Rectangle {
                            radius: 10
                            color: "white"
                            border.width: notes.activeFocus ? 1.5 : 1
                            border.color: notes.activeFocus ? AppTheme.navy : "#C9CED6"
                        }
                        leftPadding: 12
                        rightPadding: 12
                        topPadding: 10
                        bottomPadding: 10
                        onTextChanged: if (text !== root.viewModel.notesText) root.viewModel.notesText = text
                        onActiveFocusChanged: if (!activeFocus) root.viewModel.saveNotes()
                        FontMetrics {
                            id: notesMetrics
                            font: notes.font
                        }
                    }

                    // ---- signatures
                    Loader {
                        Layout.fillWidth: true
                        active: root.viewModel.technicianPad !== null
                        visible: active
                        sourceComponent: SignaturePad {
                            objectName: "technicianSignature"
                            model: root.viewModel.technicianPad
                            texts: root.tr
                            title: root.tr.interventionTechnicianSignature
                            isRequired: true
                        }
                    }
                    Loader {
                        Layout.fillWidth: true
                        active: root.viewModel.clientPad !== null
                        visible: active
                        sourceComponent: SignaturePad {
                            objectName: "clientSignature"
                            model: root.viewModel.clientPad
                            texts: root.tr
                            title: root.tr.interventionClientSignature
                            isRequired: false
                        }
                    }

                    // ---- completion
                    Rectangle {
                        objectName: "completedBanner"
                        Layout.fillWidth: true
                        visible: root.viewModel.completed
                        implicitHeight: bannerRow.implicitHeight + 24
                        radius: 12
                        color: AppTheme.withOpacity(root.green, 0.1)
                        border.width: 1
                        border.color: AppTheme.withOpacity(root.green, 0.4)
                        RowLayout {
                            id: bannerRow
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 10
                            AppIcon { name: "check_circle"; size: 24; color: root.green }
                            Label {
                                objectName: "completedText"
                                Layout.fillWidth: true
                                text: root.viewModel.completedText
                                wrapMode: Text.WordWrap
                                font.pixelSize: 14
                                font.bold: true
                                color: root.green
                            }
                        }
                    }
                    Button {
                        id: completeButton
                        objectName: "completeButton"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 52
                        visible: !root.viewModel.completed
                        enabled: root.viewModel.canComplete
                        highlighted: true
                        Material.accent: AppTheme.navy
                        onClicked: root.viewModel.complete()
                        contentItem: Item {
                            implicitHeight: completeRow.implicitHeight
                            RowLayout {
                                id: completeRow
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, parent.width)
                                spacing: 8
                                AppIcon {
                                    name: "task_alt"
                                    size: 22
                                    color: completeButton.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: root.tr.interventionComplete
                                    elide: Text.ElideRight
                                    font: AppTheme.labelLarge
                                    color: completeButton.enabled ? "white" : AppTheme.withOpacity(AppTheme.onSurface, 0.38)
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "signatureRequiredHint"
                        Layout.fillWidth: true
                        visible: !root.viewModel.completed && root.viewModel.signatureMissing
                        text: root.tr.interventionSignatureRequired
                        wrapMode: Text.WordWrap
                        font.pixelSize: 13
                        color: root.orange
                    }
                }
            }
        }
    }

    QrScanSheet {
        id: qrSheet
        objectName: "qrScanSheet"
    }

    Connections {
        target: root.viewModel
        function onQrSheetRequested(sheet) { qrSheet.show(sheet); }
    }
}
