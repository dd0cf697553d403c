// The window in which the report preview is opened from the office's
// archive (the review sections' window on its archive) and driven or
// rendered, over a device holding a three-page report's rows.
#pragma once

#include "report_preview_world.h"

#include "../../../core/pdf/report_fixture.h"
#include "../../office/presentation/office_review_window.h"

#include <QTemporaryDir>

struct ReportPreviewWindow {
    explicit ReportPreviewWindow(OfficeScreenWorld &world, const QTemporaryDir &folder)
        : stored(
              storeReportRows(*world.database(), threePageReportInput(folder), OfficeScreenWorld::kCompany))
    {
    }

    // Shows the archive, opens the report's group and presses its view
    // button; the preview page once it is open.
    QObject *openPreview(OfficeScreenWorld &world, QSize size)
    {
        view.emplace(world, size, QStringLiteral("reports"));
        EXPECT_TRUE(view->window);
        if (!view->window || !QTest::qWaitForWindowExposed(view->window)) {
            return nullptr;
        }
        QQuickItem *group = render_support::waitUntilShown(
            view->window, QStringLiteral("reportGroup:") + QString::number(stored.client.id));
        render_support::click(view->window, render_support::findItem(group, QStringLiteral("groupHeader")));
        QQuickItem *row = render_support::waitUntilShown(
            view->window, QStringLiteral("reportRow:") + QString::number(stored.intervention.id));
        render_support::click(view->window, render_support::findItem(row, QStringLiteral("reportView")));
        return view->openPopup(QStringLiteral("reportPreviewScreen"));
    }
    static ReportPreviewScreenViewModel *viewModelOf(QObject *page)
    {
        return page->property("viewModel").value<ReportPreviewScreenViewModel *>();
    }

    InterventionReportInput stored;
    std::optional<OfficeReviewView> view;
};
