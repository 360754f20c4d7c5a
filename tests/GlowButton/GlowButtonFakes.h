/*
 * Implements the kit's abstract classes in memory, with public fields where a window system would
 * be. A test writes inputs such as ButtonsHeld, IsMouseOver and IsEnabled, and reads results such
 * as Refreshes, Paints and Timers. cFakeGraphics makes cores, surfaces, patterns and matrices, and
 * holds the latest core and the image store for the test to reach; cFakeConstructor makes timers
 * but holds them only weakly. A translation built with cFakeMatrix travels in a cFakePattern to
 * cRecordingContext, which notes its y0 for each Paint. Calls with no part in this do nothing or
 * return null or a fixed value, while file access in the store throws.
 */
#pragma once
// Stand-ins for the parts of the kit that a glow button touches, so that its tests decide when a
// timer ticks, which mouse buttons are held and what the button paints.

#include "Kit.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GlowFakes {

class cFakeRoot : public cFormRoot {
public:
    std::string_view ClassName() const override { return "cFakeRoot"; }
    std::string ImageKey() const override { return {}; }
    void SetImageKey(std::string_view) override {}
    std::shared_ptr<cWidgetCore> RootWidget() override { return nullptr; }
    std::int32_t MouseButtonsHeld() const override { return ButtonsHeld; }

    // Returned unchanged by MouseButtonsHeld, so a test sets it before raising the paint or event
    // that reads it.
    std::int32_t ButtonsHeld = 0;
};

class cFakeCore : public cWidgetCore {
public:
    std::string_view ClassName() const override { return "cFakeCore"; }
    std::string Key() const override { return KeyText; }
    float Left() const override { return L; }
    float Top() const override { return T; }
    float Width() const override { return Wd; }
    float Height() const override { return Ht; }
    // The scaled size equals the plain one, as if the scale factor were 1.
    float ScaledWidth() const override { return Wd; }
    float ScaledHeight() const override { return Ht; }
    // Only stores the four numbers. No event is raised and Refreshes stays as it is, so moving or
    // sizing never mixes into a count of repaints.
    void Move(float x, float y, float Width, float Height) override {
        L = x;
        T = y;
        Wd = Width;
        Ht = Height;
    }
    float Alpha() const override { return A; }
    void SetAlpha(float Alpha) override { A = Alpha; }
    std::int32_t BackColor() const override { return 0; }
    void SetBackColor(std::int32_t) override {}
    std::int32_t BorderColor() const override { return 0; }
    void SetBorderColor(std::int32_t) override {}
    std::string ImageKey() const override { return Image; }
    // Assigning the view copies its characters, so the caller's text may go away afterwards.
    void SetImageKey(std::string_view Key) override { Image = Key; }
    bool Visible() const override { return true; }
    void SetVisible(bool) override {}
    bool Enabled() const override { return IsEnabled; }
    void SetEnabled(bool Enabled) override { IsEnabled = Enabled; }
    // Reads a flag that has no setter here: a test writes IsMouseOver directly, whatever the
    // coordinates of the events it raises.
    bool MouseOver() const override { return IsMouseOver; }
    std::shared_ptr<cFormRoot> Root() const override { return FormRoot; }
    std::shared_ptr<cChildList> Widgets() override { return nullptr; }
    // Counts the request and paints nothing; a test that wants to see the result has to raise the
    // paint itself.
    void Refresh() override { ++Refreshes; }
    void RaiseBubblingEvent(const std::shared_ptr<cDispatch>&, std::string_view,
                            std::span<const Variant>) override {}

    std::string KeyText;
    float L = 0, T = 0, Wd = 0, Ht = 0, A = 1;
    std::string Image;
    bool IsEnabled = true;
    bool IsMouseOver = false;
    // Each core starts with a root of its own, so ButtonsHeld set through one core is not seen by
    // another unless both are given the same root.
    std::shared_ptr<cFakeRoot> FormRoot = std::make_shared<cFakeRoot>();
    int Refreshes = 0;
};

// A surface that has a size and no pixels, which is enough for code that only measures an image or
// passes it on.
class cFakeSurface : public cPixelSurface {
public:
    cFakeSurface(std::int32_t Width, std::int32_t Height) : Wd(Width), Ht(Height) {}
    std::string_view ClassName() const override { return "cFakeSurface"; }
    std::int32_t Width() const override { return Wd; }
    std::int32_t Height() const override { return Ht; }
    // Four bytes to a pixel without padding: a width of 24 gives 96.
    std::int32_t Stride() const override { return Wd * 4; }
    // False tells the caller that nothing was mapped, so the view must not be read; UnmapPixels
    // then has nothing to undo.
    bool MapPixels(cPixelView&) override { return false; }
    void UnmapPixels(cPixelView&) override {}

private:
    std::int32_t Wd, Ht;
};

