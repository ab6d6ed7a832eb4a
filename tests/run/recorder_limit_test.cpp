// A target that fails part-way through a write: run by tests/support/file_limit.sh, which lets
// the process's files grow to VARNODELT_FILE_LIMIT_KIB only. A write across the limit takes what
// fits and then fails, as on a disk that fills up during a recording.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run/recording/csv.h"
#include "tests/run/record_support.h"

using namespace varnodelt;
using namespace recordtest;

namespace {

TEST(RecorderAtASizeLimit, AWriteThatFailsPartWayLeavesEveryWholeRowThatFitAndSaysWhy) {
    const char* limitKib = std::getenv("VARNODELT_FILE_LIMIT_KIB");
    ASSERT_NE(limitKib, nullptr) << "run through tests/support/file_limit.sh";
    const size_t limit = std::strtoul(limitKib, nullptr, 10) * 1024;

    TTempFolder folder;
    const std::wstring path = folder.File(L"limit.csv");
    const size_t n = 40;
    const std::vector<std::string> names(n, Utf8(L"Ток, мА"));
    TScriptSource source(n);
    std::vector<TRecordStatus> told;
    TRecorder recorder(source, [&](TRecordStatus s) { told.push_back(s); });
    ASSERT_EQ(recorder.Start(path, names).Failure, TRecordFailure::None);
    std::vector<TExpectedRow> expected;
    // Rows of about 700 bytes, one every 2 ms: the limit is reached within a few writes.
    for (int r = 0; r < 5000 && recorder.Recording(); ++r) {
        for (size_t k = 0; k < n; ++k) source.values[k] = (r + 1) / 3.0 + k / 7.0;
        recorder.Pass(r * 0.02);
        expected.push_back(Expected(source, r * 0.02, nullptr));
        Sleep(2);
    }
    ASSERT_FALSE(recorder.Recording()) << "the limit was never reached";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Failure, TRecordFailure::None);
    EXPECT_NE(told[0].SystemError, 0u);
    EXPECT_TRUE(Closed(path));

    const std::string bytes = hostkit::ReadFileBytes(path);
    EXPECT_LE(bytes.size(), limit);
    EXPECT_GT(bytes.size() + CsvRowMax(n), limit) << "every whole row that fitted is kept";
    EXPECT_EQ(recorder.BytesWritten(), bytes.size());
    ExpectFile(bytes, names, expected, true);
    const hostkit::TCsvText csv = hostkit::ReadCsv(bytes);
    EXPECT_EQ(recorder.RowsWritten(), csv.Rows.size() - 1);
    EXPECT_LT(csv.Rows.size() - 1, expected.size());
}

}  // namespace
