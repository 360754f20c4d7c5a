#pragma once
// A stand-in for the kit's root and thread host, for tests of the viewer's classes that need lists,
// text and worker handles but no window: the workers record what they are asked and deliver only
// when a test says so.

#include "Kit.h"
#include "KitHandles.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class cFakeKeyedList : public cKeyedList {
public:
    explicit cFakeKeyedList(bool OneBased) : First(OneBased ? 1 : 0) {}
    std::string_view ClassName() const override { return "cFakeKeyedList"; }

    void Add(const Variant& Item, const Variant& Key, const Variant& Before, const Variant& After) override {
        if (!Key.IsEmpty() || !After.IsEmpty())
            throw std::invalid_argument("keys and After are not given here");
        if (Before.IsEmpty()) return Items.push_back(Item);
        const auto Index = Before.ToInt32() - First;
        if (Index < 0 || Index > Count()) throw std::out_of_range("bad position " + Before.ToText());
        Items.insert(Items.begin() + Index, Item);
    }
    Variant Item(std::int32_t Position) const override { return Items.at(Checked(Position)); }
    std::int32_t Count() const override { return static_cast<std::int32_t>(Items.size()); }
    void Remove(std::int32_t Position) override {
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(Checked(Position)));
    }

private:
    std::size_t Checked(std::int32_t Position) const {
        if (Position < First || Position >= First + Count())
            throw std::out_of_range("position " + std::to_string(Position) + " is outside the list");
        return static_cast<std::size_t>(Position - First);
    }
    std::int32_t First;
    std::vector<Variant> Items;
};

class cFakeTextBuilder : public cTextBuilder {
public:
    std::string_view ClassName() const override { return "cFakeTextBuilder"; }
    void Append(std::string_view Text) override { All += Text; }
    std::string ToString() const override { return All; }

private:
    std::string All;
};

// What one band request looked like when it was queued.
struct cFakeCall {
    std::string MethodName;
    std::vector<Variant> Values;
};

class cFakeWorkerHandle : public cWorkerHandle {
public:
    std::string_view ClassName() const override { return "cFakeWorkerHandle"; }

    Variant CallAsync(std::string_view MethodName, std::span<const Variant> Values) override {
        Calls.push_back({std::string(MethodName), {Values.begin(), Values.end()}});
        if (Log) Log->push_back("call " + std::to_string(Id));
        return {};
    }
    // As the kit's: no completion comes for any call made before.
    void CancelExecution() override {
        ++Cancels;
        Done = Calls.size();
        if (Log) Log->push_back("cancel " + std::to_string(Id));
    }
    void Shutdown(double TimeoutSeconds) override {
        ++Shutdowns;
        LastShutdownTimeout = TimeoutSeconds;
    }
    // Delivers a completion as the kit would on the user-interface thread.
    void Finish(const std::string& MethodName, const Variant& Result) {
        if (Events.MethodFinished) Events.MethodFinished(MethodName, Result, "", "", 0);
    }

    // Calls not yet finished nor cancelled.
    bool Pending() const { return Done < Calls.size(); }
    // The oldest pending call, now taken out of the queue.
    const cFakeCall& TakeNext() { return Calls.at(Done++); }

    std::vector<cFakeCall> Calls;
    std::size_t Done = 0;
    int Id = 0;
    std::shared_ptr<std::vector<std::string>> Log;
    int Cancels = 0;
    int Shutdowns = 0;
    double LastShutdownTimeout = 0;
};

class cFakeThreadHost : public cThreadHost {
public:
    std::string_view ClassName() const override { return "cFakeThreadHost"; }

    std::shared_ptr<cWorkerHandle> CreateWorker(std::string_view ThreadKey, std::string_view LibraryPath,
                                                std::string_view ClassName, std::int32_t Flags) override {
        if (FailAfter >= 0 && static_cast<int>(Workers.size()) >= FailAfter)
            throw std::runtime_error("cannot start worker " + std::string(ThreadKey));
        Keys.emplace_back(ThreadKey);
        Paths.emplace_back(LibraryPath);
        Classes.emplace_back(ClassName);
        FlagsSeen.push_back(Flags);
        if (GiveNoHandle) return nullptr;
        auto Worker = std::make_shared<cFakeWorkerHandle>();
        Worker->Id = static_cast<int>(Workers.size());
        Worker->Log = Log;
        Workers.push_back(Worker);
        return Worker;
    }

