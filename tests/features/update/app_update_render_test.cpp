// Renders the update panel over a page in a real window under a virtual X
// server with the Material style, in each phase, at a desktop and a phone
// size: German and Italian are written to <build>/renders/ for a person to
// look at; in all nine languages every text must show whole and apart.
#include "features/update/presentation/widgets/app_update_view_model.h"

#include "panel_text_check.h"
#include "update_view_support.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <iostream>

// A single window and a single view model serve the whole run, while the loops go through size,
// language and phase. Each round writes a state straight into appUpdateProvider, lets the QML
// react, then measures the loaded panel in scene coordinates and hands it to panelTextProblems.
// Text problems are gathered and reported together at the end, whereas a missing item or a failed
// grab ends the test at once. The languages in the pictured list also get a screenshot, which is
// saved and sampled for its colours.
Q_IMPORT_QML_PLUGIN(Vantoro_UpdatePlugin)

using namespace update_view_support;

namespace {

// Only three of the nine languages have notes of their own, so the others show whatever the view
// model falls back to; French, for example, gets the English text.
const QMap<QString, QString> kNotes = {
    {"de", "• Neue Übersicht der Einsätze mit Filter nach Techniker und Kunde\n"
           "• Schnellere Synchronisierung bei schwacher Verbindung\n"
           "• Korrekturen beim Export des Feiertagskalenders\n"
           "• Verbesserte Darstellung auf kleinen Bildschirmen\n"
           "• Die Unterschrift des Kunden wird jetzt auch offline gespeichert\n"
           "• Weitere kleine Fehlerbehebungen"},
    {"en", "• New overview of interventions, filtered by technician and client\n"
           "• Faster sync on weak connections\n"
           "• Fixes to the export of the holiday calendar\n"
           "• Better layout on small screens\n"
           "• The client's signature is now saved offline too\n"
           "• Other small fixes"},
    {"it", "• Nuova panoramica degli interventi con filtro per tecnico e cliente\n"
           "• Sincronizzazione più veloce con connessione debole\n"
           "• Correzioni all'esportazione del calendario festività\n"
           "• Migliore visualizzazione sugli schermi piccoli\n"
           "• La firma del cliente ora si salva anche offline\n"
           "• Altre piccole correzioni"},
};

// The name becomes part of the trace and of the picture's file name, so two phases with the same
// name would overwrite each other's picture. notesOpen is the wanted end state, which the test
// reaches by toggling.
struct Phase {
    const char *name;
    AppUpdateState state;
    bool notesOpen;
};

// Idle comes twice, to show the panel with its notes open and closed. Downloading also comes
// twice: 0.42 gives a known progress, and no value gives the indeterminate one.
QList<Phase> phases()
{
    return {
        {"idle", offered(UpdatePhase::idle, std::nullopt, kNotes), true},
        {"idle-closed", offered(UpdatePhase::idle, std::nullopt, kNotes), false},
        {"downloading", offered(UpdatePhase::downloading, 0.42, kNotes), false},
        {"downloading-unknown", offered(UpdatePhase::downloading, std::nullopt, kNotes), false},
        {"installing", offered(UpdatePhase::installing, std::nullopt, kNotes), false},
        {"failed", offered(UpdatePhase::failed, std::nullopt, kNotes), false},
        {"corrupted", offered(UpdatePhase::corrupted, std::nullopt, kNotes), false},
    };
}

// Searches depth first through childItems, the visual tree, which can differ from the QObject tree
// that findChild walks. The root itself is tested first and the first match wins. A null root
// gives null.
QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root) {
        return nullptr;
    }
    if (root->objectName() == objectName) {
        return root;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

// Distance between two colours, channel by channel.
int colourDistance(const QColor &a, const QColor &b)
{
    // Alpha is left out. White against (253, 254, 253) gives 2 + 1 + 2 = 5, which would pass a
    // limit of 6.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(AppUpdateRenderTest, PanelInEveryPhaseLanguageAndSize)
{
    // The engine is declared after the container, the localizer and the view model, so it is
    // destroyed before them and no QML binding outlives the objects it reads.
    ProviderContainer container;
    useInertController(container);
    Localizer localizer;
    AppUpdateViewModel viewModel(container, localizer);

    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded; a later
    // call has no effect on it.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    // The module's qmldir and QML files are compiled into the resources under ":/Vantoro/Update".
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The window declares viewModel as a required property, so the value must be set before
    // loadData creates the window, or the creation fails.
    engine.setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&viewModel)}});
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        import Vantoro.Update

        ApplicationWindow {
            id: window
            required property AppUpdateViewModel viewModel
            width: 1280
            height: 800
            visible: true
            color: "#f4f6f9"
            Material.theme: Material.Light

            AppUpdateOverlay {
                objectName: "overlay"
                anchors.fill: parent
                viewModel: window.viewModel

                // A stand-in page under the panel.
                Column {
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 16
                    Label { text: "Vantoro"; font.pixelSize: 22; font.bold: true; color: "#102347" }
                    Repeater {
                        model: 6
                        Rectangle {
                            width: parent.width
                            height: 72
                            radius: 16
                            color: "white"
                            border.color: "#e0e0e0"
                        }
                    }
                }
            }
        }
    )");
    // QML that fails to load leaves no root object, so this check also keeps first() from being
    // called on an empty list.
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR)));

    const QList<QPair<const char *, QSize>> sizes = {{"desktop", QSize(1280, 800)},
                                                     {"phone", QSize(390, 844)}};
    const QStringList languages = {"de", "en", "es", "fr", "it", "nl", "pl", "pt", "ro"};
    const QStringList pictured = {"de", "it"};
    QStringList problems;
    for (const auto &[sizeName, size] : sizes) {
        window->resize(size);
        // A resize reaches the scene only through the window system's events. Measuring earlier
        // would compare the old layout with the new size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->size() == QSizeF(size); }, 5000));
        for (const QString &language : languages) {
            localizer.setLocale(language);
            for (const Phase &phase : phases()) {
                const QString shot =
                    QStringLiteral("update_panel_%1_%2_%3").arg(sizeName, language, phase.name);
                SCOPED_TRACE(shot.toStdString());
                container.notifier(appUpdateProvider).setState(phase.state);
                // toggleNotes only flips, and the open or closed state carries over from the round
                // before. The last phase leaves the notes closed, so the first phase of the next
                // language has to open them again.
                if (viewModel.notesShown() != phase.notesOpen) {
                    viewModel.toggleNotes();
                }
                // Waiting runs the event loop, which bindings and layout need before anything is
                // measured. Languages whose pixels are read get the longer wait.
                QTest::qWait(pictured.contains(language) ? 300 : 30);

                QQuickItem *loader = findItem(window->contentItem(), QStringLiteral("appUpdatePanelLoader"));
                ASSERT_TRUE(loader);
                // The Loader exposes what it loaded as its item property; this is null while
                // nothing is loaded, which the next check catches.
                QQuickItem *panel = loader->property("item").value<QQuickItem *>();
                ASSERT_TRUE(panel);
                // Bottom right, 16 from the edges, at most 380 wide.
                const QRectF box = loader->mapRectToScene(QRectF(0, 0, loader->width(), loader->height()));
                // The desktop gives min(380, 1248) = 380 with the right edge at 1264 and the
                // bottom at 784. The phone gives min(380, 358) = 358 with the edges at 374 and
                // 828.
                EXPECT_DOUBLE_EQ(box.width(), std::min(380.0, size.width() - 32.0));
                EXPECT_DOUBLE_EQ(box.right(), size.width() - 16.0);
                EXPECT_DOUBLE_EQ(box.bottom(), size.height() - 16.0);
                // Equal heights let the loader's box stand for the panel's in the checks around
                // it.
                EXPECT_DOUBLE_EQ(panel->height(), loader->height());
                QQuickItem *notes = findItem(panel, QStringLiteral("updateNotesArea"));
                ASSERT_TRUE(notes);
                EXPECT_EQ(notes->isVisible(), phase.notesOpen);
                EXPECT_LE(notes->height(), 180.0);
                for (const QString &problem : panelTextProblems(panel)) {
                    problems.append(shot + QStringLiteral(": ") + problem);
                }
                if (!pictured.contains(language)) {
                    continue;
                }
                const QImage picture = window->grabWindow();
                ASSERT_FALSE(picture.isNull());
                const QString path = QStringLiteral(VANTORO_RENDER_DIR "/") + shot + QStringLiteral(".png");
                ASSERT_TRUE(picture.save(path));
                std::cout << "rendered " << path.toStdString() << std::endl;
                // The white card, and the navy install button where it shows.
                const QPointF inCard = box.topLeft() + QPointF(box.width() / 2, 6);
                // Scene coordinates serve directly as pixel coordinates, which needs a device
                // pixel ratio of 1. At the desktop size the point lies at x = 884 + 190 = 1074, 6
                // below the top edge of the card.
                EXPECT_LE(colourDistance(picture.pixelColor(inCard.toPoint()), Qt::white), 6);
                QQuickItem *install = findItem(panel, QStringLiteral("updateInstallButton"));
                ASSERT_TRUE(install);
                // The view model offers no actions while downloading or installing, so a hidden
                // button is accepted here and simply not sampled.
                if (install->isVisible()) {
                    // Half the height keeps the point away from rounded corners, and 5 from the
                    // left keeps it close to the edge.
                    const QPointF inButton = install->mapToScene(QPointF(5, install->height() / 2));
                    EXPECT_LE(
                        colourDistance(picture.pixelColor(inButton.toPoint()), QColor(0x10, 0x23, 0x47)), 12);
                }
            }
        }
    }
    // One failure lists every problem found, each with its size, language and phase in front,
    // rather than stopping at the first.
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}
