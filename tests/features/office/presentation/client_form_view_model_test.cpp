// The client form's save: what each typed form writes through the client
// repository (a recording stand-in), the credentials rule of a new client,
// the login kept or replaced when editing, the language calls, and the
// strict parsing of notice hours and coordinates.
#include "features/office/presentation/widgets/client_form_view_model.h"

#include "office_dialogs_world.h"

#include "support/snack_bar_recorder.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Records every call; creation gives the id 77.
class RecordingClientRepository : public ClientRepository {
public:
    // Holds the arguments of one create call as the form passed them. An update needs no such
    // type, as it already arrives as a single request.
    struct Created {
        QString companyCode;
        QString name;
        std::optional<QString> notes;
        CreateRequest request;
    };

    // The id returned here is what a following language call must carry, so a client created in
    // German is expected to record 77 with "de".
    QCoro::Task<qint64> create(QString companyCode, QString name, std::optional<QString> notes,
                               CreateRequest request) override
    {
        created.append({companyCode, name, notes, request});
        co_return 77;
    }
    QCoro::Task<void> update(UpdateRequest request) override
    {
        // Throws before recording, so a refused update leaves no trace in the list. Inside a
        // coroutine the exception reaches the caller when it awaits the task, not at the call
        // itself.
        if (refuseUpdates) {
            throw std::runtime_error("write refused");
        }
        updated.append(request);
        co_return;
    }
    QCoro::Task<void> setLanguage(qint64 id, std::optional<QString> languageCode) override
    {
        languages.append({id, languageCode});
        co_return;
    }
    // Removals and the list of clients record nothing; the checks look only at the three lists
    // below.
    QCoro::Task<void> remove(qint64) override { co_return; }
    Stream<QList<Client>> watchAll(QString) override { return {}; }

    // Each list keeps the order of its own calls, but nothing records the order between lists.
    QList<Created> created;
    QList<UpdateRequest> updated;
    QList<std::pair<qint64, std::optional<QString>>> languages;
    // Can be switched between two saves of the same form, which is how the second try is tested.
    bool refuseUpdates = false;
};

// Its values differ from those of a new client, 48 hours against 24 and the QR code required
// against not, so a stored value replaced by a default shows up. The language stays unset for the
// language test to fill in.
Client storedClient()
{
    Client client;
    client.id = 5;
    client.companyCode = QStringLiteral("ACME");
    client.name = QStringLiteral("Rossi Srl");
    client.province = QStringLiteral("MI");
    client.latitude = 41.9;
    client.longitude = 12.0;
    client.noticeHours = 48;
    client.qrCodeRequired = true;
    client.loginEmail = QStringLiteral("rossi@example.com");
    client.loginPassword = QStringLiteral("pbkdf2$stored");
    return client;
}

// A complete new client as typed.
ClientFormFields newClientFields()
{
    // Login e-mail and password are both present because a new client is refused without them.
    // Coordinates, province and address stay empty, so whatever a case finds there came from its
    // own typing.
    ClientFormFields fields;
    fields.name = QStringLiteral("Bar Centrale");
    fields.noticeHours = QStringLiteral("24");
    fields.loginEmail = QStringLiteral("bar@example.com");
    fields.password = QStringLiteral("segreta");
    return fields;
}

class ClientFormViewModelTest : public ::testing::Test {
protected:
    // Hands over the repository held at this moment. A test that wants a fresh recorder must
    // replace the member before calling this, or the form writes into the old one.
    std::unique_ptr<ClientFormViewModel> form(std::optional<Client> existing)
    {
        return std::make_unique<ClientFormViewModel>(*world.container, world.localizer, std::move(existing),
                                                     nullptr, repository);
    }
    // Saves and waits until the save closed the dialog or stopped with a snack bar.
    QStringList save(ClientFormViewModel &viewModel, const ClientFormFields &fields)
    {
        // The spy and the recorder are in place before the save starts, so a signal or message
        // sent at once is not missed.
        QSignalSpy closed(&viewModel, &ClientFormViewModel::closeRequested);
        SnackBarRecorder snackBars;
        viewModel.save(fields);
        // A write that throws ends in neither way, and this wait would then fail after five
        // seconds; the test of the refused write therefore calls save on the view model directly.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty() || !snackBars.texts.isEmpty(); }, 5000));
        return snackBars.texts;
    }

