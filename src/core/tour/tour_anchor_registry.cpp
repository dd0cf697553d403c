/*
 * Maps each anchor id to one shared key and measures the item that currently stands for it. Items
 * enter and leave a key through add and remove; rectOf looks the key up, lets shownItem pick a
 * carrier and maps that item's bounds into the ancestor's coordinates. One process-wide registry
 * is reached through current, and setCurrent carries the previous registry's keys over, so whoever
 * holds a key stays connected.
 */
#include "core/tour/tour_anchor_registry.h"

#include <QQuickWindow>

void TourAnchorKey::add(QQuickItem *item)
{
    // Removing the item before appending it keeps it in the list once and makes it the newest
    // again; entries whose item was destroyed go in the same pass.
    m_items.removeIf([item](const QPointer<QQuickItem> &held) { return held.isNull() || held == item; });
    m_items.append(item);
}

void TourAnchorKey::remove(QQuickItem *item)
{
    m_items.removeIf([item](const QPointer<QQuickItem> &held) { return held.isNull() || held == item; });
}

QQuickItem *TourAnchorKey::shownItem() const
{
    // The newest carrier first: a page just shown replaces one going away.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        QQuickItem *item = it->data();
        if (item && item->window() && item->isVisible()) {
            return item;
        }
    }
    return nullptr;
}

std::shared_ptr<TourAnchorKey> TourAnchorRegistry::keyFor(const TourAnchorId &id)
{
    // For an unknown id operator[] inserts a null pointer, which is filled through this reference
    // at once.
    std::shared_ptr<TourAnchorKey> &key = m_keys[id];
    if (!key) {
        key = std::make_shared<TourAnchorKey>(id);
    }
    return key;
}

std::shared_ptr<TourAnchorKey> TourAnchorRegistry::existingKey(const TourAnchorId &id) const
{
    return m_keys.value(id);
}

std::optional<QRectF> TourAnchorRegistry::rectOf(const TourAnchorId &id, const QQuickItem *ancestor) const
{
    const std::shared_ptr<TourAnchorKey> key = existingKey(id);
    if (!key || !ancestor) {
        return std::nullopt;
    }
    QQuickItem *item = key->shownItem();
    if (!item || item->window() != ancestor->window()) {
        return std::nullopt;
    }
    return item->mapRectToItem(ancestor, QRectF(0, 0, item->width(), item->height()));
}

namespace {
std::shared_ptr<TourAnchorRegistry> &currentRegistry()
{
    static std::shared_ptr<TourAnchorRegistry> registry = std::make_shared<TourAnchorRegistry>();
    return registry;
}
} // namespace

std::shared_ptr<TourAnchorRegistry> TourAnchorRegistry::current()
{
    return currentRegistry();
}

void TourAnchorRegistry::setCurrent(std::shared_ptr<TourAnchorRegistry> registry)
{
    std::shared_ptr<TourAnchorRegistry> next =
        registry ? std::move(registry) : std::make_shared<TourAnchorRegistry>();
    // Anchors that registered before this registry was made keep their keys.
    const std::shared_ptr<TourAnchorRegistry> previous = currentRegistry();
    // The key objects are shared, not copied, and a key the new registry already has wins.
    if (previous && previous != next) {
        for (auto it = previous->m_keys.cbegin(); it != previous->m_keys.cend(); ++it) {
            if (!next->m_keys.contains(it.key())) {
                next->m_keys.insert(it.key(), it.value());
            }
        }
    }
    currentRegistry() = std::move(next);
}
