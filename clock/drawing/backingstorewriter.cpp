#include "clock/drawing/backingstorewriter.h"

#include "clock/drawing/clockface.h"
#include "clock/drawing/devicepixels.h"
#include "clock/drawing/facerenderer.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <cstring>

#include <xcb/xcb.h>

namespace orvanta {

namespace {

// The X connection when the server takes the backing store's pixels as they are: 32-bit words,
// 0x00RRGGBB, least significant byte first, as an RGB32 image holds them on this machine.
xcb_connection_t *takesImagePixels()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c) || Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        return nullptr;
    const xcb_setup_t *setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return nullptr;
    bool words = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        words = words || (f.data->depth == 24 && f.data->bits_per_pixel == 32);
    if (!words)
        return nullptr;
    // Every screen's visual of depth 24 must be plain RGB, or the store holds other pixels.
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != 24)
                continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->red_mask != 0xff0000 || v.data->green_mask != 0xff00
                    || v.data->blue_mask != 0xff)
                    return nullptr;
        }
    }
    return c;
}

} // namespace

BackingStoreWriter::BackingStoreWriter(const ClockFace &face)
    : m_face(face)
{
}

BackingStoreWriter::~BackingStoreWriter()
{
    if (m_gc && qGuiApp && takesImagePixels() == m_connection)
        xcb_free_gc(static_cast<xcb_connection_t *>(m_connection), m_gc);
}

bool BackingStoreWriter::passesQt(qreal ratio)
{
    if (!m_checked) {
        m_connection = takesImagePixels();
        m_checked = true;
    }
    return m_connection && ratio == 1.0;
}

bool BackingStoreWriter::write(QWindow *window, QBackingStore *store, const QPoint &offset,
                               const QSize &size, const std::vector<PixelBounds> &rects)
{
    if (!window || !window->isExposed() || !store)
        return false;
    const qreal ratio = window->devicePixelRatio();
    if (passesQt(ratio)) {
        const std::optional<DirectTarget> target = directTarget(window, store, offset, size);
        if (target)
            writeDirect(*target, rects);
        return bool(target);
    }

    // Elsewhere through Qt: the store takes and sends areas in the widgets' pixels.
    const QPoint origin = offset * ratio;
    QRegion region;
    for (const PixelBounds &r : rects)
        region += QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    const QRegion inWindow = widgetCover(region, ratio).translated(offset);
    store->beginPaint(inWindow);
    QPaintDevice *device = store->paintDevice();
    const bool painted = device && device->devType() == QInternal::Image
                         && m_face.renderer().renderInto(*static_cast<QImage *>(device), origin,
                                                         size, region, m_face.hands());
    store->endPaint();
    if (painted)
        store->flush(inWindow, window);
    return painted;
}

std::optional<DirectTarget> BackingStoreWriter::directTarget(QWindow *window, QBackingStore *store,
                                                             const QPoint &offset,
                                                             const QSize &size)
{
    if (!window || !window->isExposed() || !store || !passesQt(window->devicePixelRatio()))
        return std::nullopt;
    // Between paints the store's device is its image (no scaled copy of it at this scale).
    QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    // Qt keeps an opaque window's pixels in a premultiplied image, all of them opaque; a window
    // with an alpha channel has a visual of depth 32, which this does not send.
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        || window->format().hasAlpha() || offset.x() < 0 || offset.y() < 0
        || image->width() < offset.x() + size.width()
        || image->height() < offset.y() + size.height())
        return std::nullopt;
    DirectTarget target;
    target.stride = image->bytesPerLine();
    target.face = image->bits() + offset.y() * target.stride + offset.x() * qsizetype(4);
    target.origin = offset;
    target.window = quint32(window->winId());
    m_face.renderer().prepare(size);
    auto *c = static_cast<xcb_connection_t *>(m_connection);
    if (m_gcWindow != target.window) {
        // A new native window (the stay-on-top switch makes one): a context of its own.
        if (m_gc)
            xcb_free_gc(c, m_gc);
        m_gc = xcb_generate_id(c);
        const quint32 noExposures = 0;
        xcb_create_gc(c, m_gc, target.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        m_gcWindow = target.window;
        m_maxRequestBytes = xcb_get_maximum_request_length(c) * 4;
    }
    // Whatever goes there from now on does not reach Qt's copy of the store on the server.
    m_passedQt = true;
    return target;
}

[[gnu::hot]] void BackingStoreWriter::writeDirect(const DirectTarget &target,
                                                  const std::vector<PixelBounds> &rects)
{
    const FaceRenderer &renderer = m_face.renderer();
    const HandSegments *hands = m_face.hands();
    for (const PixelBounds &r : rects)
        renderer.renderArea(target.face, target.stride, r, hands);
    auto *c = static_cast<xcb_connection_t *>(m_connection);
    for (const PixelBounds &r : rects) {
        const int width = r.right - r.left + 1;
        const qsizetype rowBytes = qsizetype(width) * 4;
        // As many rows a request as the server takes: one request but for very large rectangles.
        const int rowsPerRequest =
            int(std::max<qsizetype>(1, (qsizetype(m_maxRequestBytes) - 24) / rowBytes));
        for (int top = r.top; top <= r.bottom; top += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, r.bottom + 1 - top);
            const size_t words = size_t(width) * size_t(rows);
            if (m_scratch.size() < words)
                m_scratch.resize(words);
            auto *out = reinterpret_cast<uchar *>(m_scratch.data());
            for (int y = 0; y < rows; ++y)
                std::memcpy(out + y * rowBytes,
                            target.face + (top + y) * target.stride + r.left * 4, rowBytes);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, target.window, m_gc, quint16(width),
                          quint16(rows), qint16(target.origin.x() + r.left),
                          qint16(target.origin.y() + top), 0, 24, quint32(rowBytes * rows), out);
        }
    }
    xcb_flush(c);
}

} // namespace orvanta
