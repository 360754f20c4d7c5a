// A deep boundary picture at raised step limits. For each limit of 1023, 4095 and 65535 the picture
// of 1920 x 1080 is computed
//   scalar         by modOrvane::EscapeCount per pixel, on one thread (once: it is slow and steady);
//   kernel 1       by the row kernel row by row, on one thread;
//   view           by the view with one worker per processor core, as the program starts them, both
//                  in a shown window of the picture's size, as in the program, and in a widget tree
//                  of no window; from the double click to "OrvaneSetDone", on this program's clock.
//                  For the window, "paint gap" is the longest time without a paint during the last
//                  picture, "paint%" the share of that picture's time the loop spent painting;
//   progress       by the same view in the window with the progress box over it, as the main window
//                  has it, in turns with the pictures without it; "cost" is its time beyond theirs. The goal
//                  for the pictures of more than half a second, where the box shows: at most 1 %.
// Every picture is compared pixel by pixel with the scalar one at the same limit, and the program
// fails when one pixel differs. The goal: at 65535, the view in the window takes at most 1/13 per
// worker of the scalar reference, that is scalar / (workers x view) >= 13.
// Run: build/release/bench_steps [WORKERS] (headless with SDL's dummy driver unless SDL_VIDEODRIVER
// says otherwise); it takes a few minutes, most of them the scalar reference at 65535. WORKERS, one
// per processor core when not given, shows how the figures depend on the cores free for the workers.

#include "BenchPaints.h"
#include "BenchShowView.h"
#include "Support/KitFixture.h"
#include "Support/cViewHost.h"
#include "View/cwOrvaneView.h"
#include "View/cwProgress.h"
#include "cKitForm.h"
#include "modOrvane.h"
#include "modRowKernelTesting.h"

#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

// Deep in the seahorse valley, around a small copy of the set: filaments whose points escape after
// up to tens of thousands of steps, beside the copy's interior, whose orbits settle on their cycle
// only after thousands of steps.
constexpr cBenchView DeepView{
    "DeepSeahorse", "deep seahorse valley", -0.7436447860 - 1.5e-7, 0.1318252536 - 0.84375e-7, 3e-7,
    1.6875e-7};
constexpr std::int32_t Width = 1920, Height = 1080;
constexpr std::int32_t Limits[] = {1023, 4095, 65535};
constexpr int Runs = 3;

double Seconds(cClock::time_point Begin) {
    return std::chrono::duration<double>(cClock::now() - Begin).count();
}

double RowY(std::int32_t Row) {
    return static_cast<double>(Row) * (DeepView.Height / Height) + DeepView.Y;
}

void ScalarPicture(std::vector<std::uint32_t>& Pixels, std::int32_t Limit) {
    const double xStep = DeepView.Width / Width;
    for (std::int32_t Row = 0; Row < Height; ++Row) {
        const double y = RowY(Row);
        for (std::int32_t Col = 0; Col < Width; ++Col)
            Pixels[static_cast<std::size_t>(Row) * Width + Col] =
                BenchPalette()[static_cast<std::uint32_t>(modOrvane::EscapeCount(
                                   static_cast<double>(Col) * xStep + DeepView.X, y, Limit)) &
                               255u];
    }
}

void KernelPicture(std::vector<std::uint32_t>& Pixels, std::int32_t Limit) {
    for (std::int32_t Row = 0; Row < Height; ++Row)
        modRowKernel::CalcRowPixels(BenchPalette().data(), DeepView.X, DeepView.Width / Width, RowY(Row),
                                    Width, Pixels.data() + static_cast<std::size_t>(Row) * Width, Limit);
}

// Fails the program, naming the first differing pixel, unless Pixels (rows Stride bytes apart) are
// the reference picture.
void CheckExact(const std::string& What, const std::vector<std::uint32_t>& Reference,
                const std::uint8_t* Pixels, std::size_t Stride) {
    std::size_t Differing = 0;
    std::int32_t FirstRow = -1, FirstCol = -1;
    for (std::int32_t Row = 0; Row < Height; ++Row) {
        const auto* Got =
            reinterpret_cast<const std::uint32_t*>(Pixels + static_cast<std::size_t>(Row) * Stride);
        for (std::int32_t Col = 0; Col < Width; ++Col)
            if (Got[Col] != Reference[static_cast<std::size_t>(Row) * Width + Col] && Differing++ == 0)
                FirstRow = Row, FirstCol = Col;
    }
    if (Differing == 0) return;
    std::fprintf(stderr,
                 "bench_steps: %s: %zu pixels differ from the scalar reference; first at column %d, row %d\n",
                 What.c_str(), Differing, FirstCol, FirstRow);
    std::exit(1);
}

