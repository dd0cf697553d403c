import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantoro.Update

ApplicationWindow {
    id: root

    required property AppUpdateViewModel updateViewModel

    width: 1100
    height: 720
    visible: true
    title: "Vantoro"
    Material.theme: Material.Light

    // Every page is wrapped in the update overlay.
    AppUpdateOverlay {
        anchors.fill: parent
        viewModel: root.updateViewModel
    }
}
