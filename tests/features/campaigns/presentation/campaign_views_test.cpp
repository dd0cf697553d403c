// The decisions of the campaign views in C++ over an office device whose
// cloud is out of reach: the numbers in every language, the cards and their
// status chips, the create dialog with its KML file and three outcomes, the
// review pages' decisions, and the client's tab.
#include "campaign_views_world.h"

#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/debug_log.h"
#include "core/i18n/labels.h"
#include "core/map/kml_route_cache.h"
#include "features/campaigns/presentation/screens/client_campaigns_view_model.h"
#include "features/campaigns/presentation/screens/office_campaign_detail_view_models.h"
#include "features/campaigns/presentation/screens/office_campaigns_view_model.h"
#include "features/campaigns/presentation/widgets/campaign_view_support.h"
#include "l10n/generated/app_localizations.h"

#include "support/fake_file_picker.h"

#include <QFile>
#include <QSignalSpy>

#include <algorithm>

namespace {

const QStringList kLanguages{"it", "en", "es", "fr", "de", "pt", "ro", "pl", "nl"};
// A fixed start, so durations are exact: an end 600 seconds later gives a speed that can be worked
// out by hand.
const QDateTime kStart(QDate(2026, 5, 4), QTime(9, 0));

// Finds a card by its id, so tests need not rely on the order of the list. A missing card gives an
// empty map whose values read as empty text or 0, so a comparison fails instead of the test
// crashing.
QVariantMap cardOf(const CampaignTabViewModel *tab, qint64 id)
{
    for (const QVariant &card : tab->cards()->list()) {
        if (card.toMap().value("id").toLongLong() == id) {
            return card.toMap();
        }
    }
    return {};
}

// Opens the create dialog of the kind and gives its model.
CampaignCreateDialogModel *openDialog(OfficeCampaignsViewModel &screen, bool adulticide)
{
    // The spy has to exist before the call, because the signal may be emitted inside
    // openCreateDialog itself.
    QSignalSpy ready(&screen, &OfficeCampaignsViewModel::createDialogReady);
    screen.openCreateDialog(adulticide);
    // Lists already read open the dialog at once.
    if (ready.isEmpty() && !ready.wait(5000)) {
        // Callers assert on the pointer and end the test there.
        return nullptr;
    }
    // The model is the first argument of the first signal.
    return ready.first().first().value<CampaignCreateDialogModel *>();
}

} // namespace

