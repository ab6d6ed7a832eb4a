/*
 * Passes a fixed set of row buffers round between two threads. Take pops one from free_, its taker
 * fills it outside the lock, and Hand queues it in handed_; Work swaps the whole queue out,
 * formats the rows and gives the buffers back. Text gathers until it reaches kChunk or its oldest
 * row has waited kFlushMs. Finish raises the stop flag and waits for the thread before it touches
 * the file or status_, which belong to the thread while it runs.
 */
#include "run/recording/record_writer.h"

#include <algorithm>
#include <new>
#include <utility>

#include "run/recording/csv.h"

namespace varnodelt {

TRecordWriter::TRecordWriter(TRecordFile file, std::vector<std::string> names, size_t buffers)
    : file_(std::move(file)), names_(std::move(names)), rows_(buffers) {
    for (TRecordRow& row : rows_) {
        row.Values.assign(names_.size(), 0.0);
        row.Read.assign(names_.size(), 0);
    }
    free_.reserve(buffers);
    handed_.reserve(buffers);
    // Both lists hold addresses into rows_, which must not be resized after this.
    for (TRecordRow& row : rows_) free_.push_back(&row);
}

TRecordWriter::~TRecordWriter() { Finish(); }

TRecordRow* TRecordWriter::Take() {
    AcquireSRWLockExclusive(&lock_);
    TRecordRow* row = nullptr;
    if (!free_.empty()) {
        row = free_.back();
        free_.pop_back();
    }
    ReleaseSRWLockExclusive(&lock_);
    return row;
}

void TRecordWriter::Hand(TRecordRow* row) {
    AcquireSRWLockExclusive(&lock_);
    handed_.push_back(row);  // within its reserve: one per buffer
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&wake_);
}

TRecordStatus TRecordWriter::Finish() {
    // The destructor comes here too, so a call after the first returns the status already kept.
    if (finished_) return status_;
    finished_ = true;
    AcquireSRWLockExclusive(&lock_);
    stopping_ = true;
    ReleaseSRWLockExclusive(&lock_);
    WakeConditionVariable(&wake_);
    Terminate();
    WaitFor();
    // Never started (the thread was refused): nothing of it ran, the file is closed here.
    const TRecordStatus closed = file_.Close();
    // After a normal run Execute has closed the file and this second close reports None. A failure
    // the thread recorded is the earlier cause and stays.
    if (status_.Failure == TRecordFailure::None) status_ = closed;
    return status_;
}

void TRecordWriter::Execute() {
    try {
        Work();
    } catch (const std::bad_alloc&) {
        Fail({TRecordFailure::NoMemory, ERROR_NOT_ENOUGH_MEMORY});
    }
    const TRecordStatus closed = file_.Close();
    if (!Failed() && closed.Failure != TRecordFailure::None) Fail(closed);
}

void TRecordWriter::Fail(TRecordStatus status) {
    if (Failed()) return;
    status_ = status;
    failed_.store(true, std::memory_order_release);
}

// The rows and the stop flag are taken under the same hold of the lock, so rows handed before the
// stop come back together with it and are still written.
bool TRecordWriter::WaitForRows(std::vector<TRecordRow*>& taken, bool pending, ULONGLONG pendingSince) {
    AcquireSRWLockExclusive(&lock_);
    while (handed_.empty() && !stopping_) {
        DWORD wait = INFINITE;
        if (pending) {
            const ULONGLONG waited = GetTickCount64() - pendingSince;
            if (waited >= kFlushMs) break;
            // Only the rest of the flush time is slept: text pending for 130 ms leaves 70 ms.
            wait = static_cast<DWORD>(kFlushMs - waited);
        }
        if (!SleepConditionVariableSRW(&wake_, &lock_, wait, 0) && GetLastError() == ERROR_TIMEOUT) break;
    }
    // `taken` must come in empty, as Work leaves it, or rows already written would be queued
    // again.
    taken.swap(handed_);  // both reserved for every buffer: no allocation
    const bool stopping = stopping_;
    ReleaseSRWLockExclusive(&lock_);
    return stopping;
}

void TRecordWriter::Work() {
    std::string text;
    text.reserve(kChunk + CsvRowMax(names_.size()));
    AppendCsvHeader(text, names_);
    std::vector<std::string>().swap(names_);
    // The header at once: from its first moment the file is a CSV file.
    if (!WriteOut(text, 0)) return;
    std::vector<TRecordRow*> taken;
    taken.reserve(rows_.size());
    uint64_t pendingRows = 0;
    ULONGLONG pendingSince = 0;
    for (;;) {
        const bool stopping = WaitForRows(taken, pendingRows > 0, pendingSince);
        for (TRecordRow* row : taken) {
            // The clock starts at the first row after a write, so later rows cannot put the flush
            // off.
            if (pendingRows++ == 0) pendingSince = GetTickCount64();
            AppendCsvRow(text, row->Seconds, row->Values, row->Read);
            if (text.size() >= kChunk && !WriteOut(text, std::exchange(pendingRows, 0))) return;
        }
        AcquireSRWLockExclusive(&lock_);
        // The buffers go back only now that their values are in `text`; from here the other thread
        // may overwrite them. free_ has room for all of them, so nothing is allocated under the
        // lock.
        free_.insert(free_.end(), taken.begin(), taken.end());
        ReleaseSRWLockExclusive(&lock_);
        taken.clear();
        const bool due = pendingRows > 0 && GetTickCount64() - pendingSince >= kFlushMs;
        if ((stopping || due) && pendingRows > 0 && !WriteOut(text, std::exchange(pendingRows, 0))) return;
        if (stopping) return;
    }
}

// A count of 0 marks the header, of which a failed write keeps nothing.
bool TRecordWriter::WriteOut(std::string& text, uint64_t rows) {
    size_t kept = 0;
    const TRecordStatus status = file_.Append(text, rows > 0, kept);
    bytesWritten_ += kept;
    if (status.Failure != TRecordFailure::None) {
        // The kept part is empty or ends at a line feed, so its line feeds count the whole rows: a
        // cut after the seventh of 10 rows adds 7.
        rowsWritten_ += static_cast<uint64_t>(std::count(text.begin(), text.begin() + kept, '\n'));
        Fail(status);
        return false;
    }
    rowsWritten_ += rows;
    text.clear();
    return true;
}

}  // namespace varnodelt
