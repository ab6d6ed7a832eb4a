// The relay that posts a recording's batch message for the pass: what it is asked reaches the
// window, in order, the last ask never lost however the asks merge; without its thread it posts
// at once; ended, its thread is gone and posts no more.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hostkit/pump.h"
#include "run/recording/post_relay.h"

using namespace varnodelt;

namespace {

constexpr UINT kMessage = WM_APP + 7;

// A message-only window of this thread that keeps the wParam of each `kMessage` it is given.
class TReceiver {
public:
    TReceiver() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == kMessage)
                reinterpret_cast<TReceiver*>(GetWindowLongPtrW(w, GWLP_USERDATA))->got.push_back(wp);
            return DefWindowProcW(w, m, wp, lp);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"RelayReceiver";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, L"RelayReceiver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TReceiver() { DestroyWindow(window); }
    HWND window = nullptr;
    std::vector<WPARAM> got;
};

TEST(PostRelay, EveryAskIsPostedInOrderAndTheLastIsNeverLost) {
    const struct {
        const char* name;
        bool fromAnotherThread;
    } cases[] = {{"asked on the window's thread", false}, {"asked from another thread", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TReceiver receiver;
        TPostRelay relay(receiver.window, kMessage);
        relay.Start();
        ASSERT_NE(relay.Handle(), nullptr);
        constexpr WPARAM kAsks = 2000;
        auto ask = [&] {
            for (WPARAM k = 1; k <= kAsks; ++k) relay.Ask(k);
        };
        if (c.fromAnotherThread)
            std::thread(ask).join();
        else
            ask();
        ASSERT_TRUE(hostkit::PumpUntil([&] { return !receiver.got.empty() && receiver.got.back() == kAsks; }))
            << receiver.got.size() << " posted";
        hostkit::PumpFor(50);
        EXPECT_EQ(receiver.got.back(), kAsks) << "nothing after the last ask";
        EXPECT_LE(receiver.got.size(), kAsks);
        for (size_t k = 1; k < receiver.got.size(); ++k) ASSERT_LT(receiver.got[k - 1], receiver.got[k]) << k;
    }
}

TEST(PostRelay, WithoutItsThreadAnAskIsPostedAtOnce) {
    TReceiver receiver;
    TPostRelay relay(receiver.window, kMessage);  // never started
    relay.Ask(42);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, receiver.window, kMessage, kMessage, PM_REMOVE));
    EXPECT_EQ(m.wParam, 42u);
}

TEST(PostRelay, EndedItsThreadIsGoneAndPostsNoMore) {
    TReceiver receiver;
    HANDLE thread = nullptr;
    {
        TPostRelay relay(receiver.window, kMessage);
        relay.Start();
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), relay.Handle(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                                    FALSE, 0));
        relay.Ask(1);
        relay.Ask(2);
    }
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "waited for as it ended";
    CloseHandle(thread);
    hostkit::PumpFor(100);
    // What was posted before it ended, at most the two asks merged or not; nothing after.
    EXPECT_LE(receiver.got.size(), 2u);
    for (WPARAM w : receiver.got) EXPECT_TRUE(w == 1 || w == 2) << w;
}

}  // namespace
