/*
 * Draws a form's client area, a whole window or a single control off screen and keeps the result
 * as plain pixels that can be probed or written as PNG. The Capture functions supply a size and a
 * drawing callback; Render owns the GDI bitmap and device context around that callback and copies
 * the bits out. The resulting TPicture holds no GDI handle. Saving goes through WIC, with COM
 * initialised for the length of the call.
 */
#include "platform/picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <functional>

#include "platform/forms.h"

namespace platform {

namespace {

// A 32-bit top-down DIB to draw into, copied out as a picture.
TPicture Render(int width, int height, const std::function<void(HDC)>& draw) {
    TPicture pic;
    // An empty size, or a bitmap that can't be created below, gives a picture of 0 x 0 without
    // calling `draw`.
    if (width <= 0 || height <= 0) return pic;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so pixel (x, y) is at y * width + x; 32-bit rows
    // have no padding.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!dib) return pic;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    draw(dc);
    // GDI may batch drawing calls, so they must be finished before the bits are read directly.
    GdiFlush();
    pic.Width = width;
    pic.Height = height;
    const auto* p = static_cast<const uint32_t*>(bits);
    pic.Pixels.resize(static_cast<size_t>(width) * height);
    // GDI doesn't keep the top byte meaningful; clearing it lets pixels be compared as plain
    // 0x00RRGGBB.
    for (size_t i = 0; i < pic.Pixels.size(); ++i) pic.Pixels[i] = p[i] & 0x00FFFFFFu;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    return pic;
}

// Releases its interface on scope exit. `&` exposes the raw pointer for an out parameter without
// releasing one already held, so each is filled once.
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
    // CLR_INVALID has its top byte set, so it can't equal a colour returned below.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return CLR_INVALID;
    uint32_t p = Pixels[static_cast<size_t>(y) * Width + x];
    // Red and blue change places: 0x00112233 becomes 0x00332211.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool TPicture::SaveToPng(const std::wstring& path) const {
    if (Width <= 0 || Height <= 0) return false;
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    {
        // The inner block releases these interfaces before CoUninitialize runs.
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
                // In memory 0x00RRGGBB is the bytes B, G, R, 0, which is this format, so the rows
                // copy whole.
                stride = Width * 4;
                rows.resize(static_cast<size_t>(stride) * Height);
                memcpy(rows.data(), Pixels.data(), rows.size());
            } else if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
                // Rows are rounded up to 4 bytes: a width of 5 takes 15 bytes and gets a stride of
                // 16.
                stride = (Width * 3 + 3) & ~3u;
                rows.assign(static_cast<size_t>(stride) * Height, 0);
                for (int y = 0; y < Height; ++y)
                    for (int x = 0; x < Width; ++x) {
                        uint32_t p = Pixels[static_cast<size_t>(y) * Width + x];
                        BYTE* d = &rows[static_cast<size_t>(y) * stride + x * 3];
                        d[0] = p & 0xFF, d[1] = (p >> 8) & 0xFF, d[2] = (p >> 16) & 0xFF;
                    }
            } else {
                // Zero marks a layout not handled here and makes the save return false.
                stride = 0;
            }
            // The frame has to be committed before its encoder.
            ok = stride != 0 &&
                 SUCCEEDED(frame->WritePixels(Height, stride, static_cast<UINT>(rows.size()), rows.data())) &&
                 SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
        }
    }
    // S_FALSE (already initialised) also needs its balancing call; a failed initialisation must
    // not have one.
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
}

TPicture CaptureForm(TForm& form) {
    return Render(form.ClientWidth(), form.ClientHeight(), [&](HDC dc) { form.PaintClient(dc, 0, 0); });
}

TPicture CaptureWindow(TForm& form) {
    RECT r{};
    GetWindowRect(form.Handle(), &r);
    return Render(r.right - r.left, r.bottom - r.top, [&](HDC dc) {
        if (!PrintWindow(form.Handle(), dc, 0))
            SendMessageW(form.Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dc),
                         PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    });
}

TPicture CaptureControl(TControl& control) {
    return Render(control.Width(), control.Height(), [&](HDC dc) {
        if (control.Parent()) {
            control.Parent()->PaintControl(control, dc, 0, 0);
            return;
        }
        RECT all{0, 0, control.Width(), control.Height()};
        SetBkColor(dc, ColorToRGB(clBtnFace));
        // With an empty string, ETO_OPAQUE just fills the rectangle with the background colour.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        // Undoes whatever state Paint leaves in the context, before the old font goes back.
        int saved = SaveDC(dc);
        control.Paint(dc);
        RestoreDC(dc, saved);
        SelectObject(dc, old);
    });
}

}  // namespace platform
