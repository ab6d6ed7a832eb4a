// The recorder on real files under Wine: the rows read back as cut, reads only under the lock and
// in short holds, whole rows on disk while it records, everything written and the file closed at
// each stop, and targets it cannot write refused or ended with their reason.
#include <windows.h>

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "run/recording/csv.h"
#include "tests/run/record_support.h"

using namespace varnodelt;
using namespace recordtest;

namespace {

// Collects what a recorder reports at its end and the thread it reports on. The callback captures
// this object's address, so each test declares its TEnds before the recorder: it is then destroyed
// after it and never moved while the callback can run.
struct TEnds {
    std::vector<TRecordStatus> told;
    DWORD thread = 0;
    TRecorder::TOnEnd Callback() {
        return [this](TRecordStatus s) {
            told.push_back(s);
            thread = GetCurrentThreadId();
        };
    }
};

// Each name puts a different strain on the CSV header: a plain one, then a comma, quotes and a
// line break, which need quoting, then text outside ASCII, which must survive as UTF-8.
const std::vector<std::string> kNames = {
    Utf8(L"R1"), Utf8(L"V, out"), Utf8(L"say \"on\""), Utf8(L"two\r\nlines"), Utf8(L"Напряжение"), Utf8(L"電流 µA"),
};

TEST(Recorder, ItsFileReadsBackAsTheRowsWereCut) {
    TTempFolder folder;
    const std::wstring path = folder.File(L"run.csv");
    TScriptSource source(kNames.size());
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    ASSERT_EQ(recorder.Start(path, kNames).Failure, TRecordFailure::None);
    EXPECT_TRUE(recorder.Recording());

    // Component 2 has nothing to give before the third pass, and again at the fifth: its field is
    // empty until it is first read, then keeps the value last read.
    const double awkward[] = {0.1, 1.0 / 3, -0.0, DBL_MAX, 5e-324, std::bit_cast<double>(uint64_t{0xBF}), 1e21, -HUGE_VAL};
    std::vector<TExpectedRow> expected;
    for (int pass = 1; pass <= 8; ++pass) {
        // The index moves on by one with each pass and each component, so over eight passes every
        // column meets all eight values. The factor k + 1 makes columns differ and overflows on
        // purpose: at pass 2 component 1 gets DBL_MAX * 2, which is infinity.
        for (size_t k = 0; k < source.values.size(); ++k) source.values[k] = awkward[(pass + k) % 8] * (k + 1);
        // At pass 4 component 2 reads 1e21 * 3, and at pass 5 it is unreadable while the source
        // already holds minus infinity, so row 5 must repeat 3e21.
        source.readable[2] = pass >= 3 && pass != 5;
        const double seconds = pass * 0.0205;
        recorder.Pass(seconds);
        // The previous row supplies the values carried over. The pointer into the vector is used
        // only while the new row is built, before push_back can move the elements.
        expected.push_back(Expected(source, seconds, expected.empty() ? nullptr : &expected.back()));
    }
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());
    ASSERT_EQ(ends.told.size(), 1u);
    EXPECT_EQ(ends.told[0].Failure, TRecordFailure::None);
    EXPECT_EQ(ends.thread, GetCurrentThreadId()) << "told on the thread that drives the recorder";
    EXPECT_EQ(source.readsOutsideLock, 0);
    EXPECT_EQ(recorder.RowsWritten(), 8u);
    EXPECT_EQ(recorder.Stats().RowsSkipped, 0u);
    const std::string bytes = hostkit::ReadFileBytes(path);
    // The count covers the whole file, byte order mark and header included, not the rows alone.
    EXPECT_EQ(recorder.BytesWritten(), bytes.size());
    ExpectFile(bytes, kNames, expected);
}

