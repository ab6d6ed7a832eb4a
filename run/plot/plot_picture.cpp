/*
 * Saves a bitmap as a PNG file in such a way that an existing picture is replaced only by a
 * complete one. SavePng reads the pixels, encodes them in memory, writes the bytes to a temporary
 * file beside the target and renames that over it. Each step that fails ends the save with a
 * TPictureFailure, which PictureFailureText turns into the user's message.
 */
#include "run/plot/plot_picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <vector>

#include "boundary/text_numbers.h"
#include "boundary/texts.h"

namespace varnodelt {

namespace {

// Owns one COM reference and releases it at the end of the scope, so that Encode can return from
// any step.
template <class T>
struct TCom {
    T* p = nullptr;
    ~TCom() {
        if (p) p->Release();
    }
    // For calls that hand out a new reference: used on a pointer already filled, it would lose the
    // old one without a release.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// The pixels of `bitmap` as 32-bit top-down rows.
bool Pixels(HBITMAP bitmap, int& width, int& height, std::vector<BYTE>& rows) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    width = bm.bmWidth;
    height = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height asks for the top row first, the order WritePixels takes.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // Four bytes a pixel keep every row a multiple of four, so no padding is needed.
    rows.resize(static_cast<size_t>(width) * height * 4);
    HDC dc = GetDC(nullptr);
    const int got = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), rows.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return got == height;
}

// The PNG's bytes, encoded in memory: what reaches the disk is then written in one place.
bool Encode(int width, int height, std::vector<BYTE>& rows, std::vector<BYTE>& png) {
    TCom<IWICImagingFactory> factory;
    TCom<IStream> stream;
    TCom<IWICBitmapEncoder> encoder;
    TCom<IWICBitmapFrameEncode> frame;
    TCom<IPropertyBag2> props;
    // SetPixelFormat may change this to the nearest format the encoder takes, so it is compared
    // again before the rows are written.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) || FAILED(encoder->CreateNewFrame(&frame, &props)) ||
        FAILED(frame->Initialize(props.p)) || FAILED(frame->SetSize(width, height)) ||
        FAILED(frame->SetPixelFormat(&format)))
        return false;
    UINT stride = static_cast<UINT>(width) * 4;
    if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        // The encoder's choice: the same rows without their fourth byte.
        const UINT packed = (static_cast<UINT>(width) * 3 + 3) & ~3u;
        // Each row is rounded up to four bytes: 5 pixels are 15 bytes, packed into 16. The zero
        // fill gives the padding a fixed value.
        std::vector<BYTE> bgr(static_cast<size_t>(packed) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) bgr[static_cast<size_t>(y) * packed + x * 3 + c] = rows[(static_cast<size_t>(y) * width + x) * 4 + c];
        rows.swap(bgr);
        stride = packed;
    } else if (!IsEqualGUID(format, GUID_WICPixelFormat32bppBGR)) {
        return false;
    }
    // The frame is committed before the encoder; only after both is the PNG in the stream
    // complete.
    if (FAILED(frame->WritePixels(static_cast<UINT>(height), stride, static_cast<UINT>(rows.size()), rows.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return false;
    // The stream owns this memory and frees it on its last release, so it is only locked and
    // copied here.
    HGLOBAL mem = nullptr;
    if (FAILED(GetHGlobalFromStream(stream.p, &mem))) return false;
    STATSTG st{};
    if (FAILED(stream->Stat(&st, STATFLAG_NONAME))) return false;
    const void* bytes = GlobalLock(mem);
    if (!bytes) return false;
    // The length comes from Stat because the memory block can be larger than the stream's
    // contents.
    png.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + st.cbSize.QuadPart);
    GlobalUnlock(mem);
    return true;
}

// Codes that mean the same at any step are named here; for the rest the caller's `otherwise` tells
// which step failed.
TPictureFailure FromError(DWORD e, TPictureFailure otherwise) {
    switch (e) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return TPictureFailure::DiskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_SHARING_VIOLATION: return TPictureFailure::NotWritable;
        default: return otherwise;
    }
}

}  // namespace

TPictureFailure SavePng(HBITMAP bitmap, const std::wstring& path) {
    int width = 0, height = 0;
    std::vector<BYTE> rows, png;
    if (!bitmap || !Pixels(bitmap, width, height, rows)) return TPictureFailure::NoMemory;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Encode's COM pointers are all released when it returns, which has to happen before
    // CoUninitialize.
    const bool encoded = Encode(width, height, rows, png);
    // Only a successful initialisation is balanced. It fails where the thread already runs COM in
    // another mode, and encoding can still go on there.
    if (SUCCEEDED(init)) CoUninitialize();
    if (!encoded) return TPictureFailure::NoMemory;

    // Beside the target, on its disk, so that the last step is a rename.
    const size_t slash = path.find_last_of(L"\\/");
    // The slash stays in: for C:\a.png the folder is C:\, while C: alone would mean the current
    // folder of that drive.
    const std::wstring dir = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
    wchar_t part[MAX_PATH + 16] = {};
    if (dir.size() >= MAX_PATH - 14 || !GetTempFileNameW(dir.c_str(), L"png", 0, part))
        return FromError(GetLastError(), TPictureFailure::CannotOpen);
    // GetTempFileNameW has already created this file, so CREATE_ALWAYS opens it anew and each
    // failure from here on deletes it.
    HANDLE f = CreateFileW(part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        DeleteFileW(part);
        return FromError(e, TPictureFailure::CannotOpen);
    }
    DWORD written = 0;
    bool ok = WriteFile(f, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) && written == png.size();
    DWORD e = ok ? 0 : GetLastError();
    // Flushed so that a late disk error shows while the old picture is still in place.
    if (ok && !FlushFileBuffers(f)) ok = false, e = GetLastError();
    // The handle shares nothing, so it must be closed before the file can be renamed.
    if (!CloseHandle(f) && ok) ok = false, e = GetLastError();
    if (ok && !MoveFileExW(part, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(part);
        return FromError(GetLastError(), TPictureFailure::NotWritable);
    }
    if (!ok) {
        DeleteFileW(part);
        // Without an error code, as a short write may leave it, the disk is taken to be full.
        return FromError(e, e == 0 ? TPictureFailure::DiskFull : TPictureFailure::WriteFailed);
    }
    return TPictureFailure::None;
}

std::wstring PictureFailureText(TPictureFailure failure) {
    uint16_t reason = kTextRecordWriteFailed;
    switch (failure) {
        case TPictureFailure::None: return L"";
        case TPictureFailure::CannotOpen: reason = kTextRecordCannotOpen; break;
        case TPictureFailure::NotWritable: reason = kTextRecordNotWritable; break;
        case TPictureFailure::DiskFull: reason = kTextRecordDiskFull; break;
        case TPictureFailure::WriteFailed: reason = kTextRecordWriteFailed; break;
        case TPictureFailure::NoMemory: reason = kTextRecordNoMemory; break;
    }
    // The reason is a text of its own, set into the general message that the picture was not
    // saved.
    return FillIn(LangStr(kTextPictureFailed), {LangStr(reason)});
}

}  // namespace varnodelt
