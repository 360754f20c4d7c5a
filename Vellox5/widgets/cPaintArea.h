#pragma once
// A rectangle of a window's drawable pixels, in whole pixels: what is marked for painting and what a
// paint covers. Empty when it has no width or no height.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

struct cPaintArea {
    std::int32_t x = 0, y = 0, Width = 0, Height = 0;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const cPaintArea&) const = default;

    // The smallest area that holds both; an empty one adds nothing.
    cPaintArea United(const cPaintArea& Other) const {
        if (Empty()) return Other;
        if (Other.Empty()) return *this;
        const std::int64_t Left = std::min(x, Other.x), Top = std::min(y, Other.y);
        const std::int64_t Right =
            std::max<std::int64_t>(std::int64_t{x} + Width, std::int64_t{Other.x} + Other.Width);
        const std::int64_t Bottom =
            std::max<std::int64_t>(std::int64_t{y} + Height, std::int64_t{Other.y} + Other.Height);
        return FromEdges(Left, Top, Right, Bottom);
    }
    // The part of this area inside Bounds; empty when they do not overlap.
    cPaintArea Within(const cPaintArea& Bounds) const {
        const std::int64_t Left = std::max(x, Bounds.x), Top = std::max(y, Bounds.y);
        const std::int64_t Right =
            std::min<std::int64_t>(std::int64_t{x} + Width, std::int64_t{Bounds.x} + Bounds.Width);
        const std::int64_t Bottom =
            std::min<std::int64_t>(std::int64_t{y} + Height, std::int64_t{Bounds.y} + Bounds.Height);
        if (Right <= Left || Bottom <= Top) return {};
        return FromEdges(Left, Top, Right, Bottom);
    }
    // The pixels of this area outside Hole, as at most four areas that do not overlap: the rows above
    // and below the hole across the whole area, and the parts left and right of it in its rows.
    std::vector<cPaintArea> Less(const cPaintArea& Hole) const {
        const cPaintArea Cut = Hole.Within(*this);
        if (Cut.Empty()) return {*this};
        std::vector<cPaintArea> Parts;
        const auto Keep = [&Parts](const cPaintArea& A) {
            if (!A.Empty()) Parts.push_back(A);
        };
        Keep({x, y, Width, Cut.y - y});
        Keep({x, Cut.y + Cut.Height, Width, y + Height - (Cut.y + Cut.Height)});
        Keep({x, Cut.y, Cut.x - x, Cut.Height});
        Keep({Cut.x + Cut.Width, Cut.y, x + Width - (Cut.x + Cut.Width), Cut.Height});
        return Parts;
    }
    // The number of pixels.
    std::int64_t Size() const { return Empty() ? 0 : std::int64_t{Width} * Height; }
    // Whether the box around this area and Other holds no pixel outside the two: one holds the
    // other, or they span the same columns (or rows) and meet or overlap.
    bool FillsBoxWith(const cPaintArea& Other) const {
        return United(Other).Size() == Size() + Other.Size() - Within(Other).Size();
    }
    // The whole pixels that a rectangle of window coordinates touches; empty for an empty rectangle
    // or one that is not a number.
    static cPaintArea Covering(double Left, double Top, double Width, double Height) {
        if (!(Width > 0 && Height > 0)) return {};
        const double Limit = static_cast<double>(std::numeric_limits<std::int32_t>::max() / 2);
        const auto Edge = [Limit](double V) {
            return static_cast<std::int64_t>(std::clamp(V, -Limit, Limit));
        };
        if (!(std::isfinite(Left) && std::isfinite(Top))) return {};
        return FromEdges(Edge(std::floor(Left)), Edge(std::floor(Top)), Edge(std::ceil(Left + Width)),
                         Edge(std::ceil(Top + Height)));
    }

private:
    static cPaintArea FromEdges(std::int64_t Left, std::int64_t Top, std::int64_t Right,
                                std::int64_t Bottom) {
        return {static_cast<std::int32_t>(Left), static_cast<std::int32_t>(Top),
                static_cast<std::int32_t>(Right - Left), static_cast<std::int32_t>(Bottom - Top)};
    }
};
