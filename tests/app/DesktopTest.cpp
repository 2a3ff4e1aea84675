// SPDX-License-Identifier: GPL-3.0-or-later
// The built program as a desktop sees it: its window's icon as panels read it
// (_NET_WM_ICON), its word when there is no display, and Qt's own options taken by Qt.
#include "ProgramRun.h"
#include "TempStore.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"
#include "X11Tools.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

const int kBoundMs = 30000;

// The program's environment: a home of its own and no display but the one given.
QProcessEnvironment programEnvironment(const QTemporaryDir& home, const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
        env.remove(name);
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    return env;
}

using xtools::runTool;

// The id of the program's main window on the display, once it shows.
QString mainWindow(const QString& display) {
    QString id;
    waitUntil(
        [&] {
            return !(id = runTool(display, "xdotool", {"search", "--name", "^Zefrun v"}).section('\n', 0, 0))
                        .isEmpty();
        },
        kBoundMs);
    return id;
}

// The pictures of _NET_WM_ICON by their size, as 32-bit ARGB.
std::map<int, QImage> windowIcons(const QString& display, const QString& window) {
    const QString text = runTool(display, "xprop", {"-id", window, "-notype", "32c", "_NET_WM_ICON"});
    const QStringList words = text.section('=', 1).split(',', Qt::SkipEmptyParts);
    std::map<int, QImage> icons;
    for (qsizetype at = 0; at + 2 <= words.size();) {
        const int width = words[at].trimmed().toInt(), height = words[at + 1].trimmed().toInt();
        at += 2;
        if (width <= 0 || height <= 0 || at + width * height > words.size()) break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int i = 0; i < width * height; ++i)
            image.setPixel(i % width, i / width, words[at + i].trimmed().toUInt());
        at += width * height;
        icons[width] = image;
    }
    return icons;
}

// How far two pictures of one size are apart, at most, in any channel of any pixel.
int difference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return most;
}

// An icon theme of its own holding the program's icon as a plain red square, laid out as
// the hicolor theme a desktop installs.
void installRedThemeIcon(const QTemporaryDir& data) {
    const QString dir = data.filePath("icons/hicolor/32x32/apps");
    QDir().mkpath(dir);
    QFile index(data.filePath("icons/hicolor/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    index.close();
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    red.save(dir + "/" ZEFRUN_APP_ID ".png");
}

} // namespace

TEST(Desktop, TheWindowCarriesTheProgramsIconFromTheThemeOrItsOwn) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    const QImage own = QIcon(ZEFRUN_SOURCE_DIR "/packaging/icons/zefrun.svg")
                           .pixmap(32, 32)
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(own.isNull()) << "the SVG icon does not render (package libqt6svg6)";
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (const bool themed : {false, true}) {
        SCOPED_TRACE(themed ? "with a theme that has the icon" : "with no theme");
        TempStore store;
        QTemporaryDir home, data;
        QProcessEnvironment env = programEnvironment(home, x11.name());
        env.insert("XDG_DATA_DIRS", data.path());
        if (themed) installRedThemeIcon(data);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(ZEFRUN_BINARY, {});
        const QString window = mainWindow(x11.name());
        ASSERT_FALSE(window.isEmpty()) << "no main window";
        // The icon is set after the window's first paint: it may come just after the window.
        std::map<int, QImage> icons;
        waitUntil([&] { return (icons = windowIcons(x11.name(), window)).count(32) > 0; }, kBoundMs);
        ASSERT_TRUE(icons.count(32)) << "no 32 x 32 picture in _NET_WM_ICON";
        EXPECT_LE(difference(icons.at(32), themed ? red : own), 2);
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(kBoundMs));
    }
}

TEST(Desktop, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
    const struct {
        const char* name;
        QString display;
    } cases[] = {{"DISPLAY not set", QString()}, {"no X server there", ":97"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        QProcessEnvironment env = programEnvironment(home, c.display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("ZEFRUN_REGISTRY", home.filePath("registry.db"));
        const ProgramResult run = runProgram(ZEFRUN_BINARY, {}, {}, 60000, env);
        // -1 would be a crash: Qt's abort, a core.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_TRUE(run.out.empty());
        const QString err = QString::fromStdString(run.err);
        EXPECT_EQ(err.count('\n'), 1) << run.err;
        EXPECT_TRUE(err.startsWith("zefrun: cannot open a display (could not connect to display")) << run.err;
        EXPECT_TRUE(err.endsWith("); zefrun-cli runs commands without one\n")) << run.err;
        if (!c.display.isEmpty()) {
            EXPECT_TRUE(err.contains(c.display)) << run.err;
        }
    }
}

TEST(Desktop, QtsOwnOptionsAreTakenByQt) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    const QStringList cases[] = {
        {"-display", x11.name(), "-style", "Fusion", "-reverse"},
        {"--display", x11.name(), "-style=Fusion", "-qwindowgeometry", "700x500+10+10"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        TempStore store;
        QTemporaryDir home;
        // No DISPLAY: only Qt's -display can have put the window on the X server.
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home, QString()));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(ZEFRUN_BINARY, args);
        EXPECT_FALSE(mainWindow(x11.name()).isEmpty())
            << "no window on " << x11.name().toStdString() << "; exit code " << program.exitCode();
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(kBoundMs));
        EXPECT_EQ(program.exitCode(), 0);
    }
}
