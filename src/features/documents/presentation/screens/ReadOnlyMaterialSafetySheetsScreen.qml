// The technician's safety section: the title bar sectionSafetyDataSheets
// over the company's safety sheets to read (MaterialSafetySheetsList).
import QtQuick
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Documents

Item {
    id: root

    required property MaterialSafetySheetsListViewModel viewModel

    objectName: "readOnlySafetySheetsScreen"

    Rectangle {
        anchors.fill: parent
        color: AppTheme.pageBackground
    }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SectionTitleBar {
            Layout.fillWidth: true
            title: root.viewModel.tr.sectionSafetyDataSheets
        }
        MaterialSafetySheetsList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            viewModel: root.viewModel
        }
    }
}
