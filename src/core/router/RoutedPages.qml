// The window's pages: a StackView that shows what the router's stack holds,
// as the RouterController reports it (a new stack after every session
// change, then pushes, pops and replacements).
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

    function show(pages) {
        stack.clear(StackView.Immediate);
        for (const page of pages)
            stack.push(stack.componentFor(page), stack.properties(page), StackView.Immediate);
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
