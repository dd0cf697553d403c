// The window in which the articles screen is driven and rendered: the
// screen over the page, and the snack-bar host of the application's
// messenger above it; with the mouse gestures the tests make on it.
#pragma once

#include "articles_world.h"

#include "features/office/presentation/screens/articles_view_model.h"
#include "support/render_support.h"
#include "support/text_layout_check.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Each test binary includes this header once.
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_RouterPlugin)

inline const char *const kArticlesWindow = R"(
import QtQuick
import QtQuick.Controls
import Vantoro.Theme
import Vantoro.Widgets
import Vantoro.Office

ApplicationWindow {
    id: window
    required property ArticlesViewModel articles
    required property ScaffoldMessenger messenger
    visible: true
    color: AppTheme.pageBackground

    ArticlesScreen {
        objectName: "articlesScreen"
        anchors.fill: parent
        viewModel: window.articles
    }
    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }
}
)";

// The window over a world, with the screen's view model.
struct ArticlesView {
    std::unique_ptr<ArticlesViewModel> screen;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    ArticlesView(MasterDataWorld &world, QSize size)
        : screen(std::make_unique<ArticlesViewModel>(world.container, world.localizer)),
          engine(std::make_unique<QQmlApplicationEngine>())
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties({
            {QStringLiteral("articles"), QVariant::fromValue(screen.get())},
            {QStringLiteral("messenger"), QVariant::fromValue(&world.messenger)},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
        });
        engine->loadData(kArticlesWindow);
        if (!engine->rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        }
    }
    ~ArticlesView()
    {
        // The window goes before the view model it shows.
        engine.reset();
    }

    QQuickItem *card(qint64 articleId) const
    {
        return render_support::findItem(window, QStringLiteral("articleCard:") + QString::number(articleId));
    }
    QQuickItem *section(const QString &name) const
    {
        return render_support::findItem(window, QStringLiteral("articleSection:") + name);
    }
    // The card's section: the section item whose subtree holds it.
    QString sectionOf(qint64 articleId) const
    {
        for (QQuickItem *at = card(articleId); at; at = at->parentItem()) {
            if (at->objectName().startsWith(QLatin1String("articleSection:"))) {
                return at->objectName().mid(15);
            }
        }
        return {};
    }
    // Presses on the card at a third of its width and carries the pointer
    // to the middle of the target, the button held.
    void dragOver(QQuickItem *card, QQuickItem *target) const
    {
        // Where the items are once the grids have placed the last change.
        EXPECT_TRUE(waitUntilSettled(window));
        const QPoint from = card->mapToScene(QPointF(card->width() / 3, card->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // A few small steps start the drag, then the pointer travels.
        for (int step = 1; step <= 3; ++step) {
            QTest::mouseMove(window, from + QPoint(3 * step, 0), 20);
        }
        moveTo(target, from + QPoint(9, 0));
    }
    void moveTo(QQuickItem *target, QPoint from) const
    {
        const QPoint to = middleOf(target);
        for (int step = 1; step <= 12; ++step) {
            QTest::mouseMove(window, from + (to - from) * step / 12, 10);
        }
    }
    void release(QQuickItem *target) const { QTest::mouseRelease(window, Qt::LeftButton, {}, middleOf(target)); }
    static QPoint middleOf(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
};
