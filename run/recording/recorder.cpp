/*
 * Reads the source's values in short batches and cuts rows from them on the caller's thread.
 * ReadBatch refreshes latest_ and read_ under the source's lock, with cursor_ carrying an
 * unfinished sweep to the next batch; Row copies both arrays into a buffer borrowed from the
 * writer. A failure in the writer thread is noticed when ReadBatch or Row next asks, and then ends
 * the recording through the same End that Stop uses.
 */
#include "run/recording/recorder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "run/recording/record_writer.h"

namespace varnodelt {

namespace {

using Clock = std::chrono::steady_clock;
// Reads between two looks at the clock.
constexpr size_t kStride = 16;

// Gives the source's lock back when the scope ends, also when Read throws.
class TUnlock {
public:
    explicit TUnlock(IRecordSource& s) : s_(s) {}
    ~TUnlock() { s_.Unlock(); }
    TUnlock(const TUnlock&) = delete;
    TUnlock& operator=(const TUnlock&) = delete;

private:
    IRecordSource& s_;
};

}  // namespace

TRecorder::TRecorder(IRecordSource& source, TOnEnd onEnd, std::chrono::microseconds hold)
    : source_(source), onEnd_(std::move(onEnd)), hold_(hold) {}

TRecorder::~TRecorder() { End(false); }

TRecordStatus TRecorder::Start(const std::wstring& path, std::vector<std::string> names) {
    Stop();
    stats_ = {};
    TRecordFile file;
    if (TRecordStatus s = file.Create(path); s.Failure != TRecordFailure::None) return s;
    try {
        const size_t n = names.size();
        const size_t rowBytes = n * (sizeof(double) + 1) + 64;
        // A value takes 9 bytes, 8 for the double and 1 for its read flag. 1000 names make 9064
        // bytes a row, of which 462 would fit, cut to 64; 20000 names make 180064 bytes and give
        // 23 buffers.
        const size_t buffers = std::clamp<size_t>(kQueueBytes / rowBytes, 4, kQueueRows);
        latest_.assign(n, 0.0);
        read_.assign(n, 0);
        cursor_ = 0;
        writer_ = std::make_unique<TRecordWriter>(std::move(file), std::move(names), buffers);
    } catch (const std::bad_alloc&) {
        writer_.reset();
        latest_ = {};
        read_ = {};
        return {TRecordFailure::NoMemory, ERROR_NOT_ENOUGH_MEMORY};
    }
    writer_->Start();
    if (writer_->Handle() == nullptr) {
        // Taken before the reset, whose waiting and closing can change the last error.
        const DWORD error = GetLastError();
        writer_.reset();
        return {TRecordFailure::NoMemory, error};
    }
    return {};
}

TBatch TRecorder::ReadBatch() {
    // Recording() must be asked first, as EndedByWriter goes through writer_.
    if (!Recording() || EndedByWriter()) return TBatch::SweepEnded;
    const size_t n = latest_.size();
    if (n == 0) return TBatch::SweepEnded;
    if (!source_.Lock()) return TBatch::NoLock;
    size_t k = cursor_;
    Clock::duration held{};
    {
        TUnlock unlock(source_);
        const Clock::time_point t0 = Clock::now();
        while (k < n) {
            if (double v; source_.Read(k, v)) {
                latest_[k] = v;
                read_[k] = 1;
            }
            ++k;
            // The clock is looked at after every 16 reads of this batch, so even a hold of zero
            // moves the sweep on by 16 components or to its end. A hold that runs out at the 20th
            // read ends after the 32nd.
            if ((k - cursor_) % kStride == 0 && Clock::now() - t0 >= hold_) break;
        }
        held = Clock::now() - t0;
    }
    // Counted after the scope above has given the lock back, to keep the hold short.
    ++stats_.Holds;
    stats_.LongestHold = std::max(stats_.LongestHold, std::chrono::duration_cast<std::chrono::nanoseconds>(held));
    cursor_ = k == n ? 0 : k;
    return k == n ? TBatch::SweepEnded : TBatch::More;
}

void TRecorder::Row(double seconds) {
    if (!Recording() || EndedByWriter()) return;
    TRecordRow* row = writer_->Take();
    if (row == nullptr) {
        ++stats_.RowsSkipped;
        return;
    }
    row->Seconds = seconds;
    // The writer sized its buffers from the same names as latest_ and read_, so the lengths match.
    std::memcpy(row->Values.data(), latest_.data(), latest_.size() * sizeof(double));
    std::memcpy(row->Read.data(), read_.data(), read_.size());
    writer_->Hand(row);
    ++stats_.Rows;
}

void TRecorder::Pass(double seconds) {
    // NoLock ends the loop as well: the row is still cut, from the values read before, and cursor_
    // stays for the next pass.
    while (ReadBatch() == TBatch::More) {
    }
    Row(seconds);
}

void TRecorder::Stop() { End(true); }

bool TRecorder::EndedByWriter() {
    if (!writer_->Failed()) return false;
    End(true);
    return true;
}

void TRecorder::End(bool tell) {
    if (!writer_) return;
    const TRecordStatus status = writer_->Finish();
    // Finish has ended the thread, so the counts are final; they are copied because the writer
    // goes next.
    lastRowsWritten_ = writer_->RowsWritten();
    lastBytesWritten_ = writer_->BytesWritten();
    writer_.reset();
    latest_ = {};
    read_ = {};
    // Told last, when Recording() is already false and the counts come from the copies.
    if (tell && onEnd_) onEnd_(status);
}

uint64_t TRecorder::RowsWritten() const { return writer_ ? writer_->RowsWritten() : lastRowsWritten_; }

uint64_t TRecorder::BytesWritten() const { return writer_ ? writer_->BytesWritten() : lastBytesWritten_; }

}  // namespace varnodelt
