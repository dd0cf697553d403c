import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: root
    width: 1100
    height: 720
    visible: true
    title: "Vantoro"
    Material.theme: Material.Light
}
