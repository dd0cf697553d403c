// The operator's problem-report section: the triage of every company's
// reports (BugReportsAdminView of Vantoro.BugReports) over the
// BugReportsAdminViewModel its mount makes.
import QtQuick
import Vantoro.BugReports

Item {
    id: root

    required property var viewModel

    BugReportsAdminView {
        anchors.fill: parent
        viewModel: root.viewModel
    }
}
