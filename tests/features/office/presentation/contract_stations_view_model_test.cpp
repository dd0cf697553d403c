// The contract stations dialog's view model over the program's providers and
// a local database: the articles offered and their completion, the checks
// of a series and what each series writes, stations of both activities side
// by side, the rows' subtitles and QR state, the QR reset after its
// confirmation and the deletion.
#include "features/office/presentation/widgets/contract_stations_view_model.h"

#include "office_dialogs_world.h"

#include "support/snack_bar_recorder.h"

#include <QSignalSpy>
#include <QVariantMap>

namespace {

// The tests act as the dialog would: they choose an article, set prefix and numbers as text,
// generate, and then compare the stations in the database and the rows of the view model. The
// fixture supplies a catalogue with eligible and ineligible articles, and a helper that hands out
// a view model only after waiting for its articles and stations to load. Writes finish
// asynchronously, so the tests poll for a station count or a row state before they check it.
// Messages to the user are caught by a SnackBarRecorder, and failures nobody handled are read from
// the world's uncaughtErrors. A last table checks the number parser on its own.
QStringList codesOf(const QList<ClientContractStation> &stations)
{
    QStringList codes;
    for (const ClientContractStation &station : stations) {
        codes.append(station.stationCode);
    }
    return codes;
}

// Both ends are included and numbers are padded to two digits: 1 gives T01 and 15 gives T15, while
// longer numbers keep their full length.
QStringList expectedCodes(const QString &prefix, int first, int last)
{
    QStringList codes;
    for (int n = first; n <= last; ++n) {
        codes.append(prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    return codes;
}

class ContractStationsViewModelTest : public ::testing::Test {
protected:
    // Rodent control and monitoring make an article eligible for stations. LAR, for another
    // activity, and GEN, without any, are there to be left out.
    void SetUp() override
    {
        world.addArticle(QStringLiteral("RAT-01"), QStringLiteral("Esca ratticida"),
                         TechnicianActivityType::derattizzazione);
        world.addArticle(QStringLiteral("MON-07"), QStringLiteral("Trappola monitoraggio"),
                         TechnicianActivityType::monitoraggio);
        world.addArticle(QStringLiteral("LAR"), QStringLiteral("Larvicida"),
                         TechnicianActivityType::antilarvale);
        world.addArticle(QStringLiteral("GEN"), QStringLiteral("Guanti"), std::nullopt);
    }

    // Waits for both lists, since checks on the options or rows would otherwise run against data
    // that has not arrived. EXPECT is used because GoogleTest's ASSERT macros cannot stand in a
    // function that returns a value.
    std::unique_ptr<ContractStationsViewModel> dialogFor(const Client &client)
    {
        auto viewModel =
            std::make_unique<ContractStationsViewModel>(*world.container, world.localizer, client);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return viewModel->articles()->hasValue() && viewModel->stations()->hasValue(); }, 5000));
        return viewModel;
    }
    // Generates and waits until the client has `count` stations; returns the snack bars asked for.
    QStringList generate(ContractStationsViewModel &viewModel, qsizetype count)
    {
        // Set up before the button is pressed, so that a message shown during the call itself is
        // caught too.
        SnackBarRecorder snackBars;
        viewModel._generate();
        // The count is the client's total, not the number added. When the total is already
        // reached, as with 0 for a refused series, the wait ends at once. The long limit leaves
        // room for a series of 1,000.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return world.stations(viewModel.client().id).size() == count; }, 60000))
            << world.stations(viewModel.client().id).size();
        return snackBars.texts;
    }
    QString label(const char *code)
    {
        return world.localizer.catalogue().stationDefaultLabel(QString::fromLatin1(code));
    }
    // Looks a row up by its label. Without a match the map is empty, and its values read as false
    // or as empty text.
    QVariantMap row(ContractStationsViewModel &viewModel, const QString &label)
    {
        for (const QVariant &row : viewModel.stationRows()) {
            if (row.toMap().value("label").toString() == label) {
                return row.toMap();
            }
        }
        return {};
    }

    OfficeDialogsWorld world;
};

