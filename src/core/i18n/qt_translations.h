// Keeps Qt's own texts (the buttons and labels of Qt's dialogs, such as the
// file dialog's Cancel and Open) in the language of the views. Whenever the
// views' language changes, Qt's catalogue of that language is read on a
// worker thread and then installed in place of the previous one; a language
// Qt has no catalogue for leaves Qt's texts in English.
#pragma once

#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QTranslator>

#include <cstdint>
#include <memory>

class QtTranslations : public QObject {
    Q_OBJECT

public:
    // Follows the localizer from its current language on; `directory` holds
    // Qt's catalogues ("qt_<language>.qm"), Qt's own folder by default.
    explicit QtTranslations(Localizer &localizer, QString directory = {}, QObject *parent = nullptr);
    ~QtTranslations() override;

    // The language whose catalogue is installed; empty while none is.
    QString installedLanguage() const { return m_installedLanguage; }

signals:
    // A language change has been applied (its catalogue installed, or none
    // when Qt has none for it).
    void applied(const QString &language);

private:
    void languageChanged();

    Localizer &m_localizer;
    QString m_directory;
    std::shared_ptr<QTranslator> m_translator;
    QString m_installedLanguage;
    // Counts requests: a catalogue read for a language the views have
    // already left is dropped.
    std::uint64_t m_generation = 0;
};
