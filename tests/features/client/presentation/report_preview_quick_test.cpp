// The report preview driven in a Qt Quick window: the archive's view button
// opens it; print and share stay disabled until the document is ready;
// printing to a file printer gives the document's three pages; share through
// the save dialog writes "report_intervento_<id>.pdf" with the bytes shown;
// back closes the page.
#include "report_preview_window.h"

#include "../../../core/pdf/pdf_tools.h"
#include "core/i18n/language_providers.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_document_printer.h"
#include "support/fake_file_picker.h"
#include "support/theme_environment.h"

#include <QFile>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

TEST(ReportPreviewQuickTest, FromTheArchiveToPrintShareAndBack)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    QTemporaryDir folder;
    QTemporaryDir out;
    FakeDocumentPrinter printer;
    FakeFilePicker picker;
    OfficeScreenWorld world;
    world.container->notifier(languageControllerProvider).setState(LanguagePreference{AppLanguage::italian});
    ReportPreviewWindow harness(world, folder);
    QObject *page = harness.openPreview(world, QSize(1000, 900));
    ASSERT_TRUE(page);
    ReportPreviewScreenViewModel *preview = ReportPreviewWindow::viewModelOf(page);
    ASSERT_TRUE(preview);
    QQuickWindow *window = harness.view->window;
    QQuickItem *print = OfficeReviewView::inPopup(page, QStringLiteral("reportPreviewPrint"));
    QQuickItem *share = OfficeReviewView::inPopup(page, QStringLiteral("reportPreviewShare"));
    ASSERT_TRUE(print && share);
    EXPECT_EQ(
        OfficeReviewView::inPopup(page, QStringLiteral("reportPreviewTitle"))->property("text").toString(),
        world.localizer.catalogue().reportPreviewTitle(harness.stored.client.name));

    // Until the document is ready: the progress indicator, no print, no share.
    EXPECT_TRUE(OfficeReviewView::inPopup(page, QStringLiteral("reportPreviewLoading"))->isVisible());
    EXPECT_FALSE(print->isEnabled());
    EXPECT_FALSE(share->isEnabled());
    click(window, print);
    click(window, share);
    EXPECT_TRUE(printer.documentNames.isEmpty());
    EXPECT_TRUE(picker.saveRequests.isEmpty());

    ASSERT_TRUE(runUntil(clock, [&] { return print->isEnabled() && share->isEnabled(); }));
    EXPECT_EQ(preview->pageCount(), 3);
    ASSERT_TRUE(waitUntilShown(window, QStringLiteral("reportPreviewPage:0")));
    const QString name = QStringLiteral("report_intervento_%1.pdf").arg(harness.stored.intervention.id);

    printer.outputFiles = {out.filePath(QStringLiteral("printed.pdf"))};
    click(window, print);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.documentNames.size() == 1 && print->isEnabled(); }));
    EXPECT_EQ(printer.documentNames.first(), name);
    QFile printed(out.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdftools::pageCount(printed.readAll()), 3);

    picker.saveAnswers = {out.path()};
    click(window, share);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.saveRequests.size() == 1 && share->isEnabled(); }));
    QFile saved(out.filePath(name));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), preview->documentBytes());

    click(window, OfficeReviewView::inPopup(page, QStringLiteral("reportPreviewBack")));
    EXPECT_TRUE(OfficeReviewView::waitHidden(page));
    harness.view.reset();
}

} // namespace