// The view with one worker per core, of the picture's size, in a shown window of that size when
// InWindow, showing the deep view.
class cDeepPicture {
public:
    cDeepPicture(bool InWindow, std::optional<std::int32_t> Workers) {
        if (InWindow) {
            Form = KitGraphics->FormSet()->CreateForm(2, "bench_steps", false, Width, Height, 0);
            Form->Widgets()->Add(Host, "Host", 0, 0, 0, 0, true, 0);
            Host->Core->Move(0, 0, Width, Height);
            Form->Show();
        }
        Host->AddView(Workers);
        View = Host->View;
        if (Form)
            Progress = std::dynamic_pointer_cast<cwProgress>(
                Form->Widgets()->Add(std::make_shared<cwProgress>(), "Progress", 0, 0, 0, 0, false, 0));
        ShowBenchView(*View, DeepView);
        // The first size starts a picture; it is waited for and not measured.
        Host->Resize(Width, Height);
        Await(1);
    }
    ~cDeepPicture() {
        if (Form) Form->Close();
    }
    cDeepPicture(const cDeepPicture&) = delete;
    cDeepPicture& operator=(const cDeepPicture&) = delete;

    // In a window: the progress box over the view from the next picture on, as the main window has
    // it, or none.
    void ShowProgress(bool On) { View->ShowProgressIn(On ? Progress : nullptr); }
    // Sets the step limit, which computes the picture again, and waits for that picture.
    void SetStepLimit(std::int32_t Limit) {
        const std::size_t Before = Host->Done.size();
        View->SetStepLimit(Limit);
        Await(Before + 1);
    }
    // Seconds of one picture, from the double click to its announcement. In a window it also keeps
    // the longest time between two paints from the double click on, and the share of the picture's
    // time the loop spent painting.
    double Picture() {
        const std::size_t Before = Host->Done.size();
        cPaintWatch Watch;
        View->Widget()->Events.DblClick();
        const bool Done = KitGraphics->FormSet()->RunMessageLoopUntil(
            [&] {
                Watch.Pass();
                return Host->Done.size() > Before;
            },
            600);
        if (!Done) throw std::runtime_error("no picture within ten minutes");
        const double Elapsed = Watch.Elapsed();
        LongestPaintGap = Watch.LongestGapUntilNow();
        PaintShare = Watch.Made().Seconds / Elapsed;
        if (Form) Form->Root()->SetImageKey(Host->Done.back().Key);
        return Elapsed;
    }
    double LongestPaintGap = 0, PaintShare = 0;
    void CheckExact(const std::string& What, const std::vector<std::uint32_t>& Reference) {
        const auto& Surface = View->GetImageSurface();
        cPixelView Mapped;
        if (!Surface || Surface->Width() != Width || Surface->Height() != Height ||
            !Surface->MapPixels(Mapped))
            throw std::runtime_error(What + ": the view's surface is not the picture's size");
        ::CheckExact(What, Reference, Mapped.Data, static_cast<std::size_t>(Mapped.Stride));
        Surface->UnmapPixels(Mapped);
    }
    std::int32_t Workers() const { return View->GetThreadCount(); }

private:
    // Runs the loop until Count pictures have been announced. In a window, each finished picture
    // becomes the window's background as soon as it is announced, as the main window does it.
    void Await(std::size_t Count) {
        if (!Host->WaitForPictures(Count, 600)) throw std::runtime_error("no picture within ten minutes");
        if (Form) Form->Root()->SetImageKey(Host->Done.back().Key);
    }

    std::shared_ptr<cViewHost> Host = std::make_shared<cViewHost>();
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> View;
    std::shared_ptr<cwProgress> Progress;
};

