// Renders the responsive frame with sample destinations, in German and
// Italian, wide (1280×800) and narrow (390×844), with a section page that
// shows the shared cards and buttons; and drives it: the frame changes layout
// at its width both ways while the window is resized, both sign-out buttons,
// and the bottom bar's overflow sheet. Pictures go to <build>/renders/.
#include "core/i18n/labels.h"
#include "core/theme/app_theme.h"
#include "l10n/generated/app_localizations.h"
#include "l10n/localizer.h"
#include "shared/widgets/shell_chrome.h"

#include "support/render_support.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The two modules that the window's QML text imports are linked in statically, and naming their
// plugin classes here keeps the linker from dropping them; without that, `import Vantoro.Widgets`
// and `import Vantoro.Theme` could find no types. The macros stand at file scope because they
// refer to symbols outside any namespace.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

using namespace render_support;

namespace {

// Held for its initialiser: the call runs during static initialisation, ahead of the test bodies.
// Nothing in this file reads the pointer afterwards.
const auto *const themeEnvironment = addThemeEnvironment();

// The root's required properties come in as initial properties from showShell(); `selected` and
// `signOuts` are the tests' levers and gauges. A choice in the frame goes out through onSelected
// into `window.selected` and comes back through the selectedIndex binding. The handler writes to
// the window and not to the frame, so the binding survives, and setting `selected` from C++ has
// the same effect as a click. Each destination gets the same sample page, which reads destinations
// 0 to 2, so at least three are needed.
const char *const kShellWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ApplicationWindow {
    id: window
    required property var destinations
    required property string signOutText
    required property string moreText
    required property string title
    property int selected: 0
    property int signOuts: 0
    visible: true

    ResponsiveAppShell {
        id: shell
        objectName: "shell"
        anchors.fill: parent
        title: window.title
        destinations: window.destinations
        pages: Array.from({length: window.destinations.length}, () => samplePage)
        selectedIndex: window.selected
        userName: "mario rossi bianchi"
        userSecondLine: "DEMO"
        signOutText: window.signOutText
        moreText: window.moreText
        onSelected: index => window.selected = index
        onSignOut: window.signOuts++
    }

    Component {
        id: samplePage
        Flickable {
            contentHeight: content.height
            clip: true
            MaxWidthContent {
                id: content
                width: parent.width
                height: column.implicitHeight + 48
                maximumWidth: 900
                ColumnLayout {
                    id: column
                    x: 24; y: 24
                    width: parent.width - 48
                    spacing: 20
                    Flow {
                        Layout.fillWidth: true
                        spacing: 16
                        Repeater {
                            model: 3
                            PremiumCard {
                                required property int index
                                objectName: "card" + index
                                width: 260
                                height: 110
                                tappable: index === 0
                                Label {
                                    text: window.destinations[index].label
                                    font.bold: true
                                    color: AppTheme.navy
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 220
                        radius: AppTheme.cardRadius
                        clip: true
                        color: "transparent"
                        Item {
                            id: ground
                            anchors.fill: parent
                            DarkGradient { anchors.fill: parent }
                            Rectangle { x: parent.width / 2; y: -40; width: 200; height: 200; radius: 100; color: AppTheme.withOpacity(AppTheme.accentOrange, 0.5) }
                        }
                        GlassCard {
                            objectName: "glass"
                            backdrop: ground
                            anchors.centerIn: parent
                            width: Math.min(parent.width - 32, 360)
                            height: 150
                            radius: 28
                            padding: 24
                            Label { text: window.title; color: "white"; font.bold: true }
                        }
                    }
                    Row {
                        spacing: 32
                        GlossyActionButton { objectName: "glossy"; color: "#2E7D32"; icon: "check"; label: window.destinations[1].label; diameter: 96 }
                        GlossyActionButton { color: "#C62828"; icon: "close"; label: window.destinations[2].label; diameter: 96 }
                    }
                }
            }
        }
    }
}
)";

// Keeps a shown window together with what it depends on. Members are destroyed in reverse order,
// so the engine, and with it the window, goes before the localizer; keep the declarations in this
// order.
struct Shell {
    std::unique_ptr<Localizer> localizer;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Borrowed: the engine owns its root objects, so the pointer is good as long as `engine`
    // lives. It stays null when the QML failed to load.
    QQuickWindow *window = nullptr;
};

// Builds the window at the given size and returns once it is exposed. `destinationCount` must lie
// between 3, which the sample page reads, and the number of OfficeScreenId values, since
// `sections` is indexed without a check. When loading fails the window is null, so callers assert
// on it before using it.
Shell showShell(const QString &language, int destinationCount, QSize size)
{
    Shell shell;
    shell.localizer = std::make_unique<Localizer>();
    // Set before any label is looked up: the texts below are read once and handed to QML as plain
    // values.
    shell.localizer->setLocale(language);
    const AppLocalizations &texts = shell.localizer->catalogue();
    const QStringList icons = {QStringLiteral("dashboard"),   QStringLiteral("calendar_month"),
                               QStringLiteral("task_alt"),    QStringLiteral("people"),
                               QStringLiteral("inventory_2"), QStringLiteral("support_agent"),
                               QStringLiteral("settings")};
    QVariantList destinations;
    const auto sections = enumValues<OfficeScreenId>();
    for (int i = 0; i < destinationCount; ++i) {
        // Icons repeat after the seventh, so destination 7 takes icons[0], "dashboard", again. The
        // labels have no such wrap.
        destinations.append(QVariantMap{{QStringLiteral("icon"), icons[i % icons.size()]},
                                        {QStringLiteral("label"), officeSectionLabel(texts, sections[i])}});
    }
    shell.engine = std::make_unique<QQmlApplicationEngine>();
    shell.engine->addImportPath(QStringLiteral("qrc:/"));
    // Must come before loadData(): a required property without a value makes the creation of the
    // window fail. Width and height are given here too, so the window opens in the layout under
    // test rather than being resized into it.
    shell.engine->setInitialProperties({
        {QStringLiteral("destinations"), destinations},
        {QStringLiteral("signOutText"), texts.commonSignOut()},
        {QStringLiteral("moreText"), texts.commonMore()},
        {QStringLiteral("title"), officeSectionLabel(texts, sections[0])},
        {QStringLiteral("width"), size.width()},
        {QStringLiteral("height"), size.height()},
    });
    shell.engine->loadData(kShellWindow);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one; the early return below takes its place.
    EXPECT_EQ(shell.engine->rootObjects().size(), 1);
    if (shell.engine->rootObjects().isEmpty()) {
        return shell;
    }
    shell.window = qobject_cast<QQuickWindow *>(shell.engine->rootObjects().first());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shell.window));
    return shell;
}

// Reads the layout the frame itself has chosen, so that tests can hold it against the one they
// expect for the width.
bool isWide(const Shell &shell)
{
    return item(shell.window, QStringLiteral("shell"))->property("wide").toBool();
}

} // namespace

