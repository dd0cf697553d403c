// The panel of a tour step: a glass card with the step's title, its body
// (scrolling when the panel's maximum height cuts it) and the footer: the
// step label and the buttons skip, back (when given and the footer is wide)
// and the main orange button. A narrow footer puts the label above the
// buttons. The card stands on a deep navy fill, so that the text stays
// readable over whatever the dimmed screen shows beneath it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Item {
    id: root

    property string title
    property string body
    property string stepLabel
    property string nextText
    property string skipText
    property string backText
    property bool showBack: false
    property bool footerNarrow: false
    property real maxHeight: 10000
    signal nextClicked()
    signal skipClicked()
    signal backClicked()

    implicitHeight: Math.min(root.maxHeight, column.implicitHeight + 36)

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: AppTheme.withOpacity(AppTheme.darkGradientStart, 0.96)
    }

    GlassCard {
        anchors.fill: parent
        padding: 0
        radius: 22
    }

    ColumnLayout {
        id: column
        x: 22
        y: 20
        width: root.width - 44
        height: root.height - 36
        spacing: 0

        Label {
            objectName: "tourPanelTitle"
            Layout.fillWidth: true
            text: root.title
            color: "white"
            wrapMode: Text.WordWrap
            font: AppTheme.fontOfSize(17, Font.ExtraBold)
        }

        Flickable {
            id: bodyScroll
            objectName: "tourPanelBodyScroll"
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.fillHeight: true
            Layout.preferredHeight: bodyText.implicitHeight
            Layout.minimumHeight: Math.min(bodyText.implicitHeight, 40)
            contentHeight: bodyText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            Label {
                id: bodyText
                objectName: "tourPanelBody"
                width: bodyScroll.width
                text: root.body
                color: Qt.rgba(1, 1, 1, 0.86)
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                lineHeight: 1.15
            }
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.topMargin: 18
            columns: root.footerNarrow ? 1 : 2
            rowSpacing: 6
            columnSpacing: 8

            Label {
                objectName: "tourStepLabel"
                Layout.fillWidth: true
                text: root.stepLabel
                color: Qt.rgba(1, 1, 1, 0.7)
                font: AppTheme.fontOfSize(12.5, Font.Normal)
                elide: Text.ElideRight
            }

            Flow {
                Layout.fillWidth: root.footerNarrow
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                Layout.preferredWidth: root.footerNarrow ? -1 : implicitWidth
                layoutDirection: Qt.RightToLeft
                spacing: 4

                Button {
                    objectName: "tourNext"
                    text: root.nextText
                    highlighted: true
                    Material.accent: AppTheme.accentOrange
                    Material.foreground: "white"
                    onClicked: root.nextClicked()
                }
                Button {
                    objectName: "tourBack"
                    visible: root.showBack
                    text: root.backText
                    flat: true
                    Material.foreground: "white"
                    onClicked: root.backClicked()
                }
                Button {
                    objectName: "tourSkip"
                    text: root.skipText
                    flat: true
                    Material.foreground: "white"
                    onClicked: root.skipClicked()
                }
            }
        }
    }
}