double Best(int Count, const std::function<double()>& Once) {
    double Min = 1e30;
    for (int I = 0; I < Count; ++I)
        Min = std::min(Min, Once());
    return Min;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<std::int32_t> WorkerCount =
        argc > 1 ? std::optional(static_cast<std::int32_t>(std::atoi(argv[1]))) : std::nullopt;
    if (WorkerCount && *WorkerCount < 1) {
        std::fprintf(stderr, "bench_steps: WORKERS must be a count of at least 1, not '%s'\n", argv[1]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    EnsureKitLoaded();
    std::printf("bench_steps: %s view, %d x %d (x %.10g, y %.10g, %g x %g), kernel target %s\n",
                DeepView.Title, Width, Height, DeepView.X, DeepView.Y, DeepView.Width, DeepView.Height,
                hwy::TargetName(modRowKernel::DispatchedTarget()));
    std::fflush(stdout);

    cDeepPicture Windowed(true, WorkerCount), Headless(false, WorkerCount);
    const double Workers = Windowed.Workers();
    std::printf("%d workers; best of %d runs but the scalar reference's one; every picture exact\n",
                Windowed.Workers(), Runs);
    std::printf("  %6s %11s %11s %7s %11s %9s %11s %9s %9s %7s %11s %9s\n", "limit", "scalar", "kernel 1",
                "x", "window", "/worker", "no window", "/worker", "paint gap", "paint%", "progress", "cost");
    double GoalFigure = 0, WorstProgressCost = 0;
    for (const std::int32_t Limit : Limits) {
        std::vector<std::uint32_t> Reference(static_cast<std::size_t>(Width) * Height);
        const auto Begin = cClock::now();
        ScalarPicture(Reference, Limit);
        const double Scalar = Seconds(Begin);

        std::vector<std::uint32_t> Pixels(Reference.size());
        const double Kernel = Best(Runs, [&] {
            const auto Start = cClock::now();
            KernelPicture(Pixels, Limit);
            return Seconds(Start);
        });
        const std::string At = " at step limit " + std::to_string(Limit);
        CheckExact("kernel, 1 core" + At, Reference, reinterpret_cast<const std::uint8_t*>(Pixels.data()),
                   static_cast<std::size_t>(Width) * 4);

        double Times[3] = {1e30, 1e30, 1e30};
        Windowed.SetStepLimit(Limit);
        Windowed.CheckExact("view in a window" + At, Reference);
        // The same window's pictures without and with the progress box, in turns, so that both see
        // the same machine.
        for (int Run = 0; Run < Runs; ++Run)
            for (const int I : {0, 2}) {
                Windowed.ShowProgress(I == 2);
                Times[I] = std::min(Times[I], Windowed.Picture());
            }
        Windowed.CheckExact("view in a window with its progress" + At, Reference);
        Windowed.ShowProgress(false);
        Headless.SetStepLimit(Limit);
        Headless.CheckExact("view without a window" + At, Reference);
        Times[1] = Best(Runs, [&] { return Headless.Picture(); });
        // The progress box shows from half a second on; its cost is its picture's time beyond the
        // window's without it.
        const double ProgressCost = (Times[2] - Times[0]) / Times[0];
        if (Times[0] > 0.5) WorstProgressCost = std::max(WorstProgressCost, ProgressCost);
        // The paint figures are those of the window's last picture.
        std::printf(
            "  %6d %9.1fms %9.1fms %6.1fx %9.1fms %8.1fx %9.1fms %8.1fx %7.1fms %6.0f%% %9.1fms %8.2f%%\n",
            Limit, Scalar * 1e3, Kernel * 1e3, Scalar / Kernel, Times[0] * 1e3, Scalar / Times[0] / Workers,
            Times[1] * 1e3, Scalar / Times[1] / Workers, Windowed.LongestPaintGap * 1e3,
            Windowed.PaintShare * 100, Times[2] * 1e3, ProgressCost * 100);
        std::fflush(stdout);
        if (Limit == 65535) GoalFigure = Scalar / Times[0] / Workers;
    }
    std::printf("\nGoal\n  view in a window at 65535, x scalar per worker %8.2f >= 13 %s\n", GoalFigure,
                GoalFigure >= 13 ? "met" : "MISSED");
    std::printf("  progress box over pictures of more than half a second, cost %8.2f%% <= 1%% %s\n",
                WorstProgressCost * 100, WorstProgressCost <= 0.01 ? "met" : "MISSED");
    return 0;
}
