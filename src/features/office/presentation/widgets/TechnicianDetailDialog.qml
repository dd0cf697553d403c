// The detail of one technician's period: the shifts (rounded times, net time
// or "in progress", break, premium line) and the expenses, each with the
// switch that marks it reimbursed and its label; Close. The content follows
// the stored rows: a switch shows the value once it is written.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

Dialog {
    id: root

    property var texts
    // OfficeAttendanceViewModel.detail.
    property var detail
    signal reimbursedToggled(var expenseId, bool reimbursed)

    readonly property color green: "#2E7D32"

    modal: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(460 + leftPadding + rightPadding, parent ? parent.width - 32 : 460)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    title: detail && detail.open ? detail.title : ""

    component Heading: Label {
        Layout.fillWidth: true
        font.pixelSize: AppTheme.titleSmall.pixelSize
        font.bold: true
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }
    component Quiet: Label {
        Layout.fillWidth: true
        font: AppTheme.bodyMedium
        color: AppTheme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }

    contentItem: Flickable {
        id: scroller
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 8

            Heading { text: root.texts.officeAttendanceShifts }
            Quiet {
                objectName: "detailNoShifts"
                visible: !root.detail || !root.detail.shifts || root.detail.shifts.length === 0
                text: root.texts.officeAttendanceNoShifts
            }
            Repeater {
                model: root.detail && root.detail.shifts ? root.detail.shifts : []
                ColumnLayout {
                    required property var modelData
                    objectName: "detailShift:" + modelData.id
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            Layout.fillWidth: true
                            text: modelData.rangeText
                            font: AppTheme.bodyMedium
                            color: AppTheme.onSurface
                            wrapMode: Text.WordWrap
                        }
                        ColumnLayout {
                            spacing: 0
                            Layout.alignment: Qt.AlignTop
                            Label {
                                Layout.alignment: Qt.AlignRight
                                text: modelData.netText
                                font.pixelSize: AppTheme.bodyMedium.pixelSize
                                font.bold: true
                                color: AppTheme.onSurface
                            }
                            Label {
                                Layout.alignment: Qt.AlignRight
                                visible: text !== ""
                                text: modelData.breakText
                                font: AppTheme.bodySmall
                                color: AppTheme.onSurfaceVariant
                            }
                        }
                    }
                    Label {
                        objectName: "detailPremium"
                        visible: text !== ""
                        Layout.fillWidth: true
                        text: modelData.premiumText
                        font.pixelSize: AppTheme.bodySmall.pixelSize
                        font.weight: Font.DemiBold
                        color: AppTheme.navy
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitHeight: 1
                color: AppTheme.hairline
            }

            Heading { text: root.texts.officeAttendanceExpenses }
            Quiet {
                objectName: "detailNoExpenses"
                visible: !root.detail || !root.detail.expenses || root.detail.expenses.length === 0
                text: root.texts.officeAttendanceNoExpenses
            }
            Repeater {
                model: root.detail && root.detail.expenses ? root.detail.expenses : []
                RowLayout {
                    id: expenseRow
                    required property var modelData
                    objectName: "detailExpense:" + modelData.id
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: expenseRow.modelData.amountText
                            font.pixelSize: AppTheme.bodyMedium.pixelSize
                            font.bold: true
                            color: AppTheme.onSurface
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: expenseRow.modelData.description
                            font: AppTheme.bodySmall
                            color: AppTheme.onSurfaceVariant
                            wrapMode: Text.WordWrap
                        }
                    }
                    Switch {
                        objectName: "detailReimbursedSwitch"
                        checked: expenseRow.modelData.reimbursed
                        Material.accent: root.green
                        // The switch shows the stored value: a tap asks for
                        // the other one, and the row redraws once written.
                        onToggled: {
                            const wanted = checked;
                            checked = Qt.binding(() => expenseRow.modelData.reimbursed);
                            root.reimbursedToggled(expenseRow.modelData.id, wanted);
                        }
                    }
                    Label {
                        objectName: "detailReimbursedLabel"
                        Layout.preferredWidth: 104
                        text: expenseRow.modelData.statusText
                        font.pixelSize: AppTheme.labelSmall.pixelSize
                        font.bold: true
                        color: expenseRow.modelData.reimbursed ? root.green : AppTheme.error
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "detailClose"
            flat: true
            text: root.texts.commonClose
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
