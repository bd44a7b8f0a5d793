// The accessible object of our own push buttons. A standard BUTTON would come
// with one, but it takes the focus when clicked; the system's proxy for other
// windows gives no name, the role "client" and no action.
#include "platform/win32/Win32Accessible.h"

#include <oleacc.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Platform {
namespace win32 {
namespace {

// The interface identifiers, written out here: in a statically linked build
// the ones from the import libraries have been seen to resolve to the wrong
// thing, and we link none of those libraries anyway.
constexpr GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// What a screen reader reads as the action of a push button.
constexpr const char* kDefaultAction = "Trykk";

bool SameGuid(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

// The few functions of the accessibility libraries we use, loaded at the
// first request. Null members when a library is missing.
struct AccessibilityLibraries {
  using CoInitializeExFn = HRESULT(WINAPI*)(void*, DWORD);
  using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, IUnknown*);
  using AccessibleObjectFromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
  using SysAllocStringLenFn = BSTR(WINAPI*)(const OLECHAR*, UINT);

  CoInitializeExFn coInitializeEx = nullptr;
  LresultFromObjectFn lresultFromObject = nullptr;
  AccessibleObjectFromWindowFn accessibleObjectFromWindow = nullptr;
  SysAllocStringLenFn sysAllocStringLen = nullptr;

  bool Complete() const {
    return coInitializeEx != nullptr && lresultFromObject != nullptr && sysAllocStringLen != nullptr;
  }
};

template <typename Fn>
void Load(Fn& function, const char* library, const char* name) {
  const HMODULE module = LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module != nullptr) {
    // Through a plain function pointer type, the cast every GetProcAddress user makes.
    function = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }
}

const AccessibilityLibraries& Libraries() {
  static const AccessibilityLibraries libraries = [] {
    AccessibilityLibraries loaded;
    Load(loaded.coInitializeEx, "ole32.dll", "CoInitializeEx");
    Load(loaded.lresultFromObject, "oleacc.dll", "LresultFromObject");
    Load(loaded.accessibleObjectFromWindow, "oleacc.dll", "AccessibleObjectFromWindow");
    Load(loaded.sysAllocStringLen, "oleaut32.dll", "SysAllocStringLen");
    return loaded;
  }();
  return libraries;
}

// Clients in other processes reach the object through COM, which needs the
// window's thread to be in an apartment. Done once, at the first request, and
// kept for the life of the process: clients may call until it ends.
bool JoinApartmentOnce() {
  static const bool joined = [] {
    const HRESULT result = Libraries().coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE: the thread is in an apartment already, which serves as well.
    return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
  }();
  return joined;
}

// A string for the client: `text`, Windows-1252 bytes, in UTF-16. Null when
// memory runs out.
BSTR AllocatedText(const std::string& text) {
  const auto allocate = Libraries().sysAllocStringLen;
  if (allocate == nullptr) {
    return nullptr;
  }
  const int size = static_cast<int>(text.size());
  const int length = size == 0 ? 0 : MultiByteToWideChar(1252, 0, text.data(), size, nullptr, 0);
  const BSTR wide = allocate(nullptr, static_cast<UINT>(length));
  if (wide != nullptr && length > 0) {
    MultiByteToWideChar(1252, 0, text.data(), size, wide, length);
  }
  return wide;
}

bool IsSelf(const VARIANT& child) {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

void SetLong(VARIANT* out, LONG value) {
  out->vt = VT_I4;
  out->lVal = value;
}

}  // namespace

// One button's object. It keeps the button's window only while that exists;
// afterwards every question is answered with "not connected".
class AccessibleButton final : public IAccessible {
 public:
  AccessibleButton(HWND hwnd, std::string name) : hwnd_(hwnd), name_(std::move(name)) {}

