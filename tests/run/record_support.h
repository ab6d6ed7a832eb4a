// What the recorder's tests share: a value source behind a real mutex that a script drives, a
// folder of their own, and a recording's file read back and compared with the rows cut.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hostkit/csv_reader.h"
#include "hostkit/file_bytes.h"
#include "run/recording/recorder.h"

namespace recordtest {

class TScriptSource final : public varnodelt::IRecordSource {
public:
    explicit TScriptSource(size_t n) : values(n, 0.0), readable(n, 1) {}
    ~TScriptSource() { CloseHandle(mutex_); }

    std::vector<double> values;
    std::vector<uint8_t> readable;  // 0: Read has nothing to give
    bool lockFails = false;
    double readMicroseconds = 0;  // time each read takes, spent spinning
    int holds = 0;
    int readsOutsideLock = 0;

    bool Lock() override {
        if (lockFails) return false;
        WaitForSingleObject(mutex_, INFINITE);
        held_ = true;
        ++holds;
        return true;
    }
    void Unlock() override {
        held_ = false;
        ReleaseMutex(mutex_);
    }
    bool Read(size_t k, double& value) override {
        if (!held_) ++readsOutsideLock;
        if (readMicroseconds > 0) Spin();
        if (!readable[k]) return false;
        value = values[k];
        return true;
    }

private:
    void Spin() const {
        LARGE_INTEGER f, t0, t;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&t0);
        do QueryPerformanceCounter(&t);
        while ((t.QuadPart - t0.QuadPart) * 1e6 / f.QuadPart < readMicroseconds);
    }
    HANDLE mutex_ = CreateMutexW(nullptr, FALSE, nullptr);
    bool held_ = false;
};

// A row as the test expects it in the file: nullopt for an empty field.
struct TExpectedRow {
    double seconds;
    std::vector<std::optional<double>> values;
};

// Cuts one row per call from the source's values as they are, and remembers what it should read.
inline TExpectedRow Expected(const TScriptSource& s, double seconds, const TExpectedRow* last) {
    TExpectedRow row{seconds, {}};
    for (size_t k = 0; k < s.values.size(); ++k) {
        if (s.readable[k])
            row.values.push_back(s.values[k]);
        else
            row.values.push_back(last ? last->values[k] : std::nullopt);
    }
    return row;
}

class TTempFolder {
public:
    TTempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"varnodelt-record-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++count_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TTempFolder() {
        WIN32_FIND_DATAW d;
        HANDLE f = FindFirstFileW((path_ + L"\\*").c_str(), &d);
        if (f != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring file = path_ + L"\\" + d.cFileName;
                SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(file.c_str());
            } while (FindNextFileW(f, &d));
            FindClose(f);
        }
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring File(const wchar_t* name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
    static inline int count_ = 0;
};

// No handle of anyone's is open on the file: it opens with no sharing at all.
inline bool Closed(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

inline bool SameDouble(const std::string& field, double v) {
    double back = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), back);
    if (r.ec != std::errc() || r.ptr != field.data() + field.size()) return false;
    return std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(v) || (back != back && v != v);
}

// The file is a whole CSV: the mark, the header of `names`, then `rows` (a prefix of `expected`
// when `prefix`), each value the very double.
inline void ExpectFile(const std::string& bytes, const std::vector<std::string>& names,
                       const std::vector<TExpectedRow>& expected, bool prefix = false) {
    const hostkit::TCsvText csv = hostkit::ReadCsv(bytes);
    ASSERT_EQ(csv.Error, "") << "at byte " << csv.ErrorAt << " of " << bytes.size();
    EXPECT_TRUE(csv.Bom);
    EXPECT_TRUE(csv.EndsWithLineBreak) << "the file ends with a whole row";
    ASSERT_GE(csv.Rows.size(), 1u);
    std::vector<std::string> header{"time_s"};
    header.insert(header.end(), names.begin(), names.end());
    EXPECT_EQ(csv.Rows[0], header);
    const size_t rows = csv.Rows.size() - 1;
    if (prefix)
        ASSERT_LE(rows, expected.size());
    else
        ASSERT_EQ(rows, expected.size());
    for (size_t r = 0; r < rows; ++r) {
        const std::vector<std::string>& got = csv.Rows[r + 1];
        const TExpectedRow& want = expected[r];
        ASSERT_EQ(got.size(), want.values.size() + 1) << "row " << r;
        EXPECT_TRUE(SameDouble(got[0], want.seconds)) << "row " << r << " time " << got[0];
        for (size_t k = 0; k < want.values.size(); ++k) {
            if (want.values[k])
                EXPECT_TRUE(SameDouble(got[k + 1], *want.values[k])) << "row " << r << " column " << k << ": " << got[k + 1];
            else
                EXPECT_EQ(got[k + 1], "") << "row " << r << " column " << k;
        }
    }
}

}  // namespace recordtest
