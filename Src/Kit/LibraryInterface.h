#pragma once
// What a library that the system opens by path exports: a description of its classes, checked
// before anything else is used, and a factory that creates a class by its name. The kit
// (Vellox5.so) and the worker library (OrvaneThread.so) both speak it.

#include "Dispatch.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#define KIT_EXPORT extern "C" __attribute__((visibility("default")))

namespace Kit {

// Raised whenever Variant, cDispatch, the kit's abstract classes or the description structures change
// their layout or meaning.
inline constexpr std::uint32_t InterfaceVersion = 3;

struct cParameterInfo {
    const char* Name;
    Variant::cType Type;
};

struct cMethodInfo {
    const char* Name;
    const cParameterInfo* Parameters;
    std::size_t ParameterCount;
    Variant::cType Result;
};

struct cClassInfo {
    const char* Name;
    const cMethodInfo* Methods;
    std::size_t MethodCount;
};

struct cLibraryInfo {
    std::uint32_t InterfaceVersion; // Kit::InterfaceVersion of the headers the library was built with
    std::uint32_t VariantSize;      // sizeof(Variant) there: a cheap check that both sides agree on layout
    const char* LibraryName;        // "OrvaneThread"
    const char* Version;            // "1.00"
    const cClassInfo* Classes;
    std::size_t ClassCount;
};

// KitDescribeLibrary(): the library's description; never fails.
using cDescribeLibraryFn = const cLibraryInfo* (*)();
// KitCreateInstance(ClassName, Instance, Error): creates one object of the class; on failure returns
// false and says why in Error. Never throws.
using cCreateInstanceFn = bool (*)(const char* ClassName, std::shared_ptr<cDispatch>* Instance,
                                   std::string* Error);
// GetInstanceEx(LibraryPath, ClassName, Flag, Instance, Error), exported by the kit's instantiation
// library: opens the library at the absolute LibraryPath, checks its description and creates the
// class through its factory. Never throws.
using cGetInstanceExFn = bool (*)(const char* LibraryPath, const char* ClassName, std::int32_t Flag,
                                  std::shared_ptr<cDispatch>* Instance, std::string* Error);

inline constexpr const char* DescribeLibrarySymbol = "KitDescribeLibrary";
inline constexpr const char* CreateInstanceSymbol = "KitCreateInstance";
inline constexpr const char* GetInstanceExSymbol = "GetInstanceEx";

// Empty when the description was built against these headers; otherwise why the library at Path is refused.
inline std::string CheckLibraryInfo(const cLibraryInfo* Info, std::string_view Path) {
    const std::string Where(Path);
    if (Info == nullptr) return Where + ": the library gives no description";
    if (Info->InterfaceVersion != InterfaceVersion)
        return Where + ": built for kit interface version " + std::to_string(Info->InterfaceVersion) +
               ", this program speaks version " + std::to_string(InterfaceVersion);
    if (Info->VariantSize != sizeof(Variant))
        return Where + ": its values have another layout (" + std::to_string(Info->VariantSize) +
               " bytes, not " + std::to_string(sizeof(Variant)) + ")";
    return {};
}

inline const cClassInfo* FindClass(const cLibraryInfo& Info, std::string_view Name) {
    for (std::size_t I = 0; I < Info.ClassCount; ++I)
        if (Name == Info.Classes[I].Name) return &Info.Classes[I];
    return nullptr;
}

inline const cMethodInfo* FindMethod(const cClassInfo& Class, std::string_view Name) {
    for (std::size_t I = 0; I < Class.MethodCount; ++I)
        if (Name == Class.Methods[I].Name) return &Class.Methods[I];
    return nullptr;
}

// KitCreateInstance for every library: Factory(ClassName) makes the object, or gives null for a class
// the library does not have. Nothing may escape through the C boundary, so every failure becomes
// the false result and its text in Error: "<LibraryName> has no class 'X'" or "<LibraryName> could
// not create X: <why>".
template <class cFactory>
bool CreateInstance(std::string_view LibraryName, cFactory&& Factory, const char* ClassName,
                    std::shared_ptr<cDispatch>* Instance, std::string* Error) noexcept {
    const std::string_view Name = ClassName != nullptr ? ClassName : "";
    const auto Library = std::string(LibraryName);
    const auto Fail = [Error](std::string Why) {
        if (Error != nullptr) *Error = std::move(Why);
        return false;
    };
    try {
        if (Instance == nullptr) return Fail(Library + ": no place was given for the new object");
        std::shared_ptr<cDispatch> Made = Factory(Name);
        if (!Made) return Fail(Library + " has no class '" + std::string(Name) + "'");
        *Instance = std::move(Made);
        return true;
    } catch (const std::exception& Failure) {
        return Fail(Library + " could not create " + std::string(Name) + ": " + Failure.what());
    } catch (...) {
        return Fail(Library + " could not create " + std::string(Name) + ": an unknown error");
    }
}

} // namespace Kit

// The two entry points of a library that the system opens by path: its description Info (a
// cLibraryInfo that lives as long as the library) and Kit::CreateInstance with Factory.
#define KIT_LIBRARY_ENTRY_POINTS(Info, Factory)                                                              \
    KIT_EXPORT const Kit::cLibraryInfo* KitDescribeLibrary() {                                               \
        return &(Info);                                                                                      \
    }                                                                                                        \
    KIT_EXPORT bool KitCreateInstance(const char* ClassName, std::shared_ptr<cDispatch>* Instance,           \
                                      std::string* Error) {                                                  \
        return Kit::CreateInstance((Info).LibraryName, Factory, ClassName, Instance, Error);                 \
    }
