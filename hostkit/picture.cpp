/*
 * Draws forms, controls and windows into memory bitmaps and hands them out as pixel arrays that
 * can be probed, counted, or written to and read from PNG. The captures of whole areas go through
 * RenderPicture, which owns the bitmap and device context and calls the given drawing function
 * once in between. Captures that rely on the system first fill the picture with a marker colour;
 * if the marker survives where drawing was expected, the form capture paints the frame itself and
 * the client-area capture copies from the window's device context. PrintedPixel uses a bitmap of
 * its own and returns a single colour.
 */
#include "hostkit/picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <functional>

#include "platform/module/entry.h"
#include "platform/form/form.h"

namespace hostkit {

using namespace platform;

// A 32-bit top-down DIB to draw into, copied out as a picture.
TPicture RenderPicture(int width, int height, const std::function<void(HDC)>& draw) {
    TPicture pic;
    // A size of zero or less gives an empty picture, and draw is not called.
    if (width <= 0 || height <= 0) return pic;
    void* bits = nullptr;
    HBITMAP dib = platform::CreateTopDownDib(nullptr, width, height, &bits);
    if (!dib) return pic;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    draw(dc);
    // GDI may batch its calls, so the batch must be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    pic.Width = width;
    pic.Height = height;
    const auto* p = static_cast<const uint32_t*>(bits);
    pic.Pixels.resize(static_cast<size_t>(width) * height);
    // GDI does not keep the fourth byte meaningful. Clearing it lets pixels be compared as plain
    // numbers.
    for (size_t i = 0; i < pic.Pixels.size(); ++i) pic.Pixels[i] = p[i] & 0x00FFFFFFu;
    // The bitmap must leave the device context before it can be deleted; its bits are gone after
    // that, which is why they were copied above.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    return pic;
}

namespace {

// The client area's top-left corner on the screen, for a mirrored window too (whose client
// (0, 0) is its top-right corner).
POINT ClientOrigin(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    // Given exactly two points, MapWindowPoints treats them as a rectangle and swaps left and
    // right for a mirrored window, so left remains the smaller screen coordinate.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return POINT{client.left, client.top};
}

// Holds one COM reference and releases it at the end of its scope. The address operator exposes
// the bare pointer without releasing what it holds, so each instance is to be filled once; it must
// not be copied, as both copies would release the same reference.
template <class T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

}  // namespace

COLORREF TPicture::Pixel(int x, int y) const {
    // CLR_INVALID has its top byte set, so it equals no stored pixel, whose top byte is clear.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return CLR_INVALID;
    uint32_t p = Pixels[static_cast<size_t>(y) * Width + x];
    // Red and blue change places between the two forms: the stored 0x00112233 is returned as
    // 0x00332211.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// The right and bottom edges are exclusive, as usual for a RECT, so an empty rectangle counts 0.
// Parts of r beyond the picture read as CLR_INVALID and match no real colour.
int TPicture::CountColor(const RECT& r, COLORREF color) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (ClientPixel(x, y) == color) ++n;
    return n;
}

bool TPicture::SaveToPng(const std::wstring& path) const {
    // WritePixels is given whole rows, so the pixel count must agree with the stated size before
    // anything is opened.
    if (Width <= 0 || Height <= 0 || Pixels.size() != static_cast<size_t>(Width) * Height) return false;
    // Fails if the thread already runs in another COM mode. COM is usable then all the same, so
    // the work goes on and only the matching CoUninitialize is left out.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    {
        // The interfaces live in an inner scope so that they are released before CoUninitialize
        // runs.
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IWICStream> stream;
        ComPtr<IWICBitmapEncoder> encoder;
        ComPtr<IWICBitmapFrameEncode> frame;
        ComPtr<IPropertyBag2> props;
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
            SUCCEEDED(factory->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
            SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(&frame, &props)) && SUCCEEDED(frame->Initialize(props.p)) &&
            SUCCEEDED(frame->SetSize(Width, Height)) && SUCCEEDED(frame->SetPixelFormat(&format))) {
            // The encoder may choose its own layout: 32 bits as held, or 24 bits BGR.
            std::vector<BYTE> rows;
            UINT stride;
            if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) {
                stride = Width * 4;
                rows.resize(static_cast<size_t>(stride) * Height);
                memcpy(rows.data(), Pixels.data(), rows.size());
            } else if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
                // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and
                // gets (15 + 3) & ~3 = 16.
                stride = (Width * 3 + 3) & ~3u;
                rows.assign(static_cast<size_t>(stride) * Height, 0);
                for (int y = 0; y < Height; ++y)
                    for (int x = 0; x < Width; ++x) {
                        uint32_t p = Pixels[static_cast<size_t>(y) * Width + x];
                        BYTE* d = &rows[static_cast<size_t>(y) * stride + x * 3];
                        // Blue comes first in memory, then green, then red.
                        d[0] = p & 0xFF, d[1] = (p >> 8) & 0xFF, d[2] = (p >> 16) & 0xFF;
                    }
            } else {
                // A stride of 0 marks a layout that is not handled here, and makes the save return
                // false.
                stride = 0;
            }
            // The order matters: the frame is committed after its pixels, and the encoder, which
            // completes the file, after its frame.
            ok = stride != 0 &&
                 SUCCEEDED(frame->WritePixels(Height, stride, static_cast<UINT>(rows.size()), rows.data())) &&
                 SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
}

