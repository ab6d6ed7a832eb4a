// The floor of an export call: one export of another library that returns a constant, as bare as
// a library's export can be.
#include <cstdint>

extern "C" __declspec(dllexport) uint16_t BareConstant() { return 9; }
