/*
 * Turns the controller's tour state into what the overlay draws. State changes arrive in
 * stateChanged(), and a new step goes on to stepShown(), which restarts the glide clock and the
 * search for the step's element. The window's afterAnimating signal then drives onFrame(), which
 * measures the element, blends it with the previous rectangle and hands the result through
 * setVisual() to place(). Button presses go the other way, into the controller, and their effect
 * returns through the state subscription.
 */
#include "features/tour/presentation/tour_overlay_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "core/tour/tour_anchor_registry.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickWindow>

#include <algorithm>

namespace {

std::optional<QRectF> lerpRect(const QRectF &from, const QRectF &to, qreal t)
{
    const auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QPointF(mix(from.right(), to.right()), mix(from.bottom(), to.bottom())));
}

// Scrolls `flickable` along one axis so that `centre` (in its content's
// coordinates) stands in the middle of its viewport, within its bounds.
void scrollAxis(QQuickItem *flickable, const char *position, qreal centre, qreal viewport, qreal origin,
                qreal content)
{
    // Content that fits needs no scrolling; leaving here also keeps the clamp's upper bound above
    // its lower one, as std::clamp requires.
    if (content <= viewport) {
        return;
    }
    // With a viewport of 600, content of 2000 and origin 0, a centre at 1500 gives 1200, while a
    // centre at 100 gives -200 and is clamped to 0.
    const qreal target = std::clamp(centre - viewport / 2, origin, origin + content - viewport);
    auto *animation = new QPropertyAnimation(flickable, position, flickable);
    animation->setDuration(TourOverlayViewModel::scrollMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Centres `item` in every list or scroll view that holds it.
void centreInScrollAncestors(QQuickItem *item)
{
    // Walks all the way up, so nested views are each scrolled, with the centre mapped anew into
    // each one's own content coordinates.
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable")) {
            continue;
        }
        auto *content = ancestor->property("contentItem").value<QQuickItem *>();
        if (!content) {
            continue;
        }
        const QPointF centre = item->mapToItem(content, QPointF(item->width() / 2, item->height() / 2));
        scrollAxis(ancestor, "contentY", centre.y(), ancestor->height(),
                   ancestor->property("originY").toReal(), ancestor->property("contentHeight").toReal());
        scrollAxis(ancestor, "contentX", centre.x(), ancestor->width(),
                   ancestor->property("originX").toReal(), ancestor->property("contentWidth").toReal());
    }
}

} // namespace

TourOverlayViewModel::TourOverlayViewModel(ProviderContainer &container, Localizer &localizer,
                                           QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    m_stateSubscription =
        m_container.listen(tourControllerProvider, [this](const TourState &) { stateChanged(); });
    // abort() saves nothing, so a session that ends in the middle of a tour keeps the progress of
    // the step shown last.
    m_sessionSubscription =
        m_container.listen(sessionProvider, [this](const std::optional<AppSession> &session) {
            if (!session) {
                m_container.notifier(tourControllerProvider).abort();
            }
        });
    connect(&m_localizer, &Localizer::languageChanged, this, &TourOverlayViewModel::stepChanged);
    // Picks up a tour that is already running when the view model is made.
    stateChanged();
}

TourOverlayViewModel::~TourOverlayViewModel()
{
    // QObject would drop the connection only after this class's members are destroyed, so the hook
    // is removed here first.
    if (m_frameHook) {
        disconnect(m_frameHook);
    }
}

TourState TourOverlayViewModel::tourState() const
{
    return m_container.read(tourControllerProvider);
}

bool TourOverlayViewModel::active() const
{
    const TourState state = tourState();
    return state.active && state.currentStep();
}

// A null surface is accepted: the panel is then placed in a 0 × 0 overlay and no frames are
// hooked. The size connections are kept in m_surfaceSize so that the former item's resizing stops
// moving the panel.
void TourOverlayViewModel::setSurface(QQuickItem *surface)
{
    if (surface == m_surface) {
        return;
    }
    for (QMetaObject::Connection &connection : m_surfaceSize) {
        disconnect(connection);
    }
    m_surface = surface;
    if (m_surface) {
        m_surfaceSize[0] = connect(m_surface, &QQuickItem::widthChanged, this, &TourOverlayViewModel::place);
        m_surfaceSize[1] = connect(m_surface, &QQuickItem::heightChanged, this, &TourOverlayViewModel::place);
        connect(m_surface, &QQuickItem::windowChanged, this, &TourOverlayViewModel::updateFrameHook);
    }
    emit surfaceChanged();
    updateFrameHook();
    place();
}

