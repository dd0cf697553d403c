// Renders the technicians and vehicles screens in a real window under a
// virtual X server with the Material style, at a desktop and a phone size, in
// German and Italian (pictures in <build>/renders/ for a person to look at):
// the empty states, the lists with varied cards (an inactive technician, a
// vehicle with chips of every colour), both forms new and editing, and the
// vehicle form's date picker. In all nine languages every text of the lists
// and forms must show whole and apart on a phone; the forms' required-field
// messages show above the forms.
#include "master_data_window.h"

#include "support/render_support.h"
#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <QPointer>
#include <QQuickItem>

using namespace render_support;

namespace {

const auto *const themeEnvironment = addThemeEnvironment();

const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));
const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};

QString sizeName(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The rows of the lists: technicians with and without their optional values,
// one inactive; vehicles whose chips show every state.
void addRows(MasterDataWorld &world)
{
    world.addTechnician({.fullName = QStringLiteral("Mario Rossi"),
                         .technicianCode = QStringLiteral("T01"),
                         .phoneNumber = QStringLiteral("+39 333 1234567"),
                         .hireDate = QDateTime(QDate(2021, 9, 1), QTime(0, 0)),
                         .loginEmail = QStringLiteral("mario.rossi@example.com")});
    world.addTechnician({.fullName = QStringLiteral("Anna Bianchi"),
                         .technicianCode = QStringLiteral("T02"),
                         .phoneNumber = QStringLiteral("+39 347 7654321"),
                         .isActive = false});
    world.addTechnician({.fullName = QStringLiteral("Giuseppe Esposito-Ferraris"), .technicianCode = QStringLiteral("T03")});
    world.addVehicle({.plate = QStringLiteral("AB123CD"),
                      .make = QStringLiteral("Fiat"),
                      .model = QStringLiteral("Doblò Cargo"),
                      .assignedTechnicianName = QStringLiteral("Mario Rossi"),
                      .insuranceExpiresAt = kNow.addDays(-3),
                      .inspectionExpiresAt = kNow.addDays(12),
                      .roadTaxExpiresAt = kNow.addDays(200),
                      .notes = QStringLiteral("Gomme invernali montate; tagliando ogni 20.000 km.")});
    world.addVehicle({.plate = QStringLiteral("EF456GH"),
                      .make = QStringLiteral("Renault"),
                      .roadTaxExpiresAt = kNow.addDays(45)});
    world.addVehicle({.plate = QStringLiteral("ZZ999ZZ")});
}

class MasterDataRenderTest : public ::testing::Test {
protected:
    void show(MasterDataWorld &world, const QString &language, QSize size, const QString &section)
    {
        world.localizer.setLocale(language);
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
    // Opens a form by clicking the item of that name and waits until it has
    // opened; the form's dialog.
    QObject *openForm(QQuickItem *button, const QString &dialogName)
    {
        click(window(), button);
        QObject *dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                dialog = window()->findChild<QObject *>(dialogName);
                return dialog && dialog->property("opened").toBool();
            },
            5000));
        return dialog;
    }
    // The item the popup draws in (its content, header and footer).
    static QQuickItem *popupItem(QObject *popup)
    {
        return popup->property("contentItem").value<QQuickItem *>()->parentItem();
    }
    void closePopup(QObject *popup)
    {
        const QPointer<QObject> watched(popup);
        QMetaObject::invokeMethod(popup, "close");
        EXPECT_TRUE(QTest::qWaitFor([watched] { return !watched || !watched->property("visible").toBool(); }, 5000));
    }
    // Checks the texts of the page, or of the popup given (the page under a
    // modal popup is not what the user reads).
    void expectTextsWhole(const QString &what, QObject *popup = nullptr)
    {
        ASSERT_TRUE(waitUntilSettled(window()));
        QQuickItem *root = window()->contentItem();
        QStringList problems;
        bool checked = false;
        if (popup) {
            root = popup->property("contentItem").value<QQuickItem *>()->parentItem();
        } else {
            // The floating button stands over the list, which scrolls beneath
            // it (with room below the last card): it is checked on its own.
            for (const char *name : {"technicianAddButton", "vehicleAddButton"}) {
                QQuickItem *button = findItem(window(), QString::fromLatin1(name));
                if (button && button->isVisible()) {
                    problems += textLayoutProblems(button);
                    button->setVisible(false);
                    problems += textLayoutProblems(root);
                    button->setVisible(true);
                    checked = true;
                }
            }
        }
        if (!checked) {
            problems = textLayoutProblems(root);
        }
        EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                        << problems.join(QLatin1Char('\n')).toStdString();
    }
    // Renders (or, with an empty name, only checks) the technician forms,
    // new and editing Mario Rossi, and the vehicle forms, new and editing
    // AB123CD with its date picker open.
    void forms(MasterDataWorld &world, const QString &prefix, bool render)
    {
        const auto shot = [&](const QString &name, QObject *popup) {
            if (render) {
                saveRender(window(), prefix + name);
            }
            expectTextsWhole(prefix + name, popup);
        };
        const QString mario = QStringLiteral("technicianCard:") + QString::number(world.technicians()[0].id);
        view->window->setProperty("section", QStringLiteral("technicians"));
        ASSERT_TRUE(waitFor(mario));
        QObject *form = openForm(item(window(), QStringLiteral("technicianAddButton")), QStringLiteral("technicianForm"));
        ASSERT_TRUE(form);
        shot(QStringLiteral("technician-form-new"), form);
        closePopup(form);
        form = openForm(findItem(item(window(), mario), QStringLiteral("technicianEdit")),
                        QStringLiteral("technicianForm"));
        ASSERT_TRUE(form);
        shot(QStringLiteral("technician-form-edit"), form);
        closePopup(form);

        view->window->setProperty("section", QStringLiteral("vehicles"));
        const QString plate = QStringLiteral("vehicleCard:") + QString::number(world.vehicles()[0].id);
        ASSERT_TRUE(waitFor(plate));
        form = openForm(item(window(), QStringLiteral("vehicleAddButton")), QStringLiteral("vehicleForm"));
        ASSERT_TRUE(form);
        shot(QStringLiteral("vehicle-form-new"), form);
        closePopup(form);
        form = openForm(findItem(item(window(), plate), QStringLiteral("vehicleEdit")), QStringLiteral("vehicleForm"));
        ASSERT_TRUE(form);
        shot(QStringLiteral("vehicle-form-edit"), form);
        click(window(), findItem(item(window(), QStringLiteral("vehicleDeadline1")), QStringLiteral("dateFieldBox")));
        QObject *picker = window()->findChild<QObject *>(QStringLiteral("vehicleDeadlinePicker"));
        ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->property("opened").toBool(); }, 5000));
        shot(QStringLiteral("vehicle-form-picker"), picker);
        closePopup(picker);
        closePopup(form);
    }

    std::optional<MasterDataView> view;
};

