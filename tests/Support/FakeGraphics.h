#pragma once
// A stand-in for the kit's graphics, for tests of the viewer's widgets without a window: cores that
// keep their geometry and count their repaints, child lists, a window root whose held buttons a test
// sets, surfaces in plain memory, patterns and their translations, an image store, and a draw
// context that writes down what it was asked to draw.

#include "Support/FakeKit.h"
#include "cWidgetCoreState.h"

#include <array>
#include <functional>
#include <map>
#include <sstream>

class cFakeFormRoot;

class cFakeChildList : public cChildList {
public:
    std::string_view ClassName() const override { return "cFakeChildList"; }
    std::shared_ptr<cWidget> Add(const std::shared_ptr<cWidget>& Widget, std::string_view Key, double x,
                                 double y, double Width, double Height, bool Visible,
                                 std::int32_t Flags) override;
    std::int32_t Count() const override { return static_cast<std::int32_t>(Children.size()); }
    std::shared_ptr<cWidget> Item(std::string_view Key) const override {
        for (const auto& [ChildKey, Child] : Children)
            if (ChildKey == Key) return Child;
        throw std::invalid_argument("no child '" + std::string(Key) + "'");
    }
    void Remove(std::string_view Key) override {
        for (auto It = Children.begin(); It != Children.end(); ++It)
            if (It->first == Key) {
                Children.erase(It);
                return;
            }
        throw std::invalid_argument("no child '" + std::string(Key) + "'");
    }

    std::vector<std::pair<std::string, std::shared_ptr<cWidget>>> Children;
    std::shared_ptr<cFormRoot> Root;
};

// One raised bubbling event, as the core saw it.
struct cFakeBubble {
    // Not owned: the sender is usually the widget that owns the core.
    std::weak_ptr<cDispatch> Sender;
    std::string EventName;
    std::vector<Variant> Values;
};

// The kit's plain state, with no window behind it: a move raises Resize at once, refreshes are
// counted and bubbling events written down.
class cFakeWidgetCore : public cWidgetCoreState {
public:
    // Scale: the display's pixels per unit of the desktop, as the kit's core has it from its window.
    explicit cFakeWidgetCore(float Scale = 1) : Scale(Scale) {}
    std::string_view ClassName() const override { return "cFakeWidgetCore"; }
    float PixelWidth() const override { return UnitWidth() * Scale; }
    float PixelHeight() const override { return UnitHeight() * Scale; }
    void Move(float x, float y, float Width, float Height) override {
        if (SetBounds(x, y, Width, Height) && Events.Resize) Events.Resize();
    }
    std::shared_ptr<cFormRoot> Root() const override { return Children->Root; }
    std::shared_ptr<cChildList> Widgets() override { return Children; }
    void Refresh() override { ++Refreshes; }
    // Counted as a refresh; the areas are kept in the order they were marked.
    void RefreshArea(float x, float y, float Width, float Height) override {
        ++Refreshes;
        RefreshedAreas.push_back({x, y, Width, Height});
    }
    void RaiseBubblingEvent(const std::shared_ptr<cDispatch>& Sender, std::string_view EventName,
                            std::span<const Variant> Values) override {
        Raised.push_back({Sender, std::string(EventName), {Values.begin(), Values.end()}});
    }
    // The child list places a core; a test may also key one by hand and say where the pointer is.
    using cWidgetCoreState::SetBounds;
    using cWidgetCoreState::SetKey;
    using cWidgetCoreState::SetMouseOver;

    const float Scale;
    int Refreshes = 0;
    std::vector<std::array<float, 4>> RefreshedAreas;
    std::vector<cFakeBubble> Raised;
    std::shared_ptr<cFakeChildList> Children = std::make_shared<cFakeChildList>();
};