// A pure translation is all a glow button ever builds.
class cFakeMatrix : public cPatternMatrix {
public:
    explicit cFakeMatrix(double Tx = 0, double Ty = 0) : Tx(Tx), Ty(Ty) {}
    std::string_view ClassName() const override { return "cFakeMatrix"; }
    // Returns a new matrix and leaves this one unchanged, so the result must be kept. Offsets add
    // up: Translate(0, 5) followed by Translate(0, 3) gives a y0 of 8.
    std::shared_ptr<cPatternMatrix> Translate(double tx, double ty) const override {
        return std::make_shared<cFakeMatrix>(Tx + tx, Ty + ty);
    }
    // The linear part is fixed as the identity, so scaling or rotation cannot be expressed here.
    double xx() const override { return 1; }
    double yx() const override { return 0; }
    double xy() const override { return 0; }
    double yy() const override { return 1; }
    double x0() const override { return Tx; }
    double y0() const override { return Ty; }

private:
    double Tx, Ty;
};

class cFakePattern : public cSurfacePattern {
public:
    explicit cFakePattern(std::shared_ptr<cPixelSurface> Surface) : S(std::move(Surface)) {}
    std::string_view ClassName() const override { return "cFakePattern"; }
    std::shared_ptr<cPixelSurface> Surface() const override { return S; }
    std::shared_ptr<cPatternMatrix> Matrix() const override { return M; }
    // Keeps the pointer itself, not a copy. It must not be null if the pattern is painted later,
    // since cRecordingContext::Paint reads y0 through it.
    void SetMatrix(const std::shared_ptr<cPatternMatrix>& Matrix) override { M = Matrix; }

private:
    std::shared_ptr<cPixelSurface> S;
    // Starts as the identity, so a pattern that was never moved reports row offset 0.
    std::shared_ptr<cPatternMatrix> M = std::make_shared<cFakeMatrix>();
};

class cFakeImageStore : public cImageStore {
public:
    std::string_view ClassName() const override { return "cFakeImageStore"; }
    std::shared_ptr<cPixelSurface> AddImageFile(std::string_view, std::string_view, std::int32_t,
                                                std::int32_t, std::int32_t, std::int32_t,
                                                std::int32_t) override {
        // Throwing makes an unexpected file access fail the test at once instead of passing
        // unnoticed.
        throw std::logic_error("the fake store loads no files");
    }
    void AddSurface(std::string_view Key, const std::shared_ptr<cPixelSurface>& Surface) override {
        // A second surface under the same key replaces the first.
        Images[std::string(Key)] = Surface;
    }
    std::shared_ptr<cPixelSurface> Item(std::string_view Key) const override {
        auto It = Images.find(std::string(Key));
        // An unknown key throws rather than returning null; Exists is the way to ask first. Keys
        // compare exactly, so "Redo" and "redo" are two images.
        if (It == Images.end()) throw std::out_of_range("no image under '" + std::string(Key) + "'");
        return It->second;
    }
    bool Exists(std::string_view Key) const override { return Images.contains(std::string(Key)); }
    void SaveImageFile(const std::shared_ptr<cPixelSurface>&, std::string_view,
                       std::span<const cImageText>) override {
        throw std::logic_error("the fake store writes no files");
    }
    std::vector<cImageText> ImageFileTexts(std::string_view) override {
        throw std::logic_error("the fake store reads no files");
    }

    std::map<std::string, std::shared_ptr<cPixelSurface>> Images;
};

class cFakeGraphics : public cGraphics {
public:
    std::string_view ClassName() const override { return "cFakeGraphics"; }
    std::shared_ptr<cFormSet> FormSet() override { return nullptr; }
    std::shared_ptr<cImageStore> ImageStore() override { return Store; }
    std::shared_ptr<cWidgetCore> NewWidgetCore() override {
        // Every call replaces LastCore, so a test reads it right after creating the widget and
        // before creating another.
        LastCore = std::make_shared<cFakeCore>();
        return LastCore;
    }
    // Only the size is used; the other four arguments are ignored.
    std::shared_ptr<cPixelSurface> NewSurface(std::int32_t Width, std::int32_t Height, std::int32_t,
                                              const Variant&, std::int32_t, std::int32_t) override {
        return std::make_shared<cFakeSurface>(Width, Height);
    }
    std::shared_ptr<cSurfacePattern>
    NewSurfacePattern(const std::shared_ptr<cPixelSurface>& Surface) override {
        return std::make_shared<cFakePattern>(Surface);
    }
    std::shared_ptr<cPatternMatrix> NewMatrix() override { return std::make_shared<cFakeMatrix>(); }

