// The country picker: a 420 × 460 content of a search field (magnifier,
// holidayRegionSearchHint, focused on opening) over the matching countries,
// each row the name and, at its right end, the code in small bold navy; a
// tap closes the dialog with that country. With no match, the grey no-match
// line instead of the list. Cancel is the only action. Opened by
// showCountryPickerDialog; layout only: the search and the choice are the
// CountryPickerDialogModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

Dialog {
    id: root

    required property CountryPickerDialogModel viewModel
    // The catalogue of the view (localizer.tr).
    property var texts

    objectName: "countryPicker"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420 + leftPadding + rightPadding, (Overlay.overlay ? Overlay.overlay.width : 600) - 24)
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 900) - 32)
    padding: 20
    topPadding: 8
    bottomPadding: 0
    title: texts.countryPickerTitle
    Material.accent: AppTheme.navy

    onOpened: searchField.forceActiveFocus()

    Connections {
        target: root.viewModel
        function onChosen() {
            root.close();
        }
    }

    header: Label {
        objectName: "countryPickerTitle"
        text: root.title
        wrapMode: Text.WordWrap
        padding: 20
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.onSurface
    }

    contentItem: Item {
        objectName: "countryPickerContent"
        implicitWidth: 420
        implicitHeight: 460

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        TextField {
            id: searchField
            objectName: "countrySearchField"
            Layout.fillWidth: true
            leftPadding: 40
            selectByMouse: true
            text: root.viewModel.query
            onTextEdited: root.viewModel.query = text

            AppIcon {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: AppTheme.onSurfaceVariant
            }
            Label {
                objectName: "countrySearchHint"
                visible: searchField.text === ""
                x: searchField.leftPadding
                width: searchField.width - searchField.leftPadding - searchField.rightPadding
                anchors.verticalCenter: parent.verticalCenter
                text: root.texts.holidayRegionSearchHint
                elide: Text.ElideRight
                font: AppTheme.bodyMedium
                color: AppTheme.onSurfaceVariant
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "countryNoMatch"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width)
                visible: root.viewModel.noMatch
                text: root.viewModel.noMatchText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: "#9E9E9E"
            }
            ListView {
                objectName: "countryList"
                anchors.fill: parent
                visible: !root.viewModel.noMatch
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: root.viewModel.countries
                delegate: ItemDelegate {
                    id: row
                    required property var model
                    objectName: "country:" + model.code
                    width: ListView.view.width
                    leftPadding: 8
                    rightPadding: 12
                    onClicked: root.viewModel.choose(model.code)
                    contentItem: RowLayout {
                        spacing: 12
                        Label {
                            Layout.fillWidth: true
                            text: row.model.name
                            wrapMode: Text.WordWrap
                            font.pixelSize: 15
                            color: AppTheme.onSurface
                        }
                        Label {
                            text: row.model.code
                            font.pixelSize: 12
                            font.weight: Font.Bold
                            color: AppTheme.navy
                        }
                    }
                }
            }
        }
    }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "countryPickerCancel"
            flat: true
            text: root.texts.commonCancel
            onClicked: root.close()
        }
    }
}
