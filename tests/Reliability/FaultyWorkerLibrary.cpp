// A worker library for fault tests only: it offers the worker class under its usual name, computes
// bands exactly as the real one does, and has one method more, "FailBandAt", with which a test makes
// the next request for the band at a given row fail. Built into a folder of its own as that folder's
// OrvaneThread.so. With ORVANE_TEST_REFUSE_WORKER set, it refuses to create its object at all.

#include "LibraryInterface.h"
#include "cOrvaneThread.h"

#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using cType = Variant::cType;

class cFaultyOrvaneThread : public cOrvaneThread {
public:
    Variant CallMethod(std::string_view Name, std::span<const Variant> Args) override {
        if (Name == "FailBandAt") {
            ExpectArguments(Name, Args, 1);
            FailingRow = Args[0].ToInt32();
            return {};
        }
        if (Name == "CalcOrvanePart" && !Args.empty() && Args[0].ToInt32() == FailingRow) {
            FailingRow = -1;
            throw std::runtime_error("the band at row " + Args[0].ToText() + " failed as the test asked");
        }
        return cOrvaneThread::CallMethod(Name, Args);
    }

private:
    std::int32_t FailingRow = -1;
};

constexpr Kit::cParameterInfo BandParameters[] = {
    {"RowStartIdx", cType::Int32}, {"RowCount", cType::Int32}, {"RowWidth", cType::Int32},
    {"MX", cType::Double},         {"MY", cType::Double},      {"xStep", cType::Double},
    {"yStep", cType::Double},
};
constexpr Kit::cParameterInfo FailParameters[] = {{"RowStartIdx", cType::Int32}};
constexpr Kit::cMethodInfo Methods[] = {
    {"CalcOrvanePart", BandParameters, std::size(BandParameters), cType::Array},
    {"FailBandAt", FailParameters, std::size(FailParameters), cType::Empty},
};
constexpr Kit::cClassInfo Classes[] = {{"cOrvaneThread", Methods, std::size(Methods)}};
constexpr Kit::cLibraryInfo Info = {Kit::InterfaceVersion, sizeof(Variant), "OrvaneThread", "1.00", Classes,
                                    std::size(Classes)};

} // namespace

KIT_EXPORT const Kit::cLibraryInfo* KitDescribeLibrary() {
    return &Info;
}

KIT_EXPORT bool KitCreateInstance(const char* ClassName, std::shared_ptr<cDispatch>* Instance,
                                  std::string* Error) {
    try {
        if (std::getenv("ORVANE_TEST_REFUSE_WORKER") != nullptr) {
            *Error = "the test library was told to refuse its worker";
            return false;
        }
        if (std::string_view(ClassName) != "cOrvaneThread") {
            *Error = "no class '" + std::string(ClassName) + "'";
            return false;
        }
        *Instance = std::make_shared<cFaultyOrvaneThread>();
        return true;
    } catch (const std::exception& Failure) {
        *Error = Failure.what();
        return false;
    }
}