QString TourOverlayViewModel::title() const
{
    const TourStep *step = tourState().currentStep();
    return step ? step->title(m_localizer.catalogue()) : QString();
}

QString TourOverlayViewModel::body() const
{
    const TourStep *step = tourState().currentStep();
    return step ? step->body(m_localizer.catalogue()) : QString();
}

QString TourOverlayViewModel::stepLabel() const
{
    return m_localizer.catalogue().tourStepOf(stepNumber(), stepCount());
}

int TourOverlayViewModel::stepNumber() const
{
    return tourState().index + 1;
}

int TourOverlayViewModel::stepCount() const
{
    return tourState().stepCount();
}

bool TourOverlayViewModel::isLast() const
{
    const TourState state = tourState();
    // With 5 steps the last index is 4; without a route the answer is false.
    return state.route && state.index >= state.stepCount() - 1;
}

bool TourOverlayViewModel::hasBack() const
{
    // Depends on the panel's width as well as on the step, which is why place() emits stepChanged
    // when the footer changes between narrow and wide.
    return tourState().index > 0 && !footerNarrow();
}

QString TourOverlayViewModel::nextText() const
{
    return isLast() ? m_localizer.catalogue().commonUnderstood() : m_localizer.catalogue().commonNext();
}

QString TourOverlayViewModel::skipText() const
{
    return m_localizer.catalogue().tourSkip();
}

QString TourOverlayViewModel::backText() const
{
    return m_localizer.catalogue().commonBack();
}

qreal TourOverlayViewModel::radius() const
{
    const TourStep *step = tourState().currentStep();
    return step ? step->radius : 14;
}

void TourOverlayViewModel::run(QCoro::Task<> task)
{
    UncaughtErrors::runDetached(std::move(task));
}

void TourOverlayViewModel::next()
{
    run(m_container.notifier(tourControllerProvider).next());
}

void TourOverlayViewModel::skip()
{
    run(m_container.notifier(tourControllerProvider).skip());
}

void TourOverlayViewModel::back()
{
    run(m_container.notifier(tourControllerProvider).previous());
}

// Compares step ids so that a state change within the same step does not restart the glide or the
// scrolling. The second condition catches a tour that ended while its step id stayed the same: the
// hook must still go. stepChanged is emitted either way, because other values such as the step
// count may differ.
void TourOverlayViewModel::stateChanged()
{
    const TourStep *step = tourState().currentStep();
    const std::optional<QString> stepId = step ? std::optional<QString>(step->id) : std::nullopt;
    if (stepId != m_shownStepId || (!active() && m_frameHook)) {
        stepShown();
    }
    emit stepChanged();
}

void TourOverlayViewModel::stepShown()
{
    const TourStep *step = tourState().currentStep();
    m_shownStepId = step ? std::optional<QString>(step->id) : std::nullopt;
    // The glide starts from the rectangle as drawn, which may itself be halfway through a glide,
    // so a quick press of next does not make the spotlight jump. On the first step it is empty and
    // the spotlight appears in place.
    m_fromRect = m_visual;
    m_targetRect.reset();
    m_move.start();
    m_finding.reset();
    if (step && active()) {
        m_finding = Finding{step->id, 0, 0};
    }
    if (!active()) {
        setVisual(std::nullopt);
    }
    updateFrameHook();
    if (active()) {
        // Measures at once, so the new step does not wait for the next frame.
        onFrame();
    }
}

// Keeps at most one hook, present only when a tour is active and the surface is in a window. When
// the surface's windowChanged signal is the caller, an existing hook belongs to the former window,
// so it is dropped and made again on the new one.
void TourOverlayViewModel::updateFrameHook()
{
    QQuickWindow *window = m_surface ? m_surface->window() : nullptr;
    const bool wanted = active() && window;
    if (m_frameHook && (!wanted || sender() == m_surface)) {
        disconnect(m_frameHook);
        m_frameHook = {};
        emit frameHookChanged();
    }
    if (wanted && !m_frameHook) {
        m_frameHook = connect(window, &QQuickWindow::afterAnimating, this, &TourOverlayViewModel::onFrame);
        emit frameHookChanged();
        // Without a requested frame an idle window would not emit the signal just connected.
        window->update();
    }
}

