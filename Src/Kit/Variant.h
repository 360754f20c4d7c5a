#pragma once
// The dynamically typed value that crosses between the viewer, the kit and the worker library:
// arguments of calls by name, items of keyed lists, results of worker calls, event parameters.
// Every conversion between its types lives here, so the whole system converts alike.

#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class cDispatch;

class Variant {
public:
    enum class cType : std::uint8_t {
        Empty,
        Boolean,
        Int16,
        Int32,
        IntPtr,
        Single,
        Double,
        Text,
        Object,
        Array
    };
    using Object = std::shared_ptr<cDispatch>;
    using Array = std::vector<Variant>;

    Variant() = default;
    Variant(bool V) : Value(V) {}
    Variant(std::int16_t V) : Value(V) {}
    Variant(std::int32_t V) : Value(V) {}
    // An address-sized integer; on this platform it carries a full 64-bit address.
    Variant(std::intptr_t V) : Value(V) {}
    Variant(float V) : Value(V) {}
    Variant(double V) : Value(V) {}
    Variant(std::string V) : Value(std::move(V)) {}
    Variant(std::string_view V) : Value(std::string(V)) {}
    Variant(const char* V) : Value(std::string(V)) {}
    template <class T>
    requires std::is_base_of_v<cDispatch, T> Variant(std::shared_ptr<T> V) : Value(Object(std::move(V))) {}
    Variant(Array V) : Value(std::move(V)) {}

    static Variant FromAddress(const void* Address) {
        return Variant(reinterpret_cast<std::intptr_t>(Address));
    }

    cType Type() const { return static_cast<cType>(Value.index()); }
    bool IsEmpty() const { return Type() == cType::Empty; }
    bool IsNumeric() const {
        const cType T = Type();
        return T == cType::Boolean || T == cType::Int16 || T == cType::Int32 || T == cType::IntPtr ||
               T == cType::Single || T == cType::Double;
    }
    static const char* TypeName(cType T) {
        static constexpr const char* Names[] = {"Empty",  "Boolean", "Int16", "Int32",  "IntPtr",
                                                "Single", "Double",  "Text",  "Object", "Array"};
        return Names[static_cast<int>(T)];
    }
    const char* TypeName() const { return TypeName(Type()); }

    // Numbers convert to each other; Boolean true is -1; Empty is 0; text is parsed as a number in
    // the "C" notation. A value that does not fit the target, or text that is no number, fails.
    double ToDouble() const {
        switch (Type()) {
        case cType::Empty:
            return 0.0;
        case cType::Boolean:
            return std::get<bool>(Value) ? -1.0 : 0.0;
        case cType::Int16:
            return std::get<std::int16_t>(Value);
        case cType::Int32:
            return std::get<std::int32_t>(Value);
        case cType::IntPtr:
            return static_cast<double>(std::get<std::intptr_t>(Value));
        case cType::Single:
            return std::get<float>(Value);
        case cType::Double:
            return std::get<double>(Value);
        case cType::Text:
            return ParseNumber(std::get<std::string>(Value));
        default:
            throw ConversionError("Double");
        }
    }
    float ToSingle() const {
        if (Type() == cType::Single) return std::get<float>(Value);
        const double D = ToDouble();
        if (std::isfinite(D) && std::fabs(D) > std::numeric_limits<float>::max()) throw RangeError("Single");
        return static_cast<float>(D);
    }
    std::int16_t ToInt16() const { return static_cast<std::int16_t>(ToInteger<std::int16_t>("Int16")); }
    std::int32_t ToInt32() const { return static_cast<std::int32_t>(ToInteger<std::int32_t>("Int32")); }
    std::intptr_t ToIntPtr() const { return ToInteger<std::intptr_t>("IntPtr"); }
    void* ToAddress() const { return reinterpret_cast<void*>(ToIntPtr()); }
    bool ToBool() const {
        if (Type() == cType::Boolean) return std::get<bool>(Value);
        return ToDouble() != 0.0;
    }

    // Text of any value: numbers in the system's number format, Boolean "True"/"False", Empty "".
    std::string ToText() const {
        switch (Type()) {
        case cType::Empty:
            return "";
        case cType::Boolean:
            return std::get<bool>(Value) ? "True" : "False";
        case cType::Int16:
            return std::to_string(std::get<std::int16_t>(Value));
        case cType::Int32:
            return std::to_string(std::get<std::int32_t>(Value));
        case cType::IntPtr:
            return std::to_string(std::get<std::intptr_t>(Value));
        case cType::Single:
            return NumberText::FormatSingle(std::get<float>(Value));
        case cType::Double:
            return NumberText::FormatDouble(std::get<double>(Value));
        case cType::Text:
            return std::get<std::string>(Value);
        default:
            throw ConversionError("Text");
        }
    }

