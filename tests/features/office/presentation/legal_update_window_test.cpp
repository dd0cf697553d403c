// The legal-update gate in a real window under a virtual X server with the
// Material style: its rows (names by code, the date subtitle only for a
// version that is a date), the clauses' box that holds the accept button
// while terms are listed, a failed acceptance that keeps the gate with its
// snack bar, and renders at 1280×800 and 390×844 in Italian and German.
#include "features/office/presentation/screens/legal_update_view_model.h"

#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/language_menu_controller.h"

#include "support/fake_preferences.h"
#include "support/render_support.h"
#include "support/snack_bar_recorder.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Each test hands a list of documents to show(), which builds a view model and a QML window around
// it, then checks the view model's values against what the window's items do when clicked. The
// view model and the window share the fixture's container and localizer, so a language chosen
// there before show() decides the texts. Items are looked up by object name, and a window must be
// exposed and settled before it is clicked or measured. The plugin imports keep statically linked
// QML modules in the binary, without which the import in the loaded QML would not resolve.
Q_IMPORT_QML_PLUGIN(Vantoro_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Vantoro_OfficePlugin)

using namespace render_support;

namespace {

// Runs during static initialisation, before main starts the tests; the variable exists only to
// give the call a place to happen.
const auto *const themeEnvironment = addThemeEnvironment();

// Only %1 is filled in: for "terms" the address ends in {lang}/terms/, with the {lang} placeholder
// still in it.
LegalDocument document(const QString &code, const QString &version)
{
    return {code, version, QStringLiteral("https://legal.example/{lang}/%1/").arg(code)};
}

class LegalUpdateWindowTest : public ::testing::Test {
protected:
    LegalUpdateWindowTest()
    {
        // Fixes the device language, so the expected texts do not depend on the machine. The
        // binding member already exists when this body runs.
        container.notifier(devicePreferredLocalesProvider).setState({QStringLiteral("it-IT")});
    }

    // Can be called again within one test: each call replaces the window and the view model.
    // Returns null when the QML fails to load, so callers assert the result before using it.
    QQuickWindow *show(QList<LegalDocument> documents, QSize size)
    {
        // The old window's bindings point at the old view model, so the engine has to go before
        // the next line replaces that object.
        engine.reset();
        viewModel = std::make_unique<LegalUpdateViewModel>(container, localizer, std::move(documents));
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // These must be set before loadData: viewModel is a required property, and the root object
        // cannot be created without it.
        engine->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(viewModel.get())},
                                      {QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()}});
        engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Vantoro.Office
            ApplicationWindow {
                id: window
                required property LegalUpdateViewModel viewModel
                property int signOuts: 0
                visible: true
                LegalUpdateScreen {
                    anchors.fill: parent
                    viewModel: window.viewModel
                    onSignOut: window.signOuts += 1
                }
            }
        )");
        // A QML error leaves this list empty. EXPECT is used because ASSERT cannot return from a
        // function that has a return value.
        EXPECT_EQ(engine->rootObjects().size(), 1);
        if (engine->rootObjects().isEmpty()) {
            return nullptr;
        }
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    FakePreferences preferences;
    ProviderContainer container;
    Localizer localizer;
    LocalizerBinding binding{container, localizer};
    std::unique_ptr<LegalUpdateViewModel> viewModel;
    // Declared last and so destroyed first: the window goes before the view model, and both before
    // the container and localizer they use.
    std::unique_ptr<QQmlApplicationEngine> engine;
};

