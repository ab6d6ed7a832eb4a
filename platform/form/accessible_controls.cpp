#include "platform/form/accessible_controls.h"

#include <oleacc.h>

#include <algorithm>
#include <climits>
#include <numeric>

#include "platform/form/access_host.h"

namespace platform {

namespace {

UINT FlushMessage() {
    static const UINT msg = RegisterWindowMessageW(L"VarnodeltPlatformAccessEvents");
    return msg;
}

// The system may say yes without a hook for the event, but a no is certain, so what is dropped on
// it has no listener.
bool Listened(DWORD event) { return IsWinEventHookInstalled(event) != FALSE; }

}  // namespace

TAccessibleControls::TAccessibleControls(TAccessibleHost& form, std::pmr::memory_resource* memory)
    : form_(form), memory_(memory), order_(memory) {
    form_.SetAccessHandler(FlushMessage(), [this] { Flush(); });
}

TAccessibleControls::~TAccessibleControls() {
    // The handler captures this object, so it goes first: a flush message still in the queue then
    // finds nothing to call.
    form_.SetAccessHandler(FlushMessage(), nullptr);
    if (object_) {
        object_->Disconnect();
        // Clients may still hold references, so our Release need not be the last; this call cuts
        // the remote ones.
        CoDisconnectObject(object_, 0);
        object_->Release();
    }
    // COM must be closed on the thread that opened it; on another thread the call is left out.
    if (comStarted_ && GetCurrentThreadId() == thread_) CoUninitialize();
    // Controls still listed are written to here, so they must be alive when this runs.
    for (TControl* c : pending_) c->SetAccessPending(0);
}

LRESULT TAccessibleControls::GetObject(WPARAM wp, LPARAM lp) {
    const HWND hwnd = form_.AccessWindow();
    // Only the low 32 bits count: OBJID_CLIENT is -4, and 0xFFFFFFFC may arrive zero-extended or
    // sign-extended in a 64-bit lParam.
    if (static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT)
        return DefWindowProcW(hwnd, WM_GETOBJECT, wp, lp);
    if (!comStarted_) {
        // Clients in other threads and processes are answered through COM on this thread, which
        // needs a single-threaded apartment. A thread the host made multi-threaded would get
        // calls on other threads: it keeps the system's plain answer.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Nothing is remembered of a failure, so the next query tries again.
        if (FAILED(hr)) return DefWindowProcW(hwnd, WM_GETOBJECT, wp, lp);
        comStarted_ = true;
        thread_ = GetCurrentThreadId();
    }
    if (!object_) object_ = TClientAccessible::Create(*this);
    return LresultFromObject(__uuidof(IAccessible), wp, object_);
}

namespace {

// Where a child stands in visual order: its reading group, then top to bottom, then left to
// right, then child order (which keeps equal places in child order).
struct TVisualKey {
    uint32_t group;
    POINT at;
    uint32_t order;
    bool operator<(const TVisualKey& o) const {
        if (group != o.group) return group < o.group;
        if (at.y != o.at.y) return at.y < o.at.y;
        if (at.x != o.at.x) return at.x < o.at.x;
        return order < o.order;
    }
};

}  // namespace

void TAccessibleControls::Order() {
    if (orderVersion_ == form_.LayoutVersion()) return;
    orderVersion_ = form_.LayoutVersion();
    const uint32_t n = form_.ChildCount();
    // By places alone, so that the children not built yet stay so. The keys, one per object, are
    // the sort's alone; they and the list come from the form's heap, given back with the form.
    std::pmr::vector<TVisualKey> keys(memory_);
    uint32_t objects = 0;
    for (uint32_t i = 0; i < n; ++i) objects += form_.ChildIsObject(i);
    keys.reserve(objects);
    for (uint32_t i = 0; i < n; ++i) {
        if (form_.ChildIsObject(i)) keys.push_back({form_.ChildReadingGroup(i), form_.ChildPlace(i), i});
        else if (TControl* c = form_.BuiltChildAt(i)) c->SetAccessIndex(-1);
    }
    std::sort(keys.begin(), keys.end());
    std::pmr::vector<uint32_t> order(memory_);
    order.reserve(keys.size());
    for (const TVisualKey& k : keys) order.push_back(k.order);
    order_.swap(order);
    for (uint32_t k = 0; k < order_.size(); ++k)
        if (TControl* c = form_.BuiltChildAt(order_[k])) c->SetAccessIndex(static_cast<int>(k));
}

void TAccessibleControls::Built(TControl& control, uint32_t order) {
    // Its place in the order is looked up when it is first asked for, once the control stands
    // where it was built (a control joins before its owner places it): until then it holds its
    // child order, as -2 - order.
    if (orderVersion_ == form_.LayoutVersion() && order <= static_cast<uint32_t>(INT_MAX - 2))
        control.SetAccessIndex(-2 - static_cast<int>(order));
}

int TAccessibleControls::VisualIndex(uint32_t order) const {
    // A control that left its record's place moved the layout: the order was made anew. Else
    // it stands where the order saw it, and the order is sorted by these keys.
    const TVisualKey key{form_.ChildReadingGroup(order), form_.ChildPlace(order), order};
    auto it = std::lower_bound(order_.begin(), order_.end(), key, [&](uint32_t i, const TVisualKey& k) {
        return TVisualKey{form_.ChildReadingGroup(i), form_.ChildPlace(i), i} < k;
    });
    if (it == order_.end() || *it != order) it = std::find(order_.begin(), order_.end(), order);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

int TAccessibleControls::ChildCount() {
    Order();
    return static_cast<int>(order_.size());
}

TControl* TAccessibleControls::Child(long id) {
    Order();
    // Id 0 means the form itself to clients, so it is no child here.
    if (id < 1 || id > static_cast<long>(order_.size())) return nullptr;
    return form_.ChildAt(order_[static_cast<size_t>(id - 1)]);
}

long TAccessibleControls::ChildId(TControl& control) {
    Order();
    if (const int pending = control.AccessIndex(); pending <= -2)
        control.SetAccessIndex(VisualIndex(static_cast<uint32_t>(-2 - pending)));
    return control.AccessIndex() + 1;
}

RECT TAccessibleControls::ScreenRect(const TControl& control) const {
    RECT r = control.BoundsRect();
    // From content to client coordinates, vertically only: a top of 500 with the view's top at 300
    // becomes 200. ControlAt goes the other way.
    OffsetRect(&r, 0, -form_.ContentInView().top);
    MapWindowPoints(form_.AccessWindow(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TControl* TAccessibleControls::ControlAt(POINT client) const {
    TControl* c = form_.ChildAtPoint(client.x, client.y + form_.ContentInView().top);
    // A label is read as part of the control it names.
    if (c && !c->CanFocus() && c->Labelled()) return c->Labelled();
    return c;
}

TAccessInfo TAccessibleControls::InfoOf(TControl& control) {
    // What a stale control shows is brought up to date, also out of sight.
    form_.BringChildUpToDate(control);
    if (TControl* name = control.AccessNameFrom()) form_.BringChildUpToDate(*name);
    if (TControl* value = control.AccessValueFrom()) form_.BringChildUpToDate(*value);
    TAccessInfo info = control.AccessInfo();
    if (std::wstring value = form_.AccessValueOf(control); !value.empty()) info.Value = std::move(value);
    if (const std::wstring more = form_.AccessDescriptionOf(control); !more.empty())
        info.Description = info.Description.empty() ? more : info.Description + L"; " + more;
    if (!control.Enabled()) info.State |= STATE_SYSTEM_UNAVAILABLE;
    if (control.CanFocus() && control.Enabled()) info.State |= STATE_SYSTEM_FOCUSABLE;
    if (control.Focused()) info.State |= STATE_SYSTEM_FOCUSED;
    const RECT r = control.BoundsRect();
    const RECT view = form_.ContentInView();
    if (r.bottom <= view.top || r.top >= view.bottom || r.right <= view.left || r.left >= view.right)
        info.State |= STATE_SYSTEM_OFFSCREEN;
    if (!form_.AccessVisible()) info.State |= STATE_SYSTEM_INVISIBLE;
    return info;
}

void TAccessibleControls::Changed(TControl& control, TAccessChange what) {
    // A label's change is told of the control it names, by the label.
    if (!form_.AccessWindow() || !control.CanFocus()) return;
    if ((control.AccessPending() & what) == what) return;
    const DWORD event = what == acValue ? EVENT_OBJECT_VALUECHANGE
                        : what == acState ? EVENT_OBJECT_STATECHANGE
                                          : EVENT_OBJECT_NAMECHANGE;
    if (!Listened(event)) return;
    if (control.AccessPending() == 0) pending_.push_back(&control);
    control.SetAccessPending(control.AccessPending() | what);
    if (!flushPosted_) flushPosted_ = PostMessageW(form_.AccessWindow(), FlushMessage(), 0, 0) != FALSE;
}

void TAccessibleControls::FocusChanged(TControl& control) {
    if (!form_.AccessWindow() || !Listened(EVENT_OBJECT_FOCUS)) return;
    // Only the latest focus is kept; earlier ones not yet sent are replaced.
    focusPending_ = &control;
    if (!flushPosted_) flushPosted_ = PostMessageW(form_.AccessWindow(), FlushMessage(), 0, 0) != FALSE;
}

void TAccessibleControls::Forget(TControl& control) {
    if (focusPending_ == &control) focusPending_ = nullptr;
    if (control.AccessPending() == 0) return;
    control.SetAccessPending(0);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), &control), pending_.end());
}

void TAccessibleControls::Flush() {
    // Cleared before anything is sent, so that a change made during the flush posts a message of
    // its own.
    flushPosted_ = false;
    const HWND hwnd = form_.AccessWindow();
    std::vector<TControl*> changed;
    // New changes go to the emptied list and do not disturb the loop.
    changed.swap(pending_);
    for (TControl* c : changed) {
        const uint8_t bits = c->AccessPending();
        c->SetAccessPending(0);
        // Without a window the changes are dropped, but their bits are cleared all the same.
        if (!hwnd) continue;
        const long id = ChildId(*c);
        if (bits & acValue) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, id);
        if (bits & acState) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, id);
        if (bits & acName) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, id);
    }
    if (TControl* c = focusPending_) {
        focusPending_ = nullptr;
        // The focus may have moved on since it was noted, so it is announced only if the control
        // still has it.
        if (hwnd && c->Focused()) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, ChildId(*c));
    }
}

}  // namespace platform
