// The light theme and the Material style, installed once before any test of
// a render binary makes a control. Each binary registers it once, at file
// scope: `const auto *const theme = render_support::addThemeEnvironment();`
#pragma once

#include "core/theme/app_theme.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

namespace render_support {

class ThemeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        AppTheme::install();
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
};

inline ::testing::Environment *addThemeEnvironment()
{
    return ::testing::AddGlobalTestEnvironment(new ThemeEnvironment);
}

} // namespace render_support
