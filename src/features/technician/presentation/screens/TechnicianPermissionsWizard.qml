// The technician's permission wizard, a full-screen dark page: the step dots
// at the top and the current step's card centred below (it scrolls when
// taller than the space). The back action is refused: the page closes only
// through the done card's action.
//
//   TechnicianPermissionsWizard {
//       viewModel: home.permissionsWizard   // TechnicianPermissionsWizardViewModel
//   }
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Technician

FocusScope {
    id: root

    required property TechnicianPermissionsWizardViewModel viewModel

    objectName: "permissionsWizard"
    focus: true

    // The back action does nothing on any step.
    Keys.onBackPressed: event => event.accepted = true
    Keys.onEscapePressed: event => event.accepted = true

    // Swallows the pointer so nothing under the page reacts.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.darkGradientStart
    }

    // A centred row of four bars, one per step; the current one is wider;
    // the steps up to the current one are orange, the later ones faint white.
    component StepDots: Row {
        id: dots

        property int current: 0
        property int count: 4

        spacing: 8

        Repeater {
            model: dots.count

            Rectangle {
                required property int index

                objectName: "stepDot" + index
                width: index === dots.current ? 28 : 10
                height: 6
                radius: 3
                color: index <= dots.current ? AppTheme.accentOrange : Qt.rgba(1, 1, 1, 0.2)
                Behavior on width { NumberAnimation { duration: 200 } }
            }
        }
    }

    // One step's card: the icon on a faint orange disc, the title, the body,
    // the note in a framed box, the full-width orange action (disabled with a
    // spinner while busy) and, where the step can be skipped, the skip button.
    component WizardCard: ColumnLayout {
        id: card

        property string icon
        property string title
        property string body
        property string note
        property bool busy
        property string actionLabel
        property bool canSkip
        property string skipLabel
        signal action()
        signal skipped()

        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 96
            height: 96
            radius: 48
            color: Qt.rgba(1, 0.42, 0.21, 0.15)

            AppIcon {
                objectName: "wizardIcon"
                anchors.centerIn: parent
                name: card.icon
                size: 48
                color: AppTheme.accentOrange
            }
        }

        Label {
            objectName: "wizardTitle"
            Layout.fillWidth: true
            text: card.title
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 22
            font.bold: true
            color: "white"
        }

        Label {
            objectName: "wizardBody"
            Layout.fillWidth: true
            text: card.body
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            lineHeight: 1.2
            color: AppTheme.mutedOnDark
        }

        Rectangle {
            objectName: "wizardNoteBox"
            visible: card.note.length > 0
            Layout.fillWidth: true
            implicitHeight: noteText.implicitHeight + 24
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.06)
            border.color: Qt.rgba(1, 1, 1, 0.18)

            Label {
                id: noteText
                objectName: "wizardNote"
                anchors.fill: parent
                anchors.margins: 12
                text: card.note
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 13
                color: AppTheme.lightOnDark
            }
        }

        Button {
            id: actionButton
            objectName: "wizardAction"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.preferredHeight: 52
            enabled: !card.busy
            Material.elevation: 0
            onClicked: card.action()
            background: Rectangle {
                radius: 14
                color: actionButton.down ? Qt.darker(AppTheme.accentOrange, 1.12) : AppTheme.accentOrange
                opacity: actionButton.enabled ? 1 : 0.6
            }
            contentItem: Item {
                implicitHeight: Math.max(actionText.implicitHeight, 22)
                BusyIndicator {
                    objectName: "wizardBusy"
                    anchors.centerIn: parent
                    visible: card.busy
                    running: visible
                    width: 22
                    height: 22
                    padding: 0
                    Material.accent: "white"
                }
                Label {
                    id: actionText
                    objectName: "wizardActionLabel"
                    anchors.fill: parent
                    visible: !card.busy
                    text: card.actionLabel
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 16
                    font.bold: true
                    color: "white"
                }
            }
        }

        Button {
            id: skipButton
            objectName: "wizardSkip"
            visible: card.canSkip
            flat: true
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: card.width
            enabled: !card.busy
            onClicked: card.skipped()
            contentItem: Label {
                text: card.skipLabel
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 14
                color: skipButton.enabled ? AppTheme.lightOnDark : AppTheme.mutedOnDark
            }
        }
    }

    StepDots {
        id: stepDots
        objectName: "wizardStepDots"
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        current: root.viewModel.step
        count: root.viewModel.stepCount
    }

    Flickable {
        id: scroller
        objectName: "wizardScroller"
        anchors.top: stepDots.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, cardHolder.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: cardHolder
            width: scroller.width
            height: scroller.contentHeight
            implicitHeight: wizardCard.implicitHeight

            WizardCard {
                id: wizardCard
                objectName: "wizardCard"
                anchors.centerIn: parent
                width: Math.min(cardHolder.width - 48, 440)
                icon: root.viewModel.icon
                title: root.viewModel.title
                body: root.viewModel.body
                note: root.viewModel.note
                busy: root.viewModel.busy
                actionLabel: root.viewModel.actionLabel
                canSkip: root.viewModel.canSkip
                skipLabel: root.viewModel.skipLabel
                onAction: root.viewModel.runAction()
                onSkipped: root.viewModel.skip()
            }
        }
    }
}
