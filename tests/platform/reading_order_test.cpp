// The marks around texts of a right-to-left language, and the reader's view of them.
#include "platform/text/reading_order.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(ReadingOrder, EachWrapperEnclosesTheTextWhole) {
    struct Case {
        std::wstring (*wrap)(std::wstring_view);
        wchar_t open, close;
    };
    const Case cases[] = {{IsolatedLeftToRight, 0x2066, 0x2069},
                          {IsolatedFirstStrong, 0x2068, 0x2069},
                          {EmbeddedRightToLeft, 0x202B, 0x202C}};
    for (const Case& c : cases) {
        for (std::wstring_view text : {std::wstring_view(L"4.7 k\u03A9"), std::wstring_view(L""),
                                       std::wstring_view(L"\u05E2\u05E8\u05DA \u20662\u2069")}) {
            const std::wstring wrapped = c.wrap(text);
            ASSERT_EQ(wrapped.size(), text.size() + 2);
            EXPECT_EQ(wrapped.front(), c.open);
            EXPECT_EQ(wrapped.back(), c.close);
            EXPECT_EQ(std::wstring_view(wrapped).substr(1, text.size()), text);
            // What a wrapper adds, the reader's view takes away again; marks inside stay marks.
            EXPECT_EQ(WithoutBidiControls(wrapped), WithoutBidiControls(text));
        }
    }
}

TEST(ReadingOrder, OnlyTheMarksOfDirectionAreControls) {
    for (wchar_t c : std::initializer_list<wchar_t>{0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069})
        EXPECT_TRUE(IsBidiControl(c)) << std::hex << static_cast<int>(c);
    // Neighbours that look alike but mean something: joiners, blanks, the minus sign, letters.
    for (wchar_t c : std::initializer_list<wchar_t>{0x061B, 0x200B, 0x200C, 0x200D, 0x2029, 0x202F, 0x2065, 0x206A, 0x2212, L'4', 0x05D0, 0x0627})
        EXPECT_FALSE(IsBidiControl(c)) << std::hex << static_cast<int>(c);
    EXPECT_EQ(WithoutBidiControls(L"\u200F\u05D0 4\u202F7\u200D\u2069"), L"\u05D0 4\u202F7\u200D");
}

}  // namespace
