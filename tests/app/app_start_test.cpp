// A real start of the program under a virtual X server, with the splash
// skipped and a backend address that cannot work: the diagnostic log shows
// the start line first, then the failed preparation, and the routed
// application still opens its first page.
#include "app/start_up.h"

#include "build_settings.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

int indexOf(const QStringList &lines, const QString &part)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(part)) {
            return i;
        }
    }
    return -1;
}

} // namespace

TEST(AppStartTest, StartOrderFromTheDiagnosticLog)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    env.insert("VANTORO_SKIP_SPLASH", "1");
    env.insert("VANTORO_BACKEND_URL", "not an address");
    env.insert("VANTORO_UPDATE_BASE_URL", "");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VANTORO_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());

    const QString logPath = home.path() + "/data/Vantoro/Vantoro/diagnostica/vantoro-debug.log";
    QStringList lines;
    const bool opened = QTest::qWaitFor(
        [&] {
            QFile file(logPath);
            if (!file.open(QIODevice::ReadOnly)) {
                return false;
            }
            lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            return indexOf(lines, "[pagina] apre /") >= 0 && indexOf(lines, "[Avvio]") >= 0;
        },
        30000);
    program.terminate();
    program.waitForFinished(5000);
    ASSERT_TRUE(opened) << lines.join('\n').toStdString();

    const int start = indexOf(lines, QStringLiteral("[avvio] ") +
                                         startLine(BuildSettings::version(), BuildSettings::buildNumber(),
                                                   platformDescription()));
    const int failure =
        indexOf(lines, "[app] [Avvio] preparazione non riuscita: std::invalid_argument: backend address is not an "
                       "http(s) URL");
    const int firstPage = indexOf(lines, "[pagina] apre /");
    ASSERT_GE(start, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(BuildSettings::version(), "1.1.4");
    EXPECT_EQ(BuildSettings::buildNumber(), 8);
    EXPECT_GE(failure, 0) << lines.join('\n').toStdString();
    EXPECT_LT(start, failure);
    EXPECT_LT(failure, firstPage);
    // Only the log's own lines may come before the start line.
    for (int i = 0; i < start; ++i) {
        EXPECT_TRUE(lines[i].contains("[registro]")) << lines[i].toStdString();
    }
    // Lifecycle lines, when the window system reports any, follow the start.
    const int state = indexOf(lines, "[app] stato ");
    if (state >= 0) {
        EXPECT_GT(state, start);
    }
}
