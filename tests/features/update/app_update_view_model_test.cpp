// What the update overlay and panel show for each state of the self-updater,
// in the language of the views, and what the panel's buttons do.
#include "features/update/presentation/widgets/app_update_view_model.h"

#include "update_view_support.h"

#include <gtest/gtest.h>

using namespace update_view_support;

namespace {

// States are pushed straight into the provider, and what the view model then answers is compared
// with expected texts and flags. The fixture joins a container with an inert controller, a
// localizer set to Italian and the view model under test. Its show() sets a state, and shown()
// copies the view model's answers into one value, so a whole panel is compared at once. The second
// test follows the notes through language fallback, toggling, dismissal and a new offer, where the
// order of the steps matters.
struct Shown {
    bool panel;
    QString version;
    QString status;
    bool progress;
    bool indeterminate;
    bool warning;
    bool actions;
    QString install;

    // The defaulted comparison takes in a member added later by itself, but the stream output
    // below must be extended by hand.
    friend bool operator==(const Shown &, const Shown &) = default;
    // GoogleTest prints a mismatch through this operator; without it a failure would show only raw
    // bytes.
    friend std::ostream &operator<<(std::ostream &out, const Shown &s)
    {
        return out << "panel=" << s.panel << " version=" << s.version.toStdString()
                   << " status=" << s.status.toStdString() << " progress=" << s.progress
                   << " indeterminate=" << s.indeterminate << " warning=" << s.warning
                   << " actions=" << s.actions << " install=" << s.install.toStdString();
    }
};

Shown shown(const AppUpdateViewModel &vm)
{
    // The values are matched to the members by position, so they must keep the order of the
    // struct. Two swapped flags would still compile.
    return {vm.panelShown(),
            vm.versionText(),
            vm.statusText(),
            vm.progressShown(),
            vm.progressIndeterminate(),
            vm.statusIsWarning(),
            vm.actionsShown(),
            vm.installText()};
}

// The view model is built from the container and the localizer, so it must stay declared after
// them. All three exist before the constructor body runs, so the configuration and the locale are
// set under a living view model. GoogleTest makes a new fixture for each test.
class AppUpdateViewModelTest : public ::testing::Test {
protected:
    AppUpdateViewModelTest()
    {
        useInertController(container);
        localizer.setLocale(QStringLiteral("it"));
    }
    void show(const AppUpdateState &state) { container.notifier(appUpdateProvider).setState(state); }

    ProviderContainer container;
    Localizer localizer;
    AppUpdateViewModel vm{container, localizer};
};

} // namespace

TEST_F(AppUpdateViewModelTest, ShowsEachPhase)
{
    // Being put off hides the panel when idle or failed, but not during a download, so all three
    // combinations are prepared.
    AppUpdateState dismissed = offered(UpdatePhase::idle);
    dismissed.dismissed = true;
    AppUpdateState dismissedDownloading = offered(UpdatePhase::downloading, 0.5);
    dismissedDownloading.dismissed = true;
    AppUpdateState dismissedFailed = offered(UpdatePhase::failed);
    dismissedFailed.dismissed = true;

    const QString version = QStringLiteral("Versione 1.2.0 (build 9)");
    struct Case {
        const char *name;
        AppUpdateState state;
        Shown expected;
    };
    // The texts and flags are checked even where the panel is hidden: a failure that was put off
    // keeps its message. Indeterminate is true wherever the state has no progress value, even with
    // no bar shown. Percentages are rounded, so 0.421 gives 42% and 0.996 gives 100% while the
    // download still runs.
    const QList<Case> cases = {
        {"nothing offered", AppUpdateState{}, {false, "", "", false, true, false, true, "Aggiorna ora"}},
        {"offered",
         offered(UpdatePhase::idle),
         {true, version, "", false, true, false, true, "Aggiorna ora"}},
        {"downloading",
         offered(UpdatePhase::downloading, 0.421),
         {true, version, "Download in corso… 42%", true, false, false, false, "Riprova"}},
        {"downloading, rounded up while it runs",
         offered(UpdatePhase::downloading, 0.996),
         {true, version, "Download in corso… 100%", true, false, false, false, "Riprova"}},
        {"downloading, length unknown",
         offered(UpdatePhase::downloading),
         {true, version, "Download in corso…", true, true, false, false, "Riprova"}},
        {"installing",
         offered(UpdatePhase::installing),
         {true, version, "Avvio dell'installazione…", true, true, false, false, "Riprova"}},
        {"failed",
         offered(UpdatePhase::failed),
         {true, version, "Aggiornamento non riuscito. Controlla la connessione e riprova.", false, true, true,
          true, "Riprova"}},
        {"corrupted",
         offered(UpdatePhase::corrupted),
         {true, version, "Il file scaricato non è integro: aggiornamento annullato. Riprova.", false, true,
          true, true, "Riprova"}},
        {"put off", dismissed, {false, version, "", false, true, false, true, "Aggiorna ora"}},
        {"put off, then downloading elsewhere",
         dismissedDownloading,
         {true, version, "Download in corso… 50%", true, false, false, false, "Riprova"}},
        {"put off after a failure",
         dismissedFailed,
         {false, version, "Aggiornamento non riuscito. Controlla la connessione e riprova.", false, true,
          true, true, "Riprova"}},
    };
    // One view model goes through all the cases in turn, so a value left over from the case before
    // would show up as a mismatch.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.state);
        EXPECT_EQ(shown(vm), c.expected);
    }
    EXPECT_EQ(vm.title(), QStringLiteral("Nuova versione disponibile"));
    EXPECT_EQ(vm.laterText(), QStringLiteral("Più tardi"));
}

