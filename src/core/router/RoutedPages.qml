// The window's pages: a StackView that shows what the router's stack holds,
// as the RouterController reports it (a new stack after every session
// change, then pushes, pops and replacements). A page above a home goes back
// with Escape, Alt+Left or the Back key (pressed while the focus is on the
// pages, so an open dialog keeps its own Escape) and with the mouse's back
// button. A page that stacks pages of its own (an office section's ticket,
// warehouse or campaign review, the portal's ticket) names that stack
// `innerStack`: the same ways back pop it first, down to its first page.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Vantoro.Router

StackView {
    id: stack

    required property RouterController controller
    // The page of each route built so far, by route pattern ("/office"),
    // given the properties `page` and `controller`; other routes show their
    // role's frame.
    property var pages: ({})

    function componentFor(page) {
        return stack.pages[page.route] ?? frame;
    }

    function properties(page) {
        return { page: page, controller: stack.controller };
    }

    // The focus leaves the page's field first, so that what it holds is
    // saved as on any other way out of it.
    function goBack() {
        stack.forceActiveFocus();
        if (stack.innerStack)
            stack.innerStack.pop();
        else
            stack.controller.back();
    }

    // The current page's own stack while it shows a page above its first.
    readonly property StackView innerStack: {
        const inner = stack.currentItem ? stack.currentItem.innerStack : null;
        return inner && inner.depth > 1 ? inner : null;
    }
    readonly property bool canGoBack: stack.innerStack !== null || stack.controller.canGoBack

    focus: true
    Keys.onPressed: event => {
        if (stack.canGoBack && stack.controller.isBackKey(event.key, event.modifiers)) {
            event.accepted = true;
            stack.goBack();
        }
    }

    function show(pages) {
        stack.clear(StackView.Immediate);
        for (const page of pages)
            stack.push(stack.componentFor(page), stack.properties(page), StackView.Immediate);
    }

    // Above the pages; it takes the back button alone and lets every other
    // button, the wheel and hovering through.
    MouseArea {
        objectName: "backButtonArea"
        anchors.fill: parent
        z: 1000000
        enabled: stack.canGoBack
        acceptedButtons: Qt.BackButton
        onClicked: stack.goBack()
    }

    // A route whose page is not built yet shows its role frame.
    Component {
        id: frame
        RoleFrame {}
    }

    Connections {
        target: stack.controller
        function onPagesReset(pages) { stack.show(pages); }
        function onPagePushed(page) { stack.push(stack.componentFor(page), stack.properties(page)); }
        function onPagePopped() { stack.pop(); }
        function onPageReplaced(page) { stack.replace(stack.componentFor(page), stack.properties(page)); }
    }

    Component.onCompleted: show(controller.currentPages())
}