TEST_F(MasterDataRenderTest, ScreensAndFormsInGermanAndItalian)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            MasterDataWorld world(kNow);
            const QString prefix = QStringLiteral("office-master-data-") + language + QLatin1Char('-') +
                                   sizeName(size) + QLatin1Char('-');
            show(world, language, size, QStringLiteral("technicians"));
            ASSERT_TRUE(waitFor(QStringLiteral("techniciansEmpty")));
            saveRender(window(), prefix + QStringLiteral("technicians-empty"));
            expectTextsWhole(prefix + QStringLiteral("technicians-empty"));
            window()->setProperty("section", QStringLiteral("vehicles"));
            ASSERT_TRUE(waitFor(QStringLiteral("vehiclesEmpty")));
            saveRender(window(), prefix + QStringLiteral("vehicles-empty"));
            expectTextsWhole(prefix + QStringLiteral("vehicles-empty"));

            addRows(world);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->vehicles->cards()->list().size() == 3; }, 10000));
            saveRender(window(), prefix + QStringLiteral("vehicles"));
            expectTextsWhole(prefix + QStringLiteral("vehicles"));
            window()->setProperty("section", QStringLiteral("technicians"));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return view->technicians->cards()->list().size() == 3; }, 10000));
            saveRender(window(), prefix + QStringLiteral("technicians"));
            expectTextsWhole(prefix + QStringLiteral("technicians"));
            view->technicians->setQuery(QStringLiteral("Nessuno così"));
            ASSERT_TRUE(waitFor(QStringLiteral("techniciansNoMatch")));
            saveRender(window(), prefix + QStringLiteral("technicians-no-match"));
            view->technicians->setQuery(QString());

            forms(world, prefix, true);
            // The window goes before the world it shows.
            view.reset();
        }
    }
}

// Save with the required fields empty: the snack bar is readable above the
// form and its dimmer, at the office's smallest desktop window and on a
// phone.
TEST_F(MasterDataRenderTest, RequiredFieldMessagesShowAboveTheForms)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : {QSize(1100, 720), QSize(390, 844)}) {
            MasterDataWorld world(kNow);
            const QString suffix = language + QLatin1Char('-') + sizeName(size);
            show(world, language, size, QStringLiteral("technicians"));
            const AppLocalizations &texts = world.localizer.catalogue();
            ASSERT_TRUE(waitFor(QStringLiteral("techniciansEmpty")));
            QObject *form = openForm(item(window(), QStringLiteral("technicianAddButton")), QStringLiteral("technicianForm"));
            ASSERT_TRUE(form);
            click(window(), findItem(popupItem(form), QStringLiteral("formSave")));
            saveRender(window(), QStringLiteral("office-master-data-technician-required-") + suffix);
            expectSnackBarOnTop(window(), texts.technicianFormRequired());
            world.messenger.hideCurrentSnackBar();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(window(), QStringLiteral("snackBarLayer")); }, 5000));
            closePopup(form);

            window()->setProperty("section", QStringLiteral("vehicles"));
            ASSERT_TRUE(waitFor(QStringLiteral("vehiclesEmpty")));
            form = openForm(item(window(), QStringLiteral("vehicleAddButton")), QStringLiteral("vehicleForm"));
            ASSERT_TRUE(form);
            click(window(), findItem(popupItem(form), QStringLiteral("formSave")));
            saveRender(window(), QStringLiteral("office-master-data-vehicle-plate-required-") + suffix);
            expectSnackBarOnTop(window(), texts.vehiclePlateRequired());
            closePopup(form);
            EXPECT_TRUE(world.technicians().isEmpty());
            EXPECT_TRUE(world.vehicles().isEmpty());
            view.reset();
        }
    }
}

TEST_F(MasterDataRenderTest, TextsShowWholeInEveryLanguageOnAPhone)
{
    MasterDataWorld world(kNow);
    addRows(world);
    for (const QString &language :
         {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("it"),
          QStringLiteral("nl"), QStringLiteral("pl"), QStringLiteral("pt"), QStringLiteral("ro")}) {
        show(world, language, QSize(360, 800), QStringLiteral("technicians"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->technicians->cards()->list().size() == 3; }, 10000));
        expectTextsWhole(language + QStringLiteral(": technicians"));
        window()->setProperty("section", QStringLiteral("vehicles"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->vehicles->cards()->list().size() == 3; }, 10000));
        expectTextsWhole(language + QStringLiteral(": vehicles"));
        forms(world, language + QStringLiteral(": "), false);
    }
    view.reset();
}

} // namespace