class cFakeFormRoot : public cFormRoot {
public:
    std::string_view ClassName() const override { return "cFakeFormRoot"; }
    std::string ImageKey() const override { return Image; }
    void SetImageKey(std::string_view Key) override { Image = Key; }
    std::shared_ptr<cWidgetCore> RootWidget() override { return Root; }
    std::int32_t MouseButtonsHeld() const override { return ButtonsHeld; }
    void PaintNow() override {
        if (OnPaintNow) OnPaintNow();
    }

    std::string Image;
    // What a test wants to see of the moment a widget asks for its marks to be painted.
    std::function<void()> OnPaintNow;
    std::int32_t ButtonsHeld = 0;
    std::shared_ptr<cFakeWidgetCore> Root = std::make_shared<cFakeWidgetCore>();
};

inline std::shared_ptr<cWidget> cFakeChildList::Add(const std::shared_ptr<cWidget>& Widget,
                                                    std::string_view Key, double x, double y, double Width,
                                                    double Height, bool Visible, std::int32_t /*Flags*/) {
    auto Core = std::dynamic_pointer_cast<cFakeWidgetCore>(Widget->Widget());
    Core->SetKey(Key);
    Core->Children->Root = Root;
    Core->SetBounds(static_cast<float>(x), static_cast<float>(y), static_cast<float>(Width),
                    static_cast<float>(Height));
    Core->SetVisible(Visible);
    Children.emplace_back(std::string(Key), Widget);
    if (Core->Events.AddedToHierarchy) Core->Events.AddedToHierarchy();
    return Widget;
}

class cFakeSurface : public cPixelSurface {
public:
    cFakeSurface(std::int32_t Width, std::int32_t Height)
        : W(Width), H(Height), Pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height)) {}
    std::string_view ClassName() const override { return "cFakeSurface"; }
    std::int32_t Width() const override { return W; }
    std::int32_t Height() const override { return H; }
    std::int32_t Stride() const override { return W * 4; }
    bool MapPixels(cPixelView& View) override {
        if (Pixels.empty() || FailMapping) return false;
        View = {reinterpret_cast<std::uint8_t*>(Pixels.data()), W, H, W * 4};
        ++Maps;
        return true;
    }
    void UnmapPixels(cPixelView&) override { ++Unmaps; }
    std::uint32_t At(std::int32_t Column, std::int32_t Row) const {
        return Pixels[static_cast<std::size_t>(Row) * static_cast<std::size_t>(W) +
                      static_cast<std::size_t>(Column)];
    }

    std::int32_t W, H;
    std::vector<std::uint32_t> Pixels;
    bool FailMapping = false;
    int Maps = 0, Unmaps = 0;
};

// A scale followed by a translation: all the viewer's widgets ever build.
class cFakeMatrix : public cPatternMatrix {
public:
    explicit cFakeMatrix(double Tx = 0, double Ty = 0, double Sx = 1, double Sy = 1)
        : Tx(Tx), Ty(Ty), Sx(Sx), Sy(Sy) {}
    std::string_view ClassName() const override { return "cFakeMatrix"; }
    std::shared_ptr<cPatternMatrix> Translate(double tx, double ty) const override {
        return std::make_shared<cFakeMatrix>(Tx + tx, Ty + ty, Sx, Sy);
    }
    std::shared_ptr<cPatternMatrix> Scale(double sx, double sy) const override {
        return std::make_shared<cFakeMatrix>(Tx * sx, Ty * sy, Sx * sx, Sy * sy);
    }
    double xx() const override { return Sx; }
    double yx() const override { return 0; }
    double xy() const override { return 0; }
    double yy() const override { return Sy; }
    double x0() const override { return Tx; }
    double y0() const override { return Ty; }

private:
    double Tx, Ty, Sx, Sy;
};

class cFakePattern : public cSurfacePattern {
public:
    explicit cFakePattern(std::shared_ptr<cPixelSurface> Surface) : S(std::move(Surface)) {}
    std::string_view ClassName() const override { return "cFakePattern"; }
    std::shared_ptr<cPixelSurface> Surface() const override { return S; }
    std::shared_ptr<cPatternMatrix> Matrix() const override { return M; }
    void SetMatrix(const std::shared_ptr<cPatternMatrix>& Matrix) override { M = Matrix; }

private:
    std::shared_ptr<cPixelSurface> S;
    std::shared_ptr<cPatternMatrix> M = std::make_shared<cFakeMatrix>();
};

