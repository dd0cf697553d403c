// Backs the program's own view of a PDF document (DocumentPdfViewScreen),
// shown when the system has no application that opens it: the cached file
// read and drawn page by page on a worker, the document's title in the bar.
// A file that cannot be read or is no readable PDF shows docsOpenFailed in
// place of the pages.
#pragma once

#include "l10n/localizer.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DocumentPdfViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showDocumentPdfView")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // "loading" (the pages are being drawn), "error" or "ready".
    Q_PROPERTY(QString state READ state NOTIFY documentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY documentChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY documentChanged)
    // Changes when the pages' images do, so that page views read them anew.
    Q_PROPERTY(int revision READ revision NOTIFY documentChanged)

public:
    // The width, in pixels, at which the pages are drawn for the screen.
    static constexpr int kPageImageWidth = 1100;

    // Starts drawing the file at `path`. The localizer must outlive the view
    // model.
    DocumentPdfViewModel(Localizer &localizer, QString path, QString title, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString title() const { return m_title; }
    QString state() const;
    QString errorText() const;
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    int revision() const { return m_revision; }

    Q_INVOKABLE QImage pageImage(int index) const;
    Q_INVOKABLE qreal pageAspect(int index) const;

    // The end of the drawing (called by its task); none: the file could not
    // be shown.
    void finishLoading(std::optional<QList<QImage>> pages);

signals:
    void textsChanged();
    void documentChanged();

private:
    Localizer &m_localizer;
    const QString m_title;
    bool m_loading = true;
    bool m_failed = false;
    int m_revision = 0;
    QList<QImage> m_pages;
};
