// Run-time classes: every class of the class library (and of the programs built on it) that says
// DECLARE_DYNAMIC knows its name and its base, and one that says DECLARE_DYNCREATE can be made from its
// name. Classes belong to the module whose code registers them; a module finds its own classes and those of
// the extension modules in its chain.
//
// A translation unit that belongs to an extension module defines AFX_MODULE_KEY (a string naming the
// module) before it includes this header; its classes then belong to that module once the module's
// AfxInitExtensionModule ran, and to no module before. Without it classes belong to the program.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

#ifndef AFX_MODULE_KEY
#define AFX_MODULE_KEY ""
#endif

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName = nullptr;
    int m_nObjectSize = 0;
    UINT m_wSchema = 0xFFFF;
    CObject* (*m_pfnCreateObject)() = nullptr;
    CRuntimeClass* m_pBaseClass = nullptr;

    // A new object of the class, or null when the class is not creatable.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The class of that name among the current module's classes and those of its extension modules; null
    // when there is none.
    static CRuntimeClass* FromName(const char* lpszClassName);
    static CObject* CreateObject(const char* lpszClassName);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* pClass) const;
    // For a class that is declared without a run-time class of its own.
    static CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Puts a class into the list of its module when the program starts, and takes it out again when the code
// that registered it goes (a library unloaded), so that no list names a class that no longer exists.
struct AFX_CLASSINIT {
    AFX_CLASSINIT(CRuntimeClass* pNewClass, const char* moduleKey);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;

private:
    CRuntimeClass* m_pClass;
    std::string m_moduleKey;
};

namespace afx {
// The classes registered under a module key, in the order of registration.
std::vector<CRuntimeClass*> ClassesOfModule(const std::string& moduleKey);

// A new object of the class as a T; null (and nothing left over) when the class is missing, not creatable
// or makes something that is not a T.
template <class T> T* CreateObjectAs(const CRuntimeClass* pClass) {
    CObject* object = pClass ? pClass->CreateObject() : nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed) delete object;
    return typed;
}
} // namespace afx

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                      \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),        \
                                                   0xFFFF, pfnNew, RUNTIME_CLASS(base_class_name)};          \
    CRuntimeClass* class_name::GetRuntimeClass() const {                                                     \
        return RUNTIME_CLASS(class_name);                                                                    \
    }                                                                                                        \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name), AFX_MODULE_KEY);

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject() {                                                                    \
        return new class_name;                                                                               \
    }                                                                                                        \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

// The object as that class, or null when it is not one. The cast goes through the language's own, so that
// classes with virtual bases cast correctly too.
#define DYNAMIC_DOWNCAST(class_name, object) (dynamic_cast<class_name*>(static_cast<CObject*>(object)))
#define STATIC_DOWNCAST(class_name, object) (dynamic_cast<class_name*>(static_cast<CObject*>(object)))
