// varnodelt_demo: a small host for the plug-in.
//   varnodelt_demo [--lang N] [--mirror] [--script OUTDIR [--record FILE]] [circuit-file]
// Without --script it waits for the user (the plug-in button opens the panel); with it, it
// drives the panel itself, writes pictures into OUTDIR, records the run into FILE through the
// panel's Save As dialog and checks it, and exits non-zero when a check failed.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "demo/host/circuit.h"
#include "demo/host/host.h"
#include "demo/host/script.h"

using namespace demohost;

namespace {

int Usage(const std::wstring& why) {
    PrintLine(L"varnodelt_demo: " + why);
    PrintLine(L"usage: varnodelt_demo [--lang N] [--mirror] [--script OUTDIR [--record FILE]] [circuit-file]");
    return 2;
}

}  // namespace

int main() {
    SetConsoleOutputCP(CP_UTF8);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    uint16_t language = 9;
    std::wstring scriptDir, circuitFile, recordFile;
    bool script = false;
    bool mirrored = false;  // a main window laid out right to left, as Arabic and Hebrew Windows lay it
    for (int k = 1; k < argc; ++k) {
        const std::wstring a = argv[k];
        if (a == L"--lang" && k + 1 < argc) {
            wchar_t* end = nullptr;
            const unsigned long n = std::wcstoul(argv[++k], &end, 10);
            if (*end != 0 || n > 65535) return Usage(L"a language is a number from 0 to 65535");
            language = static_cast<uint16_t>(n);
        } else if (a == L"--mirror") {
            mirrored = true;
        } else if (a == L"--script" && k + 1 < argc) {
            script = true;
            scriptDir = argv[++k];
        } else if (a == L"--record" && k + 1 < argc) {
            // Typed into the dialog as a user would: a full path.
            wchar_t full[MAX_PATH];
            const DWORD n = GetFullPathNameW(argv[++k], MAX_PATH, full, nullptr);
            if (n == 0 || n >= MAX_PATH) return Usage(L"cannot make a full path of " + std::wstring(argv[k]));
            recordFile = full;
        } else if (!a.empty() && a[0] != L'-' && circuitFile.empty()) {
            circuitFile = a;
        } else {
            return Usage(L"unknown argument " + a);
        }
    }
    LocalFree(argv);

    Circuit circuit = SampleCircuit();
    if (!circuitFile.empty()) {
        std::wstring error;
        auto read = ReadCircuitFile(circuitFile, error);
        if (!read) return Usage(circuitFile + L": " + error);
        circuit = *read;
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int code = 0;
    {
        Host host(language);
        host.SetMirrored(mirrored);
        std::wstring error;
        if (!host.LoadLibraries(error) || !host.CreateWindows(true)) {
            PrintLine(L"varnodelt_demo: " + (error.empty() ? std::wstring(L"cannot create the windows") : error));
            return 1;
        }
        host.BuildTables(circuit);
        if (!host.Introduce(error)) {
            PrintLine(L"varnodelt_demo: " + error);
            return 1;
        }
        host.Say(L"circuit: " + (circuitFile.empty() ? std::wstring(L"built-in sample") : circuitFile) + L", " +
                 std::to_wstring(circuit.size()) + L" components");
        if (script) {
            code = RunScript(host, scriptDir, recordFile);
        } else {
            host.Say(L"press the Varnodelt button to open the panel; close this window to quit");
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // A closed panel frees itself through a posted message: let it arrive.
            const ULONGLONG end = GetTickCount64() + 300;
            while (GetTickCount64() < end) {
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                Sleep(10);
            }
        }
    }
    CoUninitialize();
    return code;
}
