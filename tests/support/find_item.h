// Looking up the items of a window the way a test or a benchmark of the
// program's window needs to: an item by its objectName, through the items'
// children (an item's QObject children miss what is reparented into it), and
// whether the routed pages' current page is complete (a page made over
// several frames has its items before its route's item holds it).
#pragma once

#include <QQuickItem>
#include <QString>

// The item of that name below `root`, or null.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root || root->objectName() == name) {
        return root;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The current route's item below `root` ("routedPages") holds its page.
inline bool routedPageComplete(QQuickItem *root)
{
    QQuickItem *pages = findItem(root, QStringLiteral("routedPages"));
    auto *route = pages ? pages->property("currentItem").value<QQuickItem *>() : nullptr;
    return route && route->property("screen").value<QQuickItem *>() != nullptr;
}
