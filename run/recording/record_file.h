// The file a recording goes to, in whole records: a write that fails part-way (a full disk, a
// limit on the file's size) is cut back to the last whole record the file took. Used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/module/entry.h"

namespace varnodelt {

// Why a recording could not start or went on no further; the text for each is the panel's.
enum class TRecordFailure : uint8_t {
    None,         // none: stopped as asked
    CannotOpen,   // the file could not be made: no such folder, a name the system refuses
    NotWritable,  // a read-only file, or no right to write there
    InUse,        // another program has the file open and shares no writing (another panel's recording)
    DiskFull,     // no room left where the file is
    WriteFailed,  // any other failure of a write: a device gone, a file grown past what it may hold
    NoMemory,     // the recording's buffers or its writer thread could not be had
};

struct TRecordStatus {
    TRecordFailure Failure = TRecordFailure::None;
    uint32_t SystemError = 0;  // the system's error code behind a failure
};

// The path as the system takes it whole at any length: from the length at which a folder's name
// is refused (MAX_PATH - 12), in its \\?\ form (\\?\UNC\ for a share), which takes no relative
// parts and so is made full first; a shorter one, or one in a device's form, as it is. Empty
// when it has no full form.
std::wstring WholePath(const std::wstring& path);

class TRecordFile {
public:
    TRecordFile() = default;
    TRecordFile(TRecordFile&&) = default;
    TRecordFile& operator=(TRecordFile&&) = default;

    // Made anew (an existing file is replaced, never one marked read-only); others may read it
    // while it is written, none may write it. A path of any length: past MAX_PATH it is opened
    // in its full \\?\ form, never cut.
    TRecordStatus Create(const std::wstring& path);
    // All of `text`, or on a failure only what the file took of it up to its last CRLF (nothing
    // when `lines` is false: a header whose quoted names may hold line breaks). `kept` tells
    // how many bytes stay.
    TRecordStatus Append(std::string_view text, bool lines, size_t& kept);
    // Flushed to the disk and closed; None when it was not open.
    TRecordStatus Close();

    bool IsOpen() const { return static_cast<bool>(handle_); }
    uint64_t Size() const { return size_; }

private:
    platform::UniqueHandle handle_;
    uint64_t size_ = 0;  // the bytes of whole records
};

}  // namespace varnodelt
