// The desktop file picker over Qt's real dialogs: a dialog that cannot be
// made picks nothing and logs why, never ends the program; Qt's own dialog
// opens over the window, speaks the views' language and cancels to nothing
// picked.
#include "core/i18n/qt_translations.h"
#include "platform/file_picker.h"

#include "support/task_driver.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The messages printed while it lives.
class MessageLog {
public:
    // A message handler is a plain function pointer, so the lambda cannot capture this object and
    // writes to the static list instead. The list is therefore shared by all instances and emptied
    // here, so use one log at a time.
    MessageLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; });
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }

    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    QStringList matching(const QString &fragment) const { return lines().filter(fragment); }

private:
    QtMessageHandler m_previous = nullptr;
};

// The reason follows this prefix. The tests look for it both ways: exactly one such line when a
// dialog cannot be made, none when the user cancels, as both end with nothing picked.
const QString kNoDialog =
    QStringLiteral("[File] finestra di scelta file non disponibile, nessun file scelto: ");

// A shown window of the QML engine the dialogs are made in.
class ShownWindow {
public:
    // The QML comes from memory, so no file is needed. The window must be exposed before the tests
    // look for buttons in it and click them.
    ShownWindow()
    {
        m_engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                          "ApplicationWindow { width: 900; height: 700; visible: true }");
        window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
        window->requestActivate();
    }

    QQuickWindow *window = nullptr;

private:
    // Owns the root window, so the window pointer is valid only while this object lives.
    QQmlApplicationEngine m_engine;
};

// The first button under `item` that shows that text.
QQuickItem *buttonWithText(QQuickItem *item, const QString &text)
{
    if (!item) {
        return nullptr;
    }
    // The class is matched by its name because Qt keeps that type in its private headers. Hidden
    // buttons are passed over, and the text must match exactly, so the search also proves the
    // language of the label.
    if (item->inherits("QQuickAbstractButton") && item->isVisible() &&
        item->property("text").toString() == text) {
        return item;
    }
    // Depth first over the visual children, not the QObject children, because a popup's items hang
    // in the window's visual tree whatever object owns them.
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = buttonWithText(child, text)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

TEST(FilePickerTest, ADialogThatCannotBeMadePicksNothingAndSaysWhy)
{
    // Qt's own dialog as it is without the folder list model: it imports a
    // module that is not installed.
    QTemporaryDir folder;
    // The inner block closes the file, and so flushes it, before the QML engine reads it.
    const QString implementation = folder.filePath(QStringLiteral("FileDialog.qml"));
    {
        QFile file(implementation);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nimport Qt.labs.notinstalled\nItem { FolderListModel {} }\n");
    }
    const QByteArray unknownType = "import QtQuick\nNoSuchDialog {}\n";
    struct Case {
        const char *what;
        bool save;
        // Spoils one field of the standard dialogs and leaves the others as they are, so a failure
        // can come only from that field.
        std::function<void(DesktopFilePicker::Dialogs &)> change;
        const char *reason;
    };
    // The lambdas refer to the two locals above, which must outlive the loop. Each reason is part
    // of the QML engine's own error text, which has to reach the log.
    const Case cases[] = {
        {"Qt's own dialog needs a module that is not installed", false,
         [&](DesktopFilePicker::Dialogs &d) { d.implementation = QUrl::fromLocalFile(implementation); },
         "module \"Qt.labs.notinstalled\" is not installed"},
        {"the same, for a save dialog", true,
         [&](DesktopFilePicker::Dialogs &d) { d.implementation = QUrl::fromLocalFile(implementation); },
         "module \"Qt.labs.notinstalled\" is not installed"},
        {"the open dialog cannot be made", false,
         [&](DesktopFilePicker::Dialogs &d) { d.open = unknownType; }, "NoSuchDialog is not a type"},
        {"the save dialog cannot be made", true, [&](DesktopFilePicker::Dialogs &d) { d.save = unknownType; },
         "NoSuchDialog is not a type"},
    };
    ShownWindow shown;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DesktopFilePicker::Dialogs dialogs = DesktopFilePicker::standardDialogs();
        c.change(dialogs);
        DesktopFilePicker picker(dialogs);
        const MessageLog log;
        // Starts as false, so the check passes only if the call really came back with an empty
        // optional.
        bool nothing = false;
        if (c.save) {
            FileSaveRequest request;
            request.fileName = QStringLiteral("report.pdf");
            request.bytes = "%PDF";
            nothing = !task_driver::runToEnd(picker.saveFile(request)).has_value();
        } else {
            nothing = !task_driver::runToEnd(picker.pickFile(FilePickRequest{})).has_value();
        }
        EXPECT_TRUE(nothing);
        const QStringList lines = log.matching(kNoDialog);
        // Exactly one line: a silent failure gives 0 and a reason logged twice gives 2. On failure
        // the whole log is printed to show what was said instead.
        ASSERT_EQ(lines.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines.first().contains(QLatin1String(c.reason))) << lines.first().toStdString();
    }
}

