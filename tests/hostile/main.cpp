// Without arguments: one test per scenario, each run in a child process of its own (this program
// with --scenario NAME), passed when the child exits with 0 after its line "scenario NAME: ok".
// A crash, a hang or a failed check of one scenario is that scenario's failure only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/hostile/harness.h"

namespace {

constexpr DWORD kChildTimeoutMs = 300000;  // the memory scenario takes about 30 s on 15 cores

int RunScenario(const char* name) {
    for (size_t k = 0; k < hostile::kScenarioCount; ++k) {
        if (std::strcmp(hostile::kScenarios[k].name, name) != 0) continue;
        hostile::Checks checks;
        hostile::kScenarios[k].run(checks);
        if (checks.Failures() != 0) return 1;
        std::printf("scenario %s: ok\n", name);
        std::fflush(stdout);
        return 0;
    }
    std::printf("no scenario %s\n", name);
    return 2;
}

struct ChildResult {
    DWORD exitCode = 0;
    bool timedOut = false;
    std::string output;
};

ChildResult RunChild(const char* name) {
    ChildResult result;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {~0u, false, "no pipe"};
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --scenario ";
    for (const char* c = name; *c; ++c) command += static_cast<wchar_t>(*c);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return {~0u, false, "the child did not start"};
    }
    // Read on another thread, so that a child that fills the pipe never blocks; the wait has a
    // limit, so that a hung child fails its scenario instead of the whole program.
    struct Reader {
        HANDLE pipe;
        std::string* out;
        static DWORD WINAPI Run(void* self) {
            auto* r = static_cast<Reader*>(self);
            char buf[4096];
            DWORD got = 0;
            while (ReadFile(r->pipe, buf, sizeof buf, &got, nullptr) && got > 0) r->out->append(buf, got);
            return 0;
        }
    } reader{readEnd, &result.output};
    HANDLE readerThread = CreateThread(nullptr, 0, &Reader::Run, &reader, 0, nullptr);
    if (WaitForSingleObject(process.hProcess, kChildTimeoutMs) == WAIT_TIMEOUT) {
        result.timedOut = true;
        TerminateProcess(process.hProcess, 0xDEAD);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    WaitForSingleObject(readerThread, 10000);
    CloseHandle(readerThread);
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

class HostileHost : public ::testing::TestWithParam<hostile::Scenario> {};

TEST_P(HostileHost, Survives) {
    const char* name = GetParam().name;
    const ChildResult r = RunChild(name);
    EXPECT_FALSE(r.timedOut) << "hung";
    EXPECT_EQ(r.exitCode, 0u) << "exit code 0x" << std::hex << r.exitCode << "\n" << r.output;
    EXPECT_NE(r.output.find(std::string("scenario ") + name + ": ok"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HostileHost,
                         ::testing::ValuesIn(hostile::kScenarios, hostile::kScenarios + hostile::kScenarioCount),
                         [](const ::testing::TestParamInfo<hostile::Scenario>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--scenario") == 0) return RunScenario(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
