/*
 * Decodes a JPEG with libjpeg straight into a reused RGB32 QImage, scaled during decoding.
 * scaleEighths() picks the smallest M from 1 to 7 whose M/8 output covers the picture fitted to
 * the view, else 8. decode() sends the library's fatal errors to a longjmp and silences its
 * warnings, then decodeWith() reads the header, checks size limits and colour space, and writes
 * rows straight into the image. Builds without libjpeg or JCS_EXTENSIONS answer Unsupported, so
 * the caller falls back to Qt's reader.
 */
#include "jpegviewdecoder.h"
#include "picturedecoder.h"

#include <cstdio> // jpeglib.h needs FILE
#include <csetjmp>

#if VISTREL_HAVE_LIBJPEG
#include <jpeglib.h>
#endif

namespace JpegViewDecoder {

int scaleEighths(const QSize &full, const QSize &view)
{
    if (!view.isValid() || full.isEmpty())
        return 8;
    // For 1600x1200 in a 400x400 view: fit 400x300; M=1 gives 200x150, too small; M=2 gives
    // 400x300, so 2.
    const QSize fit = full.scaled(view, Qt::KeepAspectRatio);
    for (int m = 1; m < 8; ++m) {
        const QSize scaled = scaledSize(full, m);
        if (scaled.width() >= fit.width() && scaled.height() >= fit.height())
            return m;
    }
    return 8; // never up: larger than the picture is the view's job
}

#if VISTREL_HAVE_LIBJPEG && defined(JCS_EXTENSIONS)

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    // base is the first member, so the library's err pointer can be cast back to reach jump.
    std::jmp_buf jump;
};

[[noreturn]] void failed(j_common_ptr info)
{
    // error_exit must not return; this jumps back to the setjmp in decodeWith().
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Corrupt-data warnings: the library carries on with what it has, as Qt's
// reader does, and nothing is printed.
void quiet(j_common_ptr, int) {}

// Picks the byte order whose 32-bit pixels read as 0xffRRGGBB in memory, matching Format_RGB32.
constexpr J_COLOR_SPACE kWindowFormat =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB; // QImage::Format_RGB32

// No object with a destructor lives in this frame: the library's errors
// leave it by longjmp.
Outcome decodeWith(jpeg_decompress_struct &info, ErrorManager &errors, const QByteArray &jpeg, const QSize &view,
                   QImage &into, QSize *fullSize)
{
    // A nonzero return means a fatal library error jumped here; it becomes Refused.
    if (setjmp(errors.jump))
        return Outcome::Refused;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return Outcome::Refused;
    const QSize full(int(info.image_width), int(info.image_height));
    // Size limits are checked before any buffer is allocated.
    if (!PictureDecoder::admits(full))
        return Outcome::Refused;
    // Other colour spaces, such as CMYK, go to Qt's reader.
    if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_GRAYSCALE &&
        info.jpeg_color_space != JCS_RGB)
        return Outcome::Unsupported;
    info.out_color_space = kWindowFormat;
    info.scale_num = unsigned(scaleEighths(full, view));
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    const QSize out(int(info.output_width), int(info.output_height));
    // A buffer shared with another QImage is replaced, never written over.
    if (into.size() != out || into.format() != QImage::Format_RGB32 || !into.isDetached())
        into = QImage(out, QImage::Format_RGB32);
    if (into.isNull())
        return Outcome::Refused; // out of memory
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = into.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    *fullSize = full;
    return Outcome::Decoded;
}

} // namespace

Outcome decode(const QByteArray &jpeg, const QSize &view, QImage &into, QSize *fullSize)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failed;
    errors.base.emit_message = quiet;
    // Destroyed after every outcome, including one reached by longjmp.
    jpeg_create_decompress(&info);
    const Outcome outcome = decodeWith(info, errors, jpeg, view, into, fullSize);
    jpeg_destroy_decompress(&info);
    return outcome;
}

#else

Outcome decode(const QByteArray &, const QSize &, QImage &, QSize *)
{
    return Outcome::Unsupported;
}

#endif

} // namespace JpegViewDecoder
