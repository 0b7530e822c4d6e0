// libFuzzer entry for the metafile player: every input is played into a
// small image. Seeds: tests/platform/metafile/fixtures/*.wmf.
#include "platform/metafile/WmfPlayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QGuiApplication> g_app;
int g_argc = 1;
char g_name[] = "wmf_fuzz";
char* g_argv[] = {g_name, nullptr};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
    // Registered after Qt's own globals, so the application goes before them.
    std::atexit([] { g_app.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    (void)platform::PlayWmf(painter, QRectF(0, 0, 64, 48), file);
    return 0;
}
