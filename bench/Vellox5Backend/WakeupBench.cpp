// Prints the delay from a thread's wake-up request to the user-interface thread running it, while
// that thread sleeps, for the kit's loop and for SDL's own event wake-up, under the video driver
// that SDL picks (run it with SDL_VIDEODRIVER=dummy and under xvfb-run to see both).
//
//   bench_backend_wakeup [calls]
#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(cClock::now().time_since_epoch()).count();
}

void Print(const char* Name, std::vector<double> Micros) {
    std::sort(Micros.begin(), Micros.end());
    auto At = [&](double Q) { return Micros[static_cast<std::size_t>(Q * double(Micros.size() - 1))]; };
    std::printf("%-44s calls %5zu  median %8.1f us  p90 %8.1f us  p99 %8.1f us  max %8.1f us\n", Name,
                Micros.size(), At(0.5), At(0.9), At(0.99), Micros.back());
}

// Another thread asks Count times, each after the receiver had time to fall asleep; Send(t0) makes
// one request stamped with its start time, and the receiver calls Received(t0) when it runs it.
struct cPinger {
    std::atomic<int> Answered{0};
    std::vector<double> Micros;

    void Received(std::int64_t Sent) {
        Micros.push_back(double(Now() - Sent) / 1000.0);
        Answered.fetch_add(1);
        Answered.notify_one();
    }
    std::thread Start(int Count, std::function<void(std::int64_t)> Send) {
        return std::thread([this, Count, Send = std::move(Send)] {
            for (int I = 0; I < Count; ++I) {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                Send(Now());
                int Seen = Answered.load();
                while (Seen == I) {
                    Answered.wait(Seen);
                    Seen = Answered.load();
                }
            }
        });
    }
};

// With Window, the loop has the kit's backend plugged in with one shown window, so every pass also
// pumps SDL and checks the window's paint, as in the viewer.
void KitLoop(int Count, const char* Name, bool Window) {
    auto Loop = cMessageLoop::Create();
    std::shared_ptr<cFormSet> Forms;
    std::shared_ptr<cKitForm> Form;
    if (Window) {
        Forms = Vellox5::NewFormSet(Loop, Vellox5::NewImageStore());
        Form = Forms->CreateForm(2, "wake-up", true, 320, 200, 0);
        Form->Show();
        Forms->RunMessageLoopUntil([] { return false; }, 0.2);
    }
    cPinger Pinger;
    auto Sender = Pinger.Start(
        Count, [&](std::int64_t Sent) { Loop->Post([&Pinger, Sent] { Pinger.Received(Sent); }); });
    Loop->RunUntil([&] { return Pinger.Answered.load() == Count; }, std::chrono::seconds(600));
    Sender.join();
    Print(Name, Pinger.Micros);
}

void SdlWakeup(int Count, const char* Name) {
    const Uint32 Type = SDL_RegisterEvents(1);
    cPinger Pinger;
    auto Sender = Pinger.Start(Count, [&](std::int64_t Sent) {
        SDL_Event E{};
        E.type = Type;
        E.user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(Sent));
        SDL_PushEvent(&E);
    });
    while (Pinger.Answered.load() < Count) {
        SDL_Event E;
        if (SDL_WaitEventTimeout(&E, 1000) && E.type == Type)
            Pinger.Received(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(E.user.data1)));
    }
    Sender.join();
    Print(Name, Pinger.Micros);
}

} // namespace

int main(int argc, char** argv) {
    const int Count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    // SDL's driver wake-up needs a window to send itself an event through.
    SDL_Window* Window = SDL_CreateWindow("wake-up", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
    std::printf("video driver %s, %s\n", SDL_GetCurrentVideoDriver(), Window ? "one window" : "no window");
    KitLoop(Count, "kit loop: Post, eventfd + poll", false);
    KitLoop(Count, "kit loop with the backend and a kit window", true);
    SdlWakeup(Count, "SDL: SDL_PushEvent + SDL_WaitEventTimeout");
    if (Window) SDL_DestroyWindow(Window);
    SDL_Quit();
    return 0;
}
