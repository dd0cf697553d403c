// Applying the theme to the Material style and loading the icon font.
#include "core/theme/app_theme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

ThemeShadow toThemeShadow(const AppColors::Shadow &shadow)
{
    return {shadow.color, shadow.offset.x(), shadow.offset.y(), shadow.blurRadius};
}

QByteArray hex(QRgb color)
{
    // HexRgb writes #rrggbb and drops the alpha, so navy 0xFF102347 becomes "#102347"; a
    // translucent colour would reach the style opaque.
    return QColor::fromRgba(color).name(QColor::HexRgb).toLatin1();
}

} // namespace

void AppTheme::install()
{
    // The Material style reads its defaults from these variables once, when
    // its first control is created; they reach every window and popup.
    qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Light");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", hex(AppColors::scheme::primary));
    qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", hex(AppColors::scheme::primary));
    qputenv("QT_QUICK_CONTROLS_MATERIAL_BACKGROUND", hex(AppColors::pageBackground));
    qputenv("QT_QUICK_CONTROLS_MATERIAL_FOREGROUND", hex(AppColors::scheme::onSurface));
    // A static local, so the font is registered on the first call only. addApplicationFont gives
    // -1 on failure; a later call then repeats the warning without trying again.
    static const bool iconFontLoaded =
        QFontDatabase::addApplicationFont(QStringLiteral(":/vantoro/fonts/MaterialIcons-Regular.ttf")) >= 0;
    if (!iconFontLoaded) {
        qWarning("AppTheme: the icon font could not be loaded");
    }
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight)
{
    QFont result = QGuiApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont AppTheme::fontOfSize(qreal pixelSize, int weight)
{
    QFont result = QGuiApplication::font();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 dots per inch are assumed. There are 72 points to an inch, so 12.5
    // pixels at 96 dpi are set as 12.5 * 72 / 96 = 9.375 points; setPixelSize takes whole pixels
    // only and would lose the half.
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    result.setPointSizeF(pixelSize * 72.0 / dpi);
    result.setWeight(static_cast<QFont::Weight>(weight));
    return result;
}

ThemeShadow AppTheme::softShadow()
{
    return toThemeShadow(AppColors::softShadow());
}

ThemeShadow AppTheme::liftedShadow()
{
    return toThemeShadow(AppColors::liftedShadow());
}

QString AppTheme::iconFontFamily()
{
    return QStringLiteral("Material Icons");
}