// Takes the first anchor, in the step's order, that has a non-empty rectangle and grows it by the
// step's padding. The result is empty when no anchor qualifies, which leaves the overlay without a
// spotlight.
std::optional<QRectF> TourOverlayViewModel::measure(const TourStep &step) const
{
    if (!m_surface) {
        return std::nullopt;
    }
    const std::shared_ptr<TourAnchorRegistry> registry = m_container.read(tourAnchorRegistryProvider);
    for (const TourAnchorId &id : step.anchors()) {
        const std::optional<QRectF> rect = registry->rectOf(id, m_surface);
        if (!rect || rect->left() >= rect->right() || rect->top() >= rect->bottom()) {
            continue;
        }
        return rect->adjusted(-step.padding, -step.padding, step.padding, step.padding);
    }
    return std::nullopt;
}

void TourOverlayViewModel::onFrame()
{
    const TourStep *step = tourState().currentStep();
    if (!active() || !step) {
        return;
    }
    // Measured anew each frame, so the glide heads for where the element is now, even while the
    // view around it scrolls.
    m_targetRect = measure(*step);
    const bool moving = m_move.isValid() && m_move.elapsed() < moveMs;
    std::optional<QRectF> visual = m_targetRect;
    if (m_targetRect && m_fromRect && moving) {
        // After 105 ms of 420 the progress is 0.25 and the eased t is 0.0625, so a left edge going
        // from 100 to 300 stands at 112.5.
        const qreal t =
            QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_move.elapsed() / qreal(moveMs));
        visual = lerpRect(*m_fromRect, *m_targetRect, t);
    }
    setVisual(visual);
    ensureVisibleStep();
    QQuickWindow *window = m_surface ? m_surface->window() : nullptr;
    // Frames are requested only while something is pending. The last moving frame still asks for
    // one more, and that one draws the exact target.
    if (window && (moving || m_finding)) {
        window->update();
    }
}

void TourOverlayViewModel::setVisual(const std::optional<QRectF> &rect)
{
    // An unchanged rectangle ends here, so frames in which nothing moves cause no signals and no
    // new placement.
    if (rect == m_visual) {
        return;
    }
    m_visual = rect;
    emit spotlightChanged();
    place();
}

void TourOverlayViewModel::place()
{
    const qreal width = m_surface ? m_surface->width() : 0;
    const qreal height = m_surface ? m_surface->height() : 0;
    // Read before m_placement is replaced, since footerNarrow() derives from it. In an overlay 560
    // wide, a spotlight gives a panel of 536 with a wide footer; losing the spotlight gives 420
    // and a narrow one, so hasBack must be read again.
    const bool wasNarrow = footerNarrow();
    m_placement = placeTourPanel(width, height, m_visual);
    emit placementChanged();
    if (wasNarrow != footerNarrow()) {
        emit stepChanged();
    }
}

// Called once per frame while m_finding is set. It scrolls to the first anchor that has a shown
// item and then stops searching, so the user can scroll afterwards without being pulled back.
void TourOverlayViewModel::ensureVisibleStep()
{
    if (!m_finding) {
        return;
    }
    const TourStep *step = tourState().currentStep();
    if (!step || step->id != m_finding->stepId) {
        m_finding.reset();
        return;
    }
    const QList<TourAnchorId> ids = step->anchors();
    const std::shared_ptr<TourAnchorRegistry> registry = m_container.read(tourAnchorRegistryProvider);
    while (m_finding->anchorIndex < ids.size()) {
        const std::shared_ptr<TourAnchorKey> key = registry->existingKey(ids[m_finding->anchorIndex]);
        if (QQuickItem *item = key ? key->shownItem() : nullptr) {
            centreInScrollAncestors(item);
            m_finding.reset();
            return;
        }
        // The 60th miss moves on to the next anchor, which is tried within the same frame; after
        // the last anchor the search is given up.
        if (++m_finding->attempts < findAttempts) {
            return;
        }
        ++m_finding->anchorIndex;
        m_finding->attempts = 0;
    }
    m_finding.reset();
}
