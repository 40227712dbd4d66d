#include "bitmap_image.h"

#include <cstring>

TBitmap32 BitmapFromImage(const QImage& image) {
    // QImage's RGB32 and ARGB32 pixels are laid out as ours: alpha, red, green, blue from the top byte.
    const bool transparent = image.hasAlphaChannel();
    const QImage rgb = image.convertToFormat(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    TBitmap32 bitmap(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), rgb.constScanLine(y), bitmap.BytesPerLine());
    if (transparent) {
        // Transparent parts are laid on white, as on paper.
        TColor32* pixel = bitmap.Bits();
        for (std::size_t i = 0; i < bitmap.PixelCount(); ++i)
            pixel[i] = BlendColor32(clWhite32, pixel[i], AlphaOf(pixel[i]));
    }
    bitmap.ResetAlpha();
    return bitmap;
}
