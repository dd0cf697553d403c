// The guided tour in the program's window (AppWindow): the overlay, the
// controller's state and the step it shows, and the panel's Next pressed as
// a user does. Each test binary includes this header once, in place of
// app_window.h.
#pragma once

#include "app_window.h"

#include "features/tour/presentation/providers/tour_providers.h"
#include "features/tour/presentation/tour_overlay_view_model.h"

#include <QQuickItem>

class AppTourWindow : public AppWindow {
public:
    TourOverlayViewModel *overlay() const { return bootstrap->app()->tourOverlayViewModel(); }
    TourState state() { return container.read(tourControllerProvider); }
    QString stepId()
    {
        const TourStep *step = state().currentStep();
        return step ? step->id : QString();
    }
    // The step is the current one and the overlay shows it.
    bool waitForStep(const QString &id)
    {
        return QTest::qWaitFor([&] { return stepId() == id && overlay()->active(); }, 5000);
    }
    void pressNext()
    {
        QQuickItem *next = render_support::item(window, QStringLiteral("tourNext"));
        ASSERT_TRUE(next && next->isVisible());
        render_support::click(window, next);
    }
};
