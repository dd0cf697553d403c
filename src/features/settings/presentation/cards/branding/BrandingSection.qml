// The office's card of the report letterhead: title and introduction, the
// logo tile (a tap opens the image picker) with its explanation, the seven
// text fields (VAT number and phone, e-mail and website side by side; the
// footer note on two lines) and the save button at the right, disabled with
// a small spinner and commonSaving while the save runs. Layout only: every
// decision is the BrandingSectionViewModel's.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property BrandingSectionViewModel viewModel
    readonly property var tr: viewModel.tr

    objectName: "brandingSection"
    Material.accent: AppTheme.navy

    // One line of text entry under its label; a text set while the field
    // has no focus shows from its start.
    component LabeledField: ColumnLayout {
        id: labeled
        property string label
        property string name
        property string value
        property int hints: Qt.ImhNone
        signal edited(string text)

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 0
        Label {
            Layout.fillWidth: true
            text: labeled.label
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        TextField {
            objectName: labeled.name
            Layout.fillWidth: true
            text: labeled.value
            inputMethodHints: labeled.hints
            selectByMouse: true
            onTextEdited: labeled.edited(text)
            onTextChanged: {
                if (!activeFocus) {
                    cursorPosition = 0;
                }
            }
        }
    }

    ColumnLayout {
        width: root.width - 2 * root.padding
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: root.tr.brandingTitle
            font: AppTheme.titleMedium
            color: AppTheme.navy
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.brandingIntro
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            AbstractButton {
                id: logoTile
                objectName: "brandingLogoTile"
                Layout.preferredWidth: 90
                Layout.preferredHeight: 90
                Layout.alignment: Qt.AlignTop
                onClicked: root.viewModel.pickLogo()

                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: AppTheme.surfaceVariant
                    border.color: AppTheme.hairline
                    clip: true

                    Image {
                        id: logoImage
                        objectName: "brandingLogoImage"
                        anchors.fill: parent
                        anchors.margins: 6
                        source: LocalImages.address(root.viewModel.logoPath, root.viewModel.logoRevision)
                        asynchronous: true
                        cache: false
                        fillMode: Image.PreserveAspectFit
                        sourceSize: Qt.size(180, 180)
                    }
                    AppIcon {
                        objectName: "brandingLogoIcon"
                        anchors.centerIn: parent
                        visible: logoImage.status !== Image.Ready
                        name: "storefront"
                        size: 40
                        color: AppTheme.navy
                    }
                }
                Rectangle {
                    x: parent.width - width + 4
                    y: parent.height - height + 4
                    width: 26
                    height: 26
                    radius: 13
                    color: AppTheme.navy
                    border.color: "white"
                    border.width: 2
                    AppIcon {
                        anchors.centerIn: parent
                        name: "edit"
                        size: 14
                        color: "white"
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: root.tr.brandingLogo
                    font: AppTheme.titleSmall
                    color: AppTheme.onSurface
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: root.tr.brandingLogoHint
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            LabeledField {
                name: "brandingDisplayName"
                label: root.tr.brandingCompanyName
                value: root.viewModel.displayName
                onEdited: text => root.viewModel.displayName = text
            }
            Label {
                Layout.fillWidth: true
                text: root.tr.brandingCompanyNameHint
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        LabeledField {
            name: "brandingAddress"
            label: root.tr.commonAddress
            value: root.viewModel.address
            onEdited: text => root.viewModel.address = text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            LabeledField {
                name: "brandingVatNumber"
                label: root.tr.brandingVatNumber
                value: root.viewModel.vatNumber
                onEdited: text => root.viewModel.vatNumber = text
            }
            LabeledField {
                name: "brandingPhone"
                label: root.tr.commonPhone
                value: root.viewModel.phone
                hints: Qt.ImhDialableCharactersOnly
                onEdited: text => root.viewModel.phone = text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            LabeledField {
                name: "brandingEmail"
                label: root.tr.brandingEmail
                value: root.viewModel.email
                hints: Qt.ImhEmailCharactersOnly
                onEdited: text => root.viewModel.email = text
            }
            LabeledField {
                name: "brandingWebsite"
                label: root.tr.brandingWebsite
                value: root.viewModel.website
                hints: Qt.ImhUrlCharactersOnly
                onEdited: text => root.viewModel.website = text
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.brandingFooterNote
            font: AppTheme.labelMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        TextArea {
            id: footerNote
            objectName: "brandingFooterNote"
            Layout.fillWidth: true
            // Two lines at the least.
            Layout.preferredHeight: Math.max(implicitHeight,
                                             topPadding + bottomPadding + 2 * footerMetrics.lineSpacing)
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            text: root.viewModel.footerNote
            FontMetrics {
                id: footerMetrics
                font: footerNote.font
            }
            onTextChanged: {
                if (text !== root.viewModel.footerNote) {
                    root.viewModel.footerNote = text;
                }
            }
        }

        SettingsFilledButton {
            objectName: "brandingSave"
            Layout.alignment: Qt.AlignRight
            iconName: "save"
            text: root.tr.commonSave
            busyText: root.tr.commonSaving
            busy: root.viewModel.saving
            onClicked: root.viewModel.save()
        }
    }
}
