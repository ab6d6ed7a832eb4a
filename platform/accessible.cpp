/*
 * Answers accessibility clients for a form and tells event listeners what changed in it. A
 * WM_GETOBJECT request makes one COM object, whose methods pass through Guard and then ask
 * TFormAccessibility about controls by child id. Ids come from a sorted order that is rebuilt when
 * the form's layout version moves. Changes travel the other way: they are noted on the control and
 * in a pending list, one message is posted, and Flush raises the events. All of this state is
 * unlocked and relies on staying on the form's thread.
 */
#include "platform/accessible.h"

#include "platform/entry.h"

#include <oleacc.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/entry.h"
#include "platform/forms.h"

namespace platform {

namespace {

// Registering a name yields a message number that can't collide with the form's other messages;
// the static asks the system for it once.
UINT FlushMessage() {
    static const UINT msg = RegisterWindowMessageW(L"VarnodeltPlatformAccessEvents");
    return msg;
}

// FALSE means that nobody listens for the event, so the caller can skip its work.
bool Listened(DWORD event) { return IsWinEventHookInstalled(event) != FALSE; }

// An empty text is reported as S_FALSE with a null BSTR, which clients read as "has none";
// otherwise the caller must free the string.
HRESULT Text(const std::wstring& s, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (s.empty()) return S_FALSE;
    *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void SetI4(VARIANT* v, long value) {
    v->vt = VT_I4;
    v->lVal = value;
}

}  // namespace

// The COM object handed to clients. It holds no control: every call asks the form anew through
// its accessibility, which the form disconnects when it goes. Every method runs on the form's
// thread (COM brings the calls of other threads and processes there); the texts and variants it
// fills belong to the caller, the texts and variants it is given stay the caller's.
class TAccessibleForm final : public IAccessible {
public:
    // A client may keep the object after the host has freed the library: it holds a reference to
    // the module, given back once its last Release has left the module's code.
    explicit TAccessibleForm(TFormAccessibility& owner) : owner_(&owner), module_(AcquireModule()) {}
    // From here on Guard answers RPC_E_DISCONNECTED, so an object that outlives the form doesn't
    // reach it.
    void Disconnect() { owner_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three and keeps the object's COM identity.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        CallerScope caller;  // first: it ends after every other local
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) {
            // Copied out first, because the member is gone after the delete. The count returned
            // below is a local for the same reason.
            const HMODULE module = module_;
            delete this;
            ReleaseModuleAfterCaller(module);
        }
        return static_cast<ULONG>(n);
    }

