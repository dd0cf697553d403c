// The guided tour over the whole window. While a tour runs it stands on the
// window's content above its overlay layer, so above every page and popup,
// and outside that layer, whose open modal dialog would otherwise swallow the
// taps meant for the panel: the dimmed screen with
// the spotlight's hole, a layer that swallows every tap outside the panel
// (inside the spotlight too), and the step's panel. Idle, it shows nothing
// and takes no input.
import QtQuick
import QtQuick.Controls
import Vantoro.Tour

Item {
    id: root

    required property TourOverlayViewModel viewModel

    Item {
        id: layer
        objectName: "tourLayer"
        parent: root.viewModel.active && root.Window.contentItem ? root.Window.contentItem : root
        anchors.fill: parent
        // Above the popups' overlay layer (which stands at 1000001).
        z: 2000000
        visible: root.viewModel.active

        Component.onCompleted: root.viewModel.surface = layer

        TourSpotlightPainter {
            objectName: "tourBackdrop"
            anchors.fill: parent
            hasSpotlight: root.viewModel.hasSpotlight
            spotlight: root.viewModel.spotlight
            radius: root.viewModel.radius
        }

        MouseArea {
            objectName: "tourTapShield"
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel => wheel.accepted = true
        }

        TourPanel {
            id: panel
            objectName: "tourPanel"
            x: root.viewModel.panelMode === 0 ? (layer.width - width) / 2 : root.viewModel.panelLeft
            y: {
                switch (root.viewModel.panelMode) {
                case 0: return (layer.height - height) / 2;
                case 1: return root.viewModel.panelTop;
                default: return layer.height - root.viewModel.panelBottom - height;
                }
            }
            width: root.viewModel.panelWidth
            maxHeight: root.viewModel.panelMaxHeight
            height: implicitHeight
            title: root.viewModel.title
            body: root.viewModel.body
            stepLabel: root.viewModel.stepLabel
            nextText: root.viewModel.nextText
            skipText: root.viewModel.skipText
            backText: root.viewModel.backText
            showBack: root.viewModel.hasBack
            footerNarrow: root.viewModel.footerNarrow
            onNextClicked: root.viewModel.next()
            onSkipClicked: root.viewModel.skip()
            onBackClicked: root.viewModel.back()
        }
    }
}