TEST(Recorder, EveryStopWritesEveryRowAndClosesTheFile) {
    // As many rows as the writer may have waiting, so that none is left out however late it runs.
    const int queued = static_cast<int>(TRecorder::kQueueRows);
    // With no row the file must still hold the mark and the header, since ExpectFile asks for
    // both.
    const struct {
        const char* name;
        size_t components;
        int rows;
        bool destroy;  // the recorder goes instead of being stopped: nothing is told
    } cases[] = {
        {"no row", kNames.size(), 0, false},
        {"one row", kNames.size(), 1, false},
        {"rows of many chunks", 600, queued, false},
        {"destroyed", kNames.size(), queued, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder folder;
        const std::wstring path = folder.File(L"stop.csv");
        // The component count picks the names: six takes kNames, another count takes that many
        // columns called "c".
        const std::vector<std::string> names = c.components == kNames.size() ? kNames : std::vector<std::string>(c.components, "c");
        TScriptSource source(c.components);
        TEnds ends;
        std::vector<TExpectedRow> expected;
        {
            // The recorder lives in an inner block so that its destructor has run before the file
            // is checked. The source, the callback's target and the expected rows stay outside and
            // outlive it.
            TRecorder recorder(source, ends.Callback());
            ASSERT_EQ(recorder.Start(path, names).Failure, TRecordFailure::None);
            for (int r = 0; r < c.rows; ++r) {
                for (size_t k = 0; k < source.values.size(); ++k) source.values[k] = r / 7.0 + k;
                recorder.Pass(r * 0.02);
                expected.push_back(Expected(source, r * 0.02, nullptr));
            }
            // At once, well within the writer's flush time.
            if (!c.destroy) {
                recorder.Stop();
                EXPECT_TRUE(Closed(path)) << "closed when Stop returns";
            }
        }
        EXPECT_TRUE(Closed(path));
        // Destruction has to write the queued rows and close the file just as Stop does, but
        // without calling the callback.
        EXPECT_EQ(ends.told.size(), c.destroy ? 0u : 1u);
        ExpectFile(hostkit::ReadFileBytes(path), names, expected);
    }
}

TEST(Recorder, RowsCutWhileTheTargetTakesNothingAreLeftOutWholeAndCounted) {
    // A target that takes nothing until the test reads it: a pipe, which the writer's first large
    // write waits on. The passes go on meanwhile, and never wait.
    const std::wstring pipe = L"\\\\.\\pipe\\varnodelt-record-stalled-" + std::to_wstring(GetCurrentProcessId());
    // The one-byte buffers keep the pipe from absorbing the output, so the writer's write stays
    // blocked until the server end is read.
    HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1, 1, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const size_t n = 600;
    const std::vector<std::string> names(n, "c");
    TScriptSource source(n);
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    ASSERT_EQ(recorder.Start(pipe, names).Failure, TRecordFailure::None);
    // Three times the queue's capacity, so the passes must overrun it while the writer is stalled.
    const int cut = 3 * static_cast<int>(TRecorder::kQueueRows);
    std::vector<TExpectedRow> expected;
    for (int r = 0; r < cut; ++r) {
        // Columns add less than 200 to a row's base and bases are 1000 apart, so no value of one
        // row can be mistaken for another's.
        for (size_t k = 0; k < n; ++k) source.values[k] = r * 1000.0 + k / 3.0;
        // The pass number serves as the time, which later finds the row in `expected` even though
        // rows are missing between.
        recorder.Pass(r);
        expected.push_back(Expected(source, r, nullptr));
    }
    // Taken while the pipe is still blocked. Rows counts those accepted for writing, so with the
    // skipped ones it must add up to every pass made, and RowsWritten must reach the same figure
    // after Stop.
    const TRecorder::TStats stats = recorder.Stats();
    EXPECT_GT(stats.RowsSkipped, 0u);
    EXPECT_EQ(stats.Rows + stats.RowsSkipped, static_cast<uint64_t>(cut));

    std::string bytes;
    // Reading has to begin before Stop, which waits for the writer to finish: with nobody draining
    // the pipe neither would end. The loop stops when the recorder closes its end and ReadFile
    // fails. `bytes` belongs to this thread until the join.
    std::thread reader([&] {
        char buffer[65536];
        DWORD got = 0;
        while (ReadFile(server, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    });
    recorder.Stop();
    reader.join();
    CloseHandle(server);
    EXPECT_EQ(recorder.RowsWritten(), stats.Rows);
    // The rows that were cut, each the one of its pass (its time says which), in order.
    const hostkit::TCsvText csv = hostkit::ReadCsv(bytes);
    ASSERT_EQ(csv.Error, "");
    ASSERT_EQ(csv.Rows.size(), stats.Rows + 1);
    // Starts below the first pass, 0, so that the strict comparison accepts it and still catches a
    // row repeated or out of order.
    double last = -1;
    for (size_t i = 1; i < csv.Rows.size(); ++i) {
        const double pass = std::stod(csv.Rows[i][0]);
        ASSERT_GT(pass, last);
        last = pass;
        const TExpectedRow& want = expected[static_cast<size_t>(pass)];
        for (size_t k = 0; k < n; ++k) ASSERT_TRUE(SameDouble(csv.Rows[i][k + 1], *want.values[k])) << "row " << i;
    }
}

TEST(Recorder, RowsReachTheFileWithinASecondWhileItRecords) {
    TTempFolder folder;
    const std::wstring path = folder.File(L"live.csv");
    TScriptSource source(kNames.size());
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    ASSERT_EQ(recorder.Start(path, kNames).Failure, TRecordFailure::None);
    std::vector<TExpectedRow> expected;
    for (int r = 0; r < 3; ++r) {
        source.values.assign(kNames.size(), r + 0.5);
        recorder.Pass(r * 0.02);
        expected.push_back(Expected(source, r * 0.02, nullptr));
    }
    // The clock starts after the last pass, so the one-second allowance covers all three rows.
    const ULONGLONG cut = GetTickCount64();
    std::string bytes;
    size_t rows = 0;
    while (GetTickCount64() - cut <= 1000) {
        bytes = hostkit::ReadFileBytes(path);
        const hostkit::TCsvText csv = hostkit::ReadCsv(bytes);
        // Whatever moment it is seen at, the file holds whole rows only.
        ASSERT_EQ(csv.Error, "");
        // The file may be seen before even the header has reached it, so an empty one is accepted
        // here and counted as no rows below.
        if (!csv.Rows.empty()) {
            ASSERT_TRUE(csv.EndsWithLineBreak);
        }
        rows = csv.Rows.empty() ? 0 : csv.Rows.size() - 1;
        if (rows == expected.size()) break;
        Sleep(10);
    }
    ASSERT_EQ(rows, expected.size()) << "rows on disk a second after their cut, with no stop";
    EXPECT_TRUE(recorder.Recording());
    // Checks the snapshot that ended the loop, taken while the recorder still had the file open.
    ExpectFile(bytes, kNames, expected);
    recorder.Stop();
}

TEST(Recorder, ReadsOnlyUnderTheLockAndInShortHolds) {
    // 3000 components of 2 us each: a sweep of 6 ms, far beyond one hold.
    TScriptSource source(3000);
    // Each component has its own value, so one skipped or read twice where two batches meet would
    // show up in its column.
    for (size_t k = 0; k < source.values.size(); ++k) source.values[k] = k * 1.5;
    source.readMicroseconds = 2;
    TTempFolder folder;
    const std::wstring path = folder.File(L"holds.csv");
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    ASSERT_EQ(recorder.Start(path, std::vector<std::string>(3000, "c")).Failure, TRecordFailure::None);
    recorder.Pass(0.02);
    EXPECT_GE(source.holds, 4) << "the lock is given up between batches";
    // The recorder's own count is compared with the locks the source really granted.
    EXPECT_EQ(recorder.Stats().Holds, static_cast<uint64_t>(source.holds));
    EXPECT_EQ(source.readsOutsideLock, 0);
    recorder.Stop();
    const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(path));
    ASSERT_EQ(csv.Rows.size(), 2u);
    for (size_t k = 0; k < 3000; ++k) ASSERT_TRUE(SameDouble(csv.Rows[1][k + 1], k * 1.5)) << "component " << k;
}

TEST(Recorder, AMutexNotAcquiredEndsThePassWithTheValuesLastRead) {
    TScriptSource source(3);
    source.values = {1, 2, 3};
    TTempFolder folder;
    const std::wstring path = folder.File(L"nolock.csv");
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    ASSERT_EQ(recorder.Start(path, {"a", "b", "c"}).Failure, TRecordFailure::None);
    recorder.Pass(0.02);
    // New values that must never reach the file: a 7, 8 or 9 in the second row would mean a read
    // without the lock.
    source.values = {7, 8, 9};
    source.lockFails = true;  // an abandoned mutex, say
    // Called directly to see the result that Pass does not return. The Pass after it must still
    // cut a row, using the values of the first.
    EXPECT_EQ(recorder.ReadBatch(), TBatch::NoLock);
    recorder.Pass(0.04);
    recorder.Stop();
    ExpectFile(hostkit::ReadFileBytes(path), {"a", "b", "c"}, {{0.02, {1.0, 2.0, 3.0}}, {0.04, {1.0, 2.0, 3.0}}});
}

TEST(Recorder, ATargetItCannotWriteIsRefusedAndLeftAsItWas) {
    TTempFolder folder;
    const std::wstring readOnly = folder.File(L"read-only.csv");
    const std::wstring held = folder.File(L"held.csv");
    for (const std::wstring& f : {readOnly, held}) {
        HANDLE h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, "keep", 4, &written, nullptr);
        CloseHandle(h);
    }
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    // Another program has it open and shares no writing (a spreadsheet showing it, say).
    HANDLE other = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);

    const struct {
        const char* name;
        std::wstring path;
        TRecordFailure failure;
        const char* left;  // the file's bytes after the refusal; nullptr: no file
    } cases[] = {
        {"a read-only file", readOnly, TRecordFailure::NotWritable, "keep"},
        {"a file another program holds", held, TRecordFailure::InUse, "keep"},
        {"a folder that does not exist", folder.File(L"no-such-folder\\run.csv"), TRecordFailure::CannotOpen, nullptr},
        {"a folder's own name", folder.File(L""), TRecordFailure::NotWritable, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptSource source(2);
        TEnds ends;
        TRecorder recorder(source, ends.Callback());
        const TRecordStatus s = recorder.Start(c.path, {"a", "b"});
        EXPECT_EQ(s.Failure, c.failure);
        EXPECT_NE(s.SystemError, 0u);
        EXPECT_FALSE(recorder.Recording());
        recorder.Pass(0.02);
        recorder.Stop();
        EXPECT_TRUE(ends.told.empty()) << "a refused start is answered by Start alone";
        if (c.left) {
            EXPECT_EQ(hostkit::ReadFileBytes(c.path), c.left);
        }
    }
    CloseHandle(other);
}

// A path longer than MAX_PATH, with a relative part in it: the file is made where the whole path
// says, never at a path cut short; a path that no file can have is refused.
TEST(Recorder, APathLongerThanMaxPathIsRecordedWhole) {
    TTempFolder folder;
    const std::wstring top = folder.File(L"");
    std::vector<std::wstring> made;  // \\?\ forms, deepest last
    std::wstring dir = top.substr(0, top.size() - 1);
    while (dir.size() < 300) {
        dir += L"\\" + std::wstring(60, L'd') + std::to_wstring(made.size());
        made.push_back(L"\\\\?\\" + dir);
        ASSERT_TRUE(CreateDirectoryW(made.back().c_str(), nullptr)) << GetLastError();
    }
    const std::wstring path = dir + L"\\sub\\..\\" + std::wstring(40, L'f') + L".csv";
    const std::wstring resolved = L"\\\\?\\" + dir + L"\\" + std::wstring(40, L'f') + L".csv";
    ASSERT_GT(path.size(), static_cast<size_t>(MAX_PATH));
    // The form the system takes past MAX_PATH (this Wine takes plain long paths as well).
    EXPECT_EQ(WholePath(path), resolved);
    EXPECT_EQ(WholePath(L"C:\\short\\run.csv"), L"C:\\short\\run.csv");
    EXPECT_EQ(WholePath(resolved), resolved);
    const std::wstring share = L"\\\\server\\share\\" + std::wstring(300, L'n') + L".csv";
    EXPECT_EQ(WholePath(share), L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'n') + L".csv");
    TScriptSource source(2);
    source.values = {1.5, -2};
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    const TRecordStatus started = recorder.Start(path, {"a", "b"});
    ASSERT_EQ(started.Failure, TRecordFailure::None) << started.SystemError;
    recorder.Pass(0.02);
    recorder.Stop();
    ASSERT_EQ(ends.told.size(), 1u);
    EXPECT_EQ(ends.told[0].Failure, TRecordFailure::None);
    ExpectFile(hostkit::ReadFileBytes(resolved), {"a", "b"}, {{0.02, {1.5, -2.0}}});

    const std::wstring tooLong = dir + L"\\" + std::wstring(40000, L'x') + L".csv";
    EXPECT_NE(recorder.Start(tooLong, {"a"}).Failure, TRecordFailure::None);
    EXPECT_FALSE(recorder.Recording());

    DeleteFileW(resolved.c_str());
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

TEST(Recorder, AFullDiskEndsTheRecordingAndSaysSo) {
    // Wine's Z: is the system's root: a write to /dev/full fails for want of room.
    TScriptSource source(2);
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    // Opening succeeds here, so the failure can only come from a later write and has to arrive
    // through the callback, not from Start.
    ASSERT_EQ(recorder.Start(L"Z:\\dev\\full", {"a", "b"}).Failure, TRecordFailure::None);
    // Gives the writer up to 500 * 10 ms, about five seconds, to meet the error. Passes continue
    // meanwhile because the end is told on this thread, not on the writer's.
    for (int i = 0; i < 500 && recorder.Recording(); ++i) {
        recorder.Pass(i * 0.02);
        Sleep(10);
    }
    EXPECT_FALSE(recorder.Recording());
    ASSERT_EQ(ends.told.size(), 1u);
    EXPECT_EQ(ends.told[0].Failure, TRecordFailure::DiskFull);
    EXPECT_EQ(ends.told[0].SystemError, static_cast<uint32_t>(ERROR_DISK_FULL));
    EXPECT_EQ(ends.thread, GetCurrentThreadId());
    recorder.Pass(1);
    recorder.Stop();
    EXPECT_EQ(ends.told.size(), 1u) << "told once";
}

TEST(Recorder, ANewStartEndsTheRecordingBefore) {
    TTempFolder folder;
    TScriptSource source(1);
    source.values = {4};
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    ASSERT_EQ(recorder.Start(folder.File(L"first.csv"), {"x"}).Failure, TRecordFailure::None);
    recorder.Pass(0.02);
    // No Stop comes between the two: this Start must itself finish the first file and report its
    // end before the second recording begins.
    ASSERT_EQ(recorder.Start(folder.File(L"second.csv"), {"x"}).Failure, TRecordFailure::None);
    EXPECT_EQ(ends.told.size(), 1u);
    EXPECT_TRUE(Closed(folder.File(L"first.csv")));
    ExpectFile(hostkit::ReadFileBytes(folder.File(L"first.csv")), {"x"}, {{0.02, {4.0}}});
    // A different time tells the two recordings apart: the second file must hold this row alone,
    // with nothing left over from the first.
    recorder.Pass(0.5);
    recorder.Stop();
    ExpectFile(hostkit::ReadFileBytes(folder.File(L"second.csv")), {"x"}, {{0.5, {4.0}}});
}

// A recording stopped with its sweep part way through, then started again: the new recording's
// first sweep starts at the first component, and its first row holds every column.
TEST(Recorder, AStartAfterAStopInTheMiddleOfASweepReadsEveryColumnForItsFirstRow) {
    TScriptSource source(3000);
    source.readMicroseconds = 2;  // a sweep of 6 ms, many holds
    for (size_t k = 0; k < source.values.size(); ++k) source.values[k] = k + 0.5;
    TTempFolder folder;
    TEnds ends;
    TRecorder recorder(source, ends.Callback(), std::chrono::microseconds(100));
    const std::vector<std::string> names(3000, "c");
    for (const wchar_t* file : {L"first.csv", L"second.csv"}) {
        SCOPED_TRACE(testing::Message() << "stopped in " << static_cast<char>(file[0]));
        ASSERT_EQ(recorder.Start(folder.File(file), names).Failure, TRecordFailure::None);
        ASSERT_EQ(recorder.ReadBatch(), TBatch::More);
        ASSERT_EQ(recorder.ReadBatch(), TBatch::More);
        recorder.Stop();
    }
    ASSERT_EQ(recorder.Start(folder.File(L"third.csv"), names).Failure, TRecordFailure::None);
    recorder.Pass(0.02);
    recorder.Stop();
    const hostkit::TCsvText csv = hostkit::ReadCsv(hostkit::ReadFileBytes(folder.File(L"third.csv")));
    ASSERT_EQ(csv.Error, "");
    ASSERT_EQ(csv.Rows.size(), 2u);
    ASSERT_EQ(csv.Rows[1].size(), 3001u);
    for (size_t k = 0; k < 3000; ++k) ASSERT_TRUE(SameDouble(csv.Rows[1][k + 1], k + 0.5)) << "column " << k;
    // The files of the stopped ones: a header and no row, for no sweep of theirs ended.
    EXPECT_EQ(hostkit::ReadCsv(hostkit::ReadFileBytes(folder.File(L"first.csv"))).Rows.size(), 1u);
}

// As many columns as a circuit can have components: every row whole, each value in its column.
TEST(Recorder, ARecordingOf65535ColumnsReadsBackWhole) {
    constexpr size_t n = 65535;
    TScriptSource source(n);
    std::vector<std::string> names;
    names.reserve(n);
    for (size_t k = 0; k < n; ++k) names.push_back(std::string("C").append(std::to_string(k)));
    TTempFolder folder;
    const std::wstring path = folder.File(L"wide.csv");
    TEnds ends;
    TRecorder recorder(source, ends.Callback());
    ASSERT_EQ(recorder.Start(path, names).Failure, TRecordFailure::None);
    std::vector<TExpectedRow> expected;
    for (int pass = 1; pass <= 3; ++pass) {
        for (size_t k = 0; k < n; ++k) source.values[k] = pass * 100000.0 + k;
        source.readable[n - 1] = pass != 2;
        recorder.Pass(pass * 0.02);
        expected.push_back(Expected(source, pass * 0.02, expected.empty() ? nullptr : &expected.back()));
    }
    recorder.Stop();
    ASSERT_EQ(ends.told.size(), 1u);
    EXPECT_EQ(ends.told[0].Failure, TRecordFailure::None);
    EXPECT_EQ(recorder.Stats().RowsSkipped, 0u);
    EXPECT_EQ(recorder.RowsWritten(), 3u);
    ExpectFile(hostkit::ReadFileBytes(path), names, expected);
}

}  // namespace