class cFakeImageStore : public cImageStore {
public:
    std::string_view ClassName() const override { return "cFakeImageStore"; }
    std::shared_ptr<cPixelSurface> AddImageFile(std::string_view, std::string_view, std::int32_t,
                                                std::int32_t, std::int32_t, std::int32_t,
                                                std::int32_t) override {
        throw std::logic_error("the fake store reads no files");
    }
    void AddSurface(std::string_view Key, const std::shared_ptr<cPixelSurface>& Surface) override {
        Surfaces[std::string(Key)] = Surface;
    }
    std::shared_ptr<cPixelSurface> Item(std::string_view Key) const override {
        return Surfaces.at(std::string(Key));
    }
    bool Exists(std::string_view Key) const override { return Surfaces.count(std::string(Key)) != 0; }
    // Keeps what it is asked to write, in memory: the files are Saved under their paths.
    void SaveImageFile(const std::shared_ptr<cPixelSurface>& Surface, std::string_view Path,
                       std::span<const cImageText> Texts) override {
        if (Saved.count(std::string(Path)) != 0) throw std::runtime_error(std::string(Path) + " exists");
        Saved[std::string(Path)] = {Surface, {Texts.begin(), Texts.end()}};
    }
    std::vector<cImageText> ImageFileTexts(std::string_view Path) override {
        const auto Found = Saved.find(std::string(Path));
        if (Found == Saved.end()) throw std::runtime_error("cannot read " + std::string(Path));
        return Found->second.Texts;
    }
    std::vector<cImageText> ImageFileTexts(std::string_view Path,
                                           std::span<const std::string_view> Keys) override {
        std::vector<cImageText> Kept;
        for (const cImageText& Text : ImageFileTexts(Path))
            if (std::find(Keys.begin(), Keys.end(), Text.Key) != Keys.end() &&
                std::none_of(Kept.begin(), Kept.end(),
                             [&](const cImageText& K) { return K.Key == Text.Key; }))
                Kept.push_back(Text);
        return Kept;
    }

    struct cSavedFile {
        std::shared_ptr<cPixelSurface> Surface;
        std::vector<cImageText> Texts;
    };
    std::map<std::string, std::shared_ptr<cPixelSurface>> Surfaces;
    std::map<std::string, cSavedFile> Saved;
};

class cFakeGraphics : public cGraphics {
public:
    std::string_view ClassName() const override { return "cFakeGraphics"; }
    std::shared_ptr<cFormSet> FormSet() override { throw std::logic_error("the fake kit has no windows"); }
    std::shared_ptr<cImageStore> ImageStore() override { return Store; }
    std::shared_ptr<cWidgetCore> NewWidgetCore() override {
        Cores.push_back(std::make_shared<cFakeWidgetCore>(Scale));
        return Cores.back();
    }
    std::shared_ptr<cPixelSurface> NewSurface(std::int32_t Width, std::int32_t Height, std::int32_t,
                                              const Variant&, std::int32_t, std::int32_t) override {
        if (Width < 0 || Height < 0) throw std::invalid_argument("negative surface size");
        Surfaces.push_back(std::make_shared<cFakeSurface>(Width, Height));
        return Surfaces.back();
    }
    std::shared_ptr<cSurfacePattern>
    NewSurfacePattern(const std::shared_ptr<cPixelSurface>& Surface) override {
        return std::make_shared<cFakePattern>(Surface);
    }
    std::shared_ptr<cPatternMatrix> NewMatrix() override { return std::make_shared<cFakeMatrix>(); }