TEST(CampaignViews, DistancesSpeedsAndSubtitlesInEveryLanguage)
{
    CampaignViewsWorld world;
    // 1234 m in 600 s is 1.234 km in a sixth of an hour, or 7.404 km/h: shown as "1.23 km" and
    // "7.4 km/h".
    const qint64 tracked = world.addAdulticide({.lengthMeters = 1234,
                                                .tracking = CampaignTrackingStatus::completed,
                                                .startedAt = kStart,
                                                .completedAt = kStart.addSecs(600)});
    // 5000 m in exactly one hour, so distance and speed show the same number with different
    // decimals: "5.00 km" and "5.0 km/h".
    const qint64 hour = world.addAdulticide(
        {.lengthMeters = 5000, .startedAt = kStart, .completedAt = kStart.addSecs(3600), .minute = 1});
    // Neither length nor times: the distance still reads "0.00 km", while the speed is not
    // available.
    const qint64 never = world.addAdulticide({.minute = 2});
    // Has a distance but no end, so there is no duration to divide by and the speed is not
    // available.
    const qint64 startedOnly = world.addAdulticide({.lengthMeters = 80, .startedAt = kStart, .minute = 3});
    // The models are made once, ahead of the language loop, so the loop shows that living models
    // change their texts and not just that new ones start out right.
    OfficeCampaignsViewModel screen(world.container, world.localizer);
    OfficeAdulticideDetailViewModel trackedPage(world.container, world.localizer, tracked);
    OfficeAdulticideDetailViewModel hourPage(world.container, world.localizer, hour);
    OfficeAdulticideDetailViewModel neverPage(world.container, world.localizer, never);
    OfficeAdulticideDetailViewModel startedPage(world.container, world.localizer, startedOnly);
    // The rows are read asynchronously. All five models have to be ready, since the loop below
    // reads each of them without further waiting.
    ASSERT_TRUE(world.waitUntil([&] {
        return screen.adulticideTab()->listState() == "list" && trackedPage.state() == "shown" &&
               hourPage.state() == "shown" && neverPage.state() == "shown" && startedPage.state() == "shown";
    }));

    for (const QString &language : kLanguages) {
        SCOPED_TRACE(language.toStdString());
        // The catalogue is fetched again after each change of locale, as a reference taken before
        // it belongs to the previous language.
        world.localizer.setLocale(language);
        const AppLocalizations &texts = world.localizer.catalogue();
        const QString people = QStringLiteral("Rossi Srl · Luca Verdi · ");
        // The decimal point stays a point in every language, also in German and Italian, where a
        // comma is usual in running text.
        EXPECT_EQ(cardOf(screen.adulticideTab(), tracked).value("subtitle").toString(), people + "1.23 km");
        EXPECT_EQ(cardOf(screen.adulticideTab(), never).value("subtitle").toString(), people + "0.00 km");
        // The page is held by reference, so each case reads the living model in the current
        // language.
        const struct {
            const OfficeAdulticideDetailViewModel &page;
            QString distance;
            QString speed;
        } cases[] = {
            {trackedPage, "1.23 km", "7.4 km/h"},
            {hourPage, "5.00 km", "5.0 km/h"},
            {neverPage, "0.00 km", texts.commonNotAvailable()},
            {startedPage, "0.08 km", texts.commonNotAvailable()},
        };
        for (const auto &c : cases) {
            EXPECT_EQ(c.page.distanceText(), c.distance);
            EXPECT_EQ(c.page.speedText(), c.speed);
        }
        // Unlike the numbers, the tracking status is translated, so it is compared with the
        // catalogue of the round.
        EXPECT_EQ(trackedPage.trackingStatusText(), texts.trackingCompleted());
    }
}

TEST(CampaignViews, CardsCarryTheStatusColoursAndTheMissingPeople)
{
    CampaignViewsWorld world;
    // The two nullopt values replace the client and technician that the other rows get by default.
    // Its status is left at the default, which the card shows as not submitted.
    const qint64 bare = world.addLarvicide({.clientName = std::nullopt, .technician = std::nullopt});
    const qint64 pending = world.addLarvicide({.status = ReportApprovalStatus::pendingApproval, .minute = 1});
    const qint64 approved = world.addLarvicide({.status = ReportApprovalStatus::approved, .minute = 2});
    OfficeCampaignsViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return screen.larvicideTab()->listState() == "list"; }));
    EXPECT_EQ(screen.adulticideTab()->listState(), "empty");
    const AppLocalizations &texts = world.localizer.catalogue();
    EXPECT_EQ(screen.adulticideTab()->emptyText(), texts.campaignNoneAdulticide());

    // Newest first.
    const QVariantList cards = screen.larvicideTab()->cards()->list();
    // An assertion, because the next line reads the first element.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].toMap().value("id").toLongLong(), approved);
    // A larvicide subtitle has two parts, client and technician, and no distance as on the
    // adulticide cards. For the bare campaign each missing part is replaced by its own text, so
    // the separator remains.
    const struct {
        qint64 id;
        QString subtitle;
        QString label;
        QColor color;
    } cases[] = {
        {bare, texts.commonNoClient() + " · " + texts.commonUnassigned(), texts.approvalNotSubmitted(),
         QColor(0x10, 0x23, 0x47)},
        {pending, "Rossi Srl · Luca Verdi", texts.approvalPending(), QColor(0xFF, 0x6B, 0x35)},
        {approved, "Rossi Srl · Luca Verdi", texts.approvalApproved(), QColor(0x2F, 0xBF, 0x71)},
    };
    for (const auto &c : cases) {
        // Looked up by id, so these checks hold apart from the order tested above.
        const QVariantMap card = cardOf(screen.larvicideTab(), c.id);
        EXPECT_EQ(card.value("subtitle").toString(), c.subtitle);
        EXPECT_EQ(card.value("statusLabel").toString(), c.label);
        EXPECT_EQ(card.value("statusColor").value<QColor>(), c.color);
    }
}

