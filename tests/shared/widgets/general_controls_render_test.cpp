// Renders the general controls of the screens in German and Italian, at a
// desktop and a phone size: choice chips, the snack bar host, the date
// picker, the time picker, the confirmation dialog and the modal bottom
// sheet; and drives them: snack bars queue and hide, the date picker opens on
// a stored day outside its bounds and Confirm keeps it, a tapped day is
// picked, a sheet that is not dismissible stays open on a tap outside.
// Pictures go to <build>/renders/.
#include "core/theme/app_theme.h"
#include "l10n/localizer.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The tests load one QML window that holds all the controls, drive it through object names,
// properties and simulated clicks, and read back what the controls report. showControls() builds
// the window, openPopup() brings a dialog or sheet fully up, and only then do expectTextsWhole()
// check the texts and saveRender() take a picture. The looping tests build a new window in each
// round, so no choice or queued snack bar carries over. The plugin imports bring the static QML
// modules into the program, so that the window's own import lines can be resolved.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

// The tests depend on names inside this text, which the C++ compiler does not check. Object names
// are how controls are found, and picked, pickedTime, confirmations and chosenChip are where the
// handlers leave their results for property() to read. The required properties must be given at
// creation, so a new one needs an entry in showControls() too. pickedTime joins plain numbers
// without padding: 9 and 30 become "9:30".
const char *const kControlsWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantoro.Theme
import Vantoro.Widgets

ApplicationWindow {
    id: window
    required property var texts
    required property string localeName
    required property ScaffoldMessenger messenger
    property string picked: ""
    property string pickedTime: ""
    property int confirmations: 0
    property int chosenChip: 1
    visible: true
    color: AppTheme.pageBackground

    Flow {
        x: 16; y: 16
        width: parent.width - 32
        spacing: 8
        Repeater {
            model: [window.texts.commonCancel, window.texts.commonConfirm, window.texts.commonDelete]
            ChoiceChip {
                required property int index
                required property string modelData
                objectName: "chip" + index
                text: modelData
                selected: index === window.chosenChip
                onClicked: window.chosenChip = index
            }
        }
    }

    SnackBarHost {
        objectName: "snackHost"
        anchors.fill: parent
        messenger: window.messenger
    }

    DatePickerDialog {
        objectName: "datePicker"
        texts: window.texts
        localeName: window.localeName
        firstDate: "2000-01-01"
        lastDate: "2026-12-31"
        initialDate: "2026-03-14"
        onPicked: date => window.picked = date
    }

    TimePickerDialog {
        objectName: "timePicker"
        texts: window.texts
        hour: 9
        minute: 30
        onPicked: (hour, minute) => window.pickedTime = hour + ":" + minute
    }

    ConfirmationDialog {
        objectName: "confirmation"
        texts: window.texts
        title: window.texts.commonDelete
        message: window.texts.signatureClear + " — " + window.texts.interventionTechnicianSignature
        destructive: true
        onAccepted: window.confirmations++
    }

    ConfirmationDialog {
        objectName: "navyConfirmation"
        texts: window.texts
        title: window.texts.commonConfirm
        message: window.texts.interventionTechnicianSignature
        filledConfirm: true
    }

    ModalBottomSheet {
        id: sheet
        objectName: "sheet"
        dismissible: false
        Label {
            Layout.fillWidth: true
            Layout.margins: 16
            text: window.texts.interventionClientSignature
            font: AppTheme.titleMedium
            color: AppTheme.navy
            wrapMode: Text.WordWrap
        }
        TextField {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: window.texts.productToDischarge
        }
        Button {
            objectName: "sheetClose"
            Layout.alignment: Qt.AlignRight
            Layout.margins: 16
            text: window.texts.commonCancel
            onClicked: sheet.close()
        }
    }
}
)";

