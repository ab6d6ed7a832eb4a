// The floating-point state at the library's edges: its own code masked, the caller's state back
// afterwards with its flags, and calls out under the state of whoever called in.
#include <gtest/gtest.h>
#include <windows.h>
#include <xmmintrin.h>

#include <cmath>
#include <optional>

#include "platform/module/entry.h"
#include "platform/module/foreign_call.h"
#include "platform/module/thread.h"

using namespace platform;

namespace {

constexpr uint32_t kLibrary = 0x1F80;
constexpr uint16_t kLibraryX87 = 0x037F;
constexpr uint32_t kTraps = 0x1900;              // invalid, divide by zero, overflow unmasked
constexpr uint16_t kX87Traps = 0x0372 | 0x0C00;  // the same in the x87 unit, rounding toward zero

struct State {
    uint32_t mxcsr;
    uint16_t x87;
    uint16_t x87Flags;
    bool operator==(const State&) const = default;
};
std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << std::hex << "mxcsr " << s.mxcsr << " x87 " << s.x87 << " flags " << s.x87Flags;
}

State Now() {
    State s{_mm_getcsr(), 0, 0};
    asm volatile("fnstcw %0\n\tfnstsw %1" : "=m"(s.x87), "=m"(s.x87Flags));
    s.x87Flags &= 0x3F;
    return s;
}

// Sets a state; x87 flags only as an x87 0/0 under masked exceptions raises them.
void Set(uint32_t mxcsr, uint16_t x87, bool x87Invalid) {
    asm volatile("fnclex");
    if (x87Invalid) {
        const uint16_t masked = 0x037F;
        volatile long double zero = 0;
        asm volatile("fldcw %0" : : "m"(masked));
        zero = zero / zero;
    }
    asm volatile("fldcw %0" : : "m"(x87));
    _mm_setcsr(mxcsr);
}

// A division that traps where the state unmasks invalid operations, NaN otherwise.
__attribute__((noinline)) double ZeroByZero() {
    volatile double zero = 0;
    return zero / zero;
}

// Leaves whatever it found, and the test's default state, at the end of each test.
class FloatingPoint : public ::testing::Test {
protected:
    void TearDown() override { Set(kLibrary, 0x027F, false); }
};

TEST_F(FloatingPoint, TheLibrarysCodeRunsMaskedAndTheCallerGetsItsOwnStateBack) {
    const struct {
        const char* name;
        uint32_t mxcsr;
        uint16_t x87;
        bool x87Invalid;
    } cases[] = {
        {"the library's own state", kLibrary, kLibraryX87, false},
        {"its own state, a flag raised", kLibrary | 0x01, kLibraryX87, false},
        {"its own control word, an x87 flag raised", kLibrary, kLibraryX87, true},
        {"traps unmasked", kTraps, kX87Traps, false},
        {"traps unmasked, flags raised, flush to zero", kTraps | 0x8000 | 0x21, kX87Traps, false},
        {"all masked, rounding upward, an x87 flag raised", kLibrary | 0x4000, 0x0B7F, true},
        {"the system's x87 default", kLibrary, 0x027F, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Set(k.mxcsr, k.x87, k.x87Invalid);
        const State caller = Now();
        State inside{}, afterWork{};
        for (const bool remembers : {false, true}) {
            {
                std::optional<LocalFloatingPointScope> local;
                std::optional<FloatingPointScope> full;
                if (remembers)
                    full.emplace();
                else
                    local.emplace();
                inside = Now();
                // Work that raises flags and changes the control word: none of it reaches the caller.
                EXPECT_TRUE(std::isnan(ZeroByZero()));
                volatile long double zero = 0;
                zero = zero / zero;
                const uint16_t other = 0x0F7F;
                asm volatile("fldcw %0" : : "m"(other));
                afterWork = Now();
            }
            EXPECT_EQ(inside, (State{kLibrary, kLibraryX87, 0}));
            EXPECT_NE(afterWork, inside);
            EXPECT_EQ(Now(), caller);
            Set(k.mxcsr, k.x87, k.x87Invalid);
        }
    }
}

TEST_F(FloatingPoint, ACallOutRunsUnderTheStateOfWhoeverCalledIn) {
    State seen{}, between{};
    auto see = [&] { seen = Now(); };

    // At the top, outside any entry: nothing changes.
    Set(kTraps, kX87Traps, false);
    Contained([&] { see(); });
    EXPECT_EQ(seen, (State{kTraps, kX87Traps, 0}));

    // Called in with traps unmasked: the callee sees them, the library's state is back after it.
    {
        FloatingPointScope entry;
        ZeroByZero();  // the library's own flag, which must not trap in the callee
        Contained([&] { see(); });
        between = Now();
        // Entered again from the library's own code (a message to its own window): the same.
        {
            FloatingPointScope again;
            seen = {};
            Contained([&] { see(); });
        }
    }
    EXPECT_EQ(seen, (State{kTraps, kX87Traps, 0}));
    EXPECT_EQ(between.mxcsr, kLibrary | 0x01);  // the library's own flag kept, the callee's none
    EXPECT_EQ(between.x87, kLibraryX87);

    // Entered from inside a call out (the host's answer, under a state of its own): that state.
    Set(kTraps, kX87Traps, false);
    {
        FloatingPointScope entry;
        Contained([&] {
            Set(kLibrary | 0x6000, 0x0C7F, false);  // rounding toward zero, all masked
            FloatingPointScope nested;
            Contained([&] { see(); });
        });
    }
    EXPECT_EQ(seen, (State{kLibrary | 0x6000, 0x0C7F, 0}));
}

TEST_F(FloatingPoint, ATrapInACallOutIsContainedAndLeavesTheLibrarysState) {
    Set(kTraps, kX87Traps, false);
    DWORD code = 0;
    State after{};
    bool nanAfter = false;
    {
        FloatingPointScope entry;
        try {
            Contained([] { ZeroByZero(); });
        } catch (const EExternalException& e) {
            code = e.Code();
        }
        after = Now();
        nanAfter = std::isnan(ZeroByZero());  // the library's own 0/0 quietly gives NaN again
    }
    EXPECT_TRUE(code == STATUS_FLOAT_INVALID_OPERATION || code == STATUS_FLOAT_MULTIPLE_TRAPS) << std::hex << code;
    EXPECT_EQ(after, (State{kLibrary, kLibraryX87, 0}));
    EXPECT_TRUE(nanAfter);
    EXPECT_EQ(Now(), (State{kTraps, kX87Traps, 0}));
}

class CallsOut : public TThread {
public:
    State own{}, seen{};

protected:
    void Execute() override {
        own = Now();
        Contained([&] { seen = Now(); });
    }
};

TEST_F(FloatingPoint, AThreadOfTheLibrarysCallsOutUnderTheStateOfTheHostThreadThatStartedIt) {
    Set(kTraps, kX87Traps, false);
    CallsOut thread;
    {
        FloatingPointScope entry;
        thread.Start();
    }
    thread.WaitFor();
    EXPECT_EQ(thread.own, (State{kLibrary, kLibraryX87, 0}));
    EXPECT_EQ(thread.seen, (State{kTraps, kX87Traps, 0}));
}

}  // namespace