TEST(CampaignViews, TreatedAndNotTreatedCounts)
{
    CampaignViewsWorld world;
    const qint64 withPoints = world.addLarvicide({.clientId = 7, .status = ReportApprovalStatus::pendingApproval});
    // Three treated points and one that is not, with the odd one second, so a mix-up of counts or
    // order would show.
    world.addPoints(withPoints, {true, false, true, true});
    // A campaign without points must count 0 and 0 and still reach the shown state.
    const qint64 empty = world.addLarvicide({.name = "Vuota", .clientId = 7, .minute = 1});
    OfficeLarvicideDetailViewModel page(world.container, world.localizer, withPoints);
    OfficeLarvicideDetailViewModel emptyPage(world.container, world.localizer, empty);
    // The client's card works from the same campaign as the office page, so its text must carry
    // the same numbers, 3 and 1.
    ClientLarvicideCardViewModel card(world.container, world.localizer, withPoints);
    ClientLarvicideCardViewModel emptyCard(world.container, world.localizer, empty);
    ASSERT_TRUE(world.waitUntil([&] {
        return page.state() == "shown" && emptyPage.state() == "shown" && card.state() == "shown" &&
               emptyCard.state() == "shown";
    }));
    const AppLocalizations &texts = world.localizer.catalogue();
    EXPECT_EQ(page.treatedCount(), 3);
    EXPECT_EQ(page.notTreatedCount(), 1);
    EXPECT_EQ(card.countsText(), texts.clientCampaignsTreatedCount(3, 1));
    EXPECT_EQ(emptyPage.treatedCount(), 0);
    EXPECT_EQ(emptyPage.notTreatedCount(), 0);
    EXPECT_EQ(emptyCard.countsText(), texts.clientCampaignsTreatedCount(0, 0));
    // The markers in recording order, with their treated flags.
    const QVariantList markers = page.markers();
    // Guards the indexed reads below.
    ASSERT_EQ(markers.size(), 4);
    EXPECT_FALSE(markers[1].toMap().value("treated").toBool());
    // Each point lies 0.0001 degrees north of the one before, so the fourth marker, index 3,
    // stands at 45.4645. This confirms the recording order by position as well as by flag.
    EXPECT_DOUBLE_EQ(markers[3].toMap().value("latitude").toDouble(), 45.4642 + 3 * 0.0001);
}