    // IDispatch: clients of this object use its IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            // The parent of a client object is the system's object for the same window, so
            // navigation beyond the form is left to the system.
            return AccessibleObjectFromWindow(Form().Handle(), static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                              reinterpret_cast<void**>(out));
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = owner_->ChildCount();
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            // The children are simple elements of this object.
            return ChildOf(child) ? S_FALSE : E_INVALIDARG;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        // The form itself is named by its caption, a child by its access information.
        return About(child, out, [&](const TAccessInfo& i) { return i.Name; }, [&] { return Form().Caption(); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
        return About(child, out, [&](const TAccessInfo& i) { return i.Value; }, [] { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        return About(child, out, [&](const TAccessInfo& i) { return i.Description; }, [] { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
        return About(child, out, [&](const TAccessInfo& i) { return i.DefaultAction; }, [] { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
        // The text is empty for valid ids, yet going through About still rejects an unknown child
        // with E_INVALIDARG.
        return About(child, out, [](const TAccessInfo&) { return std::wstring(); }, [] { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return About(child, out, [](const TAccessInfo&) { return std::wstring(); }, [] { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            VariantInit(out);
            // Self is tested before ChildOf, since id 0 is no child and would end as E_INVALIDARG.
            if (IsSelf(child)) {
                SetI4(out, ROLE_SYSTEM_CLIENT);
                return S_OK;
            }
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            SetI4(out, owner_->InfoOf(*c).Role);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            VariantInit(out);
            if (IsSelf(child)) {
                long state = STATE_SYSTEM_FOCUSABLE;
                // The focus is compared with the form's own window, so this bit is also set while
                // one of its controls has the form's inner focus.
                if (GetFocus() == Form().Handle()) state |= STATE_SYSTEM_FOCUSED;
                if (!Form().Visible()) state |= STATE_SYSTEM_INVISIBLE;
                SetI4(out, state);
                return S_OK;
            }
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            SetI4(out, owner_->InfoOf(*c).State);
            return S_OK;
        });
    }
    // Three answers are possible: the focused control's id, CHILDID_SELF when the window has the
    // focus but no control does, or S_FALSE with an empty variant.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            VariantInit(out);
            if (TControl* c = Form().FocusedControl()) {
                SetI4(out, owner_->ChildId(*c));
                return S_OK;
            }
            if (GetFocus() == Form().Handle()) {
                SetI4(out, CHILDID_SELF);
                return S_OK;
            }
            return S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        // Done ahead of Guard, so the variant is empty even when the call is refused.
        if (out) VariantInit(out);
        return Guard([] { return S_FALSE; });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return Guard([&]() -> HRESULT {
            // Taking the focus is the one selection supported; other flags passed along with it
            // are ignored.
            if (!(flags & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;
            if (IsSelf(child)) {
                SetFocus(Form().Handle());
                return S_OK;
            }
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            // A control that can't take the focus now leaves it where it is, and S_FALSE tells the
            // client so.
            if (!c->CanFocus() || !c->Enabled()) return S_FALSE;
            Form().SetFocusedControl(c);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return Guard([&]() -> HRESULT {
            if (!left || !top || !width || !height) return E_POINTER;
            RECT r{};
            if (IsSelf(child)) {
                GetClientRect(Form().Handle(), &r);
                // A null target window means screen coordinates. The RECT is passed as two points,
                // its top left and bottom right corners.
                MapWindowPoints(Form().Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
            } else if (TControl* c = ChildOf(child)) {
                r = owner_->ScreenRect(*c);
            } else {
                return E_INVALIDARG;
            }
            *left = r.left;
            *top = r.top;
            *width = r.right - r.left;
            *height = r.bottom - r.top;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            VariantInit(out);
            const long n = owner_->ChildCount();
            long to = 0;
            if (IsSelf(start)) {
                if (direction == NAVDIR_FIRSTCHILD) to = 1;
                else if (direction == NAVDIR_LASTCHILD) to = n;
                else return DISP_E_MEMBERNOTFOUND;  // siblings of the client object: its window's
            } else {
                if (!ChildOf(start)) return E_INVALIDARG;
                // lVal can be read here because ChildOf succeeds only for a VT_I4 variant.
                const long from = start.lVal;
                // Visual order runs down the panel: next and down go on, previous and up back.
                if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) to = from + 1;
                else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) to = from - 1;
                else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) return E_INVALIDARG;
                else return DISP_E_MEMBERNOTFOUND;
            }
            // Covers both ends and an empty form. With 3 children, next from 3 gives 4 and
            // previous from 1 gives 0; with none, first gives 1 and last gives 0. Each ends as
            // S_FALSE with an empty variant.
            if (to < 1 || to > n) return S_FALSE;
            SetI4(out, to);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            VariantInit(out);
            POINT p{x, y};
            ScreenToClient(Form().Handle(), &p);
            RECT client;
            GetClientRect(Form().Handle(), &client);
            // A point outside the client area isn't this object's; one inside that meets no
            // control belongs to the form itself.
            if (!PtInRect(&client, p)) return S_FALSE;
            TControl* c = owner_->ControlAt(p);
            SetI4(out, c ? owner_->ChildId(*c) : CHILDID_SELF);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return Guard([&]() -> HRESULT {
            if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            // Brought up to date before acting, so the action doesn't start from a stale control.
            Form().BringUpToDate(*c);
            return c->DoAccessAction() ? S_OK : DISP_E_MEMBERNOTFOUND;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return Guard([&]() -> HRESULT {
            if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            Form().BringUpToDate(*c);
            // The BSTR's own length is used, so embedded zeros survive; a null BSTR counts as an
            // empty text.
            const std::wstring text = value ? std::wstring(value, SysStringLen(value)) : std::wstring();
            return c->SetAccessValue(text) ? S_OK : E_INVALIDARG;
        });
    }

private:
    ~TAccessibleForm() = default;

    // Valid only while owner_ is set. Callers therefore use it, and ChildOf, inside the function
    // they hand to Guard.
    TForm& Form() const { return owner_->Form(); }

    // Every call: a form that is gone, or a call on another thread than the form's, touches
    // nothing; no exception leaves for the system.
    template <class F>
    HRESULT Guard(F&& f) {
        // This test has to come first, because the next one already goes through owner_.
        if (!owner_) return RPC_E_DISCONNECTED;
        // Without a window the system returns thread 0, which matches no caller, so the call is
        // refused as well.
        if (GetCurrentThreadId() != GetWindowThreadProcessId(Form().Handle(), nullptr)) return RPC_E_WRONG_THREAD;
        try {
            return f();
        } catch (...) {
            return E_FAIL;
        }
    }

    static bool IsSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }
    TControl* ChildOf(const VARIANT& v) { return v.vt == VT_I4 ? owner_->Child(v.lVal) : nullptr; }

    // Shared path of the text properties: ofSelf supplies the form's text, ofChild picks one field
    // from a control's information. The output is nulled before Guard, so a refused call doesn't
    // leave the caller an undefined pointer to free.
    template <class OfChild, class OfSelf>
    HRESULT About(const VARIANT& child, BSTR* out, OfChild ofChild, OfSelf ofSelf) {
        if (out) *out = nullptr;
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            if (IsSelf(child)) return Text(ofSelf(), out);
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            return Text(ofChild(owner_->InfoOf(*c)), out);
        });
    }

    // The first reference is the one TFormAccessibility holds and gives back in its destructor.
    LONG refs_ = 1;
    TFormAccessibility* owner_;
    HMODULE module_;
};

// ---- TFormAccessibility ----

TFormAccessibility::TFormAccessibility(TForm& form) : form_(form) {
    // The handler captures this object, so the destructor has to take it out of the form's table
    // again.
    form_.handlers_[FlushMessage()] = [this](TMessage&) { Flush(); };
}

TFormAccessibility::~TFormAccessibility() {
    form_.handlers_.erase(FlushMessage());
    if (object_) {
        // Cut off before the references are dropped: a client in this process may keep the object
        // alive past Release, and its later calls must find owner_ null.
        object_->Disconnect();
        // Ends the connections of clients in other processes and threads, which would otherwise
        // keep holding the object through COM.
        CoDisconnectObject(object_, 0);
        object_->Release();
    }
    // CoUninitialize has to balance CoInitializeEx on the same thread, so it is skipped when the
    // destructor runs on another one.
    if (comStarted_ && GetCurrentThreadId() == thread_) CoUninitialize();
    // Cleared because Changed takes a set bit to mean that the control is already in a pending
    // list.
    for (TControl* c : pending_) c->accPending_ = 0;
}

LRESULT TFormAccessibility::GetObject(WPARAM wp, LPARAM lp) {
    const HWND hwnd = form_.Handle();
    // Object ids are negative 32-bit numbers, and OBJID_CLIENT is -4. Cutting lp down to 32 bits
    // first makes the comparison hold whether or not the sender extended the sign to 64 bits.
    if (static_cast<LONG>(static_cast<DWORD>(lp)) != OBJID_CLIENT)
        return DefWindowProcW(hwnd, WM_GETOBJECT, wp, lp);
    if (!comStarted_) {
        // Clients in other threads and processes are answered through COM on this thread, which
        // needs a single-threaded apartment. A thread the host made multi-threaded would get
        // calls on other threads: it keeps the system's plain answer.
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(hr)) return DefWindowProcW(hwnd, WM_GETOBJECT, wp, lp);
        // S_FALSE, for an apartment that already exists, passes the test above too and needs its
        // CoUninitialize just the same.
        comStarted_ = true;
        thread_ = GetCurrentThreadId();
    }
    // Made on the first request and reused for later ones, so clients share one object per form.
    if (!object_) object_ = new TAccessibleForm(*this);
    return LresultFromObject(__uuidof(IAccessible), wp, object_);
}

// Rebuilds the order only when the layout version differs from the one last sorted. orderVersion_
// starts at the largest value, so the first call normally sorts. Methods that use order_ or
// accIndex_ call this first.
void TFormAccessibility::Order() {
    if (orderVersion_ == form_.layoutVersion_) return;
    orderVersion_ = form_.layoutVersion_;
    const uint32_t n = static_cast<uint32_t>(form_.ControlCount());
    std::vector<uint32_t> index(n);
    std::iota(index.begin(), index.end(), 0u);
    // Sorts by top, then left; being stable, it keeps the form's own order for controls at the
    // same position. Controls at (top 10, left 50), (10, 5) and (0, 90) get the ids 3, 2 and 1.
    std::stable_sort(index.begin(), index.end(), [&](uint32_t a, uint32_t b) {
        const TControl* x = form_.At(a);
        const TControl* y = form_.At(b);
        return x->top_ != y->top_ ? x->top_ < y->top_ : x->left_ < y->left_;
    });
    order_.resize(n);
    for (uint32_t k = 0; k < n; ++k) {
        order_[k] = form_.At(index[k]);
        // The place is stored in the control as well, so ChildId needs no search.
        order_[k]->accIndex_ = static_cast<int>(k);
    }
}

int TFormAccessibility::ChildCount() {
    Order();
    return static_cast<int>(order_.size());
}

TControl* TFormAccessibility::Child(long id) {
    Order();
    if (id < 1 || id > static_cast<long>(order_.size())) return nullptr;
    return order_[static_cast<size_t>(id - 1)];
}

// The control must belong to this form, since accIndex_ is taken as it stands; index 4 gives id 5.
long TFormAccessibility::ChildId(TControl& control) {
    Order();
    return control.accIndex_ + 1;
}

RECT TFormAccessibility::ScreenRect(const TControl& control) const {
    RECT r = control.BoundsRect();
    // Bounds are in the scrolled content's coordinates: a control at top 300 with the scroll
    // position at 120 appears at 180 in the client area.
    OffsetRect(&r, 0, -form_.VertScrollBar().Position());
    MapWindowPoints(form_.Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TControl* TFormAccessibility::ControlAt(POINT client) const {
    // The reverse of ScreenRect's shift: client y 180 at scroll position 120 looks up content y
    // 300.
    return form_.ControlAt(client.x, client.y + form_.VertScrollBar().Position());
}

TAccessInfo TFormAccessibility::InfoOf(TControl& control) {
    // What a stale control shows is brought up to date, also out of sight.
    form_.BringUpToDate(control);
    // Name and value may come from other controls, so those are refreshed too before AccessInfo is
    // asked.
    if (control.accNameFrom_) form_.BringUpToDate(*control.accNameFrom_);
    if (TControl* value = control.AccessValueFrom()) form_.BringUpToDate(*value);
    TAccessInfo info = control.AccessInfo();
    if (!control.Enabled()) info.State |= STATE_SYSTEM_UNAVAILABLE;
    if (control.CanFocus() && control.Enabled()) info.State |= STATE_SYSTEM_FOCUSABLE;
    if (control.Focused()) info.State |= STATE_SYSTEM_FOCUSED;
    const RECT r = control.BoundsRect();
    const int top = form_.VertScrollBar().Position();
    // Compares content coordinates with the visible part. At scroll position 120 and client height
    // 400, a control ending at 120 or starting at 520 is off screen, as touching the edge shows
    // nothing. There is no horizontal shift.
    if (r.bottom <= top || r.top >= top + form_.clientH_ || r.right <= 0 || r.left >= form_.clientW_)
        info.State |= STATE_SYSTEM_OFFSCREEN;
    if (!form_.Visible()) info.State |= STATE_SYSTEM_INVISIBLE;
    return info;
}

void TFormAccessibility::Changed(TControl& control, TAccessChange what) {
    if (!form_.Handle()) return;
    // This kind of change is already waiting for the next Flush.
    if ((control.accPending_ & what) == what) return;
    const DWORD event = what == acValue ? EVENT_OBJECT_VALUECHANGE
                        : what == acState ? EVENT_OBJECT_STATECHANGE
                                          : EVENT_OBJECT_NAMECHANGE;
    // With no listener nothing is noted, so one that arrives later isn't told of this change.
    if (!Listened(event)) return;
    // Nonzero bits mean the control is already listed, which keeps it in pending_ once however
    // many kinds of change it collects.
    if (control.accPending_ == 0) pending_.push_back(&control);
    control.accPending_ |= what;
    // One message serves all the changes noted until Flush runs. If posting fails the flag stays
    // false, and the next noted change tries again.
    if (!flushPosted_) flushPosted_ = PostMessageW(form_.Handle(), FlushMessage(), 0, 0) != FALSE;
}

void TFormAccessibility::FocusChanged(TControl& control) {
    if (!form_.Handle() || !Listened(EVENT_OBJECT_FOCUS)) return;
    // Only the latest control is remembered, so passing the focus through several controls in one
    // go raises one event at most.
    focusPending_ = &control;
    if (!flushPosted_) flushPosted_ = PostMessageW(form_.Handle(), FlushMessage(), 0, 0) != FALSE;
}

// The pending list and focusPending_ hold plain pointers, so this must run before the control is
// destroyed. Zero bits mean it isn't listed and the search can be skipped.
void TFormAccessibility::Forget(TControl& control) {
    if (focusPending_ == &control) focusPending_ = nullptr;
    if (control.accPending_ == 0) return;
    control.accPending_ = 0;
    pending_.erase(std::remove(pending_.begin(), pending_.end(), &control), pending_.end());
}

void TFormAccessibility::Flush() {
    // Reset first, so a change noted while the events are being raised posts a message of its own.
    flushPosted_ = false;
    const HWND hwnd = form_.Handle();
    std::vector<TControl*> changed;
    // The loop walks its own list; a change arriving meanwhile goes into the emptied pending_
    // without disturbing it.
    changed.swap(pending_);
    for (TControl* c : changed) {
        const uint8_t bits = c->accPending_;
        // Cleared before the events go out, so a new change of the same kind isn't taken for one
        // still waiting. Without a window the bits are cleared all the same and the events
        // dropped.
        c->accPending_ = 0;
        if (!hwnd) continue;
        const long id = ChildId(*c);
        if (bits & acValue) NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, id);
        if (bits & acState) NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, id);
        if (bits & acName) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, id);
    }
    if (TControl* c = focusPending_) {
        focusPending_ = nullptr;
        // The focus may have moved on since it was noted; then no event is raised for this
        // control.
        if (hwnd && c->Focused()) NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, ChildId(*c));
    }
}

}  // namespace platform
