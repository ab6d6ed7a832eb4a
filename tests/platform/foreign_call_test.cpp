// A call into foreign code under the frame handler: a structured exception of the callee's comes
// back as an EExternalException with its code, the callee's own handling and this toolchain's C++
// exceptions untouched.
#include "platform/module/foreign_call.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

namespace {

// Not inlined, so that each fault is raised in a frame of its own below the handler's.
__attribute__((noinline)) int Fault(int kind) {
    switch (kind) {
        case 1: *static_cast<volatile int*>(nullptr) = 1; break;
        case 2: {
            const ULONG_PTR argument = 42;
            RaiseException(0xE0ABC001, 0, 1, &argument);
            break;
        }
        case 3: RaiseException(0xE0ABC002, EXCEPTION_NONCONTINUABLE, 0, nullptr); break;
        case 4: {
            volatile int seven = 7, zero = 0;
            return seven / zero;  // an integer division traps whatever the floating-point state
        }
        default: break;
    }
    return kind;
}

DWORD CodeOf(int kind) {
    try {
        Contained([&] { return Fault(kind); });
    } catch (const EExternalException& e) {
        return e.Code();
    }
    return 0;
}

TEST(ForeignCall, AStructuredExceptionOfTheCalleeComesBackWithItsCode) {
    const struct {
        int kind;
        DWORD code;
    } cases[] = {
        {1, EXCEPTION_ACCESS_VIOLATION},
        {2, 0xE0ABC001},
        {3, 0xE0ABC002},
        {4, EXCEPTION_INT_DIVIDE_BY_ZERO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(CodeOf(c.kind), c.code);
    }
}

TEST(ForeignCall, ACalleeThatReturnsGivesItsResult) {
    EXPECT_EQ(Contained([] { return Fault(7); }), 7);
    int calls = 0;
    Contained([&] { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST(ForeignCall, ManyContainedFaultsLeaveTheThreadAsItWas) {
    // Each unwind gives the stack back: a leak of a frame per fault would overflow long before.
    for (int k = 0; k < 20000; ++k) ASSERT_EQ(CodeOf(1 + k % 2), k % 2 ? 0xE0ABC001u : EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(Contained([] { return Fault(9); }), 9);
}

TEST(ForeignCall, TheToolchainsCxxExceptionsPassAsTheyAre) {
    // Thrown and caught inside the callee: the handler never sees it.
    EXPECT_EQ(Contained([] {
                  try {
                      throw std::runtime_error("inside");
                  } catch (const std::runtime_error&) {
                      return 5;
                  }
              }),
              5);
    // Thrown out of the callee: the caller's C++ handler catches it, typed.
    bool caught = false;
    try {
        Contained([]() -> int { throw std::out_of_range("out"); });
    } catch (const std::out_of_range& e) {
        caught = std::string(e.what()) == "out";
    }
    EXPECT_TRUE(caught);
}

TEST(ForeignCall, AnInnerCallStopsItsOwnFaultAndTheOuterOneSeesAReturn) {
    const DWORD inner = Contained([] { return CodeOf(1); });
    EXPECT_EQ(inner, EXCEPTION_ACCESS_VIOLATION);
}

}  // namespace
