// The recording's writer thread: takes the rows the panel's thread cuts, turns them into CSV text
// and writes them, whole records only, each within a fraction of a second of its cut. Its row
// buffers are made before it starts, so that handing a row over allocates nothing. A thread of
// the library's (platform::TThread): it holds its own reference to the module and exits through
// FreeLibraryAndExitThread.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/module/thread.h"
#include "run/recording/record_file.h"

namespace varnodelt {

struct TRecordRow {
    double Seconds = 0;
    std::vector<double> Values;
    std::vector<uint8_t> Read;  // 0: the value was never read, its field stays empty
};

class TRecordWriter final : public platform::TThread {
public:
    // Rows that have waited this long are written even when they fill no chunk.
    static constexpr DWORD kFlushMs = 200;
    static constexpr size_t kChunk = 64 * 1024;

    // Owns `file` (open) from here on; its first record will be the header of `names`.
    // Throws std::bad_alloc when the buffers cannot be had.
    TRecordWriter(TRecordFile file, std::vector<std::string> names, size_t buffers);
    ~TRecordWriter() override;

    // On the panel's thread: a row buffer to fill, nullptr while all of them wait to be written.
    TRecordRow* Take();
    // On the panel's thread: a filled row, for the file.
    void Hand(TRecordRow* row);
    // Whether writing failed; the writer then writes no more.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Everything handed written, the file flushed and closed, the thread ended: why it ended.
    // Waits for the thread; call once.
    TRecordStatus Finish();

    uint64_t RowsWritten() const { return rowsWritten_.load(); }
    uint64_t BytesWritten() const { return bytesWritten_.load(); }

protected:
    void Execute() override;

private:
    void Work();
    // Waits for rows, the stop or the flush time; takes the waiting rows into `taken`.
    bool WaitForRows(std::vector<TRecordRow*>& taken, bool pending, ULONGLONG pendingSince);
    bool WriteOut(std::string& text, uint64_t rows);
    void Fail(TRecordStatus status);

    TRecordFile file_;
    std::vector<std::string> names_;
    std::vector<TRecordRow> rows_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE wake_ = CONDITION_VARIABLE_INIT;
    std::vector<TRecordRow*> free_;    // under lock_
    std::vector<TRecordRow*> handed_;  // under lock_, oldest first
    bool stopping_ = false;            // under lock_
    std::atomic<bool> failed_{false};
    TRecordStatus status_;  // set before failed_, read after the thread ended
    std::atomic<uint64_t> rowsWritten_{0}, bytesWritten_{0};
    bool finished_ = false;
};

}  // namespace varnodelt
