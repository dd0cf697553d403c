// The language choice end to end: the stored preferences, the installer's
// language on the first start, per-user choices across sign-ins, following
// the device, and what the views and the documents then use.
#include "core/i18n/language_providers.h"
#include "core/i18n/localizer_binding.h"
#include "core/session/session_providers.h"

#include "l10n/qstring_printer.h"
#include "support/await_task.h"
#include "support/fake_preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// An office user is told apart by the e-mail address, while the technician below has an id
// instead.
AppSession officeSession(const QString &email)
{
    AppSession session;
    session.role = AppRole::office;
    session.companyCode = QStringLiteral("ACME");
    session.displayName = QStringLiteral("ACME srl");
    session.email = email;
    return session;
}

AppSession technicianSession(qint64 id)
{
    AppSession session;
    session.role = AppRole::technician;
    session.companyCode = QStringLiteral("ACME");
    session.displayName = QStringLiteral("Bruno Neri");
    session.technicianId = id;
    session.technicianName = session.displayName;
    return session;
}

// Both users share the company code ACME, so their preference keys can differ only through the
// user's own identity.
const AppSession kAnna = officeSession(QStringLiteral("anna@acme.it"));
const AppSession kBruno = technicianSession(42);

// Builds the key through UserScope, as the tests must look under the same name that the language
// storage uses for that user.
QString languageKey(const AppSession &session)
{
    return UserScope::of(session).key(QStringLiteral("ui_language"));
}

// One run of the program on an installation: its own container, views'
// catalogue and setup-file reader, sharing the installation's preferences.
class ProgramRun {
public:
    // The order matters: the setup reader and the device's locales are in place before the binding
    // is created, so the first language it works out already rests on them. That is also why the
    // binding is an optional, filled in the constructor's body and not in the initializer list.
    ProgramRun(const QString &folder, const QStringList &deviceLocales) : m_reader(folder)
    {
        InstallerSetupReader::setInstance(&m_reader);
        m_container.notifier(devicePreferredLocalesProvider).setState(deviceLocales);
        m_binding.emplace(m_container, m_localizer);
    }
    ~ProgramRun()
    {
        // The binding refers to the container and the localizer, so it goes first. The shared
        // reader pointer is cleared last, before m_reader is destroyed, so that it does not
        // dangle.
        m_binding.reset();
        m_container.dispose();
        InstallerSetupReader::setInstance(nullptr);
    }

    ProviderContainer &container() { return m_container; }
    // The language the screens show.
    QString screens() const { return m_localizer.localeName(); }
    // The language of documents and other texts built outside the views.
    QString effective() { return m_container.read(effectiveLanguageProvider).code(); }
    // Puts the session straight into the provider without a login, whereas signing out goes
    // through the notifier's own logout.
    void signIn(const AppSession &session) { m_container.notifier(sessionProvider).setState(session); }
    void signOut() { m_container.notifier(sessionProvider).logout(); }
    // std::nullopt means following the device. Where the choice is stored depends on the moment:
    // signed out it changes the last-used key alone, signed in it changes the user's key as well.
    void choose(std::optional<AppLanguage> language)
    {
        m_container.notifier(languageControllerProvider).select(language);
    }

private:
    InstallerSetupReader m_reader;
    ProviderContainer m_container;
    Localizer m_localizer;
    std::optional<LocalizerBinding> m_binding;
};

// A device with the program installed: its preferences and the program's
// folder, where the installer may have left "first_run.json".
class Installation {
public:
    // Declared first and therefore destroyed last, after the run. It also outlives each restart,
    // which is how a test sees what the program remembers.
    FakePreferences preferences;

