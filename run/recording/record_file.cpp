/*
 * Writes text to a file through a Win32 handle, with size_ marking the end of what earlier appends
 * left in it. Create opens the file, Append writes on from the current position, and Close flushes
 * before it lets the handle go. A failed Append moves the end of the file back, so that size_ and
 * the file agree again. System errors pass through Failed, which sorts them into the reasons a
 * recording reports.
 */
#include "run/recording/record_file.h"

#include <windows.h>

#include <algorithm>

namespace varnodelt {

namespace {

// `opening` decides only for codes without a case of their own: ERROR_PATH_NOT_FOUND is CannotOpen
// from Create, but would be WriteFailed from Append or Close.
TRecordStatus Failed(DWORD error, bool opening) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return {TRecordFailure::NotWritable, error};
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return {TRecordFailure::InUse, error};
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return {TRecordFailure::DiskFull, error};
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return {TRecordFailure::NoMemory, error};
        default:
            return {opening ? TRecordFailure::CannotOpen : TRecordFailure::WriteFailed, error};
    }
}

}  // namespace

std::wstring WholePath(const std::wstring& path) {
    // MAX_PATH is 260, so the limit is 248: a path of 247 characters is passed as given, one of
    // 248 is made full.
    constexpr size_t kPlainLimit = MAX_PATH - 12;
    if (path.size() < kPlainLimit || path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
    // With no buffer the call returns the size needed, terminator included; the second call
    // returns the length without it. A result that is not smaller than the buffer therefore means
    // the path did not fit.
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return L"";
    const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size()) return L"";
    full.resize(n);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    return L"\\\\?\\" + full;
}

TRecordStatus TRecordFile::Create(const std::wstring& given) {
    Close();
    const std::wstring path = WholePath(given);
    if (path.empty()) return Failed(GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_BAD_PATHNAME, true);
    // The system would refuse a read-only file; Wine lets its root user write over one.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Failed(ERROR_ACCESS_DENIED, true);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed(GetLastError(), true);
    handle_ = platform::UniqueHandle(h);
    size_ = 0;
    return {};
}

TRecordStatus TRecordFile::Append(std::string_view text, bool lines, size_t& kept) {
    kept = 0;
    if (!handle_) return Failed(ERROR_INVALID_HANDLE, false);
    size_t done = 0;
    while (done < text.size()) {
        // WriteFile counts in a DWORD, so long text goes in pieces of at most 1 GiB: 2.5 GiB takes
        // three writes.
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
        DWORD written = 0;
        // A short write that reports success (the file at its size limit) is followed by one that
        // reports why.
        if (!WriteFile(handle_.get(), text.data() + done, piece, &written, nullptr) || written == 0) {
            // Read at once, because the calls that cut the file back can replace the thread's last
            // error.
            const DWORD error = GetLastError();
            done += written;
            // For "a\r\nb\r\n" with 5 bytes written, the last line feed is at index 2, so 3 bytes
            // are kept and the partial second line goes.
            const size_t lineEnd = lines ? text.substr(0, done).rfind('\n') : std::string_view::npos;
            kept = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
            LARGE_INTEGER end;
            // size_ does not yet count this append, nor its pieces that went through: with 1000
            // bytes before it and 3 kept, the file ends at 1003.
            end.QuadPart = static_cast<LONGLONG>(size_ + kept);
            if (SetFilePointerEx(handle_.get(), end, nullptr, FILE_BEGIN)) SetEndOfFile(handle_.get());
            size_ += kept;
            return Failed(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT, false);
        }
        done += written;
    }
    size_ += text.size();
    kept = text.size();
    return {};
}

TRecordStatus TRecordFile::Close() {
    if (!handle_) return {};
    TRecordStatus status;
    // A failed flush is reported, but the handle is closed all the same; a second Close then finds
    // nothing open.
    if (!FlushFileBuffers(handle_.get())) status = Failed(GetLastError(), false);
    handle_.reset();
    return status;
}

}  // namespace varnodelt