    // Exists from the start, so images can be added before the widget that looks them up is made.
    std::shared_ptr<cFakeImageStore> Store = std::make_shared<cFakeImageStore>();
    std::shared_ptr<cFakeCore> LastCore;
};

// A timer that ticks only when a test says so.
class cFakeTimer : public cTickTimer {
public:
    cFakeTimer(std::int32_t IntervalMs, Variant Tag) : IntervalMs(IntervalMs), TagValue(std::move(Tag)) {}
    std::string_view ClassName() const override { return "cFakeTimer"; }
    Variant Tag() const override { return TagValue; }
    // Stays true whatever SetEnabled is given, so a fake timer is ended by dropping the last
    // reference to it.
    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}

    std::int32_t IntervalMs;
    Variant TagValue;
};

class cFakeConstructor : public cConstructor {
public:
    std::string_view ClassName() const override { return "cFakeConstructor"; }
    std::shared_ptr<cThreadHost> ThreadHost() override { return nullptr; }
    std::shared_ptr<cGraphics> Graphics() override { return nullptr; }
    std::shared_ptr<cDisplayList> DisplayList() override { return nullptr; }
    std::shared_ptr<cKeyedList> NewKeyedList(bool, std::int32_t, bool, const Variant&) override {
        return nullptr;
    }
    std::shared_ptr<cTickTimer> NewTimer(std::int32_t IntervalMs, bool, const Variant& Tag) override {
        auto Timer = std::make_shared<cFakeTimer>(IntervalMs, Tag);
        // The list takes a weak reference, which leaves the caller as the owner. Once the caller
        // lets go, the entry stays in the list but its lock() gives null, so a test can tell a
        // stopped timer from one never made.
        Timers.push_back(Timer);
        return Timer;
    }
    std::shared_ptr<cTextBuilder> NewTextBuilder() override { return nullptr; }
    // Copies nothing: the destination keeps its old bytes.
    void CopyMemory(void*, const void*, std::size_t) override {}
    std::int32_t CpuCoreCount() override { return 1; }

    // Every timer made, in order; a timer that its holder dropped has expired.
    std::vector<std::weak_ptr<cFakeTimer>> Timers;
};

// What a paint drew: each Paint with its opacity and the pattern's row offset, the font and the text.
class cRecordingContext : public cDrawContext {
public:
    struct cPaint {
        double Alpha;
        double RowOffset;
    };
    std::string_view ClassName() const override { return "cRecordingContext"; }
    void SetSourceColor(std::int32_t, double, double) override {}
    void SetLineWidth(double, double) override {}
    void Rectangle(double, double, double, double, bool) override {}
    void Fill(bool, const std::shared_ptr<cSurfacePattern>&) override {}
    void Stroke(bool, const std::shared_ptr<cSurfacePattern>&) override {}
    void Paint(double Alpha, const std::shared_ptr<cSurfacePattern>& Pattern) override {
        // -1.0 marks a Paint without a pattern and keeps it apart from 0, the offset of an unmoved
        // pattern.
        Paints.push_back({Alpha, Pattern ? Pattern->Matrix()->y0() : -1.0});
    }
    void SelectFont(std::string_view Name, double Size, std::int32_t, bool, bool, bool, bool) override {
        // Name and size are overwritten by each call, so only the last font chosen remains.
        Font = std::string(Name);
        FontSize = Size;
    }
    void DrawText(double x, double y, std::string_view Text, std::int32_t, double, std::int32_t) override {
        // Only the position of the last text is kept, while Texts gathers them all in order.
        TextX = x;
        TextY = y;
        Texts.emplace_back(Text);
    }
    // Seven units for each byte, not each character: "Redo" measures 28, and a single character of
    // two UTF-8 bytes measures 14.
    double TextWidth(std::string_view Text) override { return 7.0 * static_cast<double>(Text.size()); }
    // Not recorded, so an image drawn this way does not show up in Paints.
    void DrawSurface(const std::shared_ptr<cPixelSurface>&, double, double, double, double, std::int32_t,
                     double, std::int32_t) override {}

    std::vector<cPaint> Paints;
    std::string Font;
    double FontSize = 0, TextX = 0, TextY = 0;
    std::vector<std::string> Texts;
};

} // namespace GlowFakes
