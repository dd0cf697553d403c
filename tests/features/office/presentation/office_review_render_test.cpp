// Renders the office's review sections in a real window under a virtual X
// server with the Material style, at a desktop and a phone size, in German
// and Italian (pictures in <build>/renders/ for a person to look at):
// approvals with a card carrying a change request and one without technician
// or completion time, and the empty list; the archive with the groups of
// clients named b, A and c, the without-client group last and one group open
// under a period; the attendance review of a month with a premium and a badge
// to reimburse, and its detail dialog. In all nine languages every text must
// show whole and apart on a phone.
#include "office_review_window.h"

#include "support/fake_clock.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

class OfficeReviewRenderTest : public ::testing::Test {
protected:
    void show(OfficeScreenWorld &world, QSize size, const QString &section)
    {
        view.reset();
        view.emplace(world, size, section);
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    void TearDown() override { view.reset(); }

    QQuickWindow *window() const { return view->window; }
    bool waitFor(const QString &name)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *found = findItem(window(), name);
                return found && found->isVisible();
            },
            10000);
    }
    // Checks the texts of the page, or of the popup given.
    void expectTextsWhole(const QString &what, QObject *popup = nullptr)
    {
        ASSERT_TRUE(waitUntilSettled(window()));
        QQuickItem *root = window()->contentItem();
        if (popup) {
            root = popup->property("contentItem").value<QQuickItem *>()->parentItem();
        }
        const QStringList problems = textLayoutProblems(root);
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    // The three sections filled, each checked and (with render) pictured.
    void sections(const OfficeReviewRows &rows, const QString &prefix, bool render)
    {
        const auto shot = [&](const QString &name, QObject *popup = nullptr) {
            if (render) {
                saveRender(window(), prefix + name);
            }
            expectTextsWhole(prefix + name, popup);
        };
        window()->setProperty("section", QStringLiteral("approvals"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QVariantList cards = view->approvals->cards()->list();
                return cards.size() == 2 &&
                       !cards[0].toMap().value(QStringLiteral("activitiesText")).toString().isEmpty();
            },
            10000));
        shot(QStringLiteral("approvals"));
        // "Änderungen anfordern" keeps one line in its button where the card has room.
        QQuickItem *requestText = findItem(
            findItem(item(window(), QStringLiteral("approvalCard:") + QString::number(rows.withRequest)),
                     QStringLiteral("approvalRequestChanges")),
            QStringLiteral("decisionText"));
        ASSERT_TRUE(requestText);
        EXPECT_EQ(requestText->property("lineCount").toInt(), 1);
        click(window(),
              findItem(item(window(), QStringLiteral("approvalCard:") + QString::number(rows.withRequest)),
                       QStringLiteral("approvalPreview")));
        QObject *preview = view->openPopup(QStringLiteral("reportPreviewDialog"));
        ASSERT_TRUE(preview);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QQuickItem *popupRoot = preview->property("contentItem").value<QQuickItem *>()->parentItem();
                QQuickItem *image = findItem(popupRoot, QStringLiteral("previewSignatureImage"));
                return image && image->property("status").toInt() == 1 &&
                       findItem(popupRoot, QStringLiteral("previewStation")) &&
                       findItem(popupRoot, QStringLiteral("previewDischarge"));
            },
            10000));
        shot(QStringLiteral("preview"), preview);
        // A station's label ("Postazione 1") stays on one line beside its chip.
        QQuickItem *stationLabel =
            findItem(preview->property("contentItem").value<QQuickItem *>()->parentItem(),
                     QStringLiteral("previewStationLabel"));
        ASSERT_TRUE(stationLabel);
        EXPECT_EQ(stationLabel->property("lineCount").toInt(), 1)
            << stationLabel->property("text").toString().toStdString();
        // Scrolled to its end: the discharges and the signatures (pictured
        // only: the rows scrolled under the header are cut off by design).
        QQuickItem *scroller = preview->property("contentItem").value<QQuickItem *>();
        scroller->setProperty(
            "contentY", std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height()));
        ASSERT_TRUE(waitUntilSettled(window()));
        if (render) {
            saveRender(window(), prefix + QStringLiteral("preview-end"));
        }
        QMetaObject::invokeMethod(preview, "close");
        EXPECT_TRUE(OfficeReviewView::waitHidden(preview));

        window()->setProperty("section", QStringLiteral("reports"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->reports->groups()->list().size() == 4; }, 10000));
        const QString groupA = QString::number(rows.clientA);
        view->reports->toggleExpanded(groupA);
        view->reports->toggleExpanded(InterventionReportsViewModel::kWithoutClientKey);
        view->reports->setPeriod(groupA, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-10"));
        shot(QStringLiteral("reports"));

        window()->setProperty("section", QStringLiteral("attendance"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->attendance->cards()->list().size() == 2; }, 10000));
        shot(QStringLiteral("attendance"));
        click(window(), item(window(), QStringLiteral("summaryCard:") + QString::number(rows.mario)));
        QObject *detail = view->openPopup(QStringLiteral("technicianDetail"));
        ASSERT_TRUE(detail);
        shot(QStringLiteral("attendance-detail"), detail);
        QMetaObject::invokeMethod(detail, "close");
        EXPECT_TRUE(OfficeReviewView::waitHidden(detail));
    }

    std::optional<OfficeReviewView> view;
};

TEST_F(OfficeReviewRenderTest, SectionsInGermanAndItalian)
{
    const FakeClock clock(OfficeReviewRows::at(3, 15, 10));
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            OfficeScreenWorld world(language);
            const QString prefix = QStringLiteral("office-review-") + language + QLatin1Char('-') +
                                   sizeName(size) + QLatin1Char('-');
            show(world, size, QStringLiteral("approvals"));
            ASSERT_TRUE(waitFor(QStringLiteral("approvalsEmpty")));
            saveRender(window(), prefix + QStringLiteral("approvals-empty"));
            expectTextsWhole(prefix + QStringLiteral("approvals-empty"));

            OfficeReviewRows rows;
            rows.addApprovals(world);
            rows.addArchive(world);
            rows.addAttendance(world);
            sections(rows, prefix, true);
            view.reset();
        }
    }
}

TEST_F(OfficeReviewRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    const FakeClock clock(OfficeReviewRows::at(3, 15, 10));
    OfficeScreenWorld world;
    OfficeReviewRows rows;
    rows.addApprovals(world);
    rows.addArchive(world);
    rows.addAttendance(world);
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                    QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("nl"),
                                    QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        world.localizer.setLocale(language);
        show(world, QSize(360, 800), QStringLiteral("approvals"));
        sections(rows, language + QStringLiteral(": "), false);
    }
    view.reset();
}

} // namespace