    // The object held, or none for Empty; anything else fails.
    Object ToObject() const {
        if (Type() == cType::Empty) return nullptr;
        if (Type() != cType::Object) throw ConversionError("Object");
        return std::get<Object>(Value);
    }
    // The object held as a T; none for Empty or an empty object; an object of another class fails.
    template <class T> std::shared_ptr<T> As() const {
        Object O = ToObject();
        if (!O) return nullptr;
        auto Typed = std::dynamic_pointer_cast<T>(O);
        if (!Typed) throw std::invalid_argument("the object is not of the class that was asked for");
        return Typed;
    }

    const Array& ToArray() const {
        if (Type() != cType::Array) throw ConversionError("Array");
        return std::get<Array>(Value);
    }
    // Element I of an array value; fails with the index and the size when out of range.
    const Variant& Element(std::size_t I) const {
        const Array& A = ToArray();
        if (I >= A.size())
            throw std::out_of_range("array index " + std::to_string(I) + " is outside 0 to " +
                                    std::to_string(static_cast<long long>(A.size()) - 1));
        return A[I];
    }

    // The same value converted to type T, as a call by name converts an argument to a declared type.
    Variant ConvertTo(cType T) const {
        switch (T) {
        case cType::Empty:
            return Variant();
        case cType::Boolean:
            return Variant(ToBool());
        case cType::Int16:
            return Variant(ToInt16());
        case cType::Int32:
            return Variant(ToInt32());
        case cType::IntPtr:
            return Variant(ToIntPtr());
        case cType::Single:
            return Variant(ToSingle());
        case cType::Double:
            return Variant(ToDouble());
        case cType::Text:
            return Variant(ToText());
        case cType::Object:
            return Variant(ToObject());
        case cType::Array:
            return Variant(ToArray());
        }
        throw ConversionError("an unknown type");
    }

    // Exact equality of type and value (objects by identity); for tests and keyed lookups.
    friend bool operator==(const Variant& A, const Variant& B) { return A.Value == B.Value; }

private:
    std::variant<std::monostate, bool, std::int16_t, std::int32_t, std::intptr_t, float, double, std::string,
                 Object, Array>
        Value;

    std::invalid_argument ConversionError(const char* Target) const {
        std::string What = std::string("cannot convert ") + TypeName() + " to " + Target;
        if (Type() == cType::Text) What += " (the text is '" + std::get<std::string>(Value) + "')";
        return std::invalid_argument(What);
    }
    std::out_of_range RangeError(const char* Target) const {
        return std::out_of_range(std::string("the value ") + ToText() + " does not fit in " + Target);
    }

    double ParseNumber(const std::string& Text) const {
        std::string_view S(Text);
        while (!S.empty() && (S.front() == ' ' || S.front() == '\t'))
            S.remove_prefix(1);
        while (!S.empty() && (S.back() == ' ' || S.back() == '\t'))
            S.remove_suffix(1);
        double D = 0;
        const auto [End, Error] = std::from_chars(S.data(), S.data() + S.size(), D);
        if (S.empty() || Error != std::errc() || End != S.data() + S.size())
            throw ConversionError("a number");
        return D;
    }

    // Integers convert exactly when they fit; floating point rounds to nearest, ties to even.
    template <class T> std::intptr_t ToInteger(const char* Target) const {
        constexpr auto Lo = static_cast<std::intptr_t>(std::numeric_limits<T>::min());
        constexpr auto Hi = static_cast<std::intptr_t>(std::numeric_limits<T>::max());
        std::intptr_t I = 0;
        switch (Type()) {
        case cType::Int16:
            I = std::get<std::int16_t>(Value);
            break;
        case cType::Int32:
            I = std::get<std::int32_t>(Value);
            break;
        case cType::IntPtr:
            I = std::get<std::intptr_t>(Value);
            break;
        case cType::Boolean:
            I = std::get<bool>(Value) ? -1 : 0;
            break;
        default: {
            const double D = std::nearbyint(ToDouble());
            // 2^63 is the first double past the address range, so the bounds are compared in double.
            if (!(D >= static_cast<double>(Lo) && D < -static_cast<double>(Lo) &&
                  D <= static_cast<double>(Hi)))
                throw RangeError(Target);
            I = static_cast<std::intptr_t>(D);
        }
        }
        if (I < Lo || I > Hi) throw RangeError(Target);
        return I;
    }
};
