/*
 * Answers Active Accessibility calls about a form's client area by passing each question to the
 * form's TAccessTree and turning the reply into COM results. A call that needs the form runs
 * inside Guard, which first checks that the form is still there and that the thread is right. The
 * child variant is then sorted by IsSelf and ChildOf into the client area itself, one of its
 * controls, or an invalid argument. Text answers share one path through About and Text, and
 * numbers go out through SetI4. Disconnect must come before the tree is destroyed, because the
 * object keeps only a bare pointer to it.
 */
#include "platform/form/client_accessible.h"

#include <oleacc.h>

#include <string>

#include "platform/module/accessible_object.h"
#include "platform/form/access_host.h"

namespace platform {

namespace {

HRESULT Text(const std::wstring& s, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Nothing to say is a success code with a null string, so a client can tell it from
    // E_OUTOFMEMORY, where the string is null too.
    if (s.empty()) return S_FALSE;
    *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// The old contents are overwritten, not released, so the variant must own nothing: callers run
// VariantInit on it first.
void SetI4(VARIANT* v, long value) {
    v->vt = VT_I4;
    v->lVal = value;
}

}  // namespace

// It holds no control: every call asks the form anew through its accessibility, which the form
// disconnects when it goes. The texts and variants it fills belong to the caller, the texts and
// variants it is given stay the caller's.
class TClientAccessibleObject final : public TAccessibleObject<TClientAccessible> {
public:
    explicit TClientAccessibleObject(TAccessTree& owner) : owner_(&owner) {}
    // Only the link is cut: clients may still hold references, so the object stays alive and Guard
    // turns their later calls away.
    void Disconnect() override { owner_ = nullptr; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = nullptr;
            // The parent of a client area is the system's object for the same window, hence
            // OBJID_WINDOW. The reference returned is the caller's to release.
            return AccessibleObjectFromWindow(Form().AccessWindow(), static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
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
        return About(child, out, [&](const TAccessInfo& i) { return i.Name; }, [&] { return Form().AccessCaption(); });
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
        return About(child, out, [](const TAccessInfo&) { return std::wstring(); }, [] { return std::wstring(); });
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        // Cleared before Guard, so the caller finds null even when the form is gone. About is not
        // used here because the key comes from the form and not from the child's TAccessInfo.
        if (out) *out = nullptr;
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            if (IsSelf(child)) return S_FALSE;
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            // The form's key for the child's default action.
            return Text(Form().AccessShortcut(*c), out);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            // Emptied before the child is looked up, so a bad id or an exception further on leaves
            // VT_EMPTY and not stray contents.
            VariantInit(out);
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
                // GetFocus sees only the calling thread's windows; the answer holds because Guard
                // has let in no thread but the window's own.
                if (GetFocus() == Form().AccessWindow()) state |= STATE_SYSTEM_FOCUSED;
                if (!Form().AccessVisible()) state |= STATE_SYSTEM_INVISIBLE;
                SetI4(out, state);
                return S_OK;
            }
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            SetI4(out, owner_->InfoOf(*c).State);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        return Guard([&]() -> HRESULT {
            if (!out) return E_POINTER;
            VariantInit(out);
            // A focused child is asked for first, so the client area is named only when the form
            // reports none. With neither, the variant stays empty and the answer is S_FALSE.
            if (TControl* c = Form().FocusedChild()) {
                SetI4(out, owner_->ChildId(*c));
                return S_OK;
            }
            if (GetFocus() == Form().AccessWindow()) {
                SetI4(out, CHILDID_SELF);
                return S_OK;
            }
            return S_FALSE;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        if (out) VariantInit(out);
        return Guard([] { return S_FALSE; });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return Guard([&]() -> HRESULT {
            // Focus is the one request honoured: other flags alone are refused, and beside
            // SELFLAG_TAKEFOCUS they are ignored.
            if (!(flags & SELFLAG_TAKEFOCUS)) return DISP_E_MEMBERNOTFOUND;
            if (IsSelf(child)) {
                SetFocus(Form().AccessWindow());
                return S_OK;
            }
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            // A control that cannot take the focus now is a valid child, so this is S_FALSE and
            // not an error, and the focus stays where it was.
            if (!c->CanFocus() || !c->Enabled()) return S_FALSE;
            Form().FocusChild(*c);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        return Guard([&]() -> HRESULT {
            // All four pointers are tested before anything is written, and a bad child returns
            // before the writes too, so a failed call changes none of them.
            if (!left || !top || !width || !height) return E_POINTER;
            RECT r{};
            if (IsSelf(child)) {
                GetClientRect(Form().AccessWindow(), &r);
                // Two points, since a RECT is a pair of corners. A 300 by 200 client area with its
                // origin at 50, 80 on the screen becomes 50, 80, 350, 280 and is answered as 50,
                // 80, 300, 200.
                MapWindowPoints(Form().AccessWindow(), nullptr, reinterpret_cast<POINT*>(&r), 2);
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
                // lVal may be read as an id here because ChildOf accepts nothing but VT_I4.
                const long from = start.lVal;
                // Visual order runs down the panel: next and down go on, previous and up back.
                if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN) to = from + 1;
                else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP) to = from - 1;
                else if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) return E_INVALIDARG;
                else return DISP_E_MEMBERNOTFOUND;
            }
            // Stops at both ends without wrapping. With three children, next from 3 gives 4 and
            // previous from 1 gives 0, both S_FALSE; letting 0 through would name the client
            // object itself. In an empty form the first child (1) and the last (0) fail here as
            // well.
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
            ScreenToClient(Form().AccessWindow(), &p);
            RECT client;
            GetClientRect(Form().AccessWindow(), &client);
            // The right and bottom edges lie outside: in a client area 200 wide, x = 199 hits and
            // x = 200 does not.
            if (!PtInRect(&client, p)) return S_FALSE;
            TControl* c = owner_->ControlAt(p);
            // A point inside the client area but on no control belongs to the client object
            // itself.
            SetI4(out, c ? owner_->ChildId(*c) : CHILDID_SELF);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return Guard([&]() -> HRESULT {
            if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            // Done before the action, so that it works on the child's current state; put_accValue
            // keeps the same order.
            Form().BringChildUpToDate(*c);
            return c->DoAccessAction() ? S_OK : DISP_E_MEMBERNOTFOUND;
        });
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return Guard([&]() -> HRESULT {
            if (IsSelf(child)) return DISP_E_MEMBERNOTFOUND;
            TControl* c = ChildOf(child);
            if (!c) return E_INVALIDARG;
            Form().BringChildUpToDate(*c);
            // The length is taken from the BSTR, so embedded null characters survive. A null BSTR
            // is a valid empty string and sets an empty value.
            const std::wstring text = value ? std::wstring(value, SysStringLen(value)) : std::wstring();
            return c->SetAccessValue(text) ? S_OK : E_INVALIDARG;
        });
    }

private:
    // Private, so outside code can neither delete the object nor make one on the stack.
    ~TClientAccessibleObject() = default;

    // Dereferences owner_ unchecked, so it may be called only from within Guard, after its null
    // test.
    TAccessibleHost& Form() const { return owner_->Host(); }

    // Every call: a form that is gone, or a call on another thread than the form's, touches
    // nothing; no exception leaves for the system.
    template <class F>
    HRESULT Guard(F&& f) {
        // Must come before the thread test, which reaches the window through owner_.
        if (!owner_) return RPC_E_DISCONNECTED;
        if (GetCurrentThreadId() != GetWindowThreadProcessId(Form().AccessWindow(), nullptr)) return RPC_E_WRONG_THREAD;
        try {
            return f();
        } catch (...) {
            return E_FAIL;
        }
    }

    static bool IsSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }
    // Id 0 gives null here, so methods that also answer for the client area test IsSelf first. A
    // variant of another type is neither self nor child and ends as E_INVALIDARG.
    TControl* ChildOf(const VARIANT& v) { return v.vt == VT_I4 ? owner_->Child(v.lVal) : nullptr; }

    // The texts are passed as callables, not values, so that the form is asked for them only
    // inside Guard, and only for the case that applies.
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

    // Not owned; null once disconnected, and never set again.
    TAccessTree* owner_;
};

TClientAccessible* TClientAccessible::Create(TAccessTree& tree) { return new TClientAccessibleObject(tree); }

}  // namespace platform