    void writeSetupFile(const QByteArray &json)
    {
        QFile file(m_folder.filePath(QStringLiteral("first_run.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }
    QString folder() const { return m_folder.path(); }

    // Starts the program (ending a previous run) and waits until the
    // setup file has been considered.
    ProgramRun &start(const QStringList &deviceLocales)
    {
        // The old run must be gone before the new one is built: its destructor sets the shared
        // reader to null and would otherwise wipe out the one just installed.
        m_run.reset();
        m_run.emplace(m_folder.path(), deviceLocales);
        // Runs the event loop until the applied flag is stored. The flag stays in the preferences,
        // so on a restart the condition already holds and there is no waiting. A timeout is
        // reported with EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return preferences.getBool(LanguageStorage::kInstallerAppliedKey) == true; }, 10000));
        return *m_run;
    }
    // Valid only after start(), since the optional is empty until then.
    ProgramRun &run() { return *m_run; }

private:
    QTemporaryDir m_folder;
    std::optional<ProgramRun> m_run;
};

// The action runs first, then both languages and the stored keys are compared. The screens'
// language and the effective one are separate fields because they differ when the device offers no
// supported language: a Japanese device gives "de" and "it".
struct Step {
    const char *what;
    std::function<void(Installation &)> action;
    const char *screens;
    const char *effective;
    // Language preferences that must hold after the step (absent: not set).
    std::vector<std::pair<QString, std::optional<QString>>> stored;
};

// The steps share one installation and run in order, so each starts from the preferences, session
// and device locales left by the one before.
struct Scenario {
    const char *name;
    QByteArray setupFile; // empty: no file
    std::vector<std::pair<QString, QString>> storedBefore;
    std::vector<Step> steps;
};

const QString kLastUsed = LanguageStorage::kLastUsedKey;
// A device language that no user picks in the scenarios, so "en" on the screens means that the
// device is being followed.
const QStringList kEnglishDevice{QStringLiteral("en-US")};

} // namespace

TEST(LanguageChoiceTest, EdgeCasesOfTheLanguageChoice)
{
    // In the stored lists std::nullopt demands that the key is absent, and an empty list checks
    // nothing. The last scenario expects "zh" to remain stored although it is not used: an unknown
    // code is passed over, not deleted.
    const std::vector<Scenario> scenarios = {
        {"first start with the installer's language, applied once and never again",
         R"({"companyCode":"ACME","language":"ro-RO"})",
         {},
         {
             {"first start: the login page is Romanian",
              [](Installation &i) { i.start(kEnglishDevice); },
              "ro",
              "ro",
              {{kLastUsed, "ro-RO"}}},
             {"back to the device's language on the login page",
              [](Installation &i) { i.run().choose(std::nullopt); },
              "en",
              "en",
              {{kLastUsed, std::nullopt}}},
             {"a replaced setup file is not applied on the next start",
              [](Installation &i) {
                  // The first start has already stored the applied flag, so this file must have no
                  // effect. Were it read again, the screens would turn French instead of staying
                  // English.
                  i.writeSetupFile(R"({"language":"fr"})");
                  i.start(kEnglishDevice);
              },
              "en",
              "en",
              {{kLastUsed, std::nullopt}}},
             {"a language picked on the login page replaces the last-used one",
              [](Installation &i) { i.run().choose(AppLanguage::german); },
              "de",
              "de",
              {{kLastUsed, "de"}}},
         }},
        {"the installer's language never replaces one the device remembers",
         R"({"language":"ro"})",
         {{kLastUsed, "pl"}},
         {
             {"first start keeps Polish",
              [](Installation &i) { i.start(kEnglishDevice); },
              "pl",
              "pl",
              {{kLastUsed, "pl"}}},
         }},
        {"a setup-file language outside the nine seeds nothing",
         R"({"language":"sv-SE"})",
         {},
         {
             {"first start follows the device",
              [](Installation &i) { i.start(kEnglishDevice); },
              "en",
              "en",
              {{kLastUsed, std::nullopt}}},
         }},
        {"each user's choice is kept across sign-ins",
         {},
         {{languageKey(kBruno), "de"}},
         {
             {"nobody has chosen yet", [](Installation &i) { i.start(kEnglishDevice); }, "en", "en", {}},
             {"Anna signs in without a choice",
              [](Installation &i) { i.run().signIn(kAnna); },
              "en",
              "en",
              {{languageKey(kAnna), std::nullopt}}},
             {"Anna chooses French: the screens switch at once",
              [](Installation &i) { i.run().choose(AppLanguage::french); },
              "fr",
              "fr",
              {{languageKey(kAnna), "fr"}, {kLastUsed, "fr"}}},
             {"after signing out the login page stays French",
              [](Installation &i) { i.run().signOut(); },
              "fr",
              "fr",
              {}},
             {"Bruno signs in with his own choice",
              [](Installation &i) { i.run().signIn(kBruno); },
              "de",
              "de",
              {{kLastUsed, "fr"}}},
             {"Anna again, after a restart",
              [](Installation &i) {
                  // The restart brings a new container, so Anna has to sign in again. Her French
                  // can then come only from the preferences.
                  i.start(kEnglishDevice);
                  i.run().signIn(kAnna);
              },
              "fr",
              "fr",
              {}},
             {"Anna goes back to the device's language: both keys go",
              [](Installation &i) { i.run().choose(std::nullopt); },
              "en",
              "en",
              {{languageKey(kAnna), std::nullopt}, {kLastUsed, std::nullopt}}},
             {"Bruno's choice is untouched",
              [](Installation &i) { i.run().signIn(kBruno); },
              "de",
              "de",
              {{languageKey(kBruno), "de"}}},
         }},
        {"following the device",
         {},
         {},
         {
             {"a Japanese device: German screens, Italian documents",
              [](Installation &i) { i.start({QStringLiteral("ja-JP")}); },
              "de",
              "it",
              {}},
             {"Japanese first, then Polish: the screens find Polish, documents read only the first",
              [](Installation &i) {
                  // The locales change while the program is running, so this also checks that both
                  // languages follow without a restart.
                  i.run().container().notifier(devicePreferredLocalesProvider).setState({"ja-JP", "pl-PL"});
              },
              "pl",
              "it",
              {}},
             {"a Brazilian device",
              [](Installation &i) {
                  // The region is dropped in the match: "pt-BR" gives "pt".
                  i.run().container().notifier(devicePreferredLocalesProvider).setState({"pt-BR", "en"});
              },
              "pt",
              "pt",
              {}},
             {"no preferred locale at all",
              [](Installation &i) {
                  // An empty list ends in the same fallbacks as a list without a supported
                  // language, German for the screens and Italian for the documents.
                  i.run().container().notifier(devicePreferredLocalesProvider).setState({});
              },
              "de",
              "it",
              {}},
             {"a choice wins over the device",
              [](Installation &i) { i.run().choose(AppLanguage::dutch); },
              "nl",
              "nl",
              {{kLastUsed, "nl"}}},
         }},
        {"a stored language that is no longer offered",
         {},
         {{kLastUsed, "zh"}},
         {
             {"the device is followed",
              [](Installation &i) { i.start(kEnglishDevice); },
              "en",
              "en",
              {{kLastUsed, "zh"}}},
         }},
    };

    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A new installation for each scenario, so that no preference, setup file or running
        // program is carried over from the previous one.
        Installation installation;
        // The file and the stored values have to be there before the first step, because that step
        // starts the program and the start reads them.
        if (!scenario.setupFile.isEmpty()) {
            installation.writeSetupFile(scenario.setupFile);
        }
        for (const auto &[key, value] : scenario.storedBefore) {
            installation.preferences.setString(key, value);
        }
        for (const Step &step : scenario.steps) {
            SCOPED_TRACE(step.what);
            step.action(installation);
            // Read before the event loop runs again: a choice shows at once.
            EXPECT_EQ(installation.run().screens(), QLatin1String(step.screens));
            EXPECT_EQ(installation.run().effective(), QLatin1String(step.effective));
            for (const auto &[key, value] : step.stored) {
                // getString gives an optional, so one comparison covers both a wrong value and a
                // key that should be absent or present.
                EXPECT_EQ(installation.preferences.getString(key), value) << key.toStdString();
            }
        }
    }
}

TEST(LanguageChoiceTest, TheLanguagePickedOnTheLoginPageIsTheSessionsUntilTheUserChoosesOne)
{
    // The two optionals are independent: the user's own choice wins over the one on the login
    // page, and the device counts only when both are absent.
    struct Case {
        std::optional<AppLanguage> pickedOnLoginPage; // none: the device's
        std::optional<AppLanguage> usersOwn;
        QString device;
        const char *screens;
        const char *effective;
    };
    // The Japanese device makes the source visible. With Italian picked on the login page both
    // results are "it"; with nothing picked, as in the last row, the screens fall back to "de" and
    // only the documents are "it".
    const Case cases[] = {
        {AppLanguage::italian, std::nullopt, "ja-JP", "it", "it"},
        {AppLanguage::italian, AppLanguage::french, "ja-JP", "fr", "fr"},
        {AppLanguage::italian, std::nullopt, "es-ES", "it", "it"},
        {AppLanguage::romanian, std::nullopt, "en-US", "ro", "ro"},
        {std::nullopt, AppLanguage::polish, "ja-JP", "pl", "pl"},
        {std::nullopt, std::nullopt, "es-ES", "es", "es"},
        {std::nullopt, std::nullopt, "ja-JP", "de", "it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("login page %1, own %2, device %3")
                         .arg(c.pickedOnLoginPage ? c.pickedOnLoginPage->code() : QStringLiteral("-"),
                              c.usersOwn ? c.usersOwn->code() : QStringLiteral("-"), c.device)
                         .toStdString());
        Installation installation;
        // Stored before the start, as if Anna had chosen it in an earlier run.
        if (c.usersOwn) {
            installation.preferences.setString(languageKey(kAnna), c.usersOwn->code());
        }
        ProgramRun &run = installation.start({c.device});
        // Chosen while nobody is signed in, so it must not end up under Anna's key. Signing in
        // first would make it her own choice and defeat the test.
        run.choose(c.pickedOnLoginPage);
        run.signIn(kAnna);
        // The session's language may settle only after the event loop has run, hence the wait. On
        // a timeout the message shows the language that was reached instead.
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.screens() == QLatin1String(c.screens); }, 5000))
            << run.screens().toStdString();
        EXPECT_EQ(run.effective(), QLatin1String(c.effective));
        // Taking over the login page's language chooses nothing for the user.
        EXPECT_EQ(installation.preferences.getString(languageKey(kAnna)),
                  c.usersOwn ? std::optional<QString>(c.usersOwn->code()) : std::nullopt);