TEST_F(ContractStationsViewModelTest, EligibleArticlesAndTheirCompletion)
{
    // The small first letter serves two checks: the sorting below and the search that ignores
    // case.
    world.addArticle(QStringLiteral("ZZ"), QStringLiteral("esca morbida"),
                     TechnicianActivityType::derattizzazione);
    auto viewModel = dialogFor(world.addClient(QStringLiteral("Bar Centrale")));
    const auto names = [](const QVariantList &options) {
        QStringList list;
        for (const QVariant &option : options) {
            list.append(option.toMap().value("name").toString());
        }
        return list;
    };
    // Code-unit order: capitals before small letters.
    EXPECT_EQ(names(viewModel->articleOptions()),
              (QStringList{"Esca ratticida", "Trappola monitoraggio", "esca morbida"}));
    EXPECT_TRUE(viewModel->hasEligibleArticles());
    // The query is trimmed and compared without regard to case, and it matches both bait articles
    // by name.
    viewModel->setArticleQuery(QStringLiteral("  ESCA "));
    EXPECT_EQ(names(viewModel->articleOptions()), (QStringList{"Esca ratticida", "esca morbida"}));
    // The code is searched as well, also in its middle: "n-0" occurs in MON-07 and in no other
    // eligible article.
    viewModel->setArticleQuery(QStringLiteral("n-0"));
    const QVariantList byCode = viewModel->articleOptions();
    ASSERT_EQ(byCode.size(), 1);
    EXPECT_EQ(byCode.first().toMap().value("detail").toString(),
              QStringLiteral("MON-07 · ") + world.localizer.catalogue().activityMonitoraggio());
    // This is the exact name of an article in the catalogue, yet its activity is not eligible, so
    // the search must not offer it.
    viewModel->setArticleQuery(QStringLiteral("larvicida"));
    EXPECT_TRUE(viewModel->articleOptions().isEmpty());

    // Choosing puts the name forward; typing afterwards keeps the choice.
    viewModel->chooseArticle(QStringLiteral("MON-07"));
    EXPECT_EQ(viewModel->selectedArticleName(), QStringLiteral("Trappola monitoraggio"));
    viewModel->setArticleQuery(QStringLiteral("xyz"));
    EXPECT_EQ(viewModel->selectedArticleCode(), QStringLiteral("MON-07"));
    // An article that is not eligible cannot be chosen.
    viewModel->chooseArticle(QStringLiteral("LAR"));
    EXPECT_EQ(viewModel->selectedArticleCode(), QStringLiteral("MON-07"));
}

TEST_F(ContractStationsViewModelTest, WithoutEligibleArticlesThePickerSaysSo)
{
    // LAR and GEN stay in the catalogue, so the picker is empty for lack of eligible articles, not
    // for lack of articles. Both removals come before the dialog is built.
    awaitTask(
        world.container->read(articleRepositoryProvider)->remove(world.articleId(QStringLiteral("RAT-01"))));
    awaitTask(
        world.container->read(articleRepositoryProvider)->remove(world.articleId(QStringLiteral("MON-07"))));
    auto viewModel = dialogFor(world.addClient(QStringLiteral("Bar Centrale")));
    EXPECT_FALSE(viewModel->hasEligibleArticles());
    EXPECT_TRUE(viewModel->articleOptions().isEmpty());
}

