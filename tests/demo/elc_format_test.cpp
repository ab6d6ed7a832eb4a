// The maths library's number texts, from its formatter and through the library's export.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "demo/trilvane/elc_format.h"

namespace {

struct Case {
    double value;
    const wchar_t* text;
};

const Case kCases[] = {
    // Each prefix, with rounding to three significant digits and zeros dropped.
    {1.5e-12, L"1.5p"},    {999e-12, L"999p"},     {4.7e-9, L"4.7n"},      {33e-9, L"33n"},
    {2.2e-6, L"2.2\u00B5"}, {470e-6, L"470\u00B5"}, {0.22, L"220m"},        {0.001, L"1m"},
    {1, L"1"},             {12, L"12"},            {999, L"999"},          {4700, L"4.7k"},
    {4712.3, L"4.71k"},    {1e6, L"1M"},           {2.2e9, L"2.2G"},       {0.1234567, L"123m"},
    // Rounding that carries into the next prefix.
    {999.6, L"1k"},        {0.99996, L"1"},        {9.996e-13, L"1p"},     {999.5e9, L"1e12"},
    // Negative values keep their prefix; zero has no sign.
    {-0.0033, L"-3.3m"},   {-4700, L"-4.7k"},      {-1, L"-1"},            {0.0, L"0"},
    {-0.0, L"0"},
    // Beyond p..G: scientific form.
    {1.5e-15, L"1.5e-15"}, {3.3e12, L"3.3e12"},    {-1e-13, L"-1e-13"},    {1e300, L"1e300"},
    {std::numeric_limits<double>::denorm_min(), L"4.94e-324"},
    // Not numbers.
    {std::numeric_limits<double>::quiet_NaN(), L"NaN"},
    {std::numeric_limits<double>::infinity(), L"Inf"},
    {-std::numeric_limits<double>::infinity(), L"-Inf"},
};

TEST(ElcText, ValuesWithTheirPrefixes) {
    for (const Case& c : kCases) EXPECT_EQ(trilvane::ElcText(c.value), c.text) << "value " << c.value;
}

constexpr wchar_t kGuard = 0xBEEF;

// The buffer after writing `value` with `capacity`: the written part, then guard units.
std::wstring Written(double value, int32_t capacity, int room = 12) {
    std::wstring buffer(static_cast<size_t>(room), kGuard);
    trilvane::WriteElcText(value, buffer.data(), capacity);
    return buffer;
}

TEST(WriteElcText, NeverWritesPastItsCapacity) {
    struct Cut {
        double value;
        int32_t capacity;
        std::wstring expected;  // the whole buffer of 12 units afterwards
    };
    const std::wstring g(1, kGuard);
    const Cut cuts[] = {
        {4700, 5, std::wstring(L"4.7k") + L'\0' + std::wstring(7, kGuard)},   // room to spare: zero after
        {4700, 4, std::wstring(L"4.7") + L'\0' + std::wstring(8, kGuard)},    // exact fit is cut by one
        {-0.0033, 3, std::wstring(L"-3") + L'\0' + std::wstring(9, kGuard)},
        {4700, 1, std::wstring(1, L'\0') + std::wstring(11, kGuard)},         // just the zero
        {4700, 0, std::wstring(12, kGuard)},                                  // nothing at all
        {4700, -5, std::wstring(12, kGuard)},
    };
    for (const Cut& c : cuts) EXPECT_EQ(Written(c.value, c.capacity), c.expected) << "capacity " << c.capacity;
    trilvane::WriteElcText(1, nullptr, 10);  // no buffer: nothing to write into
}

// The library as the panel finds it: by file name, its functions by name.
class TrilvaneDll : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(L"trilvane.dll");
        ASSERT_NE(module, nullptr);
        floatToStrElc = reinterpret_cast<decltype(floatToStrElc)>(
            reinterpret_cast<void*>(GetProcAddress(module, "FloatToStrElc")));
        mathLock = reinterpret_cast<decltype(mathLock)>(reinterpret_cast<void*>(GetProcAddress(module, "MathLock")));
        ASSERT_NE(floatToStrElc, nullptr);
        ASSERT_NE(mathLock, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }
    HMODULE module = nullptr;
    void (*floatToStrElc)(double, wchar_t*, int32_t) = nullptr;
    uint64_t (*mathLock)() = nullptr;
};

TEST_F(TrilvaneDll, TheExportWritesTheSameTextsWithinTheCapacity) {
    for (const Case& c : kCases) {
        wchar_t buffer[40];
        std::fill(std::begin(buffer), std::end(buffer), kGuard);
        floatToStrElc(c.value, buffer, 32);
        EXPECT_EQ(std::wstring(buffer), c.text) << "value " << c.value;
        EXPECT_EQ(buffer[32], kGuard);
    }
    wchar_t small[6];
    std::fill(std::begin(small), std::end(small), kGuard);
    floatToStrElc(0.22, small, 3);
    EXPECT_EQ(std::wstring(small, 4), std::wstring(L"22") + L'\0' + kGuard);
    floatToStrElc(0.22, small, 0);
    EXPECT_EQ(small[0], L'2');
}

TEST_F(TrilvaneDll, MathLockIsOneMutexForTheWholeProcess) {
    std::vector<uint64_t> seen(8);
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s, this] { s = mathLock(); });
    for (auto& t : threads) t.join();
    const uint64_t first = mathLock();
    ASSERT_NE(first, 0u);
    for (uint64_t s : seen) EXPECT_EQ(s, first);

    // It excludes: another thread cannot take it while this one holds it.
    const HANDLE mutex = reinterpret_cast<HANDLE>(first);
    ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    DWORD other = 0;
    std::thread([&] { other = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(other, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread([&] {
        other = WaitForSingleObject(mutex, 0);
        if (other == WAIT_OBJECT_0) ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(other, static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
