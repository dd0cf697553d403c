// The guided tour of one role: the name of the role's area and its steps in
// order.
#pragma once

#include "core/session/app_role.h"
#include "features/tour/domain/tour_step.h"

#include <QList>

#include <optional>

class TourRoute {
public:
    TourRoute(AppRole role, TourText areaLabel, QList<TourStep> steps)
        : m_role(role), m_areaLabel(std::move(areaLabel)), m_steps(std::move(steps))
    {
    }
    AppRole role() const { return m_role; }
    QString areaLabel(const AppLocalizations &texts) const { return m_areaLabel(texts); }
    const QList<TourStep> &steps() const { return m_steps; }
    // The position of the step with `stepId`, or none.
    std::optional<int> indexOfStep(const QString &stepId) const
    {
        for (int i = 0; i < m_steps.size(); ++i) {
            if (m_steps[i].id == stepId) {
                return i;
            }
        }
        return std::nullopt;
    }

private:
    AppRole m_role;
    TourText m_areaLabel;
    QList<TourStep> m_steps;
};

// The anchor of the restart card on a role's settings page.
inline TourAnchorId tourRestartAnchorFor(AppRole role)
{
    return TourAnchorId::element(role, QStringLiteral("settings_restart_tour"));
}