  void Disconnect() { hwnd_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (SameGuid(iid, kIidUnknown) || SameGuid(iid, kIidDispatch) || SameGuid(iid, kIidAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  // IDispatch: clients of this object call IAccessible directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) {
      *info = nullptr;
    }
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (parent == nullptr) {
      return E_POINTER;
    }
    *parent = nullptr;
    if (hwnd_ == nullptr) {
      return CO_E_OBJNOTCONNECTED;
    }
    // The window object of our own window: the system's, as for any window.
    const auto fromWindow = Libraries().accessibleObjectFromWindow;
    if (fromWindow == nullptr) {
      return S_FALSE;
    }
    return fromWindow(hwnd_, static_cast<DWORD>(OBJID_WINDOW), kIidDispatch,
                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (count == nullptr) {
      return E_POINTER;
    }
    *count = 0;
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    if (child == nullptr) {
      return E_POINTER;
    }
    *child = nullptr;
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, name_.c_str());
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Text(child, value, nullptr);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return Text(child, description, nullptr);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const HRESULT checked = Check(child, role);
    if (checked != S_OK) {
      return checked;
    }
    SetLong(role, ROLE_SYSTEM_PUSHBUTTON);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT checked = Check(child, state);
    if (checked != S_OK) {
      return checked;
    }
    // Never "focusable": the button leaves the focus where it is.
    LONG flags = 0;
    if (!IsWindowEnabled(hwnd_)) {
      flags |= STATE_SYSTEM_UNAVAILABLE;
    }
    if (!IsWindowVisible(hwnd_)) {
      flags |= STATE_SYSTEM_INVISIBLE;
    }
    SetLong(state, flags);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return Text(child, help, nullptr);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file != nullptr) {
      *file = nullptr;
    }
    if (topic != nullptr) {
      *topic = 0;
    }
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return Text(child, shortcut, nullptr);  // no shortcut letter
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) {
      return E_POINTER;
    }
    focus->vt = VT_EMPTY;  // never has it
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection == nullptr) {
      return E_POINTER;
    }
    selection->vt = VT_EMPTY;
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Text(child, action, kDefaultAction);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override {
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    *left = *top = *width = *height = 0;
    const HRESULT checked = CheckChild(child);
    if (checked != S_OK) {
      return checked;
    }
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override {
    if (end == nullptr) {
      return E_POINTER;
    }
    end->vt = VT_EMPTY;
    return hwnd_ == nullptr ? CO_E_OBJNOTCONNECTED : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    if (child == nullptr) {
      return E_POINTER;
    }
    child->vt = VT_EMPTY;
    if (hwnd_ == nullptr) {
      return CO_E_OBJNOTCONNECTED;
    }
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    if (!PtInRect(&rect, POINT{x, y})) {
      return S_FALSE;
    }
    SetLong(child, CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const HRESULT checked = CheckChild(child);
    if (checked != S_OK) {
      return checked;
    }
    // Posted: what the click opens (a box, a dialog) runs from our own loop,
    // after the client's call has returned.
    return PostMessageA(hwnd_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

 private:
  ~AccessibleButton() = default;

  HRESULT CheckChild(const VARIANT& child) const {
    if (hwnd_ == nullptr || !IsWindow(hwnd_)) {
      return CO_E_OBJNOTCONNECTED;
    }
    return IsSelf(child) ? S_OK : E_INVALIDARG;
  }

  HRESULT Check(const VARIANT& child, VARIANT* out) const {
    if (out == nullptr) {
      return E_POINTER;
    }
    out->vt = VT_EMPTY;
    return CheckChild(child);
  }

  // A text property: `text`, or none (S_FALSE) when it is null.
  HRESULT Text(const VARIANT& child, BSTR* out, const char* text) const {
    if (out == nullptr) {
      return E_POINTER;
    }
    *out = nullptr;
    const HRESULT checked = CheckChild(child);
    if (checked != S_OK) {
      return checked;
    }
    if (text == nullptr) {
      return S_FALSE;
    }
    *out = AllocatedText(text);
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  LONG references_ = 1;
  HWND hwnd_;
  const std::string name_;  // Windows-1252
};

ButtonAccessibility::ButtonAccessibility(std::string name) : name_(std::move(name)) {}

ButtonAccessibility::~ButtonAccessibility() {
  Disconnect();
}

LRESULT ButtonAccessibility::Answer(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  // The object id arrives as a 32-bit value; OBJID_CLIENT is negative.
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) {
    return 0;
  }
  if (!Libraries().Complete() || !JoinApartmentOnce()) {
    return 0;
  }
  if (object_ == nullptr) {
    object_ = new AccessibleButton(hwnd, name_);
  }
  const LRESULT result = Libraries().lresultFromObject(kIidAccessible, wParam, object_);
  return result > 0 ? result : 0;  // a failure (a negative HRESULT) leaves it to the system
}

void ButtonAccessibility::Disconnect() {
  if (object_ != nullptr) {
    object_->Disconnect();
    object_->Release();
    object_ = nullptr;
  }
}

}  // namespace win32
}  // namespace Platform
