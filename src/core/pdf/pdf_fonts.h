// The fonts of the program's PDF documents: Noto Sans Regular and Bold,
// compiled into the program as resources (":/assets/fonts/..."), registered
// with the font database once per process and shared by every document, and
// the licence notice that goes with them. Not for the screens, which use the
// theme's fonts.
#pragma once

#include <QFont>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class PdfFontsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The font family of the report and its two faces, at a size in points.
// Merging with other fonts is off, so a document embeds these two faces
// and nothing else.
class PdfFontTheme {
public:
    PdfFontTheme() = default;
    explicit PdfFontTheme(QString family) : m_family(std::move(family)) {}

    const QString &family() const { return m_family; }
    QFont regular(qreal pointSize) const { return font(pointSize, false); }
    QFont bold(qreal pointSize) const { return font(pointSize, true); }
    QFont font(qreal pointSize, bool bold) const;

private:
    QString m_family;
};

class PdfFonts {
public:
    // The shared theme. The first call starts loading both font resources on a
    // worker; every later call waits for that same load. A failed load fails
    // every call with PdfFontsError for the life of the process.
    static QCoro::Task<PdfFontTheme> theme();

    static constexpr const char *regularAsset = ":/assets/fonts/NotoSans-Regular.ttf";
    static constexpr const char *boldAsset = ":/assets/fonts/NotoSans-Bold.ttf";
    static constexpr const char *licenceAsset = ":/assets/fonts/NotoSans-OFL.txt";
};

// Adds the fonts' entry to the registry of licence notices: "Noto Sans
// (font)" with the licence text, read from the resource when the notices are
// first listed.
void registerFontLicenses();
