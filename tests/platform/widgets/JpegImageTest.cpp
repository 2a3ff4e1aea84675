// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/JpegImage.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Decodes the splash picture from the source tree and checks its size, then checks that data which
// is no whole JPEG gives a null image. The path is built in at compile time, so the working
// directory does not matter.
QByteArray splashBytes() {
    QFile file(ZEFRUN_SOURCE_DIR "/src/app/splash.jpg");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
} // namespace

TEST(JpegImage, DecodesTheSplashPicture) {
    QImage image = DecodeJpeg(splashBytes());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(360, 252));
}

TEST(JpegImage, DamagedDataGivesANullImage) {
    QByteArray data = splashBytes();
    // The first 20 bytes begin as a real picture does, so looking at the start of the data alone
    // would not reject them.
    const QByteArray cases[] = {QByteArray(), QByteArray("not a jpeg"), data.left(20)};
    for (const auto& bytes : cases)
        EXPECT_TRUE(DecodeJpeg(bytes).isNull()) << bytes.size();
}
