// Helpers of the map render tests: whether every tile image of a window has
// loaded, so that a picture shows the tiles rather than the background.
#pragma once

#include <QQuickItem>
#include <QQuickView>

namespace map_render_support {

// Every tile image under the item, and how many have loaded.
inline void tileImages(QQuickItem *item, int &all, int &ready)
{
    const QString source = item->property("source").toString();
    if (source.startsWith(QStringLiteral("image://vantoromaptiles/"))) {
        ++all;
        ready += item->property("status").toInt() == 1 ? 1 : 0;
    }
    for (QQuickItem *child : item->childItems()) {
        tileImages(child, all, ready);
    }
}

inline bool tilesLoaded(QQuickView &view, int &count)
{
    int all = 0;
    int ready = 0;
    tileImages(view.rootObject(), all, ready);
    count = all;
    return all == ready;
}

} // namespace map_render_support
