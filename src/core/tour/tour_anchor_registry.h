// Where the guided tour finds the elements its steps point at. Each id gets
// one key, created on first request and kept for good; the key holds weak
// references to the items that carry the id while they live (TourAnchor).
// One id may be carried by several live items at once (the sidebar and the
// bottom bar both exist, one of them hidden; pages kept alive in a stack), so
// an id is measured on the one item that is effectively visible.
#pragma once

#include "core/providers/providers.h"
#include "core/tour/tour_anchor_id.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

#include <memory>
#include <optional>

// The key of one id: the live items that carry it.
class TourAnchorKey {
public:
    explicit TourAnchorKey(TourAnchorId id) : m_id(std::move(id)) {}
    const TourAnchorId &id() const { return m_id; }
    void add(QQuickItem *item);
    void remove(QQuickItem *item);
    // The carrier that is visible through all its ancestors and stands in a
    // window, or null when none does.
    QQuickItem *shownItem() const;

private:
    TourAnchorId m_id;
    QList<QPointer<QQuickItem>> m_items;
};

class TourAnchorRegistry {
public:
    // The key of `id`, created on the first call.
    std::shared_ptr<TourAnchorKey> keyFor(const TourAnchorId &id);
    // The key of `id` without creating one.
    std::shared_ptr<TourAnchorKey> existingKey(const TourAnchorId &id) const;
    // The shown carrier of `id` (see TourAnchorKey::shownItem), mapped into
    // the coordinates of `ancestor` (the tour overlay): its rectangle at
    // origin 0,0 and its size, zero sizes included. None when no key exists,
    // when no carrier is shown, or when the carrier is in another window
    // than `ancestor`.
    std::optional<QRectF> rectOf(const TourAnchorId &id, const QQuickItem *ancestor) const;

    // The registry the TourAnchor items of the program register with: the
    // one tourAnchorRegistryProvider built last (a process-wide empty one
    // before any was built).
    static std::shared_ptr<TourAnchorRegistry> current();
    static void setCurrent(std::shared_ptr<TourAnchorRegistry> registry);

private:
    QHash<TourAnchorId, std::shared_ptr<TourAnchorKey>> m_keys;
};

// The registry of the program: built empty, and made the one the anchors of
// the screens register with, for the life of the container.
inline const Provider<std::shared_ptr<TourAnchorRegistry>> tourAnchorRegistryProvider(
    [](Ref ref) {
        auto registry = std::make_shared<TourAnchorRegistry>();
        TourAnchorRegistry::setCurrent(registry);
        std::weak_ptr<TourAnchorRegistry> weak = registry;
        ref.onDispose([weak] {
            if (TourAnchorRegistry::current() == weak.lock()) {
                TourAnchorRegistry::setCurrent(nullptr);
            }
        });
        return registry;
    },
    {.name = "tourAnchorRegistryProvider"});
