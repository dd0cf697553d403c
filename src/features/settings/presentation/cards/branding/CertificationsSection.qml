// The office's card of certification badges: the header with the title and
// the outlined add button (it opens the upload dialog), the introduction and
// the hint in small italics, then the badges: a spinner while they load,
// the error text, certificationsEmpty, or one CertificationChip each, newest
// first, flowing in lines 12 apart. A badge's delete button asks first
// (certificationsDeleteTitle, with a filled orange delete). Layout only:
// every decision is the CertificationsSectionViewModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Settings

PremiumCard {
    id: root

    required property CertificationsSectionViewModel viewModel
    readonly property var tr: viewModel.tr
    readonly property alias deleteConfirmation: deleteConfirmation

    objectName: "certificationsSection"
    Material.accent: AppTheme.navy

    function openUploadDialog() {
        uploadComponent.createObject(root, { viewModel: root.viewModel.createUploadDialog() }).open();
    }

    ColumnLayout {
        width: root.width - 2 * root.padding
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: root.tr.certificationsTitle
                font: AppTheme.titleMedium
                color: AppTheme.navy
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "certificationsAdd"
                flat: true
                Material.foreground: AppTheme.navy
                onClicked: root.openUploadDialog()
                background: Rectangle {
                    implicitHeight: 36
                    radius: 18
                    color: parent.down ? AppTheme.withOpacity(AppTheme.navy, 0.08) : "transparent"
                    border.color: AppTheme.outline
                }
                contentItem: RowLayout {
                    spacing: 6
                    AppIcon {
                        name: "add_a_photo"
                        size: 18
                        color: AppTheme.navy
                    }
                    Label {
                        text: root.tr.commonAdd
                        font: AppTheme.labelLarge
                        color: AppTheme.navy
                    }
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.certificationsIntro
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: root.tr.certificationsHint
            font.pixelSize: AppTheme.bodySmall.pixelSize
            font.italic: true
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }

        BusyIndicator {
            objectName: "certificationsLoading"
            Layout.alignment: Qt.AlignHCenter
            visible: root.viewModel.state === "loading"
            running: visible
        }
        Label {
            objectName: "certificationsError"
            Layout.fillWidth: true
            visible: root.viewModel.state === "error"
            text: root.viewModel.errorText
            color: AppTheme.error
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "certificationsEmpty"
            Layout.fillWidth: true
            visible: root.viewModel.state === "empty"
            text: root.tr.certificationsEmpty
            font: AppTheme.bodyMedium
            color: AppTheme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Flow {
            objectName: "certificationsList"
            Layout.fillWidth: true
            visible: root.viewModel.state === "list"
            spacing: 12
            Repeater {
                model: root.viewModel.badges
                delegate: CertificationChip {
                    required property var model
                    badge: model
                    texts: root.tr
                    onDeleteRequested: {
                        deleteConfirmation.badgeId = badge.id;
                        deleteConfirmation.message = root.viewModel.deleteBody(badge.id);
                        deleteConfirmation.open();
                    }
                }
            }
        }
    }

    ConfirmationDialog {
        id: deleteConfirmation
        property var badgeId
        objectName: "certificationDeleteConfirmation"
        texts: root.tr
        title: root.tr.certificationsDeleteTitle
        destructive: true
        confirmColor: AppTheme.accentOrange
        filledConfirm: true
        onAccepted: root.viewModel.deleteBadge(badgeId)
    }

    Component {
        id: uploadComponent
        CertificationUploadDialog {}
    }
}