// The order of the members matters. They are destroyed from the last to the first, so the engine
// and its QML objects go while the messenger and the localizer they refer to still exist. The
// window belongs to the engine and is not deleted here; it stays null when loading failed.
struct Controls {
    std::unique_ptr<Localizer> localizer;
    std::unique_ptr<ScaffoldMessenger> messenger;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

// Loads the window in the given language and size and waits until it is on screen. On a failed
// load it returns with a null window, so a caller has to check that before using it.
Controls showControls(const QString &language, QSize size)
{
    Controls controls;
    controls.localizer = std::make_unique<Localizer>();
    controls.localizer->setLocale(language);
    controls.messenger = std::make_unique<ScaffoldMessenger>();
    controls.engine = std::make_unique<QQmlApplicationEngine>();
    controls.engine->addImportPath(QStringLiteral("qrc:/"));
    // These have to be set before loadData(), as QML refuses to create an object whose required
    // properties have no value. Width and height are ordinary window properties, passed the same
    // way so that the first layout already has the final size.
    controls.engine->setInitialProperties({
        {QStringLiteral("texts"), QVariant::fromValue(controls.localizer->tr())},
        {QStringLiteral("localeName"), controls.localizer->localeName()},
        {QStringLiteral("messenger"), QVariant::fromValue(controls.messenger.get())},
        {QStringLiteral("width"), size.width()},
        {QStringLiteral("height"), size.height()},
    });
    controls.engine->loadData(kControlsWindow);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns one. The early return below takes over that part.
    EXPECT_EQ(controls.engine->rootObjects().size(), 1);
    if (controls.engine->rootObjects().isEmpty()) {
        return controls;
    }
    controls.window = qobject_cast<QQuickWindow *>(controls.engine->rootObjects().first());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(controls.window));
    return controls;
}

// The popup of that object name (popups are not items of the scene until open).
QObject *popup(const Controls &controls, const char *name)
{
    QObject *found = controls.window->findChild<QObject *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Opens the popup and waits up to five seconds for its opened property. That turns true only after
// the enter transition has ended, so pictures and clicks that follow do not meet a popup still in
// motion. The result is false on a timeout.
bool openPopup(QObject *popupObject)
{
    QMetaObject::invokeMethod(popupObject, "open");
    return QTest::qWaitFor([popupObject] { return popupObject->property("opened").toBool(); }, 5000);
}

// The ASSERT inside leaves only this function, not the test that called it: a window that never
// settles is recorded as a failure, and the caller goes on. The text passed in names the step in
// the failure message.
void expectTextsWhole(const Controls &controls, const QString &what)
{
    ASSERT_TRUE(waitUntilSettled(controls.window));
    QStringList problems = textLayoutProblems(controls.window->contentItem());
    // The snack bar stands on the window's overlay, above the content.
    if (QQuickItem *bar = findItem(controls.window, QStringLiteral("snackBar")); bar && bar->isVisible()) {
        problems += textLayoutProblems(bar);
    }
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};

// QSize(390, 844) becomes "390x844". It is part of the picture names, so that one size does not
// overwrite the picture of another.
QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

TEST(GeneralControlsRenderTest, ChipsAndSnackBars)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            Controls controls = showControls(language, size);
            ASSERT_TRUE(controls.window);
            QQuickItem *host = item(controls.window, QStringLiteral("snackHost"));
            controls.messenger->showSnackBar(controls.localizer->tr()->interventionTechnicianSignature());
            controls.messenger->showSnackBar(QStringLiteral("second"));
            // The first text is on show and no longer counts as pending, so two calls leave a
            // pending count of 1. The long translated text comes first because the layout check
            // sees only the bar on show.
            EXPECT_EQ(host->property("currentText").toString(),
                      controls.localizer->tr()->interventionTechnicianSignature());
            EXPECT_EQ(host->property("pendingCount").toInt(), 1);
            expectTextsWhole(controls, QStringLiteral("chips and snack bar"));
            const QImage picture =
                saveRender(controls.window,
                           QStringLiteral("controls_chips_snackbar_%1_%2").arg(language, sizeName(size)));
            // The dark bar is drawn at the bottom.
            EXPECT_LT(picture.pixelColor(size.width() / 2, size.height() - 20).lightness(), 80);

            // Hiding the current snack bar shows the next at once.
            controls.messenger->hideCurrentSnackBar();
            // Read without waiting, so the host has to change its text within the call. After the
            // second hide the queue is empty and the text is too.
            EXPECT_EQ(host->property("currentText").toString(), QStringLiteral("second"));
            controls.messenger->hideCurrentSnackBar();
            EXPECT_EQ(host->property("currentText").toString(), QString());

            // The window starts with chip 1 chosen, so a 2 here can only come from the click.
            click(controls.window, item(controls.window, QStringLiteral("chip2")));
            EXPECT_EQ(controls.window->property("chosenChip").toInt(), 2);
        }
    }
}

