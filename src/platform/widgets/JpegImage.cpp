// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/JpegImage.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors through error_exit; jump back instead of exiting.
struct ErrorManager {
    // Must stay the first member: libjpeg holds a pointer to base, which onError casts back to the
    // whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
void onMessage(j_common_ptr) {}

} // namespace

QImage DecodeJpeg(const QByteArray& data) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    // Everything a longjmp may skip past lives outside this frame's automatic objects.
    static thread_local QImage image;
    image = QImage();
    // Returns 0 at first; a fatal error in a libjpeg call below comes back here with 1. It has to
    // precede jpeg_create_decompress, which can itself fail.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return QImage();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&info, TRUE);
    // Set after the header, whose reading picks a default, and before the start, which fixes it;
    // three bytes a pixel then match Format_RGB888.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    QImage result = image;
    // Drops the thread's reference, so the pixels don't stay in memory until the next call.
    image = QImage();
    return result;
}
