// Recording a run to a CSV file. The panel's thread reads every component's value in short
// holds of the maths mutex, into storage made before the lock is taken, and cuts one row per
// pass; the writer thread (run/recording/record_writer.h) turns rows into text and writes them. Neither
// the panel's thread nor a holder of the lock ever waits for the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "run/recording/record_file.h"

namespace varnodelt {

class TRecordWriter;

// Where the recorded values come from. Called on the panel's thread only.
class IRecordSource {
public:
    // Takes the maths mutex, with an unbounded wait; false when it was not acquired.
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
    // Under the lock: component k's value (received for an LED, a digit or a bar, sent for a dial
    // or a switch); false when it has none to give, and the one last read stays.
    virtual bool Read(size_t k, double& value) = 0;

protected:
    ~IRecordSource() = default;
};

enum class TBatch {
    More,        // the sweep over the components goes on at the next batch
    SweepEnded,  // every component was read once since the last sweep ended (or nothing to do)
    NoLock,      // the maths mutex was not acquired: nothing was read
};

class TRecorder {
public:
    // Told once per recording that started, on the panel's thread, when it has ended and its file
    // is closed: Failure None when stopped as asked, else why a row could not be written.
    using TOnEnd = std::function<void(TRecordStatus)>;
    static constexpr std::chrono::microseconds kHold{500};
    // The rows the writer may have waiting: as many as fit in kQueueBytes, from 4 to kQueueRows
    // (over a second of passes). A pass that finds them all waiting cuts no row.
    static constexpr size_t kQueueBytes = 4 << 20;
    static constexpr size_t kQueueRows = 64;

    struct TStats {
        uint64_t Rows = 0;         // rows cut and handed to the writer
        uint64_t RowsSkipped = 0;  // passes whose row found every buffer waiting for the disk
        uint64_t Holds = 0;        // times the maths mutex was held
        std::chrono::nanoseconds LongestHold{0};
    };

    // `source` outlives the recorder. `hold` is the most a batch holds the lock, about.
    TRecorder(IRecordSource& source, TOnEnd onEnd, std::chrono::microseconds hold = kHold);
    // A recording still on is ended: its file flushed and closed, without telling.
    ~TRecorder();
    TRecorder(const TRecorder&) = delete;
    TRecorder& operator=(const TRecorder&) = delete;

    // Replaces the file at `path` with the header of `names` (UTF-8, one per component) and starts
    // recording; a recording already on is stopped first. Failure None when it started: then
    // only the writer may fail, and it is told through the callback.
    TRecordStatus Start(const std::wstring& path, std::vector<std::string> names);
    bool Recording() const { return writer_ != nullptr; }

    // One hold of the lock: the next components of the sweep read.
    TBatch ReadBatch();
    // A row at `seconds` since the run started, of the values last read (empty where none was).
    void Row(double seconds);
    // A pass: batches until the sweep ends (the lock given up between them), then the row.
    void Pass(double seconds);
    // Everything handed is written, the file flushed and closed; the callback is told.
    void Stop();

    const TStats& Stats() const { return stats_; }
    // Of the writer now on, or of the last one.
    uint64_t RowsWritten() const;
    uint64_t BytesWritten() const;

private:
    // A failed writer ends the recording: true when it did.
    bool EndedByWriter();
    void End(bool tell);

    IRecordSource& source_;
    TOnEnd onEnd_;
    std::chrono::microseconds hold_;
    std::unique_ptr<TRecordWriter> writer_;
    std::vector<double> latest_;
    std::vector<uint8_t> read_;
    size_t cursor_ = 0;
    TStats stats_;
    uint64_t lastRowsWritten_ = 0, lastBytesWritten_ = 0;
};

}  // namespace varnodelt
