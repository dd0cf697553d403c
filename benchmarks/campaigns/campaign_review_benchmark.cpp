// The office's review page of an adulticide campaign with a planned route of
// 10 MiB of KML (about 440,000 positions): the UI thread's longest block
// while the page opens until its map holds the route, and while an approval
// changes the row, against the same page of a campaign without a route,
// measured in the same run. The route is parsed on a worker; what the UI
// thread still does with it is the map's share (its positions as QML
// values). A 1 ms heartbeat timer on the UI thread
// measures the blocks: the longest gap between two of its ticks is the
// longest time the window could not answer.
//
// Run by hand, with a display or under xvfb-run:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/benchmarks/campaigns/campaign_review_benchmark
//
// Not a test: it prints its figures and asserts only that the pages showed.
#include "campaign_window.h"

#include "core/map/kml_route_cache.h"
#include "features/campaigns/presentation/screens/office_campaign_detail_view_models.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr qint64 kRouteBytes = 10 * 1024 * 1024;

// A walk along the Adda of positions with seven decimals, as exported by
// route planners, up to the size the create dialog accepts.
QString largeRouteKml(int &points)
{
    QString kml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml><Document><Placemark>"
                                 "<name>Argine & canale</name><LineString><coordinates>\n");
    const QString tail = QStringLiteral("</coordinates></LineString></Placemark></Document></kml>\n");
    points = 0;
    double latitude = 45.3;
    double longitude = 9.5;
    while (kml.size() + 40 + tail.size() < kRouteBytes) {
        latitude += 0.0000131 * ((points % 17) - 8) / 8.0 + 0.000004;
        longitude += 0.0000097 * ((points % 11) - 5) / 5.0 + 0.000003;
        kml += QString::number(longitude, 'f', 7) + QLatin1Char(',') + QString::number(latitude, 'f', 7) +
               QStringLiteral(",0 ");
        ++points;
    }
    return kml + tail;
}

// The longest gap between the ticks of a 1 ms timer on this thread.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Blocks {
    double openMs = 0;
    double approveMs = 0;
};

// Opens the review page of a pending campaign (with the KML or none) from
// the campaigns list and approves it; the longest block of each.
Blocks reviewPage(const std::optional<QString> &kml, int points)
{
    KmlRouteCache::instance().clear();
    CampaignViewsWorld world;
    const qint64 id = world.addAdulticide({.name = "Argine del canale",
                                           .status = ReportApprovalStatus::pendingApproval,
                                           .tracking = CampaignTrackingStatus::completed,
                                           .kml = kml,
                                           .pathJson = CampaignViewsWorld::twoFixPath()});
    CampaignWindow window(world, QSize(1100, 720));
    EXPECT_TRUE(window.window);
    if (!window.window) {
        return {};
    }
    window.showTab(true);
    EXPECT_TRUE(render_support::waitUntilShown(window.window, QStringLiteral("campaignCard:") + QString::number(id)));
    QTest::qWait(300);

    // Cheap checks only (the page's own list, the map's first route
    // point): the poll itself must not block the UI thread.
    const auto routeShown = [&] {
        QQuickItem *page = window.find(QStringLiteral("adulticideReview"));
        QQuickItem *map = window.find(QStringLiteral("trackMap"));
        auto *viewModel = page ? page->property("viewModel").value<OfficeAdulticideDetailViewModel *>() : nullptr;
        auto *mapModel = map ? map->property("viewModel").value<QObject *>() : nullptr;
        return viewModel && mapModel && viewModel->kmlPoints().size() == points &&
               mapModel->property("routeStart").isValid() == (points > 0);
    };
    Heartbeat heartbeat;
    Blocks blocks;
    heartbeat.start();
    window.open(id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.find(QStringLiteral("approveButton")) && routeShown(); }, 120000));
    QTest::qWait(300);
    blocks.openMs = heartbeat.stopMs();

    // Approve as the page's button does; the block is the row's change
    // reaching the page and its map.
    QQuickItem *page = window.find(QStringLiteral("adulticideReview"));
    auto *viewModel = page ? page->property("viewModel").value<OfficeAdulticideDetailViewModel *>() : nullptr;
    EXPECT_TRUE(viewModel);
    if (!viewModel) {
        return blocks;
    }
    heartbeat.start();
    viewModel->approve();
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewModel && !viewModel->pending(); }, 60000));
    QTest::qWait(300);
    blocks.approveMs = heartbeat.stopMs();
    EXPECT_TRUE(routeShown());
    return blocks;
}

TEST(CampaignReviewBenchmark, LongestUiBlockWithATenMebibyteRouteAgainstNoRoute)
{
    int points = 0;
    const QString kml = largeRouteKml(points);
    // Warm-up: the QML types, fonts and tiles of the page load once.
    reviewPage(std::nullopt, 0);

    const Blocks bare = reviewPage(std::nullopt, 0);
    const Blocks route = reviewPage(kml, points);
    std::printf("route: %.1f MiB of KML, %d positions\n", double(kml.toUtf8().size()) / (1024.0 * 1024.0), points);
    std::printf("%-22s %14s %14s %8s\n", "longest UI block", "no route ms", "route ms", "ratio");
    std::printf("%-22s %14.1f %14.1f %8.2f\n", "opening the page", bare.openMs, route.openMs,
                bare.openMs > 0 ? route.openMs / bare.openMs : 0.0);
    std::printf("%-22s %14.1f %14.1f %8.2f\n", "approving", bare.approveMs, route.approveMs,
                bare.approveMs > 0 ? route.approveMs / bare.approveMs : 0.0);
}

} // namespace
