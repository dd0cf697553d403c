// The pages of a PDF one below the other, each as wide as the view allows up
// to the width of an A4 sheet on the screen, with a soft shadow. `pages`
// gives them: its revision (changed whenever the images change) and its
// invokables pageImage(index) and pageAspect(index); the model is the number
// of pages to show. Pinching zooms the pages in and out (up to
// PdfZoom.maximum) around the fingers, a double tap zooms in on the tapped
// point or back to the width; a zoomed page scrolls both ways. Layout
// only. Used by the report preview and the program's own document view.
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
    // The widest a page is shown at zoom 1: an A4 sheet at 96 dots per inch.
    readonly property real maxPageWidth: 794
    property real zoom: PdfZoom.minimum
    readonly property real pageWidth: Math.min(root.maxPageWidth, root.width - 24) * root.zoom

    // Zooms to `value` keeping the content under `viewPoint` (in the view)
    // where it is.
    function zoomTo(value, viewPoint) {
        const next = PdfZoom.clamp(value);
        const at = PdfZoom.keepPoint(Qt.point(root.contentX, root.contentY + root.topMargin), viewPoint,
                                     root.zoom, next);
        root.zoom = next;
        root.contentX = at.x;
        root.contentY = at.y - root.topMargin;
        root.returnToBounds();
    }

    contentWidth: Math.max(root.width, root.pageWidth + 24)
    flickableDirection: Flickable.AutoFlickIfNeeded
    clip: true
    spacing: 16
    topMargin: 16
    bottomMargin: 16
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    ScrollBar.horizontal: ScrollBar {}

    PinchHandler {
        objectName: "pdfPinch"
        target: null
        property real startZoom: PdfZoom.minimum
        onActiveChanged: if (active) startZoom = root.zoom
        onActiveScaleChanged: {
            if (active)
                root.zoomTo(startZoom * activeScale, root.mapFromItem(root.contentItem, centroid.position));
        }
    }
    TapHandler {
        objectName: "pdfDoubleTap"
        onDoubleTapped: eventPoint => root.zoomTo(PdfZoom.afterDoubleTap(root.zoom),
                                                  root.mapFromItem(root.contentItem, eventPoint.position))
    }

    delegate: Item {
        id: pageSlot
        required property int index
        width: root.contentWidth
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
            width: root.pageWidth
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