TEST(ShellRenderTest, WideAndNarrowInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            // A fresh engine and window for each of the four combinations; the previous one is
            // torn down at the end of its pass.
            Shell shell = showShell(language, 6, size);
            ASSERT_TRUE(shell.window);
            // The frame is wide from 901 pixels on: 1280 gives true, 390 gives false.
            const bool wide = size.width() > 900;
            EXPECT_EQ(isWide(shell), wide);
            EXPECT_EQ(item(shell.window, QStringLiteral("sidebar"))->isVisible(), wide);
            EXPECT_EQ(item(shell.window, QStringLiteral("topBar"))->isVisible(), wide);
            EXPECT_EQ(item(shell.window, QStringLiteral("appBar"))->isVisible(), !wide);
            EXPECT_EQ(item(shell.window, QStringLiteral("bottomBar"))->isVisible(), !wide);
            if (wide) {
                EXPECT_EQ(item(shell.window, QStringLiteral("sidebar"))->width(), 232);
                EXPECT_EQ(item(shell.window, QStringLiteral("topBar"))->height(), 64);
                // Initials come from the first two names, in capitals: "mario rossi bianchi" gives
                // MR, and the third name is left out.
                EXPECT_EQ(item(shell.window, QStringLiteral("userInitials"))->property("text").toString(),
                          QStringLiteral("MR"));
            } else {
                EXPECT_EQ(item(shell.window, QStringLiteral("bottomBar"))->height(), 64);
                // Six destinations fold into four and the overflow entry.
                EXPECT_TRUE(findItem(shell.window, QStringLiteral("bottomOverflow")));
                // Entries count from 0, so the bar holds bottomEntry0 to bottomEntry3 and a fifth
                // would be bottomEntry4.
                EXPECT_FALSE(findItem(shell.window, QStringLiteral("bottomEntry4")));
            }
            // The bars' labels show whole, unshrunk and unbroken.
            ASSERT_TRUE(waitUntilSettled(shell.window));
            // Bars of the other layout are hidden and skipped: a wide window checks the sidebar
            // and the top bar, a narrow one the bottom bar.
            for (const char *bar : {"sidebar", "topBar", "bottomBar"}) {
                QQuickItem *barItem = item(shell.window, QLatin1String(bar));
                if (barItem->isVisible()) {
                    const QStringList problems = textLayoutProblems(barItem);
                    EXPECT_TRUE(problems.isEmpty()) << bar << ":\n"
                                                    << problems.join(QLatin1Char('\n')).toStdString();
                }
            }
            const QImage picture = saveRender(
                shell.window,
                QStringLiteral("shell_%1_%2x%3").arg(language).arg(size.width()).arg(size.height()));
            // The sidebar's dark gradient, or the navy app bar, is really drawn.
            const QColor chrome = picture.pixelColor(wide ? QPoint(4, size.height() / 2) : QPoint(4, 4));
            // Lightness runs from 0 to 255; a white, undrawn corner would give 255 and fail.
            EXPECT_LT(chrome.lightness(), 80) << chrome.name().toStdString();
        }
    }
}

