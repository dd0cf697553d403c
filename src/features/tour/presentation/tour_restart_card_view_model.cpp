/*
 * Reads its texts from the current catalogue on each call, so a language change only has to emit
 * textsChanged, and passes a replay on to TourAutoStart.
 */
#include "features/tour/presentation/tour_restart_card_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/tour/tour_auto_start.h"

TourRestartCardViewModel::TourRestartCardViewModel(ProviderContainer &container, Localizer &localizer,
                                                   const TourRoute &route, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_route(route)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &TourRestartCardViewModel::textsChanged);
}

QString TourRestartCardViewModel::title() const
{
    return m_localizer.catalogue().tourRestartTitle();
}

QString TourRestartCardViewModel::body() const
{
    return m_localizer.catalogue().tourRestartBody();
}

QString TourRestartCardViewModel::replayText() const
{
    return m_localizer.catalogue().tourReplay();
}

QString TourRestartCardViewModel::anchorId() const
{
    // Follows from the route's role alone, so the property can be CONSTANT.
    return anchorFor(m_route.role()).value();
}

void TourRestartCardViewModel::replay()
{
    // The task refers to the container and the route, not to this object, so the card may go while
    // it runs.
    UncaughtErrors::runDetached(TourAutoStart::restart(m_container, m_route));
}