    // Every queued call and cancellation of every worker, in order.
    std::shared_ptr<std::vector<std::string>> Log = std::make_shared<std::vector<std::string>>();
    // Workers handed out, in order; the host keeps them so tests see them after their wrappers die.
    std::vector<std::shared_ptr<cFakeWorkerHandle>> Workers;
    std::vector<std::string> Keys, Paths, Classes;
    std::vector<std::int32_t> FlagsSeen;
    bool GiveNoHandle = false;
    // CreateWorker fails once this many workers exist; -1 never.
    int FailAfter = -1;
};

// A timer that ticks only when a test says so.
class cFakeTickTimer : public cTickTimer {
public:
    cFakeTickTimer(std::int32_t IntervalMs, bool Enabled, Variant Tag)
        : IntervalMs(IntervalMs), IsEnabled(Enabled), TimerTag(std::move(Tag)) {}
    std::string_view ClassName() const override { return "cFakeTickTimer"; }
    Variant Tag() const override { return TimerTag; }
    bool Enabled() const override { return IsEnabled; }
    void SetEnabled(bool Enabled) override { IsEnabled = Enabled; }
    void Tick() {
        if (IsEnabled && Events.Timer) Events.Timer();
    }

    std::int32_t IntervalMs;
    bool IsEnabled;
    Variant TimerTag;
};

class cFakeConstructor : public cConstructor {
public:
    std::string_view ClassName() const override { return "cFakeConstructor"; }
    std::shared_ptr<cThreadHost> ThreadHost() override { return Threads; }
    std::shared_ptr<cGraphics> Graphics() override { throw std::logic_error("the fake kit has no graphics"); }
    std::shared_ptr<cDisplayList> DisplayList() override {
        throw std::logic_error("the fake kit has no displays");
    }
    std::shared_ptr<cKeyedList> NewKeyedList(bool OneBased, std::int32_t, bool, const Variant&) override {
        ++ListsMade;
        return std::make_shared<cFakeKeyedList>(OneBased);
    }
    std::shared_ptr<cTickTimer> NewTimer(std::int32_t IntervalMs, bool Enabled, const Variant& Tag) override {
        auto Timer = std::make_shared<cFakeTickTimer>(IntervalMs, Enabled, Tag);
        Timers.push_back(Timer);
        return Timer;
    }
    std::shared_ptr<cTextBuilder> NewTextBuilder() override { return std::make_shared<cFakeTextBuilder>(); }
    void CopyMemory(void* Destination, const void* Source, std::size_t Count) override {
        std::memcpy(Destination, Source, Count);
    }
    std::int32_t CpuCoreCount() override { return Cores; }

    std::shared_ptr<cFakeThreadHost> Threads = std::make_shared<cFakeThreadHost>();
    // Every timer made, held weakly: a timer lives as long as its holder keeps it.
    std::vector<std::weak_ptr<cFakeTickTimer>> Timers;
    std::int32_t Cores = 4;
    int ListsMade = 0;
};

// Puts a fresh fake kit into the viewer's globals for one test and takes it out again.
class cFakeKitScope {
public:
    cFakeKitScope() : Root(std::make_shared<cFakeConstructor>()) {
        KitRoot = Root;
        KitThreads = Root->Threads;
        KitGraphics = nullptr;
    }
    ~cFakeKitScope() {
        KitRoot = nullptr;
        KitThreads = nullptr;
    }
    cFakeKitScope(const cFakeKitScope&) = delete;
    cFakeKitScope& operator=(const cFakeKitScope&) = delete;

    std::shared_ptr<cFakeConstructor> Root;
};
