// The problem-report card and its dialog in a real window with the Material
// style: rendered in Italian and German at a desktop and a phone width
// (<build>/renders/), the dialog with an error under the note; typed into
// and clicked: a note of blanks is refused, a device without a backend
// account is told so and keeps the note, Cancel closes, a note past 4,000
// characters is cut.
#include "features/bug_reports/presentation/report_bug_card/report_bug_card.h"

#include "core/session/session_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/app_sessions.h"
#include "support/card_window.h"
#include "support/message_capture.h"
#include "support/theme_environment.h"

#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_BugReportsPlugin)

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QString kImports = QStringLiteral("import Vantoro.BugReports");
const QString kCard = QStringLiteral(
    R"(ReportBugCard { objectName: "reportBugCard"; width: parent.width; viewModel: window.viewModel })");

struct World {
    ProviderContainer container;
    Localizer localizer;
    std::unique_ptr<ReportBugCardViewModel> card;

    explicit World(const QString &language)
    {
        localizer.setLocale(language);
        // Signed in, but the backend client is not made: every send is
        // notConnected.
        container.notifier(sessionProvider).setState(sessionOf(AppRole::technician, "ACME", "Mario Rossi"));
        card = std::make_unique<ReportBugCardViewModel>(container, localizer);
    }
};

bool dialogOpen(QQuickWindow *window)
{
    return shows(window, "bugReportNote");
}

// Types into the note, clicking into it first when the focus is elsewhere.
void typeNote(QQuickWindow *window, const QString &text)
{
    QQuickItem *note = waitUntilShown(window, "bugReportNote");
    ASSERT_TRUE(note);
    if (!note->hasActiveFocus()) {
        click(window, note);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return note->hasActiveFocus(); }, 3000));
    QTest::keySequence(window, QKeySequence::SelectAll);
    typeText(window, text);
}

TEST(ReportBugWindow, TheCardAndTheDialogInItalianAndGermanAtDesktopAndPhoneWidths)
{
    MessageCapture messages;
    for (const QString language : {"it", "de"}) {
        for (const int width : {1280, 390}) {
            const QString name = QStringLiteral("%1_%2").arg(language).arg(width);
            SCOPED_TRACE(name.toStdString());
            World world(language);
            CardWindow view(kImports, kCard, {{QStringLiteral("viewModel"), world.card.get()}},
                            QSize(width, width == 390 ? 844 : 800));
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(waitUntilShown(view.window, "bugReportOpen"));
            expectTextsWhole(view.window, "card " + name);
            saveRender(view.window, "report_bug_card_" + name);

            click(view.window, "bugReportOpen");
            typeNote(view.window, "Ho premuto Salva sul rapporto e l'app si è bloccata.");
            click(view.window, "bugReportSend");
            ASSERT_TRUE(QTest::qWaitFor([&] { return shows(view.window, "bugReportError"); }, 5000));
            expectDialogTextsWhole(view.window,
                                   item(view.window, "reportBugCard")->property("dialog").value<QObject *>(),
                                   "dialog " + name);
            saveRender(view.window, "report_bug_dialog_" + name);
        }
    }
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

TEST(ReportBugWindow, TypingAndClickingInTheDialog)
{
    MessageCapture messages;
    World world("it");
    const AppLocalizations &texts = world.localizer.catalogue();
    CardWindow view(kImports, kCard, {{QStringLiteral("viewModel"), world.card.get()}}, QSize(390, 844));
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));

    // Blanks only: the note is required, nothing is sent. The note has the
    // focus as the dialog opens.
    click(view.window, "bugReportOpen");
    QQuickItem *note = waitUntilShown(view.window, "bugReportNote");
    ASSERT_TRUE(note);
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->hasActiveFocus(); }, 3000));
    typeNote(view.window, "   ");
    click(view.window, "bugReportSend");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textOf(view.window, "bugReportError") == texts.bugReportNoteRequired(); }, 5000));
    EXPECT_TRUE(dialogOpen(view.window));

    // No backend account: told in place, the note kept, the language followed.
    typeNote(view.window, "Si blocca all'avvio");
    EXPECT_EQ(textOf(view.window, "bugReportCounter"), "19 / 4000");
    click(view.window, "bugReportSend");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textOf(view.window, "bugReportError") == texts.bugReportNotConnected(); }, 5000));
    EXPECT_EQ(textOf(view.window, "bugReportNote"), "Si blocca all'avvio");
    world.localizer.setLocale("de");
    EXPECT_EQ(textOf(view.window, "bugReportError"), world.localizer.catalogue().bugReportNotConnected());
    world.localizer.setLocale("it");

    // Cancel closes; opened again, the dialog starts empty.
    click(view.window, "bugReportCancel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(view.window); }, 5000));
    click(view.window, "bugReportOpen");
    ASSERT_TRUE(waitUntilShown(view.window, "bugReportNote"));
    EXPECT_EQ(textOf(view.window, "bugReportNote"), "");
    EXPECT_FALSE(shows(view.window, "bugReportError"));

    // At most 4,000 characters.
    world.card->dialog()->setNote(QString(4100, QLatin1Char('x')));
    EXPECT_EQ(textOf(view.window, "bugReportNote").size(), 4000);
    EXPECT_EQ(textOf(view.window, "bugReportCounter"), "4000 / 4000");
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join("\n").toStdString();
}

} // namespace
