/*
 * Works out which part of a picture fills a photo frame and how large the picture is shown in a
 * photo area. FitCrop picks a centred crop in picture pixels, ScaleCrop carries that crop into the
 * pixels of a resized picture, and FittedSize gives the resized size. AtLeastOne keeps every
 * divisor away from zero.
 */
#include "render/input/CropFitting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace render {

namespace {

int AtLeastOne(int v) { return v == 0 ? 1 : v; }

// The ratio rounded to two decimals, as a whole number of hundredths.
long long Hundredths(double ratio) { return static_cast<long long>(std::trunc((ratio + 0.005) * 100)); }

} // namespace

QRect FitCrop(QSize picture, QRect frame)
{
    const int w = AtLeastOne(picture.width());
    const int h = AtLeastOne(picture.height());
    const int fw = AtLeastOne(std::abs(frame.width()));
    const int fh = AtLeastOne(std::abs(frame.height()));
    const double pictureRatio = double(w) / h;
    const double frameRatio = double(fw) / fh;
    if (Hundredths(pictureRatio) == Hundredths(frameRatio))
        return QRect(0, 0, w, h);
    // Picture 300x400 in a 200x100 frame: the ratios are 0.75 and 2.00, so ch = 150 and the crop
    // is (0,125,300,150), a full-width band in the middle.
    if (pictureRatio <= frameRatio) {
        const int ch = static_cast<int>(std::trunc(double(fh) * w / fw));
        return QRect(0, (h - ch) / 2, w, ch);
    }
    const int cw = static_cast<int>(std::trunc(double(fw) * h / fh));
    return QRect((w - cw) / 2, 0, cw, h);
}

QRect ScaleCrop(const QRect& crop, QSize picture, QSize display)
{
    const auto scale = [](int edge, int to, int from) {
        // The product is taken in long long so that a large edge times a display size does not
        // overflow int.
        return static_cast<int>(static_cast<long long>(edge) * to / AtLeastOne(from));
    };
    const int left = scale(crop.x(), display.width(), picture.width());
    const int top = scale(crop.y(), display.height(), picture.height());
    // Right and bottom edges are scaled on their own, so the size is the difference of two
    // truncated edges, not a scaled width.
    const int right = scale(crop.x() + crop.width(), display.width(), picture.width());
    const int bottom = scale(crop.y() + crop.height(), display.height(), picture.height());
    return QRect(left, top, right - left, bottom - top);
}

QSize FittedSize(QSize picture, QSize area)
{
    const int w = AtLeastOne(picture.width());
    const int h = AtLeastOne(picture.height());
    const auto byHeight = [&] { return QSize(static_cast<int>(std::trunc(double(area.height()) * w / h)), area.height()); };
    const auto byWidth = [&] { return QSize(area.width(), static_cast<int>(std::trunc(double(area.width()) * h / w))); };
    // Picture 100x100 in a 300x100 area goes by width to 300x300, which is too tall, so it falls
    // back to by height and gives 100x100.
    QSize fitted = w < h ? byHeight() : byWidth();
    if (fitted.width() > area.width())
        fitted = byWidth();
    else if (fitted.height() > area.height())
        fitted = byHeight();
    return fitted.expandedTo(QSize(1, 1));
}

} // namespace render