// Whatever the file's own pixel format, a converter turns its first frame into 32-bit BGR, the
// layout the pixels are held in.
TPicture ReadPng(const std::wstring& path) {
    TPicture pic;
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        ComPtr<IWICFormatConverter> converter;
        UINT w = 0, h = 0;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                       reinterpret_cast<void**>(&factory))) &&
            SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                         WICDecodeMetadataCacheOnDemand, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                            WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0) {
            pic.Pixels.resize(static_cast<size_t>(w) * h);
            if (SUCCEEDED(converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(pic.Pixels.size() * 4),
                                                reinterpret_cast<BYTE*>(pic.Pixels.data())))) {
                // The unused byte is cleared as in RenderPicture, so a picture read back can be
                // compared with a drawn one.
                for (uint32_t& p : pic.Pixels) p &= 0xFFFFFF;
                // The size is set only once the pixels have arrived; after any failure it remains
                // 0 x 0 with no pixels.
                pic.Width = static_cast<int>(w);
                pic.Height = static_cast<int>(h);
            } else {
                pic.Pixels.clear();
            }
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return pic;
}

TPicture CaptureForm(TForm& form) {
    return RenderPicture(form.ClientWidth(), form.ClientHeight(), [&](HDC dc) { form.PaintClient(dc, 0, 0); });
}

