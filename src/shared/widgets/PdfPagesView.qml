// The pages of a PDF one below the other, each as wide as the view allows up
// to the width of an A4 sheet on the screen, with a soft shadow. `pages`
// gives them: its revision (changed whenever the images change) and its
// invokables pageImage(index) and pageAspect(index); the model is the number
// of pages to show. Layout only. Used by the report preview and the
// program's own document view.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets

ListView {
    id: root

    required property var pages
    // Each page's objectName: the prefix and the page's index.
    property string pageNamePrefix: "pdfPage:"
    // The widest a page is shown: an A4 sheet at 96 dots per inch.
    readonly property real maxPageWidth: 794

    clip: true
    spacing: 16
    topMargin: 16
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    delegate: Item {
        id: pageSlot
        required property int index
        width: root.width
        height: page.height

        ShadowBox {
            target: page
            shadow: AppTheme.softShadow
        }
        PdfPageItem {
            id: page
            objectName: root.pageNamePrefix + pageSlot.index
            readonly property int revision: root.pages.revision
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(root.maxPageWidth, root.width - 24)
            height: {
                page.revision;
                return width * root.pages.pageAspect(pageSlot.index);
            }
            image: {
                page.revision;
                return root.pages.pageImage(pageSlot.index);
            }
        }
    }
}
