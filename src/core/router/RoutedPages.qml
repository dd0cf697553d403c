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

    function properties(page) {
        return { page: page, controller: stack.controller };
    }

    function show(pages) {
        stack.clear(StackView.Immediate);
        for (const page of pages)
            stack.push(frame, stack.properties(page), StackView.Immediate);
    }

    // Until each role's home is built, every route shows its role frame.
    Component {
        id: frame
        RoleFrame {}
    }

    Connections {
        target: stack.controller
        function onPagesReset(pages) { stack.show(pages); }
        function onPagePushed(page) { stack.push(frame, stack.properties(page)); }
        function onPagePopped() { stack.pop(); }
        function onPageReplaced(page) { stack.replace(frame, stack.properties(page)); }
    }

    Component.onCompleted: show(controller.currentPages())
}
