// One labelled text field of the billing dialogs: the label above, the
// field, and an explanation of up to three lines below. With upperCase the
// typed letters become upper case at once, the cursor staying where it was
// (UpperCaseTextFormatter). edited(text) reports every change the user makes.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Billing

ColumnLayout {
    id: root

    property string label
    property string helpText
    property string initialText
    property bool upperCase: false
    property int maximumLength: 32767
    property int inputMethodHints: Qt.ImhNone
    property bool multiLine: false
    property string suffix
    readonly property alias text: field.text
    readonly property alias field: field
    signal edited(string text)

    spacing: 2

    UpperCaseTextFormatter {
        id: formatter
    }

    Label {
        objectName: root.objectName + "Label"
        Layout.fillWidth: true
        text: root.label
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: field.activeFocus ? AppTheme.navy : AppTheme.onSurfaceVariant
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        TextField {
            id: field
            objectName: root.objectName + "Input"
            Layout.fillWidth: true
            topPadding: 6
            bottomPadding: 6
            text: root.initialText
            maximumLength: root.maximumLength
            inputMethodHints: root.inputMethodHints
            selectByMouse: true
            enabled: root.enabled
            onTextEdited: {
                if (root.upperCase) {
                    const next = formatter.formatEditUpdate(text, cursorPosition, selectionStart, selectionEnd);
                    if (next.text !== text) {
                        const hasSelection = next.selectionStart !== next.selectionEnd;
                        text = next.text;
                        if (hasSelection) {
                            select(next.selectionStart, next.selectionEnd);
                        } else {
                            cursorPosition = next.cursor;
                        }
                    }
                }
                root.edited(text);
            }
        }
        Label {
            visible: root.suffix.length > 0
            text: root.suffix
            color: AppTheme.onSurfaceVariant
        }
    }
    Label {
        objectName: root.objectName + "Help"
        Layout.fillWidth: true
        visible: root.helpText.length > 0
        text: root.helpText
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
        font.pixelSize: 12
        color: AppTheme.onSurfaceVariant
    }
}