    std::shared_ptr<cFakeImageStore> Store = std::make_shared<cFakeImageStore>();
    std::vector<std::shared_ptr<cFakeWidgetCore>> Cores;
    // The scale of the cores made from now on: 2 stands for a desktop scaled by 2.
    float Scale = 1;
    std::vector<std::shared_ptr<cFakeSurface>> Surfaces;
};

// Writes every drawing call down as one line of text, and keeps what the glow button's paints need
// as numbers: each Paint's opacity and its pattern's row offset, the font and the texts.
class cFakeDrawContext : public cDrawContext {
public:
    std::string_view ClassName() const override { return "cFakeDrawContext"; }
    void SetSourceColor(std::int32_t Colour, double Alpha, double AlphaFactor) override {
        Log("SetSourceColor", Colour, Alpha, AlphaFactor);
    }
    void SetLineWidth(double Width, double Reserved) override { Log("SetLineWidth", Width, Reserved); }
    void Rectangle(double x, double y, double Width, double Height, bool PixelAligned) override {
        Log("Rectangle", x, y, Width, Height, PixelAligned);
    }
    void Fill(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern) override {
        Log("Fill", KeepPath, Pattern != nullptr);
    }
    void Stroke(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern) override {
        Log("Stroke", KeepPath, Pattern != nullptr);
    }
    void Paint(double Alpha, const std::shared_ptr<cSurfacePattern>& Pattern) override {
        Log("Paint", Alpha, Pattern != nullptr);
        Paints.push_back({Alpha, Pattern ? Pattern->Matrix()->y0() : -1.0,
                          Pattern ? Pattern->Matrix()->yy() : 0.0, Pattern ? Pattern->Surface() : nullptr});
    }
    void SelectFont(std::string_view Name, double Size, std::int32_t, bool, bool, bool, bool) override {
        Log("SelectFont", Name, Size);
        Font = std::string(Name);
        FontSize = Size;
    }
    void DrawText(double x, double y, std::string_view Text, std::int32_t, double, std::int32_t) override {
        Log("DrawText", x, y, Text);
        TextX = x;
        TextY = y;
        Texts.emplace_back(Text);
    }
    // Every character 7 units wide.
    double TextWidth(std::string_view Text) override { return 7.0 * static_cast<double>(Text.size()); }
    void DrawSurface(const std::shared_ptr<cPixelSurface>& Surface, double x, double y, double Width,
                     double Height, std::int32_t Mode, double Alpha, std::int32_t Flags) override {
        LastSurface = Surface;
        LastSurfaceArea = {x, y, Width, Height};
        Log("DrawSurface", x, y, Width, Height, Mode, Alpha, Flags);
    }

    struct cPaint {
        double Alpha;
        double RowOffset;                     // of the pattern's matrix; -1 without a pattern
        double PixelsPerUnit;                 // the pattern matrix's scale; 0 without a pattern
        std::shared_ptr<cPixelSurface> Strip; // the pattern's surface; none without a pattern
    };
    std::vector<std::string> Calls;
    std::shared_ptr<cPixelSurface> LastSurface;
    // Where the last surface was drawn, as DrawSurface was given it: x, y, Width, Height.
    std::array<double, 4> LastSurfaceArea{};
    std::vector<cPaint> Paints;
    std::string Font;
    double FontSize = 0, TextX = 0, TextY = 0;
    std::vector<std::string> Texts;

private:
    template <class... T> void Log(const char* Name, const T&... Args) {
        std::ostringstream Line;
        Line << Name << "(";
        const char* Separator = "";
        ((Line << Separator << Args, Separator = ", "), ...);
        Line << ")";
        Calls.push_back(Line.str());
    }
};

// The fake kit with graphics in the viewer's globals for one test.
class cFakeGraphicsScope : public cFakeKitScope {
public:
    cFakeGraphicsScope() : Graphics(std::make_shared<cFakeGraphics>()) { KitGraphics = Graphics; }
    ~cFakeGraphicsScope() { KitGraphics = nullptr; }

    std::shared_ptr<cFakeGraphics> Graphics;
};