TEST_F(LegalUpdateWindowTest, TermsHoldTheAcceptUntilTheClausesAreApproved)
{
    // One version is a real date, one is no date at all, and one has the form of a date but names
    // 30 February.
    QQuickWindow *window = show({document(QStringLiteral("terms"), QStringLiteral("2026-03-01")),
                                 document(QStringLiteral("privacy"), QStringLiteral("v7")),
                                 document(QStringLiteral("cookies"), QStringLiteral("2026-02-30"))},
                                QSize(700, 1000));
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntilSettled(window));
    const AppLocalizations &texts = localizer.catalogue();
    const QVariantList rows = viewModel->documents();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toMap()[QStringLiteral("title")], texts.legalTermsName());
    // The ISO version 2026-03-01 is shown day first, as 01/03/2026.
    EXPECT_EQ(rows[0].toMap()[QStringLiteral("subtitle")],
              texts.legalUpdateVersion(QStringLiteral("01/03/2026")));
    EXPECT_EQ(rows[1].toMap()[QStringLiteral("title")], texts.legalPrivacyName());
    EXPECT_EQ(rows[1].toMap()[QStringLiteral("subtitle")], QString()); // "v7" is no date
    // A code without a name of its own falls back to the code itself as the title.
    EXPECT_EQ(rows[2].toMap()[QStringLiteral("title")], QStringLiteral("cookies"));
    EXPECT_EQ(rows[2].toMap()[QStringLiteral("subtitle")], QString()); // no such day

    QQuickItem *accept = item(window, QStringLiteral("acceptButton"));
    EXPECT_TRUE(shows(window, QStringLiteral("clausesBox")));
    EXPECT_FALSE(accept->isEnabled());
    click(window, item(window, QStringLiteral("clausesBox")));
    EXPECT_TRUE(viewModel->clausesApproved());
    EXPECT_TRUE(accept->isEnabled());

    // No backend to record it: the snack bar says so and the gate stays.
    SnackBarRecorder snackBars;
    // The recorder has to exist before this click, or a message shown at once would be missed.
    click(window, accept);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !snackBars.texts.isEmpty(); }, 3000));
    EXPECT_EQ(snackBars.texts, QStringList{texts.legalUpdateAcceptFailed()});
    // The message may come while the view model is still busy, so the button is checked only after
    // busy has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewModel->busy(); }, 3000));
    EXPECT_TRUE(accept->isEnabled());

    click(window, item(window, QStringLiteral("legalSignOut")));
    EXPECT_EQ(engine->rootObjects().first()->property("signOuts").toInt(), 1);
}

TEST_F(LegalUpdateWindowTest, APrivacyNoticeAloneAsksForNoClauses)
{
    // With no terms in the list the clauses do not apply, so accept is enabled from the start.
    QQuickWindow *window =
        show({document(QStringLiteral("privacy"), QStringLiteral("2026-01-15"))}, QSize(700, 900));
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntilSettled(window));
    EXPECT_FALSE(viewModel->showsClauses());
    EXPECT_FALSE(shows(window, QStringLiteral("clausesBox")));
    EXPECT_TRUE(item(window, QStringLiteral("acceptButton"))->isEnabled());
}

TEST_F(LegalUpdateWindowTest, ThreeDocumentsInItalianAndGermanAtTwoSizes)
{
    auto menu = std::make_unique<LanguageMenuController>(container, localizer);
    for (const QString &language : {QStringLiteral("it"), QStringLiteral("de")}) {
        // Chosen before show(), so each new view model and window starts in this language; two
        // languages at two sizes give four windows.
        menu->choose(language);
        for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
            QQuickWindow *window = show({document(QStringLiteral("terms"), QStringLiteral("2026-03-01")),
                                         document(QStringLiteral("dpa"), QStringLiteral("2026-03-01")),
                                         document(QStringLiteral("privacy"), QStringLiteral("2026-02-15"))},
                                        size);
            ASSERT_TRUE(window);
            ASSERT_TRUE(waitUntilSettled(window));
            const QString name =
                QStringLiteral("legal_update_%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
            saveRender(window, name);
            // The limit matters on the 1280 wide window, where an uncapped card could stretch; a
            // card that fits a 390 wide phone is below 520 anyway.
            EXPECT_LE(item(window, QStringLiteral("legalUpdateCard"))->width(), 520);
            const QStringList problems = textLayoutProblems(window->contentItem());
            EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n"
                                            << problems.join('\n').toStdString();
        }
    }
}

} // namespace