TEST_F(AppUpdateViewModelTest, NotesInTheViewsLanguageAndTheirButton)
{
    struct Case {
        const char *language;
        QMap<QString, QString> notes;
        QString expected;
    };
    // The exact language wins, and pt_BR finds the notes under pt. French falls back to English
    // but not to German, which leaves it empty. Romanian gets the Italian notes when there are no
    // others.
    const QList<Case> cases = {
        {"de", {{"de", "Neu"}, {"en", "New"}}, "Neu"},
        {"fr", {{"de", "Neu"}, {"en", "New"}}, "New"},
        {"fr", {{"de", "Neu"}}, ""},
        {"pt_BR", {{"pt", "Novo"}}, "Novo"},
        {"ro", {{"it", "Tutto nuovo"}}, "Tutto nuovo"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        localizer.setLocale(QString::fromUtf8(c.language));
        show(offered(UpdatePhase::idle, std::nullopt, c.notes));
        EXPECT_EQ(vm.notes(), c.expected);
        EXPECT_EQ(vm.whatsNewShown(), !c.expected.isEmpty());
        EXPECT_FALSE(vm.notesShown());
    }

    // The button opens and closes the notes; a panel that goes away closes them.
    localizer.setLocale(QStringLiteral("en"));
    show(offered(UpdatePhase::idle, std::nullopt, {{"en", "New"}}));
    EXPECT_EQ(vm.whatsNewText(), QStringLiteral("What's new"));
    // Counting starts after the first offer is shown, so only the steps from here on are counted.
    int changes = 0;
    QObject::connect(&vm, &AppUpdateViewModel::changed, [&changes] { ++changes; });
    vm.toggleNotes();
    EXPECT_TRUE(vm.notesShown());
    vm.toggleNotes();
    EXPECT_FALSE(vm.notesShown());
    // The notes are left open on purpose, so that the dismissal has something to close.
    vm.toggleNotes();
    vm.dismiss();
    EXPECT_TRUE(container.read(appUpdateProvider).dismissed);
    EXPECT_FALSE(vm.panelShown());
    AppUpdateState again = offered(UpdatePhase::idle, std::nullopt, {{"en", "New"}});
    // offered() makes build 9, so another number is set to stand for a newer release. The panel
    // returns because this new state does not carry the dismissed flag.
    again.available->build = 10;
    show(again);
    EXPECT_TRUE(vm.panelShown());
    EXPECT_FALSE(vm.notesShown());
    // Three toggles, one dismissal and one new offer make five steps. The bound is a minimum
    // because one step may signal more than once.
    EXPECT_GE(changes, 5);

    // A change of language shows the texts of the new language at once.
    localizer.setLocale(QStringLiteral("de"));
    // No state is pushed after the language change, so the new texts must come from the localizer
    // alone.
    EXPECT_EQ(vm.title(), QStringLiteral("Neue Version verfügbar"));
    EXPECT_EQ(vm.versionText(), QStringLiteral("Version 1.2.0 (Build 10)"));
}
