// The light theme as QML sees it: the singleton AppTheme of the module
// Vantoro.Theme, with the palette and colour scheme of AppColors, the type
// scale, corner radii, paddings and the two shared shadows. install() applies
// the theme to Qt Quick Controls' Material style and loads the icon font; the
// program and every test that shows a page call it before loading QML.
#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One shadow as QML reads it (AppTheme.softShadow.color, .offsetY, .blurRadius).
class ThemeShadow {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(qreal offsetX MEMBER offsetX CONSTANT)
    Q_PROPERTY(qreal offsetY MEMBER offsetY CONSTANT)
    Q_PROPERTY(qreal blurRadius MEMBER blurRadius CONSTANT)

public:
    QColor color;
    qreal offsetX = 0;
    qreal offsetY = 0;
    qreal blurRadius = 0;
};

class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Brand palette.
    Q_PROPERTY(QColor navy MEMBER m_navy CONSTANT)
    Q_PROPERTY(QColor gold MEMBER m_gold CONSTANT)
    Q_PROPERTY(QColor accentOrange MEMBER m_accentOrange CONSTANT)
    Q_PROPERTY(QColor darkGradientStart MEMBER m_darkGradientStart CONSTANT)
    Q_PROPERTY(QColor darkGradientEnd MEMBER m_darkGradientEnd CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER m_pageBackground CONSTANT)
    Q_PROPERTY(QColor mutedOnDark MEMBER m_mutedOnDark CONSTANT)
    Q_PROPERTY(QColor lightOnDark MEMBER m_lightOnDark CONSTANT)
    Q_PROPERTY(QColor hairline MEMBER m_hairline CONSTANT)
    Q_PROPERTY(QColor teal MEMBER m_teal CONSTANT)

    // Colour scheme roles.
    Q_PROPERTY(QColor primary MEMBER m_primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER m_onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER m_primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER m_onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER m_secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER m_onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER m_secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER m_onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER m_tertiary CONSTANT)
    Q_PROPERTY(QColor error MEMBER m_error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER m_onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER m_errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER m_onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER m_surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER m_onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER m_surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER m_onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER m_outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER m_outlineVariant CONSTANT)

    // Material 3 type scale (pixel sizes, weights).
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)

    // Shapes and spacing.
    Q_PROPERTY(qreal cardRadius MEMBER m_cardRadius CONSTANT)
    Q_PROPERTY(qreal buttonRadius MEMBER m_buttonRadius CONSTANT)
    Q_PROPERTY(qreal cardElevation MEMBER m_cardElevation CONSTANT)
    Q_PROPERTY(QColor cardShadowColor MEMBER m_cardShadowColor CONSTANT)
    Q_PROPERTY(qreal filledButtonPaddingX MEMBER m_filledButtonPaddingX CONSTANT)
    Q_PROPERTY(qreal filledButtonPaddingY MEMBER m_filledButtonPaddingY CONSTANT)

    Q_PROPERTY(ThemeShadow softShadow READ softShadow CONSTANT)
    Q_PROPERTY(ThemeShadow liftedShadow READ liftedShadow CONSTANT)

    // The family of the icon font; an icon is its name as text ("logout").
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)