TEST(GeneralControlsRenderTest, SnackBarGoesAfterItsDuration)
{
    Controls controls = showControls(QStringLiteral("it"), QSize(390, 844));
    ASSERT_TRUE(controls.window);
    QQuickItem *host = item(controls.window, QStringLiteral("snackHost"));
    // Set before the first bar is shown, so that both bars run for 200 milliseconds and the test
    // need not sit through the usual duration.
    host->setProperty("duration", 200);
    controls.messenger->showSnackBar(QStringLiteral("one"));
    controls.messenger->showSnackBar(QStringLiteral("two"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return host->property("currentText").toString() == QStringLiteral("two"); }, 2000));
    // Waiting for the empty text shows that the second bar gets a timer of its own and does not
    // stay once the queue has run dry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->property("currentText").toString().isEmpty(); }, 2000));
}

TEST(GeneralControlsRenderTest, DatePicker)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            Controls controls = showControls(language, size);
            ASSERT_TRUE(controls.window);
            QObject *picker = popup(controls, "datePicker");
            ASSERT_TRUE(openPopup(picker));
            QQuickItem *saturday = item(controls.window, QStringLiteral("datePickerDay:2026-03-14"));
            EXPECT_TRUE(saturday->isEnabled());
            // 1 March 2026 is a Sunday: the last column of the first week.
            EXPECT_EQ(item(controls.window, QStringLiteral("datePickerDay:2026-03-01"))->x(),
                      item(controls.window, QStringLiteral("datePickerDay:2026-03-08"))->x());
            // Saturday's right edge is Sunday's left edge: the 14th and 15th share a row, the
            // columns touch, and the week ends on Sunday.
            EXPECT_EQ(saturday->x() + saturday->width(),
                      item(controls.window, QStringLiteral("datePickerDay:2026-03-15"))->x());
            expectTextsWhole(controls, QStringLiteral("date picker"));
            saveRender(controls.window,
                       QStringLiteral("controls_date_picker_%1_%2").arg(language, sizeName(size)));
            // The picker opens on 14 March, so the 20th can only be reported if the tap replaced
            // the initial day before Confirm read it.
            click(controls.window, item(controls.window, QStringLiteral("datePickerDay:2026-03-20")));
            click(controls.window, item(controls.window, QStringLiteral("datePickerConfirm")));
            EXPECT_EQ(controls.window->property("picked").toString(), QStringLiteral("2026-03-20"));
        }
    }
}

TEST(GeneralControlsRenderTest, DatePickerOpensOnAStoredDayOutsideItsBoundsAndConfirmKeepsIt)
{
    Controls controls = showControls(QStringLiteral("it"), QSize(390, 844));
    ASSERT_TRUE(controls.window);
    QObject *picker = popup(controls, "datePicker");
    // Set while the picker is still closed, to a day before its firstDate of 1 January 2000. The
    // window then begins in May 1998, which is why the button for the previous month is disabled.
    picker->setProperty("initialDate", QStringLiteral("1998-05-20"));
    ASSERT_TRUE(openPopup(picker));
    EXPECT_FALSE(item(controls.window, QStringLiteral("datePickerPrevious"))->isEnabled());
    EXPECT_TRUE(item(controls.window, QStringLiteral("datePickerDay:1998-05-20"))->isEnabled());
    // No day is tapped first: Confirm alone must give back the stored day, not one moved to the
    // nearest bound.
    click(controls.window, item(controls.window, QStringLiteral("datePickerConfirm")));
    EXPECT_EQ(controls.window->property("picked").toString(), QStringLiteral("1998-05-20"));

    // Cancel picks nothing.
    controls.window->setProperty("picked", QString());
    ASSERT_TRUE(openPopup(picker));
    click(controls.window, item(controls.window, QStringLiteral("datePickerCancel")));
    // The popup stays visible while its exit transition runs, so the test waits for it to go
    // before it checks that nothing was picked.
    EXPECT_TRUE(QTest::qWaitFor([picker] { return !picker->property("visible").toBool(); }, 5000));
    EXPECT_EQ(controls.window->property("picked").toString(), QString());
}