TEST(CampaignViews, CreateDialogOutcomes)
{
    CampaignViewsWorld world;
    // Stored before the dialog opens, because the entries checked below include this client.
    const qint64 client = world.addClient("Comune di Lodi");
    OfficeCampaignsViewModel screen(world.container, world.localizer);
    const AppLocalizations &texts = world.localizer.catalogue();

    // A blank name does nothing.
    CampaignCreateDialogModel *dialog = openDialog(screen, false);
    ASSERT_TRUE(dialog);
    // Entry 0 stands for no client, so stored clients start at index 1. The later chooseClient(1)
    // depends on this.
    EXPECT_EQ(dialog->clientEntries(), QStringList({texts.commonNone(), "Comune di Lodi"}));
    EXPECT_EQ(dialog->technicianEntries().first(), texts.commonUnassigned());
    QSignalSpy closed(dialog, &CampaignCreateDialogModel::closeRequested);
    dialog->setName("   ");
    dialog->create();
    // Nothing is expected to happen, so there is no signal to wait for. The pause gives a wrongly
    // started save time to show itself.
    QTest::qWait(100);
    EXPECT_FALSE(dialog->saving());
    EXPECT_TRUE(closed.isEmpty());

    // Unreachable cloud: saved here, the dialog closes, the orange snack bar.
    dialog->setName("  Tombini  ");
    // Index 1 is "Comune di Lodi", as entry 0 means none.
    dialog->chooseClient(1);
    dialog->create();
    // Checked straight after the call: create() returns while the save is still running, and the
    // flag must already be up.
    EXPECT_TRUE(dialog->saving());
    // The generous limit leaves room for the attempt to reach the cloud to fail before the dialog
    // closes.
    ASSERT_TRUE(closed.wait(10000));
    ASSERT_EQ(world.coloredSnackBars.size(), 1);
    EXPECT_EQ(world.coloredSnackBars[0].text, texts.campaignSavedNotSynced());
    EXPECT_EQ(world.coloredSnackBars[0].color, QColor(0xFF, 0x6B, 0x35));
    // The list follows the database by itself; the screen is not told to reload. The title then
    // shows the name without the spaces typed around it.
    ASSERT_TRUE(world.waitUntil([&] { return screen.larvicideTab()->cards()->count() == 1; }));
    const QVariantMap card = screen.larvicideTab()->cards()->list().first().toMap();
    EXPECT_EQ(card.value("title").toString(), "Tombini");
    EXPECT_EQ(card.value("subtitle").toString(), "Comune di Lodi · " + texts.commonUnassigned());
    // This dialog is finished with before the next one is opened on the same screen.
    dialog->dispose();

    // A read-only company: the dialog stays open with the reason.
    dialog = openDialog(screen, true);
    ASSERT_TRUE(dialog);
    QSignalSpy closedAgain(dialog, &CampaignCreateDialogModel::closeRequested);
    dialog->setName("Zanzare");
    // The guard is a static switch that affects every write. It is set only after the dialog is
    // open, so it is the save that is refused, and it is lifted again before the remaining checks.
    TenantWriteGuard::setReadOnly(true);
    dialog->create();
    // Here the end of saving is the thing to wait for, as a refused save sends no close request.
    ASSERT_TRUE(world.waitUntil([&] { return !dialog->saving(); }));
    TenantWriteGuard::setReadOnly(false);
    EXPECT_EQ(dialog->errorText(), texts.commonSaveFailed(texts.tenantReadOnlyError()));
    EXPECT_TRUE(closedAgain.isEmpty());
    // The typed name survives the refusal, so the user can try again, and no row was left behind
    // in the database.
    EXPECT_EQ(dialog->name(), "Zanzare");
    EXPECT_TRUE(world.adulticides().isEmpty());
    // The error follows the language (the Italian catalogue goes).
    world.localizer.setLocale("de");
    // From here on only the German catalogue is used. The error is built anew from its cause, both
    // the outer sentence and the reason inside it, rather than kept as finished text.
    const AppLocalizations &german = world.localizer.catalogue();
    EXPECT_EQ(dialog->errorText(), german.commonSaveFailed(german.tenantReadOnlyError()));
    Q_UNUSED(client);
}