    OfficeDialogsWorld world;
    // Shared with the form under test, so the test can read the calls and change refuseUpdates
    // while the form is open.
    std::shared_ptr<RecordingClientRepository> repository = std::make_shared<RecordingClientRepository>();
};

// Each case changes a few fields of an otherwise complete form, so what it checks in the recorded
// request follows from those fields.
TEST_F(ClientFormViewModelTest, WhatASaveWrites)
{
    using Edit = std::function<void(ClientFormFields &)>;
    using Check = std::function<void(const RecordingClientRepository &)>;
    const QString credentialsRequired = world.localizer.catalogue().clientFormCredentialsRequired();
    struct Case {
        const char *what;
        bool editing;
        Edit type;
        // Empty when the save is refused with clientFormCredentialsRequired.
        Check check;
    };
    // Returns a reference, so it needs a static empty record to fall back on: EXPECT_EQ does not
    // stop the case, and first() must not be called on an empty list. ASSERT_EQ is no choice here,
    // as it needs a function returning void.
    const auto created =
        [](const RecordingClientRepository &r) -> const RecordingClientRepository::Created & {
        static const RecordingClientRepository::Created none{};
        EXPECT_EQ(r.created.size(), 1);
        return r.created.isEmpty() ? none : r.created.first();
    };
    const auto updated = [](const RecordingClientRepository &r) -> const ClientRepository::UpdateRequest & {
        static const ClientRepository::UpdateRequest none{};
        EXPECT_EQ(r.updated.size(), 1);
        return r.updated.isEmpty() ? none : r.updated.first();
    };
    // Notice hours are trimmed and may be negative or zero, so " -3 " gives -3, while text that is
    // no whole number, such as "12h" or nothing, falls back to 24. An unreadable or out-of-range
    // coordinate does not stop the save either: it is written as absent.
    const Case cases[] = {
        {"notice 36", false, [](auto &f) { f.noticeHours = QStringLiteral("36"); },
         [&](auto &r) { EXPECT_EQ(created(r).request.noticeHours, 36); }},
        {"notice with blanks and a sign", false, [](auto &f) { f.noticeHours = QStringLiteral(" -3 "); },
         [&](auto &r) { EXPECT_EQ(created(r).request.noticeHours, -3); }},
        {"notice 0", false, [](auto &f) { f.noticeHours = QStringLiteral("0"); },
         [&](auto &r) { EXPECT_EQ(created(r).request.noticeHours, 0); }},
        {"notice 12h", false, [](auto &f) { f.noticeHours = QStringLiteral("12h"); },
         [&](auto &r) { EXPECT_EQ(created(r).request.noticeHours, 24); }},
        {"notice empty", false, [](auto &f) { f.noticeHours.clear(); },
         [&](auto &r) { EXPECT_EQ(created(r).request.noticeHours, 24); }},
        {"latitude with a comma", false, [](auto &f) { f.latitude = QStringLiteral("45,4642"); },
         [&](auto &r) { EXPECT_EQ(created(r).request.latitude, std::optional(45.4642)); }},
        {"latitude 45,46,42", false, [](auto &f) { f.latitude = QStringLiteral("45,46,42"); },
         [&](auto &r) { EXPECT_FALSE(created(r).request.latitude); }},
        {"latitude NaN", false, [](auto &f) { f.latitude = QStringLiteral("NaN"); },
         [&](auto &r) { EXPECT_FALSE(created(r).request.latitude); }},
        {"latitude 91", false, [](auto &f) { f.latitude = QStringLiteral("91"); },
         [&](auto &r) { EXPECT_FALSE(created(r).request.latitude); }},
        {"longitude Infinity and 1e999", false,
         [](auto &f) {
             f.longitude = QStringLiteral("Infinity");
             f.latitude = QStringLiteral("1e999");
         },
         [&](auto &r) {
             EXPECT_FALSE(created(r).request.longitude);
             EXPECT_FALSE(created(r).request.latitude);
         }},
        {"longitude -180 and latitude .5", false,
         [](auto &f) {
             // The limit itself still counts as inside, blanks around it are dropped, and a number
             // may begin with its decimal point.
             f.longitude = QStringLiteral(" -180 ");
             f.latitude = QStringLiteral(".5");
         },
         [&](auto &r) {
             EXPECT_EQ(created(r).request.longitude, std::optional(-180.0));
             EXPECT_EQ(created(r).request.latitude, std::optional(0.5));
         }},
        {"lower-case province and empty name as typed", false,
         [](auto &f) {
             f.province = QStringLiteral("mi");
             f.name = QStringLiteral("   ");
             f.address = QStringLiteral("  ");
             f.notes = QStringLiteral(" Cane in cortile ");
         },
         [&](auto &r) {
             // The name is a plain string, so blanks trim down to an empty one that is still
             // saved. The address is optional, so the same blanks make it absent.
             EXPECT_EQ(created(r).name, QString());
             EXPECT_EQ(created(r).request.province, std::optional(QStringLiteral("mi")));
             EXPECT_FALSE(created(r).request.address);
             EXPECT_EQ(created(r).notes, std::optional(QStringLiteral("Cane in cortile")));
             EXPECT_EQ(created(r).companyCode, QStringLiteral("ACME"));
         }},
        {"an e-mail of blanks", false, [](auto &f) { f.loginEmail = QStringLiteral("   "); }, {}},
        {"no password", false, [](auto &f) { f.password.clear(); }, {}},
        {"a password of one blank", false, [](auto &f) { f.password = QStringLiteral(" "); },
         [&](auto &r) {
             // The password is not trimmed, so one blank counts as a password, whereas an e-mail
             // of blanks counts as missing and refuses the save.
             EXPECT_EQ(created(r).request.loginPassword, std::optional(QStringLiteral(" ")));
             EXPECT_EQ(created(r).request.loginEmail, std::optional(QStringLiteral("bar@example.com")));
         }},
        {"editing with the login emptied", true,
         [](auto &f) {
             f.loginEmail = QStringLiteral("  ");
             f.password.clear();
         },
         [&](auto &r) {
             EXPECT_EQ(updated(r).id, 5);
             // An absent login field in an update means that the stored one stays, so emptying the
             // login while editing is not refused as it is for a new client. For province and
             // coordinates absence means the opposite, that the value is cleared.
             EXPECT_FALSE(updated(r).loginEmail);
             EXPECT_FALSE(updated(r).loginPassword);
             // Fields nobody touched travel with the update too. The coordinates go through their
             // text on the way, 41.9 to "41.9" and back, and must come out equal.
             EXPECT_TRUE(updated(r).qrCodeRequired);
             EXPECT_EQ(updated(r).noticeHours, 48);
             EXPECT_EQ(updated(r).latitude, std::optional(41.9));
             EXPECT_EQ(updated(r).longitude, std::optional(12.0));
         }},
        {"editing with a new password", true, [](auto &f) { f.password = QStringLiteral(" nuova "); },
         [&](auto &r) {
             EXPECT_EQ(updated(r).loginPassword, std::optional(QStringLiteral(" nuova ")));
             EXPECT_EQ(updated(r).loginEmail, std::optional(QStringLiteral("rossi@example.com")));
         }},
        {"editing clears what is emptied", true,
         [](auto &f) {
             f.province.clear();
             // Unreadable text counts like an emptied field: the stored 41.9 is not kept as a
             // fallback.
             f.latitude = QStringLiteral("abc");
         },
         [&](auto &r) {
             EXPECT_FALSE(updated(r).province);
             EXPECT_FALSE(updated(r).latitude);
             EXPECT_EQ(updated(r).name, QStringLiteral("Rossi Srl"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before form(), which passes this recorder on. Without a new one the check for
        // exactly one call would count those of earlier cases.
        repository = std::make_shared<RecordingClientRepository>();
        auto viewModel = form(c.editing ? std::optional(storedClient()) : std::nullopt);
        // The form as it opens, then what is typed.
        ClientFormFields fields = c.editing ? viewModel->initialTexts() : newClientFields();
        c.type(fields);
        const QStringList snackBars = save(*viewModel, fields);
        // An empty std::function converts to false, which is how the table marks the cases the
        // form must refuse.
        if (c.check) {
            EXPECT_TRUE(snackBars.isEmpty());
            c.check(*repository);
        } else {
            EXPECT_EQ(snackBars, QStringList{credentialsRequired});
            EXPECT_TRUE(repository->created.isEmpty());
        }
        // Holds for saved and refused cases alike: no case picks a language, so the form must not
        // set one.
        EXPECT_TRUE(repository->languages.isEmpty());
    }
    // Errors from all the cases gather in the one world, so a single check after the loop covers
    // them.
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

// The client card and the WhatsApp texts show the hours as a 32-bit number:
// the form saves that range as typed and refuses what lies beyond it, both
// when creating and when editing.
TEST_F(ClientFormViewModelTest, NoticeHoursBeyondWhatTheCardShowsAreRefused)
{
    const QString outOfRange = world.localizer.catalogue().clientFormNoticeHoursOutOfRange();
    // 2147483647 and -2147483648 are the ends of the 32-bit range and are saved; one step beyond
    // is refused. 4294967320 is 2^32 + 24, so cutting it to 32 bits would give a harmless-looking
    // 24. The twenty nines do not even fit 64 bits, yet must be reported as out of range and not
    // fall back to 24 like "12h". Leading zeros do not matter: the value decides, not the length.
    const struct {
        const char *typed;
        std::optional<qint64> saved; // none: refused
    } cases[] = {
        {"2147483647", 2147483647},      {"-2147483648", -2147483648LL}, {"+00000000000000000007", 7},
        {"2147483648", std::nullopt},    {"-2147483649", std::nullopt},  {"4294967320", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : cases) {
        for (const bool editing : {false, true}) {
            SCOPED_TRACE(std::string(c.typed) + (editing ? " editing" : " creating"));
            repository = std::make_shared<RecordingClientRepository>();
            auto viewModel = form(editing ? std::optional(storedClient()) : std::nullopt);
            ClientFormFields fields = editing ? viewModel->initialTexts() : newClientFields();
            fields.noticeHours = QString::fromLatin1(c.typed);
            const QStringList snackBars = save(*viewModel, fields);
            if (!c.saved) {
                EXPECT_EQ(snackBars, QStringList{outOfRange});
                EXPECT_TRUE(repository->created.isEmpty());
                EXPECT_TRUE(repository->updated.isEmpty());
                // A refused save has recorded nothing, so there is no request left to inspect.
                continue;
            }
            EXPECT_TRUE(snackBars.isEmpty());
            if (editing) {
                // Must be an ASSERT, because the next line takes the first element.
                ASSERT_EQ(repository->updated.size(), 1);
                EXPECT_EQ(repository->updated.first().noticeHours, *c.saved);
            } else {
                ASSERT_EQ(repository->created.size(), 1);
                EXPECT_EQ(repository->created.first().request.noticeHours, *c.saved);
            }
        }
    }
}

// The language is not part of ClientFormFields: it is picked on the view model and written by a
// separate repository call. A form on which nothing was picked must make no such call.
TEST_F(ClientFormViewModelTest, TheLanguageIsSetOnlyWhenChosenOrChanged)
{
    const auto withLanguage = [](const char *code) {
        Client client = storedClient();
        client.language = QString::fromLatin1(code);
        return client;
    };
    // Portuguese is the sixth language, after the automatic entry.
    constexpr int kPortuguese = 6;
    // Counts places in languageLabels, where 0 is the automatic entry and 1 is Italian.
    constexpr int kGerman = 5;
    struct Case {
        const char *what;
        std::optional<Client> existing;
        int expectedIndexAtOpening;
        // None means that the list is not touched, which differs from picking the entry already
        // shown.
        std::optional<int> choice;
        QList<std::pair<qint64, std::optional<QString>>> expectedCalls;
    };
    // "pt_BR" opens on Portuguese, and an untouched save leaves the stored code alone; picking
    // Portuguese again writes "pt" although the index does not change. Going back to automatic is
    // written as an empty code, while a new client left on automatic needs no call. An unknown
    // code shows as automatic but is not overwritten.
    const Case cases[] = {
        {"pt_BR untouched", withLanguage("pt_BR"), kPortuguese, std::nullopt, {}},
        {"pt_BR to Portuguese", withLanguage("pt_BR"), kPortuguese, kPortuguese, {{5, QStringLiteral("pt")}}},
        {"Italian to automatic", withLanguage("it"), 1, 0, {{5, QString()}}},
        {"an unknown code shows automatic", withLanguage("xx"), 0, std::nullopt, {}},
        {"creating with automatic", std::nullopt, 0, 0, {}},
        {"creating in German", std::nullopt, 0, kGerman, {{77, QStringLiteral("de")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        repository = std::make_shared<RecordingClientRepository>();
        auto viewModel = form(c.existing);
        EXPECT_EQ(viewModel->languageIndex(), c.expectedIndexAtOpening);
        if (c.choice) {
            viewModel->chooseLanguage(*c.choice);
            EXPECT_EQ(viewModel->languageIndex(), *c.choice);
        }
        const QStringList snackBars =
            save(*viewModel, c.existing ? viewModel->initialTexts() : newClientFields());
        EXPECT_TRUE(snackBars.isEmpty());
        // The id is compared too: 5 for the stored client, 77 for a new one, so the language call
        // has to wait for the id that create returns.
        EXPECT_EQ(repository->languages, c.expectedCalls);
    }
}

TEST_F(ClientFormViewModelTest, TheFormOpensWithTheStoredValues)
{
    // German writes a decimal comma, so this locale shows that the coordinate fields keep the
    // point in spite of it.
    world.localizer.setLocale(QStringLiteral("de"));
    auto editing = form(storedClient());
    const ClientFormFields fields = editing->initialTexts();
    EXPECT_EQ(fields.latitude, QStringLiteral("41.9"));
    EXPECT_EQ(fields.longitude, QStringLiteral("12.0"));
    EXPECT_EQ(fields.noticeHours, QStringLiteral("48"));
    EXPECT_EQ(fields.loginEmail, QStringLiteral("rossi@example.com"));
    // The stored hash is not put into the field; an empty password means that it is kept, as the
    // hint says.
    EXPECT_EQ(fields.password, QString());
    EXPECT_TRUE(editing->qrCodeRequired());
    EXPECT_TRUE(editing->passwordHidden());
    EXPECT_EQ(editing->titleText(), world.localizer.catalogue().clientFormEdit());
    EXPECT_EQ(editing->passwordHint(), world.localizer.catalogue().commonLeaveBlankToKeep());
    EXPECT_EQ(editing->portalAccessHelpText(),
              world.localizer.catalogue().clientFormPortalAccessHelp("ACME"));
    editing->togglePasswordHidden();
    EXPECT_FALSE(editing->passwordHidden());

    auto creating = form(std::nullopt);
    EXPECT_EQ(creating->initialTexts().noticeHours, QStringLiteral("24"));
    EXPECT_FALSE(creating->qrCodeRequired());
    EXPECT_EQ(creating->passwordHint(), QString());
    EXPECT_EQ(creating->titleText(), world.localizer.catalogue().clientFormNew());
    const QStringList labels = creating->languageLabels();
    // The automatic entry and nine languages. The language names are not translated: under the
    // German locale the first is still "Italiano".
    ASSERT_EQ(labels.size(), 10);
    EXPECT_EQ(labels.first(), world.localizer.catalogue().clientFormLanguageAuto());
    EXPECT_EQ(labels.at(1), QStringLiteral("Italiano"));

    // The company code is the one of the opening.
    AppSession other;
    // The session changes to another company while the form is open. The save must still write
    // under "ACME", or the client would end up with a company other than the one the form was
    // opened for.
    other.role = AppRole::office;
    other.companyCode = QStringLiteral("OTHER");
    world.container->notifier(sessionProvider).setState(other);
    save(*creating, newClientFields());
    ASSERT_EQ(repository->created.size(), 1);
    EXPECT_EQ(repository->created.first().companyCode, QStringLiteral("ACME"));
}

TEST_F(ClientFormViewModelTest, ARefusedWriteLeavesTheDialogOpenForAnotherTry)
{
    auto viewModel = form(storedClient());
    repository->refuseUpdates = true;
    QSignalSpy closed(viewModel.get(), &ClientFormViewModel::closeRequested);
    // Saves without the fixture's helper, which waits for a closed dialog or a snack bar; here
    // neither comes, and the sign of the end is the uncaught error.
    viewModel->save(viewModel->initialTexts());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.uncaughtErrors.isEmpty(); }, 5000));
    EXPECT_TRUE(world.uncaughtErrors.first().contains(QStringLiteral("write refused")));
    // The flag has to drop after a failure too, so that the same form can be saved again below.
    EXPECT_FALSE(viewModel->saving());
    EXPECT_TRUE(closed.isEmpty());

    repository->refuseUpdates = false;
    viewModel->save(viewModel->initialTexts());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, 5000));
    // One entry, from the second try: the refused one threw before it was recorded.
    EXPECT_EQ(repository->updated.size(), 1);
}

TEST(ClientFormParsingTest, CoordinatesAndTheirTexts)
{
    struct Case {
        const char *text;
        std::optional<double> latitude;
    };
    // Accepts a comma or a point, a sign, outer blanks and a trailing point; 90 is still inside
    // and 90.0001 is not. Exponents, hexadecimal and "nan" are forms that general number readers
    // often take, and here they give no value.
    const Case cases[] = {
        {"45.4642", 45.4642},      {" 45,4642 ", 45.4642}, {"-90", -90.0},        {"+12.", 12.0},
        {"90.0001", std::nullopt}, {"", std::nullopt},     {"-", std::nullopt},   {".", std::nullopt},
        {"1e2", std::nullopt},     {"0x10", std::nullopt}, {"4 5", std::nullopt}, {"-nan", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseLatitude(QString::fromLatin1(c.text)), c.latitude) << c.text;
    }
    // 179.9 would be no latitude, so this shows that longitude has its own wider limit of 180.
    EXPECT_EQ(parseLongitude(QStringLiteral("179.9")), std::optional(179.9));
    EXPECT_EQ(parseLongitude(QStringLiteral("180,5")), std::nullopt);

    EXPECT_EQ(coordinateText(41.9), QStringLiteral("41.9"));
    EXPECT_EQ(coordinateText(12.0), QStringLiteral("12.0"));
    // Small values are written out in full, because the exponent form would be refused when the
    // field is read back.
    EXPECT_EQ(coordinateText(-0.00001), QStringLiteral("-0.00001"));
    EXPECT_EQ(coordinateText(std::nullopt), QString());
    // A number that is not one leaves the field empty, just like an absent value.
    EXPECT_EQ(coordinateText(std::numeric_limits<double>::quiet_NaN()), QString());
    // What the field shows reads back as the stored number.
    for (const double value : {45.46427, -73.985656, 0.1 + 0.2}) {
        // 0.1 + 0.2 is 0.30000000000000004 as a double, so a text rounded to fewer digits would
        // read back as 0.3 and opening and saving a form would change the stored coordinate. The
        // negative value lies within 90 degrees, so parseLatitude can read all three.
        EXPECT_EQ(parseLatitude(coordinateText(value)), std::optional(value)) << value;
    }
}

} // namespace