TEST(FilePickerTest, QtsOwnDialogOpensInTheViewsLanguageAndCancelsToNothingPicked)
{
    struct Case {
        const char *language;
        const char *cancel;
        const char *accept; // none: not checked
        bool save;
    };
    const Case cases[] = {
        {"de", "Abbrechen", "Öffnen", false},
        // The save dialog of Qt 6.4 labels its accept button as the open one.
        {"it", "Annulla", nullptr, true},
        {"en", "Cancel", "Open", false},
    };
    ShownWindow shown;
    // The translations hold on to the localizer, so it is declared first and destroyed last.
    Localizer localizer;
    QtTranslations translations(localizer);
    QSignalSpy applied(&translations, &QtTranslations::applied);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        applied.clear();
        localizer.setLocale(QString::fromLatin1(c.language));
        // The language is waited for with the event loop running, as it may be installed some time
        // after setLocale. A dialog opened earlier could still show the previous case's labels.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return translations.installedLanguage() == QLatin1String(c.language); }, 5000));

        const MessageLog log;
        DesktopFilePicker picker;
        FilePickRequest request;
        request.extensions = {QStringLiteral("csv")};
        FileSaveRequest saving;
        saving.fileName = QStringLiteral("report.pdf");
        saving.extensions = {QStringLiteral("pdf")};
        // The pick is started but not run to its end, because it finishes only after the click
        // below. The outcome that the case does not use stays null and is not touched later.
        auto pickOutcome = c.save ? nullptr : task_driver::start(picker.pickFile(request));
        auto saveOutcome = c.save ? task_driver::start(picker.saveFile(saving)) : nullptr;

        QQuickItem *cancel = nullptr;
        // The predicate stores the button and tests it in one step: a null keeps the wait going,
        // and the first match is kept for the click. The search starts at the window's root item,
        // where popups are shown too.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (cancel = buttonWithText(shown.window->contentItem(), c.cancel)); }, 5000))
            << "no button " << c.cancel;
        if (c.accept) {
            EXPECT_TRUE(buttonWithText(shown.window->contentItem(), QString::fromUtf8(c.accept))) << c.accept;
        }
        QTest::qWait(300); // the dialog's opening transition
        // mouseClick wants window coordinates, so the button's centre is mapped from its own. A
        // 100 by 40 button at (600, 500) is clicked at (650, 520).
        QTest::mouseClick(shown.window, Qt::LeftButton, {},
                          cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
        if (c.save) {
            ASSERT_TRUE(task_driver::runUntilDone(*saveOutcome, 5000));
            EXPECT_FALSE(saveOutcome->error);
            // Two levels of optional: the outer value says that the task finished with a result,
            // the inner one is empty because nothing was picked.
            EXPECT_FALSE(saveOutcome->value->has_value());
        } else {
            ASSERT_TRUE(task_driver::runUntilDone(*pickOutcome, 5000));
            EXPECT_FALSE(pickOutcome->error);
            EXPECT_FALSE(pickOutcome->value->has_value());
        }
        // Without this check a dialog that failed to open could pass for a cancelled one, as both
        // give an empty result.
        EXPECT_TRUE(log.matching(kNoDialog).isEmpty());
        EXPECT_TRUE(log.matching(QStringLiteral("is not installed")).isEmpty())
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}
