// Backs TourOverlay.qml, the guided tour drawn over the whole window: the
// current step's texts and buttons, the spotlight as drawn (it glides from
// one step's element to the next in 420 ms) and where the panel stands. The
// spotlight follows its element frame by frame: the overlay hooks the
// window's frames only while a tour runs. When a step shows, its element is
// scrolled to the middle of every list that holds it (250 ms), trying for
// up to 60 frames per anchor. When the session ends the tour is aborted.
#pragma once

#include "core/providers/provider_container.h"
#include "core/utils/stream.h"
#include "features/tour/presentation/providers/tour_providers.h"
#include "features/tour/presentation/tour_panel_layout.h"
#include "l10n/localizer.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class TourOverlayViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the tour overlay")
    Q_PROPERTY(bool active READ active NOTIFY stepChanged)
    // The item the overlay measures in (the overlay itself).
    Q_PROPERTY(QQuickItem *surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QString body READ body NOTIFY stepChanged)
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY stepChanged)
    Q_PROPERTY(int stepNumber READ stepNumber NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY stepChanged)
    Q_PROPERTY(bool isLast READ isLast NOTIFY stepChanged)
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY stepChanged)
    Q_PROPERTY(QString nextText READ nextText NOTIFY stepChanged)
    Q_PROPERTY(QString skipText READ skipText NOTIFY stepChanged)
    Q_PROPERTY(QString backText READ backText NOTIFY stepChanged)
    Q_PROPERTY(bool hasSpotlight READ hasSpotlight NOTIFY spotlightChanged)
    Q_PROPERTY(QRectF spotlight READ spotlight NOTIFY spotlightChanged)
    Q_PROPERTY(qreal radius READ radius NOTIFY stepChanged)
    // The panel's place (see placeTourPanel): mode 0 centred, 1 below,
    // 2 above, 3 docked.
    Q_PROPERTY(int panelMode READ panelMode NOTIFY placementChanged)
    Q_PROPERTY(qreal panelLeft READ panelLeft NOTIFY placementChanged)
    Q_PROPERTY(qreal panelTop READ panelTop NOTIFY placementChanged)
    Q_PROPERTY(qreal panelBottom READ panelBottom NOTIFY placementChanged)
    Q_PROPERTY(qreal panelWidth READ panelWidth NOTIFY placementChanged)
    Q_PROPERTY(qreal panelMaxHeight READ panelMaxHeight NOTIFY placementChanged)
    Q_PROPERTY(bool footerNarrow READ footerNarrow NOTIFY placementChanged)
    // Whether the window's frames are hooked (only while a tour runs).
    Q_PROPERTY(bool frameHookConnected READ frameHookConnected NOTIFY frameHookChanged)

public:
    static constexpr int moveMs = 420;
    static constexpr int scrollMs = 250;
    static constexpr int findAttempts = 60;

    // The container and the localizer must outlive the view model.
    TourOverlayViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~TourOverlayViewModel() override;

    bool active() const;
    QQuickItem *surface() const { return m_surface; }
    void setSurface(QQuickItem *surface);
    QString title() const;
    QString body() const;
    QString stepLabel() const;
    int stepNumber() const;
    int stepCount() const;
    bool isLast() const;
    bool hasBack() const;
    QString nextText() const;
    QString skipText() const;
    QString backText() const;
    bool hasSpotlight() const { return m_visual.has_value(); }
    QRectF spotlight() const { return m_visual.value_or(QRectF()); }
    qreal radius() const;
    int panelMode() const { return static_cast<int>(m_placement.mode); }
    qreal panelLeft() const { return m_placement.left; }
    qreal panelTop() const { return m_placement.top; }
    qreal panelBottom() const { return m_placement.bottom; }
    qreal panelWidth() const { return m_placement.width; }
    qreal panelMaxHeight() const { return m_placement.maxHeight; }
    bool footerNarrow() const { return tourPanelFooterIsNarrow(m_placement.width); }
    bool frameHookConnected() const { return static_cast<bool>(m_frameHook); }

    Q_INVOKABLE void next();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void back();
    // Runs one frame's work (measure, glide, scroll); the frame hook calls it.
    Q_INVOKABLE void onFrame();

signals:
    void stepChanged();
    void surfaceChanged();
    void spotlightChanged();
    void placementChanged();
    void frameHookChanged();

private:
    TourState tourState() const;
    void stateChanged();
    void stepShown();
    void updateFrameHook();
    std::optional<QRectF> measure(const TourStep &step) const;
    void setVisual(const std::optional<QRectF> &rect);
    void place();
    void ensureVisibleStep();
    void run(QCoro::Task<> task);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QPointer<QQuickItem> m_surface;
    QMetaObject::Connection m_frameHook;
    QMetaObject::Connection m_surfaceSize[2];
    Subscription m_stateSubscription;
    Subscription m_sessionSubscription;

    std::optional<QString> m_shownStepId;
    std::optional<QRectF> m_fromRect;
    std::optional<QRectF> m_targetRect;
    std::optional<QRectF> m_visual;
    QElapsedTimer m_move;
    TourPanelPlacement m_placement;

    // The scrolling of the step's element into view: which anchor is tried
    // and for how many frames so far.
    struct Finding {
        QString stepId;
        int anchorIndex = 0;
        int attempts = 0;
    };
    std::optional<Finding> m_finding;
};
