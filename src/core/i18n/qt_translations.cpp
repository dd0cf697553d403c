// Reading and installing Qt's catalogue of the views' language.
#include "core/i18n/qt_translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFuture>
#include <QLibraryInfo>
#include <QLocale>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Runs on a worker thread: Qt's catalogue of that language with the
// catalogues it names (qtbase, qtdeclarative, ...), handed to `home`; none
// when Qt has none for the language.
std::shared_ptr<QTranslator> readCatalogue(const QString &language, const QString &directory, QThread *home)
{
    auto translator = std::make_shared<QTranslator>();
    if (!translator->load(QLocale(language), QStringLiteral("qt"), QStringLiteral("_"), directory)) {
        return nullptr;
    }
    // Must happen here, on the worker: a QObject can only be pushed to another thread from the one
    // it lives in. From then on it belongs to the thread that installs it.
    translator->moveToThread(home);
    return translator;
}

} // namespace

QtTranslations::QtTranslations(Localizer &localizer, QString directory, QObject *parent)
    : QObject(parent), m_localizer(localizer),
      m_directory(directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                      : std::move(directory))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &QtTranslations::languageChanged);
    // The signal reports only later changes, so the language already shown is requested by hand.
    languageChanged();
}

QtTranslations::~QtTranslations()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

void QtTranslations::languageChanged()
{
    const std::uint64_t generation = ++m_generation;
    // The name is copied on this thread, so the worker gets its own values and never touches the
    // localizer.
    const QString language = m_localizer.localeName();
    QFuture<std::shared_ptr<QTranslator>> reading =
        QtConcurrent::run(readCatalogue, language, m_directory, thread());
    // With `this` as context the continuation runs on this object's thread, so the members need no
    // lock, and it is not run once the object is gone. If requests 2 and 3 overlap, the answer to
    // 2 finds m_generation at 3 and is dropped, whichever arrives first.
    reading.then(this, [this, generation, language](std::shared_ptr<QTranslator> translator) {
        if (generation != m_generation) {
            return;
        }
        // The old catalogue is taken out of the application before the assignment below gives up
        // this object's hold on it.
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator.get());
        }
        m_translator = std::move(translator);
        // Cleared first, so the name stays empty when the new language brought no catalogue.
        m_installedLanguage.clear();
        if (m_translator) {
            QCoreApplication::installTranslator(m_translator.get());
            m_installedLanguage = language;
        } else {
            qDebug().noquote() << QStringLiteral(
                                      "[i18n] nessun catalogo di Qt per \"%1\" in %2: i testi di Qt "
                                      "restano in inglese.")
                                      .arg(language, m_directory);
        }
        // Sent with or without a catalogue, but not for a dropped request, which returned above.
        emit applied(language);
    });
}
