#pragma once

#include <string>

#include <QBuffer>
#include <QImage>

namespace tovi::test {

/// A 320 x 240 JPEG of noise seeded by byte: what the camera of one of the two programs sends.
inline std::string ColourJpeg(char byte)
{
    QImage image(320, 240, QImage::Format_RGB32);
    unsigned state = static_cast<unsigned char>(byte) * 2654435761u + 1u;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(static_cast<int>(state >> 24), static_cast<unsigned char>(byte), y));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toStdString();
}

} // namespace tovi::test
