#pragma once

#include <QByteArray>
#include <QImage>

class ModuleState;

// Draws the emulator's test picture for the module's current settings and
// encodes it as JPEG.
class PatternRenderer
{
public:
    QByteArray nextJpeg(const ModuleState &state);
    int frameNumber() const { return frame; }

private:
    QImage render(const QSize &size) const;
    const QImage &grain(const QSize &size) const;
    static QImage applySettings(QImage image, const ModuleState &state);
    static int jpegQuality(int setting);

    int frame = 0;
    mutable QImage grainCache;
};
