// Loading the report fonts once and sharing the outcome.
#include "core/pdf/pdf_fonts.h"

#include "core/legal/license_notices.h"

#include <QFile>
#include <QFontDatabase>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace {

// A failure carries a message and an empty family, a success a family and an empty error; theme()
// tells them apart by the error alone.
struct LoadOutcome {
    QString family;
    QString error;
};

LoadOutcome loadFonts()
{
    QString family;
    for (const char *asset : {PdfFonts::regularAsset, PdfFonts::boldAsset}) {
        QFile file(QString::fromLatin1(asset));
        if (!file.open(QIODevice::ReadOnly)) {
            return {{},
                    QStringLiteral("font %1 not readable: %2").arg(QLatin1String(asset), file.errorString())};
        }
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            return {{}, QStringLiteral("font %1 not usable").arg(QLatin1String(asset))};
        }
        // The bold face is loaded second and its family name is the one kept, so both files have
        // to register under one family for font() to find the regular weight too.
        family = families.first();
    }
    return {family, {}};
}

QFuture<LoadOutcome> &sharedLoad()
{
    // A local static is initialised once even when threads arrive together, so one load runs;
    // copies of the future share its result.
    static QFuture<LoadOutcome> load = QtConcurrent::run(QThreadPool::globalInstance(), &loadFonts);
    return load;
}

} // namespace

QFont PdfFontTheme::font(qreal pointSize, bool bold) const
{
    QFont f(m_family);
    f.setPointSizeF(pointSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
    // Without hinting, glyphs are not fitted to a pixel grid, so widths scale evenly with the
    // size.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    // A hair of letter spacing (1/64 of a dot at the writer's resolution)
    // turns ligatures off, so every letter is written, and extracted, as
    // itself: "fi", not the ligature glyph.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return f;
}

QCoro::Task<PdfFontTheme> PdfFonts::theme()
{
    QFuture<LoadOutcome> load = sharedLoad();
    const LoadOutcome outcome = co_await load;
    // The worker reports failure as text; it becomes an exception here, in each caller's own
    // coroutine.
    if (!outcome.error.isEmpty()) {
        throw PdfFontsError(outcome.error.toStdString());
    }
    co_return PdfFontTheme(outcome.family);
}

void registerFontLicenses()
{
    LicenseNotices::instance().add(QStringLiteral("Noto Sans (font)"), [] {
        QFile file(QString::fromLatin1(PdfFonts::licenceAsset));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    });
}