TEST_F(ContractStationsViewModelTest, WhatEachSeriesWrites)
{
    const QString checkRange = world.localizer.catalogue().stationsCheckRange();
    // The codes are what the database must hold afterwards; an empty list means that the series is
    // refused. An empty snackBar means that no message may appear.
    struct Case {
        const char *what;
        const char *prefix;
        const char *first;
        const char *last;
        bool chooseArticle;
        QStringList codes;
        QString snackBar;
    };
    // Numbers are read leniently, so " 1" and "+2 " give 1 and 2, and -1 is already two characters
    // wide and stays T-1. The number 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and
    // quietly write T01. The range 1 to 1001 is a single number over the limit. Refusals about the
    // range share one message, while a missing article has its own.
    const Case cases[] = {
        {"the defaults", "T", "1", "15", true, expectedCodes("T", 1, 15), {}},
        {"one number", "T", "5", "5", true, {"T05"}, {}},
        {"blanks around the prefix and numbers", " A ", " 1", "+2 ", true, {"A01", "A02"}, {}},
        {"a negative number", "T", "-1", "1", true, {"T-1", "T00", "T01"}, {}},
        {"no article", "T", "1", "15", false, {}, world.localizer.catalogue().stationsChooseArticleFirst()},
        {"last below first", "T", "9", "8", true, {}, checkRange},
        {"an empty last number", "T", "1", "", true, {}, checkRange},
        {"a prefix of blanks", "   ", "1", "3", true, {}, checkRange},
        {"a decimal number", "T", "1", "2.5", true, {}, checkRange},
        {"a number beyond 32 bits", "T", "1", "4294967297", true, {}, checkRange},
        {"more than 1,000 numbers", "T", "1", "1001", true, {}, checkRange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, so the station count starts at zero although the cases share
        // one world and its articles.
        const Client client = world.addClient(QString::fromLatin1(c.what));
        auto viewModel = dialogFor(client);
        if (c.chooseArticle) {
            viewModel->chooseArticle(QStringLiteral("RAT-01"));
        }
        viewModel->setPrefix(QString::fromLatin1(c.prefix));
        viewModel->setFirstNumber(QString::fromLatin1(c.first));
        viewModel->setLastNumber(QString::fromLatin1(c.last));
        const QStringList snackBars = generate(*viewModel, c.codes.size());
        EXPECT_EQ(snackBars, c.snackBar.isEmpty() ? QStringList() : QStringList{c.snackBar});
        // For a refused series the wait in generate ended at once, so a write that should not
        // happen gets 100 ms to show up. For the others the expected count has already been
        // reached.
        QTest::qWait(c.codes.isEmpty() ? 100 : 0);
        const QList<ClientContractStation> stations = world.stations(client.id);
        EXPECT_EQ(codesOf(stations), c.codes);
        for (const ClientContractStation &station : stations) {
            // The label is derived from the finished code, while activity and article come from
            // the chosen RAT-01. For a refused series this loop has nothing to go through.
            EXPECT_EQ(station.label, world.localizer.catalogue().stationDefaultLabel(station.stationCode));
            EXPECT_EQ(station.activityType, TechnicianActivityType::derattizzazione);
            EXPECT_EQ(station.articleCode, std::optional(QStringLiteral("RAT-01")));
        }
    }
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ContractStationsViewModelTest, SeriesAddWhatIsMissingAndActivitiesKeepTheirOwnCodes)
{
    const Client client = world.addClient(QStringLiteral("Bar Centrale"));
    auto viewModel = dialogFor(client);
    viewModel->chooseArticle(QStringLiteral("RAT-01"));
    // The defaults are prefix T and the numbers 1 to 15.
    generate(*viewModel, 15);
    viewModel->setFirstNumber(QStringLiteral("10"));
    viewModel->setLastNumber(QStringLiteral("20"));
    // The numbers 10 to 20 overlap the first series in 10 to 15. Those are skipped and just 16 to
    // 20 are new, so the total is 15 + 5 = 20.
    generate(*viewModel, 20);
    EXPECT_EQ(codesOf(world.stations(client.id)), expectedCodes("T", 1, 20));

    // Monitoring T01 stands beside rodent-control T01; the list keeps each
    // activity's stations together.
    viewModel->chooseArticle(QStringLiteral("MON-07"));
    viewModel->setFirstNumber(QStringLiteral("1"));
    viewModel->setLastNumber(QStringLiteral("1"));
    // One more station although the client already has a T01: a code has to be unique within its
    // activity, not across the client.
    generate(*viewModel, 21);
    // The database is ahead of the view model, whose rows follow once the change has reached it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel->stationRows().size() == 21; }, 5000));
    const QVariantList rows = viewModel->stationRows();
    const AppLocalizations &texts = world.localizer.catalogue();
    // The subtitle joins activity, article name, code and QR state. Rodent control comes first in
    // the list and monitoring last, so these two rows show the same code under different
    // activities.
    EXPECT_EQ(rows.first().toMap().value("subtitle").toString(), texts.activityDerattizzazione() +
                                                                     " · Esca ratticida · T01 · " +
                                                                     texts.stationsQrNotRegistered());
    EXPECT_EQ(rows.last().toMap().value("subtitle").toString(), texts.activityMonitoraggio() +
                                                                    " · Trappola monitoraggio · T01 · " +
                                                                    texts.stationsQrNotRegistered());

    // A series of exactly 1,000 numbers is written whole.
    viewModel->chooseArticle(QStringLiteral("RAT-01"));
    // The first number is still 1 and the prefix B is new, so no code is skipped: 21 + 1,000 =
    // 1,021 stations.
    viewModel->setPrefix(QStringLiteral("B"));
    viewModel->setLastNumber(QStringLiteral("1000"));
    EXPECT_TRUE(generate(*viewModel, 1021).isEmpty());
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

// Generate pressed twice at once: both read the codes before either writes,
// so the second meets the first's first station. It stops there and says
// so; the series stands whole, once.
TEST_F(ContractStationsViewModelTest, ASeriesThatMeetsACodeRecordedMeanwhileSaysSo)
{
    const Client client = world.addClient(QStringLiteral("Bar Centrale"));
    auto viewModel = dialogFor(client);
    viewModel->chooseArticle(QStringLiteral("RAT-01"));
    // The recorder is set up here rather than through generate(), which would wait between the two
    // presses and let the first series finish.
    SnackBarRecorder snackBars;
    viewModel->_generate();
    // The event loop is not run by the test between the two calls, so the second starts while the
    // first is still under way.
    viewModel->_generate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackBars.texts.isEmpty(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.stations(client.id).size() == 15; }, 10000));
    // Gives a second message or a surplus station time to appear; the checks below demand exactly
    // one message and fifteen stations.
    QTest::qWait(100);
    EXPECT_EQ(snackBars.texts, QStringList{world.localizer.catalogue().stationsSeriesClash()});
    EXPECT_EQ(codesOf(world.stations(client.id)), expectedCodes("T", 1, 15));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ContractStationsViewModelTest, RowsResetAndDeletion)
{
    const Client client = world.addClient(QStringLiteral("Bar Centrale"));
    auto viewModel = dialogFor(client);
    viewModel->chooseArticle(QStringLiteral("RAT-01"));
    // Prefix and first number keep their defaults, so the stations are T01, T02 and T03, at
    // indexes 0 to 2.
    viewModel->setLastNumber(QStringLiteral("3"));
    generate(*viewModel, 3);
    const QList<ClientContractStation> stations = world.stations(client.id);
    world.registerSticker(stations[0].id, QStringLiteral("QR-778"));
    world.registerSticker(stations[1].id, QString());
    const AppLocalizations &texts = world.localizer.catalogue();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return row(*viewModel, label("T01")).value("registered").toBool(); }, 5000));
    EXPECT_EQ(row(*viewModel, label("T01")).value("subtitle").toString(),
              texts.activityDerattizzazione() + " · Esca ratticida · T01 · " + texts.stationsQrRegistered());
    // An empty sticker value counts as not registered.
    EXPECT_FALSE(row(*viewModel, label("T02")).value("registered").toBool());

    // The reset asks first; only a yes clears the sticker.
    QSignalSpy asked(viewModel.get(), &ContractStationsViewModel::resetQrConfirmationRequested);
    const QString id = QString::number(stations[0].id);
    viewModel->_confirmAndResetQrCode(id);
    ASSERT_EQ(asked.size(), 1);
    // The signal carries what the question needs: the station's id, the title, the body with the
    // station's label and the text of the confirming button.
    EXPECT_EQ(asked.first().at(0).toString(), id);
    EXPECT_EQ(asked.first().at(1).toString(), texts.stationsResetQrTitle());
    EXPECT_EQ(asked.first().at(2).toString(), texts.stationsResetQrBody(label("T01")));
    EXPECT_EQ(asked.first().at(3).toString(), texts.stationsReset());
    // Time for a write that must not happen: as long as nobody has answered, the sticker stays
    // QR-778.
    QTest::qWait(100);
    EXPECT_EQ(world.stations(client.id)[0].qrCodeValue, std::optional(QStringLiteral("QR-778")));
    // Stands for the yes; the view model performs the reset only through this second call, with
    // the id the signal handed out.
    viewModel->resetQrCode(id);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !row(*viewModel, label("T01")).value("registered").toBool(); }, 5000));
    EXPECT_TRUE(
        row(*viewModel, label("T01")).value("subtitle").toString().endsWith(texts.stationsQrNotRegistered()));
    // The column is cleared to no value at all, which differs from the empty text that T02 holds.
    EXPECT_FALSE(world.stations(client.id)[0].qrCodeValue);

    // Deleting needs no confirmation, also for a registered sticker.
    world.registerSticker(stations[2].id, QStringLiteral("QR-9"));
    // Ids cross the view model's interface as text. T03 goes and two rows remain.
    viewModel->deleteStation(QString::number(stations[2].id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel->stationRows().size() == 2; }, 5000));

    // A station whose article left the catalogue shows no article name.
    awaitTask(
        world.container->read(articleRepositoryProvider)->remove(world.articleId(QStringLiteral("RAT-01"))));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !row(*viewModel, label("T01")).value("subtitle").toString().contains("Esca"); }, 5000));
    // The station itself stays, with its activity and code. The article's name drops out together
    // with its separator, so no empty part is left between the dots.
    EXPECT_EQ(row(*viewModel, label("T01")).value("subtitle").toString(),
              texts.activityDerattizzazione() + " · T01 · " + texts.stationsQrNotRegistered());
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

TEST(StationNumberParsingTest, WholeNumbersWithin32Bits)
{
    struct Case {
        const char *text;
        std::optional<int> number;
    };
    // Outer blanks, leading zeros and one sign are accepted. Both ends of the 32-bit range are
    // valid and one step above the top is not. The lowest value is written as -2147483647 - 1
    // because the literal 2147483648 does not fit an int. Decimals, exponents, hexadecimal, a
    // double sign and an inner blank give no number.
    const Case cases[] = {
        {"15", 15},
        {" 007 ", 7},
        {"+3", 3},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case &c : cases) {
        // Comparing the optionals keeps a refused text apart from a text that stands for zero.
        EXPECT_EQ(parseStationNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    }
}

} // namespace
