// The billing panel at the top of the operator's companies screen: nothing
// at all without waiting items; otherwise, in a card tinted navy, the header
// and one dense row per company (name, or its code when the registry lacks
// it; the count and sum of its items) with the navy Invoice button, disabled
// for a company the registry lacks. The list takes its rows' height up to
// 260 and scrolls beyond. Layout only: every decision is the
// BillingPanelModel's.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Billing

Item {
    id: root

    required property BillingPanelModel viewModel
    property var texts

    objectName: "billingPanel"
    visible: viewModel.shown
    implicitWidth: viewModel.shown ? 320 : 0
    implicitHeight: viewModel.shown ? card.height : 0

    Rectangle {
        id: card
        width: root.width
        height: scroller.height + 16
        radius: 12
        color: Qt.rgba(AppTheme.navy.r, AppTheme.navy.g, AppTheme.navy.b, 0.05)

        Flickable {
            id: scroller
            objectName: "billingPanelList"
            x: 8
            y: 8
            width: parent.width - 16
            height: Math.min(rows.implicitHeight, 260)
            contentWidth: width
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: rows
                width: scroller.width
                BillingPanelHeader {
                    width: rows.width
                    height: implicitHeight + 12
                    text: root.viewModel.headerText
                }
                Repeater {
                    model: root.viewModel.groups
                    delegate: ItemDelegate {
                        id: row
                        required property string code
                        required property string title
                        required property string subtitle
                        required property bool canInvoice
                        objectName: "billingGroup:" + code
                        width: rows.width
                        padding: 6
                        background: null
                        contentItem: RowLayout {
                            spacing: 8
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    objectName: "billingGroupTitle:" + row.code
                                    Layout.fillWidth: true
                                    text: row.title
                                    font.weight: Font.Bold
                                    wrapMode: Text.WordWrap
                                }
                                Label {
                                    objectName: "billingGroupSubtitle:" + row.code
                                    Layout.fillWidth: true
                                    text: row.subtitle
                                    font.pixelSize: 13
                                    color: AppTheme.onSurfaceVariant
                                    wrapMode: Text.WordWrap
                                }
                            }
                            BusyButton {
                                objectName: "billingInvoice:" + row.code
                                text: root.texts.billingPanelInvoice
                                enabled: row.canInvoice
                                onClicked: root.viewModel.invoice(row.code, root)
                            }
                        }
                    }
                }
            }
        }
    }
}
