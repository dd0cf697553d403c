/*
 * Keeps one item at a time registered under the anchor's id, the target if there is one and
 * otherwise the anchor itself, and registers anew whenever either property changes.
 */
#include "core/tour/tour_anchor.h"

#include "core/tour/tour_anchor_registry.h"

TourAnchor::TourAnchor(QQuickItem *parent) : QQuickItem(parent) {}

TourAnchor::~TourAnchor()
{
    // m_registered turns null by itself when the marked item is destroyed first.
    if (m_key && m_registered) {
        m_key->remove(m_registered);
    }
}

QQuickItem *TourAnchor::marked()
{
    return m_target ? m_target.data() : this;
}

void TourAnchor::setTarget(QQuickItem *target)
{
    if (target == m_target) {
        return;
    }
    m_target = target;
    reRegister();
    emit targetChanged();
}

void TourAnchor::setAnchorId(const QString &id)
{
    if (id == m_anchorId) {
        return;
    }
    m_anchorId = id;
    reRegister();
    emit anchorIdChanged();
}

void TourAnchor::reRegister()
{
    // The item added last is remembered because marked() already gives the new target here; the
    // old entry has to go before the key is replaced.
    if (m_key && m_registered) {
        m_key->remove(m_registered);
    }
    m_key.reset();
    m_registered = nullptr;
    if (m_anchorId.isEmpty()) {
        return;
    }
    m_key = TourAnchorRegistry::current()->keyFor(TourAnchorId::fromValue(m_anchorId));
    m_registered = marked();
    m_key->add(m_registered);
}
