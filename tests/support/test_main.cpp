// Shared main of every test binary: the local time zone pinned as the
// program's main pins it (before any thread starts), a Qt application object
// (so event loops, timers and QCoro tasks work; a QApplication for the tests
// that link Qt Widgets), then GoogleTest; the OpenGL
// driver of a test that showed windows stays loaded to the end
// (keep_gl_driver_loaded.h).
#include "core/utils/local_time_zone.h"
#include "support/keep_gl_driver_loaded.h"

#include <gtest/gtest.h>

#ifdef VANTORO_TEST_MAIN_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    keepGlDriverLoaded();
    return result;
}
