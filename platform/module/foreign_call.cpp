#include "platform/module/foreign_call.h"

namespace {

// The toolchain's C++ exceptions travel as structured exceptions with these codes: its own
// unwinder handles them, and a C++ handler of the caller's must still see them.
bool IsToolchainCxx(DWORD code) {
    constexpr DWORD kGccThrow = 0x20474343, kGccUnwind = 0x21474343, kGccForced = 0x22474343;
    return code == kGccThrow || code == kGccUnwind || code == kGccForced;
}

}  // namespace

extern "C" {

// The landing point in varnodelt_CallContained where an unwind resumes.
extern char varnodelt_ContainedLanding[];

// The exception handler of varnodelt_CallContained's frame, asked only in the search pass, once
// every frame of the callee has let the exception go. It stores the code where the frame keeps
// the caller's pointer and unwinds to the landing point, where 0 is returned.
EXCEPTION_DISPOSITION varnodelt_ContainHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT*,
                                               DISPATCHER_CONTEXT* dispatch) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    if (IsToolchainCxx(record->ExceptionCode)) return ExceptionContinueSearch;
    DWORD* code = *reinterpret_cast<DWORD**>(static_cast<char*>(frame) + 32);
    *code = record->ExceptionCode;
    RtlUnwindEx(frame, varnodelt_ContainedLanding, record, nullptr, dispatch->ContextRecord, dispatch->HistoryTable);
    return ExceptionContinueSearch;  // not reached
}

}  // extern "C"

// bool varnodelt_CallContained(call, context, code): its frame keeps `code` at [rsp+32], the
// establisher frame's slot that the handler reads; its unwind data names the handler.
asm(R"(
    .text
    .p2align 4
    .globl varnodelt_CallContained
    .def varnodelt_CallContained; .scl 2; .type 32; .endef
    .seh_proc varnodelt_CallContained
varnodelt_CallContained:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %r8, 32(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    movl $1, %eax
    addq $40, %rsp
    retq
    .globl varnodelt_ContainedLanding
varnodelt_ContainedLanding:
    xorl %eax, %eax
    addq $40, %rsp
    retq
    .seh_handler varnodelt_ContainHandler, @except
    .seh_endproc
)");

extern "C" bool varnodelt_CallContained(void (*call)(void*), void* context, DWORD* code);

namespace platform {

bool CallContained(void (*call)(void*), void* context, DWORD* code) {
    return varnodelt_CallContained(call, context, code);
}

}  // namespace platform