TEST(ShellRenderTest, EveryOfficeSectionSelectedShowsWholeInEveryLanguage)
{
    // A selected label is bold, so wider: each is selected in turn.
    const int sections = static_cast<int>(enumValues<OfficeScreenId>().size());
    for (const QString &language : AppLocalizations::supportedLocales()) {
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(language).arg(size.width()).toStdString());
            Shell shell = showShell(language, sections, size);
            ASSERT_TRUE(shell.window);
            // Same threshold as the frame's own, so the bar examined is the visible one.
            QQuickItem *bar = item(shell.window, size.width() > 900 ? QStringLiteral("sidebar")
                                                                    : QStringLiteral("bottomBar"));
            for (int selected = 0; selected < sections; ++selected) {
                // One window serves all selections. The change reaches the frame through its
                // binding, and the layout has to settle before the texts are measured.
                shell.window->setProperty("selected", selected);
                ASSERT_TRUE(waitUntilSettled(shell.window));
                const QStringList problems = textLayoutProblems(bar);
                EXPECT_TRUE(problems.isEmpty()) << "selected " << selected << ":\n"
                                                << problems.join(QLatin1Char('\n')).toStdString();
            }
        }
    }
}

TEST(ShellRenderTest, ChangesLayoutAtNineHundredPixelsBothWays)
{
    // Opens one pixel above the limit, so that the step to 900 and back crosses it exactly.
    Shell shell = showShell(QStringLiteral("it"), 5, QSize(901, 700));
    ASSERT_TRUE(shell.window);
    QObject *shellItem = item(shell.window, QStringLiteral("shell"));
    // Taken before the first resize and compared by identity at the end, after three layout
    // changes.
    QObject *page = shellItem->property("page").value<QObject *>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(isWide(shell));
    resize(shell.window, QSize(900, 700));
    EXPECT_FALSE(isWide(shell));
    EXPECT_TRUE(item(shell.window, QStringLiteral("bottomBar"))->isVisible());
    EXPECT_FALSE(item(shell.window, QStringLiteral("sidebar"))->isVisible());
    resize(shell.window, QSize(901, 700));
    EXPECT_TRUE(isWide(shell));
    EXPECT_TRUE(item(shell.window, QStringLiteral("sidebar"))->isVisible());
    resize(shell.window, QSize(600, 700));
    EXPECT_FALSE(isWide(shell));
    // The section page is the same item throughout: nothing the user typed
    // in it is lost when the window is resized.
    EXPECT_EQ(shellItem->property("page").value<QObject *>(), page);
}

