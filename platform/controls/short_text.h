// A short text kept inside its owner: the captions of tens of thousands of controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A text in 16 bytes, for a form of tens of thousands of controls with short captions, where a
// std::wstring takes 32: up to 7 units inline, a longer one on the heap. Its length is kept, so
// that any character may be in it.
class TShortText {
public:
    TShortText() = default;
    ~TShortText();
    TShortText(const TShortText&) = delete;
    TShortText& operator=(const TShortText&) = delete;
    std::wstring_view View() const;
    void Assign(std::wstring_view v);

private:
    static constexpr size_t kInline = 7;
    static constexpr wchar_t kOnHeap = 0xFFFF;
    // The last unit: the inline length, or kOnHeap with the text's address in the first four
    // units and its length in the next two.
    wchar_t* Heap() const;
    alignas(8) wchar_t units_[8] = {};
};

}  // namespace platform
