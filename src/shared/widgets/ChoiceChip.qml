// A choice chip: a 32-high rounded label that shows whether it is the chosen
// one of a row (tinted, with a check mark) or not (outlined). The caller owns
// the choice: a tap emits clicked() and the caller sets `selected`.
//
//   Flow {
//       spacing: 8
//       Repeater {
//           model: viewModel.presets
//           ChoiceChip {
//               required property var modelData
//               text: modelData.label
//               selected: modelData.value === viewModel.preset
//               onClicked: viewModel.choosePreset(modelData.value)
//           }
//       }
//   }
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

AbstractButton {
    id: root

    property bool selected: false

    implicitHeight: 32
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    leftPadding: selected ? 8 : 12
    rightPadding: 12
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        radius: 8
        color: root.selected ? AppTheme.secondaryContainer
             : root.hovered ? AppTheme.withOpacity(AppTheme.navy, 0.06) : "transparent"
        border.width: root.selected ? 0 : 1
        border.color: AppTheme.outline
    }

    contentItem: RowLayout {
        id: row
        spacing: 6
        AppIcon {
            visible: root.selected
            name: "check"
            size: 18
            color: AppTheme.onSecondaryContainer
        }
        Label {
            objectName: "chipLabel"
            text: root.text
            font: AppTheme.labelLarge
            color: root.selected ? AppTheme.onSecondaryContainer : AppTheme.onSurfaceVariant
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