TEST(CampaignViews, KmlChoiceDecodingCancelAndSizeLimit)
{
    CampaignViewsWorld world;
    FakeFilePicker picker;
    OfficeCampaignsViewModel screen(world.container, world.localizer);
    const AppLocalizations &texts = world.localizer.catalogue();
    CampaignCreateDialogModel *dialog = openDialog(screen, true);
    ASSERT_TRUE(dialog);
    // Before a choice the button carries the invitation to upload; afterwards it carries the
    // file's name.
    EXPECT_EQ(dialog->kmlButtonText(), texts.campaignUploadKml());

    // Bytes that are not UTF-8 arrive as replacement characters.
    const QByteArray bytes = CampaignViewsWorld::routeKml().toUtf8().replace("<kml>", "<kml><name>A\xff\xfe" "B</name>");
    // The picker gives its answers in order: the first choice gets the file, the second is
    // cancelled.
    picker.answers = {PickedFile{"/tmp/percorsi/argine.kml", bytes}, FakeFilePicker::Cancel{}};
    dialog->chooseKml();
    // Only the file name is shown, without the directories in front of it.
    ASSERT_TRUE(world.waitUntil([&] { return dialog->kmlButtonText() == "argine.kml"; }));
    ASSERT_EQ(picker.requests.size(), 1);
    EXPECT_EQ(picker.requests[0].extensions, QStringList({"kml", "xml"}));
    // The bytes FF and FE can never occur in UTF-8. Each becomes one replacement character, so two
    // stand between A and B and the rest of the text is kept.
    EXPECT_TRUE(dialog->kmlText()->contains(QStringLiteral("A\uFFFD\uFFFDB")));

    // A cancelled second choice keeps the first.
    dialog->chooseKml();
    // A cancelled choice changes nothing that could be waited for. The test waits until the picker
    // has been asked, then briefly for any wrong effect to appear.
    ASSERT_TRUE(world.waitUntil([&] { return picker.requests.size() == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(dialog->kmlButtonText(), "argine.kml");

    // A file above 10 MiB is refused and the first choice stays.
    QTemporaryDir dir;
    QFile large(dir.filePath("enorme.kml"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Sets the length without writing content, one byte above the limit, which is the smallest
    // size that must be refused.
    ASSERT_TRUE(large.resize(CampaignCreateDialogModel::maxKmlBytes + 1));
    large.close();
    // The answer is a path and not ready bytes, so the dialog meets a real file with a real size.
    picker.answers = {large.fileName()};
    dialog->chooseKml();
    // The refusal shows only as an error text, as the button keeps the earlier name.
    ASSERT_TRUE(world.waitUntil([&] { return !dialog->errorText().isEmpty(); }));
    EXPECT_EQ(dialog->errorText(), texts.campaignKmlTooLarge());
    EXPECT_EQ(dialog->kmlButtonText(), "argine.kml");

    // Files the strict XML reading lost are taken; a file without a route
    // is refused with campaignKmlNoRoute and the first choice stays.
    const struct {
        const char *name;
        const char *kml;
        bool taken;
    } files[] = {
        {"a.kml", "\n<?xml version=\"1.0\"?><kml><coordinates>9.1,45.2 9.2,45.3</coordinates></kml>", true},
        {"b.kml", "<kml><name>Argine & canale</name><coordinates>9.1,45.2</coordinates></kml>", true},
        {"c.kml", "<kml><name>Via&nbsp;Roma</name><coordinates>9.1,45.2</coordinates></kml>", true},
        {"d.kml", "<!DOCTYPE kml><kml><coordinates>9.1,45.2</coordinates></kml>", true},
        {"vuoto.kml", "<?xml version=\"1.0\"?><kml><Document><name>Percorso</name></Document></kml>", false},
        {"testo.kml", "nessun percorso qui", false},
    };
    for (const auto &file : files) {
        picker.answers = {PickedFile{QStringLiteral("/tmp/percorsi/") + file.name, QByteArray(file.kml)}};
        dialog->chooseKml();
        const QString expected = file.taken ? QString::fromLatin1(file.name) : QStringLiteral("argine.kml");
        // The two outcomes show in different places: a taken file changes the button, a refused
        // one sets the error.
        ASSERT_TRUE(world.waitUntil([&] {
            return file.taken ? dialog->kmlButtonText() == expected : !dialog->errorText().isEmpty();
        })) << file.name;
        // A taken file also clears an older error: the first case follows the file that was too
        // large and must leave the text empty.
        EXPECT_EQ(dialog->errorText(), file.taken ? QString() : texts.campaignKmlNoRoute()) << file.name;
        EXPECT_EQ(dialog->kmlButtonText(), expected) << file.name;
        if (file.taken) {
            // Back to the first choice for the next case.
            picker.answers = {PickedFile{"/tmp/percorsi/argine.kml", bytes}};
            // Without this step a refused file could not be told from the previous case, because
            // the expected name after a refusal is always "argine.kml".
            dialog->chooseKml();
            ASSERT_TRUE(world.waitUntil([&] { return dialog->kmlButtonText() == "argine.kml"; }));
        }
    }

    // The stored route is the decoded text.
    QSignalSpy closed(dialog, &CampaignCreateDialogModel::closeRequested);
    // The last accepted choice is argine.kml, as both refused files left it in place, so that is
    // the route to be stored.
    dialog->setName("Argine");
    dialog->create();
    ASSERT_TRUE(closed.wait(10000));
    const QList<AdulticideCampaign> stored = world.adulticides();
    ASSERT_EQ(stored.size(), 1);
    // Compared with the whole decoded text, so nothing may be trimmed or rewritten between the
    // choice and the row.
    EXPECT_EQ(stored[0].kmlTrackBase, QString::fromUtf8(bytes));
    EXPECT_TRUE(stored[0].kmlTrackBase->contains(QStringLiteral("\uFFFD")));
}

TEST(CampaignViews, ReviewDecisions)
{
    CampaignViewsWorld world;
    world.localizer.setLocale("de");
    const AppLocalizations &texts = world.localizer.catalogue();
    const qint64 route = world.addAdulticide({.status = ReportApprovalStatus::pendingApproval,
                                              .kml = CampaignViewsWorld::routeKml(),
                                              .pathJson = CampaignViewsWorld::twoFixPath()});
    const qint64 points = world.addLarvicide({.status = ReportApprovalStatus::pendingApproval});
    // The cache is one object for the whole process. Clearing it forces a fresh parse here, and
    // the counter is compared with its value at this point because earlier tests may have raised
    // it.
    KmlRouteCache::instance().clear();
    const int parsesBefore = KmlRouteCache::instance().parseCount();
    OfficeAdulticideDetailViewModel routePage(world.container, world.localizer, route);
    // The route arrives later through the event loop, so a spy made right after the page still
    // sees its first signal.
    QSignalSpy routeChanges(&routePage, &OfficeAdulticideDetailViewModel::kmlPointsChanged);
    OfficeLarvicideDetailViewModel pointsPage(world.container, world.localizer, points);
    // The row is shown before its route is decoded, so the three KML points are awaited as well as
    // the two states.
    ASSERT_TRUE(world.waitUntil([&] {
        return routePage.state() == "shown" && pointsPage.state() == "shown" && routePage.kmlPoints().size() == 3;
    }));
    EXPECT_TRUE(routePage.pending());
    EXPECT_FALSE(routePage.hasNote());
    EXPECT_EQ(routeChanges.size(), 1);
    EXPECT_EQ(routePage.technicianPath().size(), 2);
    EXPECT_EQ(routePage.titleText(), texts.campaignAdulticideTitle());

    // A blank request stores the default note of the kind, in German.
    routePage.requestChanges("  \n ");
    // An empty text counts as blank just like the spaces and line break above. Each page falls
    // back to the default of its own kind, one for the route and one for the points.
    pointsPage.requestChanges("");
    ASSERT_TRUE(world.waitUntil([&] { return routePage.hasNote() && pointsPage.hasNote(); }));
    EXPECT_EQ(world.adulticide(route)->rejectionNote, texts.campaignDefaultNoteRoute());
    EXPECT_EQ(world.larvicide(points)->rejectionNote, texts.campaignDefaultNotePoints());
    // The row keeps the bare note; the page wraps it in a translated sentence.
    EXPECT_EQ(routePage.noteText(), texts.commonChangesRequested(texts.campaignDefaultNoteRoute()));
    // Asking for changes adds a note but leaves the campaign pending, so it can still be approved
    // or sent back again.
    EXPECT_TRUE(routePage.pending());

    // A typed note is trimmed; the last one wins.
    routePage.requestChanges("  Manca il tratto nord ");
    // The stored note is awaited and not hasNote(), which is already true from the first request.
    ASSERT_TRUE(world.waitUntil([&] { return world.adulticide(route)->rejectionNote == "Manca il tratto nord"; }));

    // Approve clears the note and the buttons.
    routePage.approve();
    // Leaving the pending state is the sign that the approval has come back from the database to
    // the page.
    ASSERT_TRUE(world.waitUntil([&] { return !routePage.pending(); }));
    EXPECT_FALSE(routePage.hasNote());
    EXPECT_EQ(routePage.statusLabel(), texts.approvalApproved());
    EXPECT_EQ(world.adulticide(route)->approvalStatus, ReportApprovalStatus::approved);
    // The route was parsed once: the row's changes did not hand it to the
    // map again, and a second page of the same route finds it decoded.
    OfficeAdulticideDetailViewModel again(world.container, world.localizer, route);
    // The second page needs its own three points, and the first must have settled, before the
    // counters below are final.
    ASSERT_TRUE(world.waitUntil([&] { return again.kmlPoints().size() == 3 && routePage.routeSettled(); }));
    // Still the one signal from the start: two notes and an approval changed the row three times
    // but not its route.
    EXPECT_EQ(routeChanges.size(), 1);
    // One parse in all for two pages of the same route. Any repeated decoding would raise the
    // counter further.
    EXPECT_EQ(KmlRouteCache::instance().parseCount(), parsesBefore + 1);

    // Deleted while open.
    world.deleteAdulticide(route);
    // The page watches its row, so the deletion changes its state without any call on the page.
    ASSERT_TRUE(world.waitUntil([&] { return routePage.state() == "notFound"; }));
}

TEST(CampaignViews, AnUndecodablePathLeavesTheMapWithoutIt)
{
    CampaignViewsWorld world;
    // The path is valid JSON, but the latitude is a word and not a number, so reading it fails at
    // the value. The KML route of the same campaign is good and must not suffer from it.
    const qint64 id = world.addAdulticide({.clientId = 7,
                                           .status = ReportApprovalStatus::approved,
                                           .kml = CampaignViewsWorld::routeKml(),
                                           .pathJson = QStringLiteral("[{\"lat\":\"nord\"}]")});
    OfficeAdulticideDetailViewModel page(world.container, world.localizer, id);
    ClientCampaignsViewModel tab(world.container, world.localizer, 7);
    // Both the page and the client's card are awaited with their routes decoded, so an empty path
    // below is a final result and not one still on its way.
    ASSERT_TRUE(world.waitUntil([&] {
        return page.state() == "shown" && tab.adulticideState() == "list" && page.kmlPoints().size() == 3 &&
               tab.adulticideCards()->list().first().toMap().value("kmlPoints").value<MapRoute>().size() == 3;
    }));
    // The unreadable path becomes an empty one, while the page stays in its shown state.
    EXPECT_TRUE(page.technicianPath().isEmpty());
    EXPECT_EQ(page.kmlPoints().size(), 3);
    const QVariantMap card = tab.adulticideCards()->list().first().toMap();
    EXPECT_TRUE(card.value("technicianPath").toList().isEmpty());
    EXPECT_EQ(card.value("kmlPoints").value<MapRoute>().size(), 3);
    // The failure must be dealt with where the path is read and not escape to the container's
    // error handler.
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
    // The text ends at the colon because the reason that follows is not checked. The id keeps a
    // line about another campaign from matching.
    const QString logged = QStringLiteral("[Campagne] percorso registrato della campagna %1 non leggibile: ").arg(id);
    EXPECT_TRUE(std::ranges::any_of(DebugLog::instance().lines(),
                                    [&](const QString &line) { return line.contains(logged); }))
        << "the diagnostic line names the campaign, in Italian";
}

TEST(CampaignViews, ClientTabShowsApprovedAdulticideAndEveryLarvicide)
{
    CampaignViewsWorld world;
    const AppLocalizations &texts = world.localizer.catalogue();
    // Client 99 has no campaigns, so both of its lists must stay empty although client 7 has some.
    ClientCampaignsViewModel emptyTab(world.container, world.localizer, 99);
    const qint64 pending = world.addAdulticide({.clientId = 7, .status = ReportApprovalStatus::pendingApproval});
    // One larvicide campaign with the default status and one approved: both must be listed, while
    // the pending adulticide campaign is held back.
    world.addLarvicide({.clientId = 7});
    world.addLarvicide({.clientId = 7, .status = ReportApprovalStatus::approved, .minute = 1});
    ClientCampaignsViewModel tab(world.container, world.localizer, 7);
    ASSERT_TRUE(world.waitUntil([&] {
        return tab.adulticideState() == "empty" && tab.larvicideState() == "list" &&
               emptyTab.larvicideState() == "empty" && emptyTab.adulticideState() == "empty";
    }));
    EXPECT_EQ(tab.larvicideCards()->count(), 2);

    // Once approved the card shows, with distance and speed.
    const AdulticideCampaignsTable t;
    // Only the four named columns are written; the client and the other values of the row stay.
    // 2500 m in 1800 s is 2.5 km in half an hour, which gives 5.0 km/h.
    awaitTask(world.database()->update(
        AdulticideCampaignsCompanion{.lengthMeters = 2500.0,
                                     .approvalStatus = ReportApprovalStatus::approved,
                                     .startedAt = std::optional(kStart),
                                     .completedAt = std::optional(kStart.addSecs(1800))},
        t.id.equals(pending)));
    // The tab is not told of the update; it follows the database and moves from empty to list.
    ASSERT_TRUE(world.waitUntil([&] { return tab.adulticideState() == "list"; }));
    const QVariantMap card = tab.adulticideCards()->list().first().toMap();
    EXPECT_EQ(card.value("distanceText").toString(), texts.clientCampaignsDistance("2.50"));
    EXPECT_EQ(card.value("speedText").toString(), texts.clientCampaignsSpeed("5.0 km/h"));
}

// A change of one campaign reaches its lists as a change of that row: the
// other rows (and so their cards on screen) stay as they are.
TEST(CampaignViews, AChangedCampaignChangesItsRowInPlace)
{
    CampaignViewsWorld world;
    // Two approved campaigns surround a pending one, so the office lists three rows and the client
    // two, and the row that changes has neighbours on both sides.
    world.addAdulticide({.clientId = 7, .status = ReportApprovalStatus::approved});
    const qint64 changed = world.addAdulticide({.clientId = 7,
                                                .status = ReportApprovalStatus::pendingApproval,
                                                .kml = CampaignViewsWorld::routeKml(),
                                                .minute = 1});
    world.addAdulticide({.clientId = 7, .status = ReportApprovalStatus::approved, .minute = 2});
    OfficeCampaignsViewModel screen(world.container, world.localizer);
    ClientCampaignsViewModel tab(world.container, world.localizer, 7);
    OfficeAdulticideDetailViewModel page(world.container, world.localizer, changed);
    // The route must have settled too, so that no late decoding is counted by the spies as a
    // change caused by the approval.
    ASSERT_TRUE(world.waitUntil([&] {
        return screen.adulticideTab()->cards()->count() == 3 && tab.adulticideCards()->count() == 2 &&
               page.state() == "shown" && page.routeSettled();
    }));

    // Records the four ways in which a list model can report a change. A reset or a remove with
    // insert would make the view rebuild cards that did not change.
    struct Spies {
        QSignalSpy removed, inserted, reset, changedRows;
        explicit Spies(KeyedListModel *model)
            : removed(model, &QAbstractItemModel::rowsRemoved),
              inserted(model, &QAbstractItemModel::rowsInserted),
              reset(model, &QAbstractItemModel::modelReset),
              changedRows(model, &QAbstractItemModel::dataChanged)
        {
        }
    };
    Spies office(screen.adulticideTab()->cards());
    Spies client(tab.adulticideCards());
    // The position is taken before the approval and compared with the signals afterwards. indexOf
    // gives -1 if the card is missing, which the next line catches.
    const qsizetype row =
        screen.adulticideTab()->cards()->list().indexOf(cardOf(screen.adulticideTab(), changed));
    ASSERT_GE(row, 0);

    // The office approves: its card changes in place, and the campaign joins
    // the client's list as one inserted row, with its decoded route.
    page.approve();
    // The new row and its route arrive in two steps: first the count rises to 3, then the card
    // receives its decoded points.
    ASSERT_TRUE(world.waitUntil([&] { return tab.adulticideCards()->count() == 3; }));
    ASSERT_TRUE(world.waitUntil([&] {
        for (const QVariantMap &card : tab.adulticideCards()->rows()) {
            if (card.value("id").toLongLong() == changed) {
                return card.value("kmlPoints").value<MapRoute>().size() == 3;
            }
        }
        return false;
    }));
    EXPECT_EQ(cardOf(screen.adulticideTab(), changed).value("statusLabel").toString(),
              approvalStatusLabel(world.localizer.catalogue(), ReportApprovalStatus::approved));
    // No structural change at all in the office's list, where the campaign was already present.
    EXPECT_EQ(office.removed.size() + office.inserted.size() + office.reset.size(), 0);
    ASSERT_FALSE(office.changedRows.isEmpty());
    // The arguments of dataChanged are the first and last changed index. Both must be the approved
    // row; a range over the whole list would redraw the neighbours.
    for (const QList<QVariant> &signal : office.changedRows) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), row);
        EXPECT_EQ(signal.at(1).toModelIndex().row(), row);
    }
    EXPECT_EQ(client.removed.size() + client.reset.size(), 0);
    // The list grows from two rows to three through a single insert, and the route that follows
    // must not come as another one.
    EXPECT_EQ(client.inserted.size(), 1);
}