public:
    using QObject::QObject;

    // Applies the theme to the Material style (light, navy primary and
    // accent, page background, scheme foreground) and loads the icon font.
    // Call once before the first QML engine loads a control.
    static void install();

    static QFont font(int pixelSize, QFont::Weight weight);
    static QFont headlineSmall() { return font(24, QFont::Normal); }
    static QFont titleLarge() { return font(22, QFont::Normal); }
    static QFont titleMedium() { return font(16, QFont::Medium); }
    static QFont titleSmall() { return font(14, QFont::Medium); }
    static QFont bodyLarge() { return font(16, QFont::Normal); }
    static QFont bodyMedium() { return font(14, QFont::Normal); }
    static QFont bodySmall() { return font(12, QFont::Normal); }
    static QFont labelLarge() { return font(14, QFont::Medium); }
    static QFont labelMedium() { return font(12, QFont::Medium); }
    static QFont labelSmall() { return font(11, QFont::Medium); }
    // A font of a size between whole pixels (12.5): set in points for the
    // screen's logical resolution, which is how a text gets a fractional
    // pixel size.
    Q_INVOKABLE static QFont fontOfSize(qreal pixelSize, int weight);

    // The colour with this opacity (0 to 1).
    Q_INVOKABLE static QColor withOpacity(const QColor &color, qreal opacity)
    {
        QColor result = color;
        result.setAlphaF(static_cast<float>(opacity));
        return result;
    }

    // The colour moved towards `target` by `share` (0 to 1), keeping its
    // opacity.
    Q_INVOKABLE static QColor blend(const QColor &color, const QColor &target, qreal share)
    {
        auto mix = [share](float from, float to) { return from + (to - from) * static_cast<float>(share); };
        return QColor::fromRgbF(mix(color.redF(), target.redF()), mix(color.greenF(), target.greenF()),
                                mix(color.blueF(), target.blueF()), color.alphaF());
    }

    static ThemeShadow softShadow();
    static ThemeShadow liftedShadow();
    static QString iconFontFamily();

private:
    QColor m_navy = QColor::fromRgba(AppColors::navy);
    QColor m_gold = QColor::fromRgba(AppColors::gold);
    QColor m_accentOrange = QColor::fromRgba(AppColors::accentOrange);
    QColor m_darkGradientStart = QColor::fromRgba(AppColors::darkGradientStart);
    QColor m_darkGradientEnd = QColor::fromRgba(AppColors::darkGradientEnd);
    QColor m_pageBackground = QColor::fromRgba(AppColors::pageBackground);
    QColor m_mutedOnDark = QColor::fromRgba(AppColors::mutedOnDark);
    QColor m_lightOnDark = QColor::fromRgba(AppColors::lightOnDark);
    QColor m_hairline = QColor::fromRgba(AppColors::hairline);
    QColor m_teal = QColor::fromRgba(AppColors::teal);

    QColor m_primary = QColor::fromRgba(AppColors::scheme::primary);
    QColor m_onPrimary = QColor::fromRgba(AppColors::scheme::onPrimary);
    QColor m_primaryContainer = QColor::fromRgba(AppColors::scheme::primaryContainer);
    QColor m_onPrimaryContainer = QColor::fromRgba(AppColors::scheme::onPrimaryContainer);
    QColor m_secondary = QColor::fromRgba(AppColors::scheme::secondary);
    QColor m_onSecondary = QColor::fromRgba(AppColors::scheme::onSecondary);
    QColor m_secondaryContainer = QColor::fromRgba(AppColors::scheme::secondaryContainer);
    QColor m_onSecondaryContainer = QColor::fromRgba(AppColors::scheme::onSecondaryContainer);
    QColor m_tertiary = QColor::fromRgba(AppColors::scheme::tertiary);
    QColor m_error = QColor::fromRgba(AppColors::scheme::error);
    QColor m_onError = QColor::fromRgba(AppColors::scheme::onError);
    QColor m_errorContainer = QColor::fromRgba(AppColors::scheme::errorContainer);
    QColor m_onErrorContainer = QColor::fromRgba(AppColors::scheme::onErrorContainer);
    QColor m_surface = QColor::fromRgba(AppColors::scheme::surface);
    QColor m_onSurface = QColor::fromRgba(AppColors::scheme::onSurface);
    QColor m_surfaceVariant = QColor::fromRgba(AppColors::scheme::surfaceVariant);
    QColor m_onSurfaceVariant = QColor::fromRgba(AppColors::scheme::onSurfaceVariant);
    QColor m_outline = QColor::fromRgba(AppColors::scheme::outline);
    QColor m_outlineVariant = QColor::fromRgba(AppColors::scheme::outlineVariant);

    qreal m_cardRadius = 16;
    qreal m_buttonRadius = 12;
    qreal m_cardElevation = 6;
    QColor m_cardShadowColor = AppColors::withOpacity(AppColors::navy, 0.10);
    qreal m_filledButtonPaddingX = 24;
    qreal m_filledButtonPaddingY = 14;
};
