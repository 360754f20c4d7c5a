#pragma once
// A rectangle of the plane as the tests predict it, and the view's mapping of a mouse point to the
// plane, written once for every test that predicts where a drag zooms to.

// x, y: the point of the top-left pixel; Width, Height: the extent the whole view covers.
struct cPlaneRect {
    double x, y, Width, Height;
};

// The rectangle every view starts with.
inline constexpr cPlaneRect StartRect{-2, -1.21, 3.2, 2.4};

// The plane point of the view point (x, y) of a view of ViewWidth x ViewHeight units showing R.
inline double PlaneX(const cPlaneRect& R, float x, float ViewWidth) {
    return static_cast<double>(x) * R.Width / static_cast<double>(ViewWidth) + R.x;
}
inline double PlaneY(const cPlaneRect& R, float y, float ViewHeight) {
    return static_cast<double>(y) * R.Height / static_cast<double>(ViewHeight) + R.y;
}

// The rectangle that a press at (x0, y0) and a release at (x1, y1) zoom R into.
inline cPlaneRect ZoomedRect(const cPlaneRect& R, float x0, float y0, float x1, float y1, float ViewWidth,
                             float ViewHeight) {
    const double DownX = PlaneX(R, x0, ViewWidth), DownY = PlaneY(R, y0, ViewHeight);
    return {DownX, DownY, PlaneX(R, x1, ViewWidth) - DownX, PlaneY(R, y1, ViewHeight) - DownY};
}
