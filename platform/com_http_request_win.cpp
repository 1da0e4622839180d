/*
 * Drives the WinHttp request object through IDispatch, looking up its methods and properties by
 * name at run time. sendComHttpRequest creates the object, calls Open, sets the headers, calls
 * Send and reads ResponseBody; the order matters because headers and Send need an opened request.
 * Arguments travel as VARIANTs through callMethod and invoke, and bytesOf copies the reply into a
 * string. A failure at creation, Open or Send ends the call with an empty string.
 */
#include "platform/com_http_request.h"

#include <windows.h>
#include <oleauto.h>

#include "platform/codepage.h"
#include "platform/handle.h"

namespace platform {
namespace {

// The length is passed explicitly, so no terminator is searched for. The caller owns the returned
// BSTR.
BSTR allocString(const std::string& gbk) {
    const std::wstring wide = widen(gbk);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// args in the order of the call; Invoke wants them last first.
bool invoke(IDispatch* object, const wchar_t* name, WORD kind, VARIANT* args, UINT count, VARIANT* result) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
    // Room for three arguments, the number Open takes; count must not exceed it. The copies are
    // shallow, so strings and arrays still belong to the caller.
    VARIANT reversed[3];
    for (UINT i = 0; i < count; ++i) reversed[i] = args[count - 1 - i];
    DISPPARAMS params = {reversed, nullptr, count, 0};
    return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, nullptr, nullptr));
}

bool callMethod(IDispatch* object, const wchar_t* name, VARIANT* args, UINT count) {
    ScopedVariant ignored;
    return invoke(object, name, DISPATCH_METHOD, args, count, &ignored.value);
}

bool setHeader(IDispatch* object, const std::string& name, const std::string& value) {
    ScopedVariant args[2];
    args[0].value.vt = VT_BSTR;
    args[0].value.bstrVal = allocString(name);
    args[1].value.vt = VT_BSTR;
    args[1].value.bstrVal = allocString(value);
    // Plain copies for the call; args keeps the strings alive until it returns.
    VARIANT raw[2] = {args[0].value, args[1].value};
    return callMethod(object, L"SetRequestHeader", raw, 2);
}

std::string bytesOf(const VARIANT& body) {
    if (body.vt != (VT_ARRAY | VT_UI1) || !body.parray) return {};
    SAFEARRAY* array = body.parray;
    // Bounds are inclusive: 0 and 4 mean five bytes. Starting high at -1 makes an unread upper
    // bound count as an empty array.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    if (high < low) return {};
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) return {};
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(high - low + 1));
    SafeArrayUnaccessData(array);
    return bytes;
}

}  // namespace

std::string sendComHttpRequest(const ComHttpRequest& request) {
    // Declared first so that it is destroyed last, after the object and the variants below.
    ScopedCom com;
    CLSID classId;
    if (FAILED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &classId))) return {};
    UniqueDispatch object;
    if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(object.put())))) {
        return {};
    }

    ScopedVariant open[3];
    open[0].value.vt = VT_BSTR;
    open[0].value.bstrVal = allocString(request.method);
    open[1].value.vt = VT_BSTR;
    open[1].value.bstrVal = allocString(request.url);
    // With this third argument false, Send returns only when the exchange is over, so ResponseBody
    // can be read right after it.
    open[2].value.vt = VT_BOOL;
    open[2].value.boolVal = VARIANT_FALSE;  // synchronous
    VARIANT openArgs[3] = {open[0].value, open[1].value, open[2].value};
    if (!callMethod(object.get(), L"Open", openArgs, 3)) return {};

    for (const auto& [name, value] : request.headers) setHeader(object.get(), name, value);

    ScopedVariant body;
    if (!request.bodyBytes.empty()) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(request.bodyBytes.size()));
        if (!array) return {};
        void* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
            memcpy(data, request.bodyBytes.data(), request.bodyBytes.size());
            SafeArrayUnaccessData(array);
        }
        body.value.vt = VT_ARRAY | VT_UI1;
        body.value.parray = array;
    } else {
        body.value.vt = VT_BSTR;
        body.value.bstrVal = allocString(request.bodyText);
    }
    // A failed Send (nothing listens, a time-out) gives no response body.
    if (!callMethod(object.get(), L"Send", &body.value, 1)) return {};

    ScopedVariant response;
    if (!invoke(object.get(), L"ResponseBody", DISPATCH_PROPERTYGET, nullptr, 0, &response.value)) return {};
    return bytesOf(response.value);
}

}  // namespace platform