namespace {

// Glyphs drawn with lines: the system's own come from a symbol font that may be missing.
void CloseGlyph(HDC dc, const RECT& b) {
    HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    // The cross spans a little under half the shorter side: a box 16 wide and 14 high gives 6, so
    // its arms reach 3 pixels from the centre.
    int size = std::min(b.right - b.left, b.bottom - b.top) / 2 - 1;
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    int a = size / 2;
    MoveToEx(dc, cx - a, cy - a, nullptr);
    LineTo(dc, cx + a, cy + a);
    MoveToEx(dc, cx + a, cy - a, nullptr);
    LineTo(dc, cx - a, cy + a);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void ArrowGlyph(HDC dc, const RECT& b, bool up) {
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // Half the width of the arrow's base, at least 2 so that it stays visible in a tiny box. A
    // 16-pixel box gives 4.
    int a = std::max(2, static_cast<int>(std::min(b.right - b.left, b.bottom - b.top)) / 4);
    POINT p[3];
    if (up)
        p[0] = {cx, cy - a / 2 - 1}, p[1] = {cx - a, cy + a / 2}, p[2] = {cx + a, cy + a / 2};
    else
        p[0] = {cx, cy + a / 2 + 1}, p[1] = {cx - a, cy - a / 2}, p[2] = {cx + a, cy - a / 2};
    // The stock pen and brush take their colours from the device context, so there is nothing to
    // create or delete.
    SelectObject(dc, GetStockObject(DC_PEN));
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCPenColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetDCBrushColor(dc, GetSysColor(COLOR_BTNTEXT));
    Polygon(dc, p, 3);
}

// The frame as the system draws it for a fixed dialog: for printing systems that leave the
// non-client area out of a window's own print (Wine's does).
void PaintFrame(HWND hwnd, HDC dc, const RECT& window, POINT client, SIZE clientSize) {
    const int w = window.right - window.left, h = window.bottom - window.top;
    RECT all{0, 0, w, h};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
    // The client area's left offset serves as the border's width on the other sides of the caption
    // too.
    const int border = client.x;
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // WS_CAPTION is made of two style bits, one of them WS_BORDER, so the whole mask is compared;
    // a mere border would pass a test for non-zero.
    if ((style & WS_CAPTION) == WS_CAPTION && client.y - border > 2) {
        RECT caption{border, border, w - border, client.y - 1};
        DrawCaption(hwnd, dc, &caption, DC_ACTIVE | DC_TEXT | DC_ICON | DC_GRADIENT);
        if (style & WS_SYSMENU) {
            int bw = GetSystemMetrics(SM_CXSIZE) - 2, bh = GetSystemMetrics(SM_CYSIZE) - 4;
            int top = caption.top + (caption.bottom - caption.top - bh) / 2;
            RECT close{caption.right - 2 - bw, top, caption.right - 2, top + bh};
            DrawFrameControl(dc, &close, DFC_BUTTON, DFCS_BUTTONPUSH);
            CloseGlyph(dc, close);
        }
    }
    if (style & WS_VSCROLL) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(hwnd, SB_VERT, &si);
        const int bw = GetSystemMetrics(SM_CXVSCROLL), arrow = GetSystemMetrics(SM_CYVSCROLL);
        // The scroll bar is not part of the client area: it begins where the client's width ends.
        RECT bar{client.x + clientSize.cx, client.y, client.x + clientSize.cx + bw, client.y + clientSize.cy};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
        RECT up{bar.left, bar.top, bar.right, bar.top + arrow}, down{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
        for (RECT* b : {&up, &down}) DrawFrameControl(dc, b, DFC_BUTTON, DFCS_BUTTONPUSH);
        ArrowGlyph(dc, up, true);
        ArrowGlyph(dc, down, false);
        // nMax is itself a valid position, hence the 1 added to the range. The 64-bit type keeps
        // the products below from overflowing.
        const long long track = bar.bottom - bar.top - 2LL * arrow, range = si.nMax - si.nMin + 1LL;
        if (track > 0 && range > 0) {
            // The thumb's share of the track is the page's share of the range: with a track of
            // 200, a range of 400 and a page of 100 it is 50 high, unless the system's minimum is
            // larger.
            long long thumb = std::max<long long>(GetSystemMetrics(SM_CYVTHUMB) / 2, track * si.nPage / range);
            thumb = std::min(thumb, track);
            // The last reachable position, at least 1 to avoid dividing by zero when the page
            // covers the range. Continuing the example, it is 300, and position 150 puts the thumb
            // (200 - 50) * 150 / 300 = 75 below the up arrow.
            long long maxPos = std::max<long long>(1, range - si.nPage);
            long long top = up.bottom + (track - thumb) * (si.nPos - si.nMin) / maxPos;
            RECT t{bar.left, static_cast<LONG>(top), bar.right, static_cast<LONG>(top + thumb)};
            FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
        }
    }
}

}  // namespace

TPicture CaptureFramedForm(TForm& form) {
    HWND hwnd = form.Handle();
    RECT r{};
    GetWindowRect(hwnd, &r);
    const POINT origin = ClientOrigin(hwnd);
    // From screen coordinates to the offset inside the window, which is also the offset inside the
    // picture.
    POINT client{origin.x - r.left, origin.y - r.top};
    SIZE clientSize{form.ClientWidth(), form.ClientHeight()};
    const int w = r.right - r.left, h = r.bottom - r.top;
    constexpr uint32_t kUntouched = 0x00FF00FF;
    TPicture pic = RenderPicture(w, h, [&](HDC dc) {
        RECT all{0, 0, w, h};
        // The marker has equal red and blue, so it reads the same as a COLORREF and as a stored
        // pixel.
        SetBkColor(dc, RGB(0xFF, 0, 0xFF));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        PrintWindow(hwnd, dc, 0);
    });
    // The system's print is used when it drew the frame round the client area where it belongs.
    auto framed = [&] {
        if (pic.Width == 0) return false;
        // Two samples of the frame: the bottom right corner, and the middle of the strip above the
        // client area.
        uint32_t corner = pic.Pixels[static_cast<size_t>(h - 1) * w + (w - 1)];
        uint32_t caption = pic.Pixels[static_cast<size_t>(client.y / 2) * w + w / 2];
        // Both samples must have lost the marker colour. The client area's first pixel must also
        // match the form's own drawing, which shows that the print put it at the expected offset.
        return corner != kUntouched && caption != kUntouched &&
               form.ClientWidth() > 0 && [&] {
                   TPicture inner = CaptureForm(form);
                   return inner.Pixels[0] == pic.Pixels[static_cast<size_t>(client.y) * w + client.x];
               }();
    };
    if (framed()) return pic;
    return RenderPicture(w, h, [&](HDC dc) {
        // The frame goes first because it fills the whole window's area; the client area is then
        // painted over it.
        PaintFrame(hwnd, dc, r, client, clientSize);
        form.PaintClient(dc, client.x, client.y);
    });
}

TPicture CaptureControl(TControl& control) {
    return RenderPicture(control.Width(), control.Height(), [&](HDC dc) {
        // A control with a parent is painted through that parent; one without gets a plain
        // background and a default font here.
        if (control.Parent()) {
            control.Parent()->PaintControl(control, dc, 0, 0);
            return;
        }
        RECT all{0, 0, control.Width(), control.Height()};
        SetBkColor(dc, ColorToRGB(clBtnFace));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        // Whatever the control changes in the device context is undone before the former font is
        // put back.
        int saved = SaveDC(dc);
        control.Paint(dc);
        RestoreDC(dc, saved);
        SelectObject(dc, old);
    });
}

namespace {

// A picture as large as the window, filled by `draw`; empty when it drew nothing.
template <class Draw>
TPicture Grab(int w, int h, Draw draw) {
    // A colour no window draws with, to tell whether anything was drawn.
    constexpr uint32_t kUntouched = 0x00FE01FE;
    // Stays false if RenderPicture could not make its bitmap, as draw is then never called.
    bool ok = false;
    TPicture picture = RenderPicture(w, h, [&](HDC dc) {
        const RECT all{0, 0, w, h};
        SetBkColor(dc, RGB(0xFE, 0x01, 0xFE));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        ok = draw(dc);
    });
    const auto& px = picture.Pixels;
    if (!ok || std::all_of(px.begin(), px.end(), [](uint32_t v) { return v == kUntouched; })) picture.Pixels.clear();
    return picture;
}

}  // namespace

TPicture CaptureClientArea(HWND window) {
    RECT client{};
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return {};
    const int w = client.right, h = client.bottom;
    // Drawn by the window itself: right also when another window covers it.
    TPicture picture = Grab(w, h, [&](HDC dc) { return PrintWindow(window, dc, PW_CLIENTONLY) != FALSE; });
    if (!picture.Empty()) return picture;
    picture = Grab(w, h, [&](HDC dc) {
        // This device context has its origin at the client area's corner, so the copy starts at
        // (0, 0).
        HDC source = GetDC(window);
        const bool ok = BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY) != FALSE;
        ReleaseDC(window, source);
        return ok;
    });
    picture.Width = w;
    picture.Height = h;
    return picture;
}

TPicture CaptureScreenArea(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return {};
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return {};
    TPicture picture = Grab(w, h, [&](HDC dc) {
        // The whole screen's device context takes screen coordinates, so the window rectangle's
        // corner is used as it is.
        HDC screen = GetDC(nullptr);
        const bool copied = BitBlt(dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
        ReleaseDC(nullptr, screen);
        return copied;
    });
    picture.Width = w;
    picture.Height = h;
    const POINT origin = ClientOrigin(window);
    // Lets ClientPixel skip the frame: with a border of 8 and a client top at 31, client point (0,
    // 0) is read from (8, 31) of the picture.
    picture.Client = {origin.x - r.left, origin.y - r.top};
    return picture;
}

COLORREF PrintedPixel(HWND window, int x, int y) {
    RECT client{};
    GetClientRect(window, &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen, not the new memory context: that one still holds its initial
    // monochrome bitmap, and a bitmap matched to it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // SendMessage returns only after the window has handled the request, so the pixel can be read
    // at once.
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // A point outside the bitmap gives CLR_INVALID.
    const COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return c;
}

}  // namespace hostkit
