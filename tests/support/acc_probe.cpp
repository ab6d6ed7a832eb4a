// An accessibility client in a process of its own, as a screen reader is one. It reads a
// window's children, works two of them and writes what it saw, line by line, into a file:
//   acc_probe WINDOW OUTPUT TOGGLE_NAME VALUE_NAME VALUE
// "node ID ROLE STATE NAME|VALUE" before ("before") and after ("after") the actions, then
// "event EVENT CHILD" for each event of the window seen within two seconds of them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/acc_client.h"
#include "tests/support/host.h"

using namespace testhost;

namespace {

std::wstring Wide(const char* s) { return std::wstring(s, s + strlen(s)); }

void Dump(FILE* out, const char* title, const std::vector<AccNode>& nodes) {
    std::fprintf(out, "%s\n", title);
    for (const AccNode& n : nodes) {
        std::string name(n.Name.begin(), n.Name.end()), value(n.Value.begin(), n.Value.end());
        std::fprintf(out, "node %ld %ld %lx %s|%s\n", n.Id, n.Role, static_cast<unsigned long>(n.State), name.c_str(),
                     value.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[1], nullptr, 10)));
    FILE* out = std::fopen(argv[2], "w");
    if (!out) return 3;
    AccClient client(window);
    if (!client.Connected()) return 4;
    std::vector<AccNode> nodes;
    long toggled = 0, valued = 0;
    HRESULT action = E_FAIL, put = E_FAIL;
    client.Run([&](IAccessible& a) {
        nodes = ReadChildren(a);
        toggled = ChildNamed(nodes, Wide(argv[3]));
        for (const AccNode& n : nodes)
            if (n.Name == Wide(argv[4]) && n.Role == ROLE_SYSTEM_SLIDER) valued = n.Id;
        VARIANT child;
        child.vt = VT_I4;
        child.lVal = toggled;
        action = a.accDoDefaultAction(child);
        child.lVal = valued;
        BSTR value = SysAllocString(Wide(argv[5]).c_str());
        put = a.put_accValue(child, value);
        SysFreeString(value);
    });
    Dump(out, "before", nodes);
    std::fprintf(out, "action %lx put %lx\n", static_cast<unsigned long>(action), static_cast<unsigned long>(put));
    client.WaitForEvent({EVENT_OBJECT_STATECHANGE, OBJID_CLIENT, toggled}, 2000);
    client.WaitForEvent({EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT, valued}, 2000);
    client.Run([&](IAccessible& a) { nodes = ReadChildren(a); });
    Dump(out, "after", nodes);
    for (const AccEvent& e : client.Events())
        std::fprintf(out, "event %lu %ld\n", static_cast<unsigned long>(e.Event), e.Child);
    std::fclose(out);
    return 0;
}