TEST(GeneralControlsRenderTest, TimePickerAndConfirmationDialog)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            Controls controls = showControls(language, size);
            ASSERT_TRUE(controls.window);
            QObject *timePicker = popup(controls, "timePicker");
            ASSERT_TRUE(openPopup(timePicker));
            // The display pads the hour to two digits, while the signal carries the numbers 9 and
            // 30. That is why the value picked below reads "9:30" and not "09:30".
            EXPECT_EQ(item(controls.window, QStringLiteral("timePickerValue"))->property("text").toString(),
                      QStringLiteral("09:30"));
            expectTextsWhole(controls, QStringLiteral("time picker"));
            saveRender(controls.window,
                       QStringLiteral("controls_time_picker_%1_%2").arg(language, sizeName(size)));
            click(controls.window, item(controls.window, QStringLiteral("timePickerConfirm")));
            EXPECT_EQ(controls.window->property("pickedTime").toString(), QStringLiteral("9:30"));

            QObject *confirmation = popup(controls, "confirmation");
            ASSERT_TRUE(openPopup(confirmation));
            // With destructive and no label of its own, the dialog is expected to write Delete on
            // its confirm button, in the current language.
            EXPECT_EQ(
                item(controls.window, QStringLiteral("confirmationConfirm"))->property("text").toString(),
                controls.localizer->tr()->commonDelete());
            expectTextsWhole(controls, QStringLiteral("confirmation dialog"));
            saveRender(controls.window,
                       QStringLiteral("controls_confirmation_%1_%2").arg(language, sizeName(size)));
            click(controls.window, item(controls.window, QStringLiteral("confirmationConfirm")));
            // The counter starts at 0 in this round's window, so the single click must be accepted
            // exactly once.
            EXPECT_EQ(controls.window->property("confirmations").toInt(), 1);

            // A filled navy Confirm writes white on its navy fill.
            QObject *navy = popup(controls, "navyConfirmation");
            ASSERT_TRUE(openPopup(navy));
            EXPECT_EQ(buttonFill(item(controls.window, QStringLiteral("confirmationConfirm"))),
                      QColor::fromRgba(AppColors::navy));
            EXPECT_EQ(item(controls.window, QStringLiteral("confirmationConfirmText"))
                          ->property("color")
                          .value<QColor>(),
                      QColor(Qt::white));
            saveRender(controls.window,
                       QStringLiteral("controls_confirmation_filled_%1_%2").arg(language, sizeName(size)));
            QMetaObject::invokeMethod(navy, "close");
        }
    }
}

TEST(GeneralControlsRenderTest, BottomSheet)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            Controls controls = showControls(language, size);
            ASSERT_TRUE(controls.window);
            QObject *sheet = popup(controls, "sheet");
            ASSERT_TRUE(openPopup(sheet));
            expectTextsWhole(controls, QStringLiteral("bottom sheet"));
            const QImage picture = saveRender(
                controls.window, QStringLiteral("controls_bottom_sheet_%1_%2").arg(language, sizeName(size)));
            // The white panel at the bottom over the dimmed page.
            EXPECT_GT(picture.pixelColor(size.width() / 2, size.height() - 4).lightness(), 240);
            EXPECT_LT(picture.pixelColor(4, 4).lightness(), 200);

            // Not dismissible: a tap outside leaves it open; its own button closes it.
            QTest::mouseClick(controls.window, Qt::LeftButton, {}, QPoint(size.width() / 2, 20));
            // Staying open sends no signal to wait for. The pause gives a wrongly started close
            // time to show, as opened turns false when closing begins.
            QTest::qWait(300);
            EXPECT_TRUE(sheet->property("opened").toBool());
            click(controls.window, item(controls.window, QStringLiteral("sheetClose")));
            // Waits for visible rather than opened, so the sheet has to be gone entirely and not
            // just on its way out.
            EXPECT_TRUE(QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); }, 5000));
        }
    }
}

TEST(GeneralControlsRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    // Longer words in one language can overflow where another fits, so each is laid out at 360
    // pixels, narrower than the phone size in kSizes. No pictures are saved here.
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        Controls controls = showControls(language, QSize(360, 800));
        ASSERT_TRUE(controls.window);
        controls.messenger->showSnackBar(controls.localizer->tr()->interventionTechnicianSignature());
        expectTextsWhole(controls, language + QStringLiteral(": chips"));
        for (const char *name : {"datePicker", "timePicker", "confirmation", "sheet"}) {
            QObject *shown = popup(controls, name);
            ASSERT_TRUE(openPopup(shown));
            expectTextsWhole(controls, language + QStringLiteral(": ") + QString::fromLatin1(name));
            QMetaObject::invokeMethod(shown, "close");
            // Each popup must be gone before the next one opens; otherwise two would lie over each
            // other and the check would take in texts of both.
            ASSERT_TRUE(QTest::qWaitFor([shown] { return !shown->property("visible").toBool(); }, 5000));
        }
    }
}

} // namespace
