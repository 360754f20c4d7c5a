// The worker library as the kit's thread host meets it: opened by absolute path, its description
// checked, its class created by name and its method called by name with dynamically typed values.

#include "BandReference.h"
#include "LibraryInterface.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The folder of this test program, which is the base folder of the build's installed layout.
std::filesystem::path BaseFolder() {
    // The link /proc/self/exe names the running program whatever the current directory is, so the
    // tests find the libraries from any folder they are started in.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// A library opened by absolute path for the life of this object.
class cOpenLibrary {
public:
    // The parameter hides the member of the same name: the initialiser turns the parameter into
    // the member's text, and the body needs this->Path to reach the member.
    explicit cOpenLibrary(const std::filesystem::path& Path) : Path(Path.string()) {
        // RTLD_NOW resolves the library's functions here, so an unresolved one fails the opening
        // and not a later call; RTLD_LOCAL keeps its symbols out of the lookup for libraries
        // opened afterwards.
        Handle = dlopen(this->Path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A constructor that throws gets no destructor call, so dlclose never meets a null handle.
        if (Handle == nullptr) throw std::runtime_error("cannot open " + this->Path + ": " + dlerror());
    }
    // Closing may unmap the library's code and data: function pointers taken through Symbol, and
    // objects its factory made, must be out of use by then.
    ~cOpenLibrary() { dlclose(Handle); }
    // A copy would hold the same handle and close it a second time.
    cOpenLibrary(const cOpenLibrary&) = delete;
    cOpenLibrary& operator=(const cOpenLibrary&) = delete;

    // The caller names TFn, as it cannot be deduced, and nothing here checks it against the
    // export's real signature: a wrong type compiles and goes astray only when called.
    template <class TFn> TFn Symbol(const char* Name) const {
        void* Address = dlsym(Handle, Name);
        if (Address == nullptr) throw std::runtime_error(Path + " does not export " + Name);
        return reinterpret_cast<TFn>(Address);
    }

    const std::string Path;

private:
    void* Handle = nullptr;
};

// GoogleTest builds this fixture anew for each test, so each one opens and closes the library
// itself. Workers are locals of the test bodies and so are released before the fixture's members,
// among them the open library, are destroyed.
class WorkerLibrary : public testing::Test {
protected:
    // Creates one object of ClassName through the library's factory; fails the test with the
    // factory's reason when it refuses.
    std::shared_ptr<cDispatch> Create(const char* ClassName) {
        std::shared_ptr<cDispatch> Instance;
        std::string Error;
        // The factory reports in three ways, which must agree: its return value, the instance it
        // fills in and the reason in Error. A function that returns a value cannot use the ASSERT
        // macros, so after a refusal this still returns, with a null pointer, and the callers
        // assert on that.
        const bool Created = CreateInstance(ClassName, &Instance, &Error);
        EXPECT_TRUE(Created) << Error;
        EXPECT_EQ(Created, Instance != nullptr);
        return Instance;
    }

    // Members are initialised in the order of their declaration, so Library must stay above Info
    // and CreateInstance, which are looked up in it.
    cOpenLibrary Library{BaseFolder() / "OrvaneThread.so"};
    // The last pair of brackets calls the export: Info holds the description it returns, while
    // CreateInstance below keeps the function itself.
    const Kit::cLibraryInfo* Info = Library.Symbol<Kit::cDescribeLibraryFn>(Kit::DescribeLibrarySymbol)();
    const Kit::cCreateInstanceFn CreateInstance =
        Library.Symbol<Kit::cCreateInstanceFn>(Kit::CreateInstanceSymbol);
    const modOrvane::cPalette Palette = ReferencePalette();
};

TEST_F(WorkerLibrary, DescribesItsClassAndMethod) {
    // An empty text means the description is accepted. This is asserted first because the rest of
    // the test reads through Info.
    ASSERT_EQ(Kit::CheckLibraryInfo(Info, Library.Path), "");
    EXPECT_STREQ(Info->LibraryName, "OrvaneThread");
    EXPECT_STREQ(Info->Version, "1.00");
    ASSERT_EQ(Info->ClassCount, 1u);
    const Kit::cClassInfo* Class = Kit::FindClass(*Info, "cOrvaneThread");
    ASSERT_NE(Class, nullptr);
    // With the nine distinct names looked up below, this count also shows that the class offers no
    // further method.
    ASSERT_EQ(Class->MethodCount, 9u);

    struct cExpected {
        std::string Name;
        Variant::cType Type;
    };
    // The seven values that open a band request in doubles; the longer lists below are built from
    // it, so a change here reaches them too.
    const std::vector<cExpected> BandRequest = {
        {"RowStartIdx", Variant::cType::Int32}, {"RowCount", Variant::cType::Int32},
        {"RowWidth", Variant::cType::Int32},    {"MX", Variant::cType::Double},
        {"MY", Variant::cType::Double},         {"xStep", Variant::cType::Double},
        {"yStep", Variant::cType::Double},
    };
    std::vector<cExpected> WithLimit = BandRequest;
    WithLimit.push_back({"StepLimit", Variant::cType::Int32});
    const std::vector<cExpected> Orbit = {{"CentreX", Variant::cType::Text},
                                          {"CentreY", Variant::cType::Text},
                                          {"PrecisionBits", Variant::cType::Int32},
                                          {"StepLimit", Variant::cType::Int32}};
    // Only the row values are shared with the deep request. With the orbit at index 3, the eight
    // parts of the wide numbers at 4 to 11 and the limit at 12, it has 13 parameters.
    std::vector<cExpected> Deep(BandRequest.begin(), BandRequest.begin() + 3);
    Deep.push_back({"Orbit", Variant::cType::Object});
    // Each wide number travels as two parameters, mantissa then exponent: Dx0Mantissa,
    // Dx0Exponent, Dy0Mantissa and so on.
    for (const char* Wide : {"Dx0", "Dy0", "xStep", "yStep"}) {
        Deep.push_back({std::string(Wide) + "Mantissa", Variant::cType::Double});
        Deep.push_back({std::string(Wide) + "Exponent", Variant::cType::Int32});
    }
    Deep.push_back({"StepLimit", Variant::cType::Int32});
    std::vector<cExpected> PictureOrbit = Orbit;
    // Takes indices 4 to 11 of Deep, the mantissas and exponents alone; the orbit's list already
    // has a StepLimit. With Columns and Rows this makes 4 + 8 + 2 = 14 parameters. Inserting
    // anything into Deep before them shifts this range.
    PictureOrbit.insert(PictureOrbit.end(), Deep.begin() + 4, Deep.begin() + 12);
    PictureOrbit.push_back({"Columns", Variant::cType::Int32});
    PictureOrbit.push_back({"Rows", Variant::cType::Int32});
    const std::vector<cExpected> Table = {{"Orbit", Variant::cType::Object},
                                          {"DcBoundMantissa", Variant::cType::Double},
                                          {"DcBoundExponent", Variant::cType::Int32}};
    const std::vector<cExpected> Longer = {{"Orbit", Variant::cType::Object},
                                           {"StepLimit", Variant::cType::Int32}};
    std::vector<cExpected> Tile = WithLimit;
    Tile.push_back({"ColStartIdx", Variant::cType::Int32});
    Tile.push_back({"Palette", Variant::cType::Int32});
    std::vector<cExpected> SmoothTile = Tile;
    SmoothTile.push_back({"Colouring", Variant::cType::Int32});
    for (const auto& [Name, Parameters, Result] :
         {std::tuple{"CalcOrvanePart", BandRequest, Variant::cType::Array},
          std::tuple{"CalcOrvanePartAtLimit", WithLimit, Variant::cType::Array},
          std::tuple{"CalcOrvaneTile", Tile, Variant::cType::Array},
          std::tuple{"CalcOrvaneSmoothTile", SmoothTile, Variant::cType::Array},
          std::tuple{"CalcReferenceOrbit", Orbit, Variant::cType::Object},
          std::tuple{"CalcPictureOrbit", PictureOrbit, Variant::cType::Object},
          std::tuple{"CalcOrvaneDeepPart", Deep, Variant::cType::Array},
          std::tuple{"CalcSkipTable", Table, Variant::cType::Object},
          std::tuple{"CalcLongerOrbit", Longer, Variant::cType::Object}}) {
        const Kit::cMethodInfo* Method = Kit::FindMethod(*Class, Name);
        ASSERT_NE(Method, nullptr) << Name;
        EXPECT_EQ(Method->Result, Result) << Name;
        // Asserted, not merely expected, because the loop below indexes the library's array by the
        // length of the expected list.
        ASSERT_EQ(Method->ParameterCount, Parameters.size()) << Name;
        for (std::size_t I = 0; I < Parameters.size(); ++I) {
            // The expected name is a std::string, so this compares characters and not the
            // addresses of two C strings.
            EXPECT_EQ(Method->Parameters[I].Name, Parameters[I].Name) << Name << " parameter " << I;
            EXPECT_EQ(Method->Parameters[I].Type, Parameters[I].Type)
                << Name << " parameter " << I << " is " << Variant::TypeName(Method->Parameters[I].Type);
        }
    }
}

TEST_F(WorkerLibrary, CreatesItsClassByName) {
    const std::shared_ptr<cDispatch> Worker = Create("cOrvaneThread");
    ASSERT_NE(Worker, nullptr);
    EXPECT_EQ(Worker->ClassName(), Info->Classes[0].Name);

    std::shared_ptr<cDispatch> Unknown;
    std::string Error;
    // One letter more than the real name: the factory must match the whole name, leave the pointer
    // null and quote the name it was asked for.
    EXPECT_FALSE(CreateInstance("cOrvaneThreads", &Unknown, &Error));
    EXPECT_EQ(Unknown, nullptr);
    EXPECT_NE(Error.find("'cOrvaneThreads'"), std::string::npos) << Error;
}

TEST_F(WorkerLibrary, ConvertsEachArgumentToItsDeclaredType) {
    const std::shared_ptr<cDispatch> Worker = Create("cOrvaneThread");
    // The first three parameters are declared Int32 but arrive as a double, a 16-bit integer and
    // text; the other four already have their declared type.
    ASSERT_NE(Worker, nullptr);
    // The band of rows 592 to 599 at width 800, with values of other numeric types and text.
    const std::vector<Variant> Args = {Variant(592.0),
                                       Variant(std::int16_t{8}),
                                       Variant("800"),
                                       Variant(DefaultView.MX),
                                       Variant(DefaultView.MY),
                                       Variant(DefaultView.xStep),
                                       Variant(DefaultView.yStep)};
    const Variant Result = Worker->CallMethod("CalcOrvanePart", Args);
    EXPECT_EQ(Result.Element(1), Variant(std::int32_t{592}));
    EXPECT_EQ(Result.Element(2), Variant(std::int32_t{8}));
    const auto* Pixels = static_cast<const std::uint32_t*>(Result.Element(0).ToAddress());
    // Rows of the band start 4096 pixels apart although only 800 are in use: row 2, column 7 is at
    // index 2 * 4096 + 7 = 8199. Every seventh column is compared, 115 in each row.
    for (std::int32_t k = 0; k < 8; ++k)
        for (std::int32_t col = 0; col < 800; col += 7)
            ASSERT_EQ(Pixels[k * 4096 + col], ReferencePixel(Palette, DefaultView, 592 + k, col))
                << "band row " << k << ", column " << col;
}

// The limit, the eighth value, is converted like the others: here from text and from a double.
TEST_F(WorkerLibrary, ConvertsTheStepLimitToItsDeclaredType) {
    const std::shared_ptr<cDispatch> Worker = Create("cOrvaneThread");
    ASSERT_NE(Worker, nullptr);
    // Both forms must give the picture of limit 4095; the same worker serves the two calls, one
    // after the other.
    for (const Variant& Limit : {Variant("4095"), Variant(4095.0)}) {
        const std::vector<Variant> Args = {Variant(std::int32_t{296}), Variant(std::int32_t{8}),
                                           Variant(std::int32_t{800}), Variant(RimView.MX),
                                           Variant(RimView.MY),        Variant(RimView.xStep),
                                           Variant(RimView.yStep),     Limit};
        const Variant Result = Worker->CallMethod("CalcOrvanePartAtLimit", Args);
        const auto* Pixels = static_cast<const std::uint32_t*>(Result.Element(0).ToAddress());
        for (std::int32_t k = 0; k < 8; ++k)
            for (std::int32_t col = 0; col < 800; col += 7)
                ASSERT_EQ(Pixels[k * 4096 + col], ReferencePixel(Palette, RimView, 296 + k, col, 4095))
                    << "band row " << k << ", column " << col;
    }
}

struct cBadCall {
    const char* Method;
    std::vector<Variant> Args;
    std::vector<std::string> Says; // what the error's text must name
};

// GoogleTest prints a parameter through this operator when a case fails; it is found because it
// stands in the namespace of cBadCall.
std::ostream& operator<<(std::ostream& Out, const cBadCall& C) {
    return Out << C.Method << " with " << C.Args.size() << " arguments";
}

// WorkerLibrary already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WorkerLibraryBadCall : public WorkerLibrary, public testing::WithParamInterface<cBadCall> {};

TEST_P(WorkerLibraryBadCall, FailsWithAClearError) {
    const cBadCall& C = GetParam();
    const std::shared_ptr<cDispatch> Worker = Create("cOrvaneThread");
    ASSERT_NE(Worker, nullptr);
    try {
        Worker->CallMethod(C.Method, C.Args);
        // Reached only when nothing was thrown. Without it a call that wrongly succeeds would
        // pass, since the texts are checked only in the handler.
        ADD_FAILURE() << "the call succeeded";
    } catch (const std::exception& E) {
        for (const std::string& Word : C.Says)
            EXPECT_NE(std::string(E.what()).find(Word), std::string::npos)
                << "'" << E.what() << "' lacks " << Word;
    }
}

// A request with the right count and types, from which the bad calls are made by spoiling one
// thing. It must stay above SixArgs, which copies from it when the file's globals are initialised
// in order.
const std::vector<Variant> SevenArgs = {Variant(std::int32_t{0}),
                                        Variant(std::int32_t{8}),
                                        Variant(std::int32_t{800}),
                                        Variant(-2.0),
                                        Variant(-1.21),
                                        Variant(0.004),
                                        Variant(0.004)};
const std::vector<Variant> SixArgs(SevenArgs.begin(), SevenArgs.begin() + 6);
std::vector<Variant> WithText(std::vector<Variant> Args, std::size_t I, const char* Text) {
    Args[I] = Variant(Text);
    return Args;
}
std::vector<Variant> WithLimit(std::int32_t Limit) {
    std::vector<Variant> Args = SevenArgs;
    Args.emplace_back(Limit);
    return Args;
}

// The cases are a name wrong only in its case, an unknown method, a value too few, text that is no
// number for RowWidth, a missing limit, and a limit of the right type but one above the 4095
// accepted earlier. The blank after 4096 in the expected text makes sure the number ends there.
INSTANTIATE_TEST_SUITE_P(
    Calls, WorkerLibraryBadCall,
    testing::Values(cBadCall{"calcOrvanePart", SevenArgs, {"cOrvaneThread", "method 'calcOrvanePart'"}},
                    cBadCall{"CancelExecution", {}, {"cOrvaneThread", "'CancelExecution'"}},
                    cBadCall{"CalcOrvanePart", SixArgs, {"cOrvaneThread.CalcOrvanePart", "takes 7", "not 6"}},
                    cBadCall{"CalcOrvanePart", WithText(SevenArgs, 2, "wide"), {"Text", "'wide'"}},
                    cBadCall{"CalcOrvanePartAtLimit",
                             SevenArgs,
                             {"cOrvaneThread.CalcOrvanePartAtLimit", "takes 8", "not 7"}},
                    cBadCall{"CalcOrvanePartAtLimit", WithLimit(4096), {"step limit 4096 "}}));

// The whole start picture, computed band by band through calls by name exactly as the viewer's
// workers make them, equals the reference on every pixel.
TEST_F(WorkerLibrary, ComputesTheStartPictureBandByBand) {
    const std::shared_ptr<cDispatch> Worker = Create("cOrvaneThread");
    ASSERT_NE(Worker, nullptr);
    // The height is a multiple of the band's 8 rows, so 75 full bands fill the picture with no
    // short one at the end.
    constexpr std::int32_t Width = 800, Height = 600;
    std::vector<std::uint32_t> Picture(std::size_t{Width} * Height);
    for (std::int32_t Row = 0; Row < Height; Row += 8) {
        const std::vector<Variant> Args = {Variant(Row),
                                           Variant(std::int32_t{8}),
                                           Variant(Width),
                                           Variant(DefaultView.MX),
                                           Variant(DefaultView.MY),
                                           Variant(DefaultView.xStep),
                                           Variant(DefaultView.yStep)};
        const Variant Band = Worker->CallMethod("CalcOrvanePart", Args);
        // The stride is counted in bytes, hence the byte pointer.
        const auto* Base = static_cast<const unsigned char*>(Band.Element(0).ToAddress());
        const std::int32_t First = Band.Element(1).ToInt32(), Rows = Band.Element(2).ToInt32();
        const std::int32_t Stride = Band.Element(3).ToInt32();
        ASSERT_EQ(First, Row);
        ASSERT_EQ(Rows, 8);
        // The rows are copied one at a time because the stride may exceed the 4 * 800 = 3200 bytes
        // of a picture row; Picture is packed without gaps.
        for (std::int32_t k = 0; k < Rows; ++k)
            std::memcpy(&Picture[std::size_t(First + k) * Width], Base + std::ptrdiff_t{Stride} * k,
                        4 * Width);
    }
    int Mismatches = 0;
    for (std::int32_t Row = 0; Row < Height; ++Row)
        for (std::int32_t col = 0; col < Width; ++col) {
            const std::uint32_t Expected = ReferencePixel(Palette, DefaultView, Row, col);
            const std::uint32_t Actual = Picture[std::size_t(Row) * Width + col];
            // The counter rises only for a pixel that differs. The first five are reported one by
            // one and the rest are only counted, so a wholly wrong picture does not flood the log
            // with 480000 messages.
            if (Actual != Expected && ++Mismatches <= 5)
                ADD_FAILURE() << "pixel (row " << Row << ", column " << col << "): expected " << std::hex
                              << Expected << ", got " << Actual;
        }
    EXPECT_EQ(Mismatches, 0) << "pixels that differ";
}

// Stands outside the fixture because it opens another library, and it creates no object from it:
// the description alone must be enough for the refusal.
TEST(MismatchedLibrary, IsRefusedWithAClearMessage) {
    const cOpenLibrary Library(BaseFolder() / "TestLibraries" / "OrvaneThreadWrongVersion.so");
    const Kit::cLibraryInfo* Info = Library.Symbol<Kit::cDescribeLibraryFn>(Kit::DescribeLibrarySymbol)();
    const std::string Why = Kit::CheckLibraryInfo(Info, Library.Path);
    EXPECT_NE(Why.find(Library.Path), std::string::npos) << Why;
    // The message must name both numbers, the library's, which is one above this program's, and
    // the program's own, as well as the path of the library refused.
    EXPECT_NE(Why.find("version " + std::to_string(Kit::InterfaceVersion + 1)), std::string::npos) << Why;
    EXPECT_NE(Why.find("version " + std::to_string(Kit::InterfaceVersion)), std::string::npos) << Why;
}

} // namespace