        // The session keeps it until the user chooses; then the choice holds.
        run.choose(AppLanguage::dutch);
        // Checked without waiting, as a choice must show at once. Dutch does not occur in the
        // table, so "nl" cannot be left over from the case itself.
        EXPECT_EQ(run.screens(), QStringLiteral("nl"));
        run.signOut();
        run.signIn(kAnna);
        // Signing in again has to bring back the stored choice, and the reload gets time to
        // finish.
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.screens() == QStringLiteral("nl"); }, 5000));
    }
}

TEST(LanguageChoiceTest, DocumentLanguageOfEachSupportedCountry)
{
    // The document language of each country, and the effective language of a
    // device set to that language in that country with no choice made.
    const std::pair<const char *, const char *> table[] = {
        {"it", "IT SM VA"},
        {"es", "ES AD MX AR CO CL PE VE EC GT CU BO DO HN PY SV NI CR PA UY GQ"},
        {"fr", "FR MC LU"},
        {"de", "DE AT LI CH"},
        {"pt", "PT BR AO MZ CV GW ST TL"},
        {"ro", "RO MD"},
        {"pl", "PL"},
        {"nl", "NL BE SR"},
    };
    // No binding or views are needed here: the effective language is read directly from a
    // container.
    FakePreferences preferences;
    // Marks the installer's language as already dealt with, so that no setup file plays a part in
    // the results.
    preferences.setBool(LanguageStorage::kInstallerAppliedKey, true);
    ProviderContainer container;
    int countries = 0;
    for (const auto &[code, list] : table) {
        // The lists are split at single spaces, so a doubled space would add an empty country and
        // upset the count below.
        for (const QString &country : QString::fromLatin1(list).split(QLatin1Char(' '))) {
            SCOPED_TRACE(country.toStdString());
            ++countries;
            EXPECT_EQ(AppLanguage::forCountry(country).code(), QLatin1String(code));
            // Country codes must be accepted in lower case too.
            EXPECT_EQ(AppLanguage::forCountry(country.toLower()).code(), QLatin1String(code));
            // Joins language and country into a locale name, for example "pt" and "BR" into
            // "pt-BR". The one container is reused, so the effective language must be worked out
            // again after each change.
            container.notifier(devicePreferredLocalesProvider)
                .setState({QLatin1String(code) + QLatin1Char('-') + country});
            EXPECT_EQ(container.read(effectiveLanguageProvider).code(), QLatin1String(code));
        }
    }
    // Adds up to 3 + 21 + 3 + 4 + 8 + 2 + 1 + 3. It guards the table itself: a country dropped
    // from a list by mistake would otherwise go unnoticed.
    EXPECT_EQ(countries, 45) << "the table lists the 45 countries with a language of their own";
}

