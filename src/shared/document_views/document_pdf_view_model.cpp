// The program's own PDF view: the file drawn on a worker, then shown.
#include "shared/document_views/document_pdf_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/pdf/pdf_page_images.h"
#include "l10n/generated/app_localizations.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// Reads and draws the file; none when it cannot be read or is no readable
// PDF. Runs on a worker.
std::optional<QList<QImage>> drawFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote()
            << QStringLiteral("[Documenti] PDF non leggibile: %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // None here means the bytes could not be drawn; the caller gets the same answer as for a file
    // that would not open, and only the log tells them apart.
    std::optional<QList<QImage>> pages =
        renderPdfPages(file.readAll(), DocumentPdfViewModel::kPageImageWidth);
    if (!pages) {
        qDebug().noquote() << QStringLiteral("[Documenti] PDF non visualizzabile: %1").arg(path);
    }
    return pages;
}

// The path is copied into the worker's lambda, and the wait resumes on the thread that started it,
// so the view model is not touched from the worker.
QCoro::Task<> load(QPointer<DocumentPdfViewModel> viewModel, QString path)
{
    QFuture<std::optional<QList<QImage>>> drawing = QtConcurrent::run([path] { return drawFile(path); });
    std::optional<QList<QImage>> pages = co_await drawing;
    // The view may have been closed while the pages were drawn; they are then dropped.
    if (viewModel) {
        viewModel->finishLoading(std::move(pages));
    }
}

} // namespace

DocumentPdfViewModel::DocumentPdfViewModel(Localizer &localizer, QString path, QString title, QObject *parent)
    : QObject(parent), m_localizer(localizer), m_title(std::move(title))
{
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        // The error text is translated too, but notifies through documentChanged, so a language
        // change needs both signals.
        emit documentChanged();
    });
    UncaughtErrors::runDetached(load(QPointer<DocumentPdfViewModel>(this), std::move(path)));
}

QString DocumentPdfViewModel::state() const
{
    // Checked first, since m_failed is still false during the drawing and would read as "ready".
    if (m_loading) {
        return QStringLiteral("loading");
    }
    return m_failed ? QStringLiteral("error") : QStringLiteral("ready");
}

QString DocumentPdfViewModel::errorText() const
{
    return m_failed ? m_localizer.catalogue().docsOpenFailed() : QString();
}

QImage DocumentPdfViewModel::pageImage(int index) const
{
    return pdfPageImage(m_pages, index);
}

qreal DocumentPdfViewModel::pageAspect(int index) const
{
    return pdfPageAspect(m_pages, index);
}

void DocumentPdfViewModel::finishLoading(std::optional<QList<QImage>> pages)
{
    m_loading = false;
    // Only a missing result is a failure: an empty list of pages gives "ready" with a page count
    // of 0.
    m_failed = !pages;
    m_pages = pages ? std::move(*pages) : QList<QImage>();
    // Raised before the signal, so that views reading it in response see a new number, 1 after the
    // first load.
    ++m_revision;
    emit documentChanged();
}
