// Closes every standard message box shown on this thread and records its text and owner: a box
// would otherwise hold a host without a user in its modal loop.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hostkit {

struct MessageBoxSeen {
    std::wstring Text;
    std::wstring Caption;
    HWND Owner;
    std::vector<std::wstring> Items;  // texts of its child windows: the text, the buttons
    bool Shows(const std::wstring& t) const { return std::find(Items.begin(), Items.end(), t) != Items.end(); }
};

// One at a time, on the thread that shows the boxes.
class MessageBoxes {
public:
    MessageBoxes();
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
    std::vector<MessageBoxSeen> Seen() const;
};

}  // namespace hostkit