TEST(LanguageChoiceTest, AnAnswerThatArrivesLateNeverReplacesANewerOne)
{
    // The setup file is a pipe that nobody has written yet, as a slow disk
    // would be: the first reload of the signed-out device waits for it.
    Installation installation;
    // Four different languages are in play: "en" from the device, "de" last used, "fr" for Anna
    // and "ro" in the file. Whatever appears on the screens therefore tells which answer won.
    installation.preferences.setString(kLastUsed, QStringLiteral("de"));
    installation.preferences.setString(languageKey(kAnna), QStringLiteral("fr"));
    const QString pipe = QDir(installation.folder()).filePath(QStringLiteral("first_run.json"));
    // Opening a pipe for reading waits until somebody opens it for writing, which holds the read
    // back for as long as the test wants. mkfifo returns 0 on success.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    {
        // Built directly and not through Installation::start(), which would wait for the applied
        // flag. That flag cannot be set while the pipe is still unwritten.
        ProgramRun run(installation.folder(), kEnglishDevice);
        run.signIn(kAnna);
        // Anna's language must show although the earlier reload is still waiting for the pipe.
        EXPECT_EQ(run.screens(), QStringLiteral("fr"));

        // Writing to the pipe releases the waiting read, and closing it at the end of the helper
        // marks the end of the file.
        installation.writeSetupFile(R"({"language":"ro"})");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return installation.preferences.getBool(LanguageStorage::kInstallerAppliedKey) == true; },
            10000));
        // Handles events that are still queued, so that a late answer has had its chance to change
        // the screens before they are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(run.screens(), QStringLiteral("fr")) << "the signed-out reload answered after Anna's";
    }
    {
        // The first run ended with its block. A new pipe and a cleared flag make the next run
        // consider the setup file again and wait for it.
        ASSERT_EQ(QFile::remove(pipe), true);
        installation.preferences.remove(LanguageStorage::kInstallerAppliedKey);
        ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        ProgramRun run(installation.folder(), kEnglishDevice);
        // Nobody is signed in, so the choice replaces the "de" under the last-used key while the
        // reload is still waiting.
        run.choose(AppLanguage::polish);
        installation.writeSetupFile(R"({"language":"ro"})");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return installation.preferences.getBool(LanguageStorage::kInstallerAppliedKey) == true; },
            10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(run.screens(), QStringLiteral("pl")) << "a choice made while the reload waited";
        // The preference is checked besides the screens, because the late reload must not write
        // "ro" or the earlier "de" over the new choice either.
        EXPECT_EQ(installation.preferences.getString(kLastUsed), QStringLiteral("pl"));
    }
}

TEST(LanguageChoiceTest, AStoredCodeNoLongerOfferedIsLoggedAndTheDeviceFollowed)
{
    // A message handler is a plain function pointer, so the lambda cannot capture; a static list
    // can be used without capturing. It outlives the test, which is why it is cleared first.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
    FakePreferences preferences;
    preferences.setString(languageKey(kAnna), QStringLiteral("zh"));
    LanguageStorage storage(preferences, [] { return InstallerSetupReader(QString()).load(); });
    const LanguagePreference loaded = awaitTask(storage.load(UserScope::of(kAnna)));
    // The earlier handler is restored before the checks. No ASSERT stands in between that could
    // return early and leave the capturing handler installed.
    qInstallMessageHandler(previous);

    EXPECT_EQ(loaded, LanguagePreference{});
    // The whole list is compared, so a second message during the load would fail the test as well.
    EXPECT_EQ(lines,
              QStringList{"[i18n] lingua salvata \"zh\" non più disponibile: si segue il dispositivo."});
}
