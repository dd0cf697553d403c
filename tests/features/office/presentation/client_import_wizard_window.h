// The client import wizard opened over the window of the client dialogs'
// tests (office_dialogs_window.h) with a fake file picker, for the Qt Quick
// test and the render test: opening it, waiting for a step, and a sample
// client list as an office would export it.
#pragma once

#include "office_dialogs_window.h"

#include "support/fake_file_picker.h"

#include <memory>

// Runs what the event loop still holds once the window is gone: a wizard
// still open when its window goes ends its waiting coroutine from the event
// loop, and that must happen before the test ends.
struct DrainEventsOnExit {
    ~DrainEventsOnExit() { QTest::qWait(20); }
};

struct ClientImportWizardView {
    OfficeDialogsWorld &world;
    // Destroyed after the window below.
    DrainEventsOnExit drain;
    OfficeDialogsView view;
    FakeFilePicker picker;
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);

    ClientImportWizardView(OfficeDialogsWorld &world, QSize size) : world(world), view(size) {}

    QQuickWindow *window() const { return view.window; }

    void open()
    {
        *closed = false;
        UncaughtErrors::runDetached(
            markClosed(showClientImportWizard(view.host, *world.container, world.localizer), closed));
        waitUntilShown(QStringLiteral("chooseFile"));
    }
    // Waits until the item shows at full opacity in the window.
    bool waitUntilShown(const QString &name)
    {
        const bool shown = QTest::qWaitFor(
            [&] {
                QQuickItem *item = render_support::findItem(window(), name);
                if (!item || !item->isVisible() || !item->window()) {
                    return false;
                }
                for (QQuickItem *up = item; up; up = up->parentItem()) {
                    if (up->opacity() < 0.99) {
                        return false;
                    }
                }
                return true;
            },
            5000);
        EXPECT_TRUE(shown) << name.toStdString();
        QTest::qWait(100);
        return shown;
    }

    // An export with a long header, an empty header, a company's client, a
    // duplicate within the file and a row without a name.
    static PickedFile sampleFile()
    {
        return {QStringLiteral("/home/ufficio/clienti.csv"),
                "Ragione sociale;Indirizzo;Citt\xC3\xA0;Prov.;Telefono referente;;Email;Note\n"
                "Bar Centrale;Via Roma 12;Milano;MI;+39 333 1234567;;bar@example.com;Ingresso dal cortile\n"
                "Ristorante Da Mario;Corso Buenos Aires 45;Milano;MI;;;;\n"
                "Panificio Alfa;Via Garibaldi 3;Torino;TO;;;alfa@example.com;\n"
                "panificio alfa;;;;;;;Seconda sede\n"
                ";Via senza nome 1;Bergamo;BG;;;;\n"
                "Hotel Bellavista;Lungolago 8;Como;CO;;;;Chiuso il luned\xC3\xAC\n"};
    }

private:
    static QCoro::Task<> markClosed(QCoro::Task<> wizard, std::shared_ptr<bool> closed)
    {
        co_await std::move(wizard);
        *closed = true;
    }
};
