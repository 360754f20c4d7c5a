#pragma once
// A window's pixels in memory that the X server shares with the process (its shared-memory
// extension), which the presenter paints into and sends rectangles of without waiting for the server.
// SDL's own window surface makes the same kind of put and then waits for a round trip, so the loop
// stalls for the server's copy of every rectangle; here the server copies while the loop goes on,
// and the loop waits only before it writes rows that a put still in flight may be reading.
//
// Where the server shares no memory with the process (no extension, a remote display, a visual that
// is not 24-bit colour in 32-bit words, a refused attach), Make gives none and SDL's surface serves.
// A put on a window that the server destroyed fails like any request on it: modX11WindowLoss lets
// that error pass. User-interface thread only, as every use of the display connection.

#include "widgets/cPaintArea.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class cX11SharedImage {
    struct cToken {};

public:
    // Shared pixels of Width x Height for Window's X window, or none where the server cannot share
    // memory with the process (or Window is no X11 window).
    static std::unique_ptr<cX11SharedImage> Make(SDL_Window* Window, int Width, int Height);
    explicit cX11SharedImage(cToken);
    // Detaches the memory; the server keeps it until it has done the puts sent before.
    ~cX11SharedImage();
    cX11SharedImage(const cX11SharedImage&) = delete;
    cX11SharedImage& operator=(const cX11SharedImage&) = delete;

    // cairo's ARGB32 words, red in bits 16 to 23: the visual's own pixels.
    unsigned char* Pixels() const { return Data; }
    int Stride() const { return RowBytes; }
    int Width() const { return Columns; }
    int Height() const { return Rows; }

    // Waits until the server has read every put still in flight that overlaps one of Areas, so that
    // writing them cannot change what the server copies of an earlier put.
    void BeforeWriting(std::span<const cPaintArea> Areas);
    // Sends Areas to the window and returns at once; the server copies them in order.
    void Put(std::span<const cPaintArea> Areas);
    // Whether the server has taken every put sent (as far as the connection has told; no round trip).
    bool AllTaken() const;
    // Waits until the server has taken every put sent.
    void AwaitAllTaken();

private:
    struct cInFlight {
        cPaintArea Area;
        unsigned long Serial;
    };
    // The display connection and X window (Xlib's types, kept opaque here).
    void* Connection = nullptr;
    unsigned long XWindow = 0;
    void* Gc = nullptr;
    void* Image = nullptr;
    // The segment, as Xlib's segment information wants it.
    struct cSegment;
    std::unique_ptr<cSegment> Segment;
    bool Attached = false;
    unsigned char* Data = nullptr;
    int RowBytes = 0, Columns = 0, Rows = 0;
    std::vector<cInFlight> InFlight;
    unsigned long LastSerial = 0;
};
