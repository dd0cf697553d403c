// A square drawing surface showing `text` as a QR code (_QrPainter).
import QtQuick
import Vantoro.Settings

Item {
    id: root

    property string text

    implicitWidth: 168
    implicitHeight: 168

    QrPainter {
        objectName: "qrPainter"
        anchors.fill: parent
        text: root.text
    }
}
