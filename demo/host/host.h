// The demo host: loads the plug-in and its sibling libraries, keeps the plug-in table, the
// circuit's components and the parameter array, answers the plug-in's messages to its main
// window and runs the simulation on the plug-in's request.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "boundary/host_messages.h"
#include "boundary/host_records.h"
#include "demo/host/circuit.h"
#include "hostkit/host_array.h"
#include "demo/host/simulation.h"
#include "demo/host/visuals.h"

namespace demohost {

using hostkit::HostArray;

struct LogLine {
    std::wstring text;
    LPARAM kind;
    LONGLONG handled = 0;  // when the host's answer to it ended (QueryPerformanceCounter)
};

// Writes a line as UTF-8 on standard output.
void PrintLine(const std::wstring& line);

class Host {
public:
    explicit Host(uint16_t language) : language_(language) {}
    // Before CreateWindows: the main window mirrored (WS_EX_LAYOUTRTL).
    void SetMirrored(bool v) { mirrored_ = v; }
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The three libraries, from the program's own folder.
    bool LoadLibraries(std::wstring& error);
    // The plug-in table, the components and the parameter array for `circuit`.
    void BuildTables(const Circuit& circuit);
    bool CreateWindows(bool show);
    // The plug-in's exports in the order a host calls them when it starts.
    bool Introduce(std::wstring& error);
    // What the plug-in button does.
    void OpenPanel();
    // A line of the host's own: the log list and standard output.
    void Say(const std::wstring& line);

    HWND MainWindow() const { return main_; }
    HWND AppWindow() const { return app_; }
    HWND PanelButton() const { return button_; }
    // The plug-in's panel: a visible top-level window of this thread that is not the host's.
    HWND PanelWindow() const;
    HMODULE PluginModule() const { return plugin_; }
    uint16_t Language() const { return language_; }
    int OwnRow() const { return ownRow_; }
    int ParamIndex() const { return ownSlots_ * 30; }

    HostArray<varnodelt::TabLibDll>& Table() { return table_; }
    HostArray<varnodelt::AComposant>& Components() { return components_; }
    HostArray<double>& Parameters() { return parameters_; }
    const Circuit& CurrentCircuit() const { return circuit_; }
    const std::vector<Visual>& Visuals() const { return visuals_; }
    Simulation& Sim() { return simulation_; }
    HANDLE Mutex() const { return mutex_; }

    // What the main window received.
    const std::vector<LogLine>& Lines() const { return lines_; }
    const std::vector<WPARAM>& RunRequests() const { return runRequests_; }
    const std::vector<LPARAM>& HelpRows() const { return helpRows_; }
    size_t BuffersOut() const { return buffers_.size(); }
    int BuffersGiven() const { return buffersGiven_; }
    bool StrayBufferReturned() const { return strayBuffer_; }

    // The plug-in's text n in the language it shows (the English one where its own is missing).
    std::wstring PluginText(uint16_t n) const;

private:
    static LRESULT CALLBACK MainProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(HWND, UINT, WPARAM, LPARAM);
    void DrawButton(const DRAWITEMSTRUCT& item);
    void Layout();
    template <class F>
    F Export(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(plugin_, name)));
    }

    uint16_t language_;
    bool mirrored_ = false;
    HMODULE plugin_ = nullptr, maths_ = nullptr, compo_ = nullptr;
    HostArray<varnodelt::TabLibDll> table_;
    HostArray<varnodelt::AComposant> components_;
    HostArray<double> parameters_;
    Circuit circuit_;
    std::vector<Visual> visuals_;
    int ownRow_ = -1, ownSlots_ = 0;
    HWND app_ = nullptr, main_ = nullptr, button_ = nullptr, info_ = nullptr, paramPicture_ = nullptr,
         list_ = nullptr;
    HFONT font_ = nullptr;
    varnodelt::IUtilLog* object_ = nullptr;
    uint64_t objectBitmap_ = 0, paramBitmap_ = 0;
    std::wstring caption_;
    HANDLE mutex_ = nullptr;
    Simulation simulation_;
    std::vector<LogLine> lines_;
    std::vector<WPARAM> runRequests_;
    std::vector<LPARAM> helpRows_;
    std::set<void*> buffers_;
    int buffersGiven_ = 0;
    bool strayBuffer_ = false;
};

}  // namespace demohost
