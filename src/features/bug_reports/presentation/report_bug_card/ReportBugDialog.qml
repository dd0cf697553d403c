// The problem-report dialog: the note (focused at once, 4 to 8 lines, at
// most 4,000 characters with a counter), what the log holds, the error of
// the last attempt in red, and Cancel and Send, both disabled while the
// report is sent (ReportBugDialogViewModel).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.BugReports

Dialog {
    id: root

    required property ReportBugDialogViewModel model
    readonly property var texts: model.tr

    modal: true
    focus: true
    anchors.centerIn: parent
    parent: Overlay.overlay
    width: Math.min(460, parent ? parent.width - 32 : 460)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    closePolicy: root.model.sending ? Popup.NoAutoClose : Popup.CloseOnEscape
    title: texts.bugReportTitle
    padding: 0
    topPadding: 0

    onOpened: noteArea.forceActiveFocus()

    header: Label {
        objectName: "bugReportDialogTitle"
        text: root.title
        padding: 24
        bottomPadding: 12
        font: AppTheme.headlineSmall
        color: AppTheme.navy
        wrapMode: Text.WordWrap
    }

    contentItem: Flickable {
        id: scroller
        implicitHeight: column.implicitHeight + 8
        contentHeight: column.implicitHeight + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 24
            width: scroller.width - 48
            spacing: 8

            Label {
                Layout.fillWidth: true
                text: root.texts.bugReportNoteLabel
                font: AppTheme.labelMedium
                color: AppTheme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            ScrollView {
                id: noteScroll
                Layout.fillWidth: true
                // Between 4 and 8 lines, then it scrolls.
                readonly property real lineHeight: noteMetrics.height
                Layout.preferredHeight: Math.max(4 * lineHeight, Math.min(8 * lineHeight, noteArea.contentHeight))
                    + noteArea.topPadding + noteArea.bottomPadding
                TextArea {
                    id: noteArea
                    objectName: "bugReportNote"
                    placeholderText: root.texts.bugReportNoteHint
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    enabled: !root.model.sending
                    inputMethodHints: Qt.ImhMultiLine
                    text: root.model.note
                    onTextChanged: if (text !== root.model.note) root.model.note = text
                }
                FontMetrics {
                    id: noteMetrics
                    font: noteArea.font
                }
            }
            Label {
                objectName: "bugReportCounter"
                Layout.alignment: Qt.AlignRight
                text: root.model.note.length + " / " + root.model.maxLength
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppIcon {
                    Layout.alignment: Qt.AlignTop
                    name: "lock"
                    size: 18
                    color: AppTheme.onSurfaceVariant
                }
                Label {
                    Layout.fillWidth: true
                    text: root.texts.bugReportPrivacy
                    font: AppTheme.bodySmall
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }
            Label {
                objectName: "bugReportError"
                visible: root.model.errorText !== ""
                Layout.fillWidth: true
                text: root.model.errorText
                font: AppTheme.bodyMedium
                color: AppTheme.error
                wrapMode: Text.WordWrap
            }
        }
    }

    footer: Item {
        implicitHeight: actions.implicitHeight + 24
        RowLayout {
            id: actions
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            anchors.bottomMargin: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "bugReportCancel"
                flat: true
                enabled: !root.model.sending
                text: root.texts.commonCancel
                onClicked: root.close()
            }
            Button {
                id: sendButton
                objectName: "bugReportSend"
                highlighted: true
                enabled: !root.model.sending
                text: root.texts.bugReportSend
                contentItem: RowLayout {
                    spacing: 8
                    Item {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        AppIcon {
                            visible: !root.model.sending
                            anchors.centerIn: parent
                            name: "send"
                            size: 18
                            color: sendButton.enabled ? AppTheme.onPrimary : AppTheme.onSurfaceVariant
                        }
                        BusyIndicator {
                            objectName: "bugReportSending"
                            visible: root.model.sending
                            running: visible
                            anchors.fill: parent
                            padding: 0
                        }
                    }
                    Label {
                        text: sendButton.text
                        font: AppTheme.labelLarge
                        color: sendButton.enabled ? AppTheme.onPrimary : AppTheme.onSurfaceVariant
                    }
                }
                onClicked: root.model.send()
            }
        }
    }

    Connections {
        target: root.model
        function onCloseRequested() {
            root.close()
        }
    }
}
