// The text-line sequence, against a recording host window.
#include <gtest/gtest.h>

#include "boundary/host_messages.h"
#include "boundary/module_state.h"
#include "tests/support/host.h"

using namespace testhost;

namespace {

// Passes lines to SendLine and checks the messages that reach the window: a request for a buffer,
// the text in that buffer, then its return. The second and third messages must carry the same
// buffer value. If the window gives no buffer, the sequence ends after the request.
class TextLine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBoundaryState();
        // Set after the reset, so that the test's window is the value left in place.
        HostWnd = host.Handle();
    }
    void TearDown() override { ResetBoundaryState(); }
    HostWindow host;
};

TEST_F(TextLine, AsksForABufferSendsTheLineAndHandsTheBufferBack) {
    SendLine(L"On", kLineRun);
    ASSERT_EQ(host.Messages.size(), 3u) << Describe(host.Messages);
    const WPARAM buffer = host.Messages[1].WParam;
    EXPECT_NE(buffer, 0u);
    EXPECT_EQ(host.Messages[0], (Received{WM_HOST_BUFFER, 10000, 0, L""}));
    EXPECT_EQ(host.Messages[1], (Received{WM_HOST_LOG, buffer, 3, L"0101;Varnodelt.dll;On"}));
    EXPECT_EQ(host.Messages[2], (Received{WM_HOST_DONE, buffer, 0, L""}));
    EXPECT_TRUE(host.BuffersSound());
}

TEST_F(TextLine, IsDroppedWhenTheHostGivesNoBuffer) {
    host.GiveBuffers = false;
    SendLine(L" i=0, error = 1");
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Msg, WM_HOST_BUFFER);
}

TEST_F(TextLine, IsCutToWhatFitsTenThousandBytes) {
    SendLine(std::wstring(6000, L'x'));
    ASSERT_EQ(host.Lines().size(), 1u);
    // 10000 bytes hold 5000 wide characters, one of them the closing zero; the 19-character prefix
    // leaves 4980 for the x's.
    EXPECT_EQ(host.Lines()[0].size(), 4999u);
    EXPECT_EQ(host.Lines()[0].substr(0, 19), L"0101;Varnodelt.dll;");
    EXPECT_TRUE(host.BuffersSound());
}

}  // namespace
