// A worker library for fault tests only: it offers the worker class under its usual name, computes
// bands exactly as the real one does, and has two methods more: "FailBandAt", with which a test makes
// the next request for the band at a given row fail, and "AnswerBandAt", with which it makes that
// request answer with one element of the band result replaced. Built into a folder of its own as that
// folder's OrvaneThread.so. With ORVANE_TEST_REFUSE_WORKER set, it refuses to create its object at all.

#include "LibraryInterface.h"
#include "cOrvaneThread.h"

#include <cstdlib>
#include <iterator>
#include <optional>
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
        if (Name == "AnswerBandAt") {
            ExpectArguments(Name, Args, 3);
            Altered = {Args[0].ToInt32(), Args[1].ToInt32(), Args[2].ToInt32()};
            return {};
        }
        if (Name == "CalcOrvanePart" && !Args.empty() && Args[0].ToInt32() == FailingRow) {
            FailingRow = -1;
            throw std::runtime_error("the band at row " + Args[0].ToText() + " failed as the test asked");
        }
        if (Name == "CalcOrvanePart" && !Args.empty() && Altered && Args[0].ToInt32() == Altered->Row) {
            Variant::Array Band = cOrvaneThread::CallMethod(Name, Args).ToArray();
            Band.at(static_cast<std::size_t>(Altered->Element)) = Variant(Altered->Value);
            Altered.reset();
            return Variant(std::move(Band));
        }
        return cOrvaneThread::CallMethod(Name, Args);
    }

private:
    struct cAlteredAnswer {
        std::int32_t Row;     // the first row of the request answered so
        std::int32_t Element; // 0 to 3: address, first row, row count, row stride
        std::int32_t Value;
    };
    std::int32_t FailingRow = -1;
    std::optional<cAlteredAnswer> Altered;
};

constexpr Kit::cParameterInfo BandParameters[] = {
    {"RowStartIdx", cType::Int32}, {"RowCount", cType::Int32}, {"RowWidth", cType::Int32},
    {"MX", cType::Double},         {"MY", cType::Double},      {"xStep", cType::Double},
    {"yStep", cType::Double},
};
constexpr Kit::cParameterInfo FailParameters[] = {{"RowStartIdx", cType::Int32}};
constexpr Kit::cParameterInfo AnswerParameters[] = {
    {"RowStartIdx", cType::Int32}, {"Element", cType::Int32}, {"Value", cType::Int32}};
constexpr Kit::cMethodInfo Methods[] = {
    {"CalcOrvanePart", BandParameters, std::size(BandParameters), cType::Array},
    {"FailBandAt", FailParameters, std::size(FailParameters), cType::Empty},
    {"AnswerBandAt", AnswerParameters, std::size(AnswerParameters), cType::Empty},
};
constexpr Kit::cClassInfo Classes[] = {{"cOrvaneThread", Methods, std::size(Methods)}};
constexpr Kit::cLibraryInfo Info = {Kit::InterfaceVersion, sizeof(Variant), "OrvaneThread", "1.00", Classes,
                                    std::size(Classes)};

} // namespace

KIT_LIBRARY_ENTRY_POINTS(Info, [](std::string_view Name) -> std::shared_ptr<cDispatch> {
    if (std::getenv("ORVANE_TEST_REFUSE_WORKER") != nullptr)
        throw std::runtime_error("the test library was told to refuse its worker");
    if (Name == "cOrvaneThread") return std::make_shared<cFaultyOrvaneThread>();
    return nullptr;
})
