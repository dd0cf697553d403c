// The article form (showArticleFormDialog) over an ArticleFormViewModel:
// the photo tile (tap to pick an image) with the picked file's name, the
// category drop-down, code (fixed when editing), name, registration number
// under the label of the company's scheme, active ingredient, dose and
// unit, the critical threshold and the target activity. Cancel closes
// without writing; Save writes and closes. Content 420 wide.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

FormDialogFrame {
    id: root

    required property ArticleFormViewModel viewModel

    objectName: "articleFormDialog"
    form: viewModel
    deletable: false
    preferredWidth: 468

    component FieldLabel: Label {
        Layout.fillWidth: true
        font: AppTheme.labelMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    component HelpLine: Label {
        Layout.fillWidth: true
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: 120

        Rectangle {
            id: tile
            objectName: "articlePhotoTile"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            radius: 16
            color: "#EEF1F5"
            border.width: 1
            border.color: AppTheme.hairline
            clip: true

            Image {
                objectName: "articlePhotoImage"
                anchors.fill: parent
                visible: root.viewModel.hasPhoto && status === Image.Ready
                source: root.viewModel.photoUrl
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(240, 240)
                asynchronous: true
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !root.viewModel.hasPhoto
                name: "inventory_2"
                size: 48
                color: AppTheme.onSurfaceVariant
            }
            BusyIndicator {
                anchors.centerIn: parent
                running: root.viewModel.picking
                visible: running
            }
            TapHandler {
                enabled: !root.viewModel.picking
                onTapped: root.viewModel.pickPhoto()
            }
        }
        Rectangle {
            objectName: "articlePhotoBadge"
            x: tile.x + tile.width - width + 6
            y: tile.y + tile.height - height + 6
            width: 30
            height: 30
            radius: 15
            color: AppTheme.navy
            border.width: 2
            border.color: "white"
            AppIcon {
                anchors.centerIn: parent
                name: "edit"
                size: 16
                color: "white"
            }
        }
    }
    Label {
        objectName: "articleFileSelected"
        Layout.fillWidth: true
        visible: root.viewModel.hasPhoto
        text: root.viewModel.fileSelectedText
        horizontalAlignment: Text.AlignHCenter
        font: AppTheme.bodySmall
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WrapAnywhere
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        FieldLabel { text: root.texts ? root.texts.articleFormCategory : "" }
        ComboBox {
            id: categoryBox
            objectName: "articleCategoryBox"
            Layout.fillWidth: true
            model: root.viewModel.categoryEntries
            currentIndex: 0
            onActivated: index => {
                root.viewModel.chooseCategory(index);
                // The chosen name moves to the top of the list.
                categoryBox.currentIndex = 0;
            }
        }
    }
    FormTextField {
        objectName: "articleCodeField"
        Layout.fillWidth: true
        label: root.texts ? root.texts.articleFormCode : ""
        enabled: !root.viewModel.editing
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        text: root.viewModel.code
        onEdited: text => root.viewModel.code = text
    }
    FormTextField {
        objectName: "articleNameField"
        Layout.fillWidth: true
        label: root.texts ? root.texts.articleFormName : ""
        text: root.viewModel.name
        onEdited: text => root.viewModel.name = text
    }
    FormTextField {
        objectName: "articleRegistrationField"
        Layout.fillWidth: true
        label: root.viewModel.registrationLabel
        text: root.viewModel.registrationNumber
        onEdited: text => root.viewModel.registrationNumber = text
    }
    FormTextField {
        objectName: "articleIngredientField"
        Layout.fillWidth: true
        label: root.texts ? root.texts.articleFormActiveIngredient : ""
        text: root.viewModel.activeIngredient
        onEdited: text => root.viewModel.activeIngredient = text
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        FormTextField {
            objectName: "articleDoseField"
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.alignment: Qt.AlignBottom
            label: root.texts ? root.texts.articleFormStandardDose : ""
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: root.viewModel.dose
            onEdited: text => root.viewModel.dose = text
        }
        FormTextField {
            objectName: "articleUnitField"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignBottom
            label: root.texts ? root.texts.articleFormUnit : ""
            text: root.viewModel.unit
            onEdited: text => root.viewModel.unit = text
        }
    }
    FormTextField {
        objectName: "articleThresholdField"
        Layout.fillWidth: true
        label: root.texts ? root.texts.articleFormCriticalThreshold : ""
        helperText: root.texts ? root.texts.articleFormCriticalThresholdHelp : ""
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        text: root.viewModel.threshold
        onEdited: text => root.viewModel.threshold = text
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        spacing: 2
        FieldLabel { text: root.texts ? root.texts.articleFormTargetActivity : "" }
        ComboBox {
            id: activityBox
            objectName: "articleActivityBox"
            Layout.fillWidth: true
            model: root.viewModel.activityEntries
            currentIndex: root.viewModel.activityIndex
            onActivated: index => {
                root.viewModel.chooseActivity(index);
                activityBox.currentIndex = Qt.binding(() => root.viewModel.activityIndex);
            }
        }
        HelpLine { text: root.texts ? root.texts.articleFormTargetActivityHelp : "" }
    }
}