TEST(ShellRenderTest, SignOutAndSectionChoice)
{
    Shell shell = showShell(QStringLiteral("de"), 5, QSize(1280, 800));
    ASSERT_TRUE(shell.window);
    click(shell.window, item(shell.window, QStringLiteral("topBarSignOut")));
    EXPECT_EQ(shell.window->property("signOuts").toInt(), 1);
    click(shell.window, item(shell.window, QStringLiteral("sidebarEntry3")));
    EXPECT_EQ(shell.window->property("selected").toInt(), 3);

    // The same window carries on, so the sign-out count stands at 1 and the app bar's button must
    // bring it to 2.
    resize(shell.window, QSize(390, 844));
    click(shell.window, item(shell.window, QStringLiteral("appBarSignOut")));
    EXPECT_EQ(shell.window->property("signOuts").toInt(), 2);
    // Five destinations: all five shown, no overflow entry.
    EXPECT_FALSE(findItem(shell.window, QStringLiteral("bottomOverflow")));
    click(shell.window, item(shell.window, QStringLiteral("bottomEntry4")));
    EXPECT_EQ(shell.window->property("selected").toInt(), 4);
}

TEST(ShellRenderTest, OverflowSheetListsTheFoldedDestinations)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        Shell shell = showShell(language, 7, QSize(390, 844));
        ASSERT_TRUE(shell.window);
        // Of seven destinations, 0 to 3 stay in the bar and 4 to 6 fold into the sheet. Number 6
        // has no entry of its own in the bar, so the highlight falls to the overflow entry.
        shell.window->setProperty("selected", 6);
        QQuickItem *bar = item(shell.window, QStringLiteral("bottomBar"));
        EXPECT_EQ(bar->property("highlightedEntry").toInt(), ShellChrome::kOverflowEntry);
        click(shell.window, item(shell.window, QStringLiteral("bottomOverflow")));
        QObject *sheet = bar->property("overflowSheet").value<QObject *>();
        ASSERT_TRUE(sheet);
        // Waits for the sheet to report itself open, so that its entries are in place before they
        // are checked, pictured and clicked.
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); }, 5000));
        EXPECT_EQ(shell.window->property("selected").toInt(), 6); // opening the sheet selects nothing
        // Sheet entries keep the destination's own index: number 3 is in the bar and therefore not
        // here, while 5 and 6 are.
        EXPECT_FALSE(findItem(shell.window, QStringLiteral("sheetEntry3")));
        EXPECT_TRUE(item(shell.window, QStringLiteral("sheetEntry6"))->property("highlighted").toBool());
        EXPECT_FALSE(item(shell.window, QStringLiteral("sheetEntry5"))->property("highlighted").toBool());
        saveRender(shell.window, QStringLiteral("shell_overflow_sheet_%1").arg(language));
        // Choosing an entry does two things, checked in turn: it selects destination 5 through the
        // same path as the bar, and it closes the sheet, which may take a moment and is therefore
        // waited for.
        click(shell.window, item(shell.window, QStringLiteral("sheetEntry5")));
        EXPECT_EQ(shell.window->property("selected").toInt(), 5);
        EXPECT_TRUE(QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); }, 5000));
    }
}
