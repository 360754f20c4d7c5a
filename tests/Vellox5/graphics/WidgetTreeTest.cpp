// The widget tree without any display: input routing, capture, enter/leave, clicks, bubbling,
// painting order, clipping and repaint marks.

#include "PixelProbe.h"
#include "cwProbe.h"
#include "widgets/cWidgetTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using PixelProbe::Hex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Calls a widget tree of 100 x 80 directly, with no window, and checks what its widgets are told
// and what it paints. Add creates probe widgets whose handlers write their events to Log; a test
// then feeds mouse calls to the tree and compares Log, often narrowed by Only, with the expected
// entries in order. Painting goes into a canvas whose pixels can be read back. Repaint marks are
// read from the tree itself, and the tests of them paint once first, to start without marks.
std::string Number(float V) {
    std::ostringstream Out;
    Out << V;
    return Out.str();
}

// A null core stands for no widget: the pointer comes from outside the widgets or goes there.
std::string KeyOf(const cWidgetCore* Core) {
    return Core == nullptr ? "none" : Core->Key();
}

class WidgetTree : public ::testing::Test {
protected:
    int RepaintCalls = 0;
    std::shared_ptr<cImageStore> Images = Vellox5::NewImageStore();
    std::shared_ptr<cWidgetTree> Tree = cWidgetTree::Create(Images, [this] { ++RepaintCalls; });
    std::vector<std::string> Log;

    void SetUp() override {
        Tree->Resize(100, 80);
        // The sink is the last stop of a bubbling event, after the root. Its entries start with
        // "window:" and give the number of values that arrived, which is 7 however few were
        // raised.
        Tree->SetBubblingSink([this](const std::shared_ptr<cDispatch>& Sender, const std::string& Name,
                                     std::span<const Variant> P) {
            Log.push_back("window:" + Name + " from " + SenderKey(Sender) + " with " +
                          std::to_string(P.size()));
        });
    }

    static std::string SenderKey(const std::shared_ptr<cDispatch>& Sender) {
        auto Widget = std::dynamic_pointer_cast<cWidget>(Sender);
        return Widget ? Widget->Widget()->Key() : "none";
    }

    // A probe under Key in Parent's list (the root's when null) whose events are logged as "Key:Event".
    std::shared_ptr<cwProbe> Add(const std::string& Key, double x, double y, double Width, double Height,
                                 const std::shared_ptr<cwProbe>& Parent = nullptr, bool Visible = true) {
        auto Probe = std::make_shared<cwProbe>();
        auto& E = Probe->W->Events;
        // Mouse returns a handler for one event name. It captures Key by value because it outlives
        // this call, and it does not capture Probe: a handler that held its own probe would keep
        // it alive, and the tests that watch probes expire would fail.
        auto Mouse = [this, Key](const char* Name) {
            return [this, Key, Name](std::int32_t Button, std::int32_t, float x, float y) {
                Log.push_back(Key + ":" + Name + "(" + std::to_string(Button) + "," + Number(x) + "," +
                              Number(y) + ")");
            };
        };
        Probe->Subscriptions.Add(E.MouseDown, Mouse("Down"));
        Probe->Subscriptions.Add(E.MouseMove, Mouse("Move"));
        Probe->Subscriptions.Add(E.MouseUp, Mouse("Up"));
        Probe->Subscriptions.Add(E.DblClick, [this, Key] { Log.push_back(Key + ":DblClick"); });
        Probe->Subscriptions.Add(E.MouseEnter, [this, Key](cWidgetCore* From) {
            Log.push_back(Key + ":Enter(" + KeyOf(From) + ")");
        });
        Probe->Subscriptions.Add(
            E.MouseLeave, [this, Key](cWidgetCore* To) { Log.push_back(Key + ":Leave(" + KeyOf(To) + ")"); });
        Probe->Subscriptions.Add(E.BubblingEvent,
                                 [this, Key](const std::shared_ptr<cDispatch>& Sender,
                                             const std::string& Name, std::span<const Variant> P) {
                                     Log.push_back(Key + ":" + Name + " from " + SenderKey(Sender) +
                                                   " with " + std::to_string(P.size()));
                                 });
        auto List = Parent ? Parent->Widgets() : Tree->RootWidget()->Widgets();
        List->Add(Probe, Key, x, y, Width, Height, Visible, 0);
        return Probe;
    }

    // Only the entries of Log that start with one of Prefixes, e.g. "A:" or "window:".
    std::vector<std::string> Only(std::initializer_list<std::string> Prefixes) const {
        // The order of Log is kept. An entry that starts with two of the prefixes would come
        // twice, so the prefixes given should exclude each other.
        std::vector<std::string> Kept;
        for (const auto& L : Log)
            for (const auto& P : Prefixes)
                if (L.rfind(P, 0) == 0) Kept.push_back(L);
        return Kept;
    }

    // Press and release at one point, which makes a click. Clicks is the count the press carries:
    // 2 marks the second press of a double click.
    void Click(float x, float y, std::int32_t Clicks = 1) {
        Tree->MouseDown(1, 0, x, y, Clicks);
        Tree->MouseUp(1, 0, x, y);
    }

    // Gives Probe a Paint handler that fills its rectangle with Colour: it draws something of its own.
    static void Draws(const std::shared_ptr<cwProbe>& Probe, std::int32_t Colour = 0x0000FF) {
        Probe->Subscriptions.Add(Probe->W->Events.Paint, [Colour](cDrawContext& CC, double, double, double dx,
                                                                  double dy, const Variant&) {
            // Colour has red in its low byte. Tests of marks use this handler because a refresh of
            // something that draws nothing of its own marks nothing.
            CC.SetSourceColor(Colour, 1.0f, 1.0);
            CC.Rectangle(0, 0, dx, dy, true);
            CC.Fill(false, nullptr);
        });
    }
};

// A starts at (10, 10), so positions are logged less 10 each way: (50, 50) becomes (40, 40) and
// (-30, 200) becomes (-40, 190). B lies under the pointer during the drag but is neither entered
// nor told of the move, and A's leave names no successor.
TEST_F(WidgetTree, PressedWidgetCapturesADragThatLeavesItAndTheWindow) {
    auto A = Add("A", 10, 10, 20, 20);
    auto B = Add("B", 40, 40, 20, 20);
    Tree->MouseMove(0, 15, 15);
    Tree->MouseDown(1, 0, 15, 15, 1);
    EXPECT_EQ(1, Tree->MouseButtonsHeld());
    Tree->MouseMove(0, 50, 50);   // over B
    Tree->MouseMove(0, -30, 200); // outside the window
    Tree->MouseUp(1, 0, -30, 200);
    EXPECT_EQ(0, Tree->MouseButtonsHeld());
    EXPECT_THAT(Log, ElementsAre("A:Enter(none)", "A:Move(0,5,5)", "A:Down(1,5,5)", "A:Leave(none)",
                                 "A:Move(1,40,40)", "A:Move(1,-40,190)", "A:Up(1,-40,190)"));
    // After the capture the pointer is over no widget of the window; a later move over B enters it.
    Log.clear();
    Tree->MouseMove(0, 50, 50);
    EXPECT_THAT(Log, ElementsAre("B:Enter(none)", "B:Move(0,10,10)"));
}

// MouseButtonsHeld is a mask, 1 for the first button and 2 for the second, hence 3. The second
// press and the first release at (60, 60) still go to A as (50, 50), because a button stays down.
// The click comes with the last release, which is over A at (16, 16).
TEST_F(WidgetTree, CaptureEndsOnlyWhenEveryButtonIsUp) {
    auto A = Add("A", 10, 10, 20, 20);
    Tree->MouseDown(1, 0, 15, 15, 1);
    Tree->MouseDown(2, 0, 60, 60, 1);
    EXPECT_EQ(3, Tree->MouseButtonsHeld());
    Tree->MouseUp(1, 0, 60, 60);
    Tree->MouseUp(2, 0, 16, 16);
    EXPECT_THAT(Only({"A:Down", "A:Up", "window:"}),
                ElementsAre("A:Down(1,5,5)", "A:Down(2,50,50)", "A:Up(1,50,50)", "A:Up(2,6,6)",
                            "window:W_Click from A with 7"));
}

// The event climbs from the parent of the raising widget, so Leaf's own BubblingEvent is not
// raised. Two values go in and seven come out: the first two are as given and the other five are
// empty. Eight values are refused.
TEST_F(WidgetTree, BubblingReachesAncestorsNearestFirstThenTheWindow) {
    auto Outer = Add("Outer", 0, 0, 90, 70);
    auto Inner = Add("Inner", 5, 5, 50, 50, Outer);
    auto Leaf = Add("Leaf", 5, 5, 20, 20, Inner);
    std::vector<Variant> Seen;
    const auto RootBubbling = Tree->RootWidget()->Events.BubblingEvent.Subscribe(
        [&](const std::shared_ptr<cDispatch>&, const std::string& Name, std::span<const Variant> P) {
            Log.push_back("root:" + Name);
            Seen.assign(P.begin(), P.end());
        });
    const std::vector<Variant> Values{Variant(std::int32_t(1)), Variant("x")};
    Leaf->W->RaiseBubblingEvent(Leaf, "Ping", Values);
    EXPECT_THAT(Log, ElementsAre("Inner:Ping from Leaf with 7", "Outer:Ping from Leaf with 7", "root:Ping",
                                 "window:Ping from Leaf with 7"));
    ASSERT_EQ(7u, Seen.size());
    EXPECT_EQ(Variant(std::int32_t(1)), Seen[0]);
    EXPECT_EQ(Variant("x"), Seen[1]);
    for (std::size_t I = 2; I < 7; ++I)
        EXPECT_TRUE(Seen[I].IsEmpty()) << "P" << I + 1;
    EXPECT_THROW(Leaf->W->RaiseBubblingEvent(Leaf, "Ping", std::vector<Variant>(8)), std::invalid_argument);
}

// (10, 10) lies in Undo, which covers 6 to 30 by 8 to 32. The sender must be the probe itself, not
// its core, so that a handler can compare it with the widgets it knows.
TEST_F(WidgetTree, ClickBubblesWClickWithTheProgramWidgetAsSender) {
    auto View = Add("View", 0, 0, 100, 80);
    auto Button = Add("Undo", 6, 8, 24, 24, View);
    std::shared_ptr<cDispatch> Sender;
    View->Subscriptions.Add(View->W->Events.BubblingEvent,
                            [&](const std::shared_ptr<cDispatch>& S, const std::string&,
                                std::span<const Variant>) { Sender = S; });
    Click(10, 10);
    EXPECT_EQ(std::static_pointer_cast<cDispatch>(Button), Sender);
    EXPECT_THAT(Only({"window:"}), ElementsAre("window:W_Click from Undo with 7"));
}

// One press at (10, 10) and one release at ReleaseX in the same row, with Clicked telling whether
// W_Click must reach the window.
struct cClickCase {
    const char* Name;
    bool Enabled;
    float ReleaseX; // the press is at 10
    bool Clicked;
};

class WidgetTreeClick : public WidgetTree, public ::testing::WithParamInterface<cClickCase> {};

// Redo covers 5 to 25 both ways, so a release at 12 is on it and one at 60 is off it, over View.
// The press is delivered as (5, 5) in each case; disabling the widget stops the click, not the
// press.
TEST_P(WidgetTreeClick, OnlyAPressAndReleaseOnAnEnabledWidgetClicks) {
    const cClickCase& C = GetParam();
    auto View = Add("View", 0, 0, 100, 80);
    auto Button = Add("Redo", 5, 5, 20, 20, View);
    Button->W->SetEnabled(C.Enabled);
    Tree->MouseDown(1, 0, 10, 10, 1);
    Tree->MouseUp(1, 0, C.ReleaseX, 10);
    // A disabled widget is still hit: the view under it gets neither the press nor a click.
    EXPECT_THAT(Only({"View:Down"}), ElementsAre());
    EXPECT_THAT(Only({"Redo:Down"}), ElementsAre("Redo:Down(1,5,5)"));
    EXPECT_EQ(C.Clicked ? 1u : 0u, Only({"window:W_Click"}).size()) << C.Name;
}

INSTANTIATE_TEST_SUITE_P(Clicks, WidgetTreeClick,
                         ::testing::Values(cClickCase{"enabled", true, 12, true},
                                           cClickCase{"disabled", false, 12, false},
                                           cClickCase{"released elsewhere", true, 60, false}));

// In window terms P covers (10, 10) to (70, 50), C (20, 20) to (30, 30) and O (75, 10) to (85,
// 20). A change of the hovered widget raises the leave first, naming the new widget, then the
// enter, naming the old one. Going onto a child counts as leaving the parent, so P loses MouseOver
// although the pointer is still within it.
TEST_F(WidgetTree, EnterAndLeaveFollowThePointerAndMouseOverTheHoveredWidgetOnly) {
    auto Parent = Add("P", 10, 10, 60, 40);
    auto Child = Add("C", 10, 10, 10, 10, Parent);
    auto Other = Add("O", 75, 10, 10, 10);
    Tree->MouseMove(0, 12, 12);
    EXPECT_TRUE(Parent->W->MouseOver());
    Tree->MouseMove(0, 25, 25); // onto the child, inside the parent
    EXPECT_FALSE(Parent->W->MouseOver());
    EXPECT_TRUE(Child->W->MouseOver());
    Tree->MouseMove(0, 80, 15);
    EXPECT_TRUE(Other->W->MouseOver());
    EXPECT_FALSE(Child->W->MouseOver());
    Tree->MouseLeftWindow();
    EXPECT_FALSE(Other->W->MouseOver());
    EXPECT_THAT(Only({"P:Enter", "P:Leave", "C:Enter", "C:Leave", "O:Enter", "O:Leave"}),
                ElementsAre("P:Enter(none)", "P:Leave(C)", "C:Enter(P)", "C:Leave(O)", "O:Enter(C)",
                            "O:Leave(none)"));
}

// The press enters A though no move came before it. While the button is down, A's MouseOver
// follows the pointer on and off A, and B stays untouched at (45, 15). The release ends the
// capture and B is entered at once, without a further move; its enter names none because A was
// left earlier.
TEST_F(WidgetTree, DuringACaptureOnlyThePressedWidgetIsHovered) {
    auto A = Add("A", 10, 10, 20, 20);
    auto B = Add("B", 40, 10, 20, 20);
    Tree->MouseDown(1, 0, 15, 15, 1);
    EXPECT_TRUE(A->W->MouseOver());
    Tree->MouseMove(0, 45, 15);
    EXPECT_FALSE(A->W->MouseOver());
    EXPECT_FALSE(B->W->MouseOver());
    Tree->MouseMove(0, 16, 16);
    EXPECT_TRUE(A->W->MouseOver());
    Tree->MouseMove(0, 45, 15);
    Tree->MouseUp(1, 0, 45, 15);
    EXPECT_TRUE(B->W->MouseOver());
    EXPECT_THAT(
        Only({"A:Enter", "A:Leave", "B:Enter", "B:Leave"}),
        ElementsAre("A:Enter(none)", "A:Leave(none)", "A:Enter(none)", "A:Leave(none)", "B:Enter(none)"));
}

TEST_F(WidgetTree, HiddenWidgetsAreNeitherHitNorPaintedNorAreTheirChildren) {
    auto Under = Add("Under", 0, 0, 50, 50);
    auto Hidden = Add("Hidden", 10, 10, 30, 30, nullptr, false);
    auto Inside = Add("Inside", 0, 0, 30, 30, Hidden);
    for (auto* P : {&Under, &Hidden, &Inside}) {
        auto Key = (*P)->W->Key();
        (*P)->Subscriptions.Add((*P)->W->Events.Paint,
                                [this, Key](cDrawContext&, double, double, double, double, const Variant&) {
                                    Log.push_back(Key + ":Paint");
                                });
    }
    // Hidden and Inside both cover (20, 20) and were added after Under, so with them visible the
    // press would not reach Under.
    Click(20, 20);
    EXPECT_THAT(Only({"Under:Down", "Hidden:", "Inside:", "window:"}),
                ElementsAre("Under:Down(1,20,20)", "window:W_Click from Under with 7"));
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_THAT(Only({"Under:Paint", "Hidden:Paint", "Inside:Paint"}), ElementsAre("Under:Paint"));
    Hidden->W->SetVisible(true);
    Log.clear();
    Tree->Paint(Canvas.Cr);
    // Siblings paint in the order they were added, and a child right after its parent.
    EXPECT_THAT(Log, ElementsAre("Under:Paint", "Hidden:Paint", "Inside:Paint"));
}

TEST_F(WidgetTree, AWidgetThatTakesNoInputIsPassedOverButStillPainted) {
    auto Under = Add("Under", 0, 0, 50, 50);
    auto Over = Add("Over", 10, 10, 30, 30);
    // Unlike SetEnabled(false), which leaves a widget hit but without clicks, this lets the
    // pointer through to Under.
    Over->W->SetTakesInput(false);
    Over->Subscriptions.Add(Over->W->Events.Paint, [this](cDrawContext&, double, double, double, double,
                                                          const Variant&) { Log.push_back("Over:Paint"); });
    Click(20, 20);
    EXPECT_THAT(Only({"Under:Down", "Over:", "window:"}),
                ElementsAre("Under:Down(1,20,20)", "window:W_Click from Under with 7"));
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_THAT(Only({"Over:Paint"}), ElementsAre("Over:Paint"));
}

TEST_F(WidgetTree, AddedToHierarchyComesWithTheKeyBeforeTheFirstPaint) {
    auto Probe = std::make_shared<cwProbe>();
    // The handler takes Probe by reference; a copy of the pointer would make the probe own itself
    // through its subscription. It reads the key and the place, which shows that both are set
    // before the event is raised.
    Probe->Subscriptions.Add(Probe->W->Events.AddedToHierarchy, [&] {
        Log.push_back("Added as " + Probe->W->Key() + " at " + Number(Probe->W->Left()));
    });
    Probe->Subscriptions.Add(Probe->W->Events.Paint, [&](cDrawContext&, double, double, double, double,
                                                         const Variant&) { Log.push_back("Paint"); });
    EXPECT_EQ(Probe, Tree->RootWidget()->Widgets()->Add(Probe, "Undo", 6, 8, 24, 24, true, 0));
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_THAT(Log, ElementsAre("Added as Undo at 6", "Paint"));
    EXPECT_EQ(Tree, std::dynamic_pointer_cast<cWidgetTree>(Probe->W->Root()));
}

// The tree takes the click count from its caller: a press with 2 raises MouseDown as usual and
// then DblClick. Disabled B gets both presses but no DblClick.
TEST_F(WidgetTree, SecondPressOfADoubleClickRaisesDblClickOnEnabledWidgets) {
    auto A = Add("A", 10, 10, 20, 20);
    auto B = Add("B", 40, 10, 20, 20);
    B->W->SetEnabled(false);
    Click(15, 15, 1);
    Click(15, 15, 2);
    Click(45, 15, 1);
    Click(45, 15, 2);
    EXPECT_THAT(
        Only({"A:Down", "A:DblClick", "B:Down", "B:DblClick"}),
        ElementsAre("A:Down(1,5,5)", "A:Down(1,5,5)", "A:DblClick", "B:Down(1,5,5)", "B:Down(1,5,5)"));
}

// The throwing handler comes on top of the logging ones from Add. The failure must not reach the
// caller of MouseDown: it is written to stderr with the event, the widget's key and the message,
// and the release and the click still follow.
TEST_F(WidgetTree, AFailingHandlerIsReportedOnceAndDeliveryGoesOn) {
    auto View = Add("View", 0, 0, 100, 80);
    auto Button = Add("Undo", 5, 5, 20, 20, View);
    Button->Subscriptions.Add(Button->W->Events.MouseDown, [](std::int32_t, std::int32_t, float, float) {
        throw std::runtime_error("the press went wrong");
    });
    ::testing::internal::CaptureStderr();
    Click(10, 10);
    const std::string Errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(Errors, HasSubstr("MouseDown"));
    EXPECT_THAT(Errors, HasSubstr("Undo"));
    EXPECT_THAT(Errors, HasSubstr("the press went wrong"));
    // The first and the last place where the message is found are the same, so it was written
    // once.
    EXPECT_EQ(Errors.find("the press went wrong"), Errors.rfind("the press went wrong")) << Errors;
    EXPECT_THAT(
        Only({"Undo:Up", "View:", "window:"}),
        ElementsAre("Undo:Up(1,5,5)", "View:W_Click from Undo with 7", "window:W_Click from Undo with 7"));
}

TEST_F(WidgetTree, HandlersThatRemoveOrDropWidgetsLeaveNoDanglingTargets) {
    auto View = Add("View", 0, 0, 100, 80);
    auto Button = Add("Undo", 5, 5, 20, 20, View);
    std::weak_ptr<cwProbe> Watch = Button;
    // The press removes the pressed widget itself and the test lets go of it too.
    Button->Subscriptions.Add(Button->W->Events.MouseDown, [&](std::int32_t, std::int32_t, float, float) {
        // Remove drops the list's hold and the reset drops the test's, so the delivery has to keep
        // the widget alive while this handler runs; once MouseDown returns, nothing may hold it.
        View->Widgets()->Remove("Undo");
        Button.reset();
        Log.push_back("removed");
    });
    Tree->MouseMove(0, 10, 10);
    Tree->MouseDown(1, 0, 10, 10, 1);
    EXPECT_TRUE(Watch.expired());
    // The button is still down but the captured widget is gone. The move and the release go to no
    // one, not even to View beneath, and no click is raised.
    Tree->MouseMove(0, 12, 12);
    Tree->MouseUp(1, 0, 12, 12);
    EXPECT_EQ(0, View->Widgets()->Count());
    EXPECT_THAT(Only({"removed", "window:", "View:Down", "View:Move", "View:Up"}), ElementsAre("removed"));
    // With the capture gone the view under the pointer gets input again.
    Tree->MouseMove(0, 11, 11);
    EXPECT_TRUE(View->W->MouseOver());

    // A click handler high up drops the whole window while it is delivering.
    auto Second = Add("Redo", 30, 5, 20, 20, View);
    // Replaces the sink of the fixture, so a click from here on is logged as "window dropped". It
    // lets go of the test's pointers to the tree and its widgets while the tree's MouseUp is still
    // running.
    Tree->SetBubblingSink(
        [&](const std::shared_ptr<cDispatch>&, const std::string&, std::span<const Variant>) {
            Log.push_back("window dropped");
            Tree.reset();
            View.reset();
            Second.reset();
        });
    std::weak_ptr<cwProbe> WatchSecond = Second;
    // This copy takes the place of a window's hold on the tree: it keeps the tree, and through it
    // View and Redo, alive after the sink has reset Tree.
    auto Window = Tree;
    Tree->MouseDown(1, 0, 35, 10, 1);
    Tree->MouseUp(1, 0, 35, 10);
    EXPECT_FALSE(WatchSecond.expired()) << "the window still holds it";
    Window.reset();
    EXPECT_TRUE(WatchSecond.expired());
    EXPECT_THAT(Only({"window dropped"}), ElementsAre("window dropped"));
}

// First removes Second while the tree is walking the children. The walk must neither paint the
// removed widget nor skip Third, which moves up a place. The mark that the removal makes during
// the paint has to outlast it, so NeedsPaint is true afterwards.
TEST_F(WidgetTree, APaintHandlerThatRemovesALaterSiblingKeepsItFromBeingPainted) {
    auto First = Add("First", 0, 0, 10, 10);
    auto Second = Add("Second", 20, 0, 10, 10);
    auto Third = Add("Third", 40, 0, 10, 10);
    std::weak_ptr<cwProbe> WatchSecond = Second;
    First->Subscriptions.Add(First->W->Events.Paint,
                             [&](cDrawContext&, double, double, double, double, const Variant&) {
                                 Log.push_back("First:Paint");
                                 Tree->RootWidget()->Widgets()->Remove("Second");
                                 Second.reset();
                             });
    Second->Subscriptions.Add(Second->W->Events.Paint,
                              [&](cDrawContext&, double, double, double, double, const Variant&) {
                                  Log.push_back("Second:Paint");
                              });
    Third->Subscriptions.Add(Third->W->Events.Paint, [&](cDrawContext&, double, double, double, double,
                                                         const Variant&) { Log.push_back("Third:Paint"); });
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_THAT(Log, ElementsAre("First:Paint", "Third:Paint"));
    EXPECT_TRUE(WatchSecond.expired());
    EXPECT_TRUE(Tree->NeedsPaint()) << "the removal asks for another paint";
}

// Root gives null once the widget is out of the list, and removing the key again throws. After
// joining anew it has a window again, until the tree goes: View still holds Button then, but
// neither keeps the tree alive.
TEST_F(WidgetTree, AWidgetLeavingTheTreeForgetsItsWindow) {
    auto View = Add("View", 0, 0, 100, 80);
    auto Button = Add("Undo", 5, 5, 20, 20, View);
    View->Widgets()->Remove("Undo");
    EXPECT_EQ(nullptr, Button->W->Root());
    EXPECT_THROW(View->Widgets()->Remove("Undo"), std::out_of_range);
    // It can join a list again.
    View->Widgets()->Add(Button, "Undo", 5, 5, 20, 20, true, 0);
    EXPECT_EQ(Tree, std::dynamic_pointer_cast<cWidgetTree>(Button->W->Root()));
    Tree.reset();
    EXPECT_EQ(nullptr, Button->W->Root());
}

// A refused Add must leave the lists as they were: the sum of 2 is A under the root and B under A.
TEST_F(WidgetTree, ChildListRefusesBadAdditions) {
    auto A = Add("A", 0, 0, 10, 10);
    auto B = Add("B", 0, 0, 10, 10, A);
    auto List = Tree->RootWidget()->Widgets();
    auto Fresh = std::make_shared<cwProbe>();
    EXPECT_THROW(List->Add(Fresh, "A", 0, 0, 1, 1, true, 0), std::invalid_argument);      // duplicate key
    EXPECT_THROW(List->Add(Fresh, "", 0, 0, 1, 1, true, 0), std::invalid_argument);       // no key
    EXPECT_THROW(List->Add(B, "B2", 0, 0, 1, 1, true, 0), std::invalid_argument);         // in a list
    EXPECT_THROW(B->Widgets()->Add(A, "A2", 0, 0, 1, 1, true, 0), std::invalid_argument); // a cycle
    EXPECT_THROW(List->Add(nullptr, "N", 0, 0, 1, 1, true, 0), std::invalid_argument);
    EXPECT_EQ(2, List->Count() + A->Widgets()->Count());
    try {
        List->Item("Nope");
        ADD_FAILURE() << "no failure for an unknown key";
    } catch (const std::out_of_range& Failure) {
        EXPECT_THAT(Failure.what(), HasSubstr("'Nope'"));
    }
    EXPECT_EQ(B, std::dynamic_pointer_cast<cwProbe>(A->Widgets()->Item("B")));
}

// The first move changes the place alone and raises nothing. The second changes the width from 10
// to 11 and the third the height from 10 to -3, which makes two.
TEST_F(WidgetTree, MoveRaisesResizeOnlyWhenTheSizeChanges) {
    auto A = Add("A", 0, 0, 10, 10);
    int Resizes = 0;
    A->Subscriptions.Add(A->W->Events.Resize, [&] { ++Resizes; });
    A->W->Move(5, 5, 10, 10);
    EXPECT_EQ(0, Resizes);
    A->W->Move(5, 5, 11, 10);
    A->W->Move(5, 5, 11, -3);
    EXPECT_EQ(2, Resizes);
    EXPECT_EQ(-3.0f, A->W->UnitHeight()); // kept as given
}

TEST_F(WidgetTree, RefreshMarksOnceUntilPainted) {
    auto A = Add("A", 0, 0, 10, 10);
    Draws(A);
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_FALSE(Tree->NeedsPaint());
    // The setup may have asked for paints already, so the count starts here. Two refreshes ask
    // once, because the tree is marked already at the second; the paint clears the mark, so the
    // hiding asks again.
    const int Before = RepaintCalls;
    A->W->Refresh();
    A->W->Refresh();
    EXPECT_TRUE(Tree->NeedsPaint());
    EXPECT_EQ(Before + 1, RepaintCalls);
    Tree->Paint(Canvas.Cr);
    EXPECT_FALSE(Tree->NeedsPaint());
    A->W->SetVisible(false); // showing and hiding repaints without an explicit Refresh
    EXPECT_EQ(Before + 2, RepaintCalls);
}

// A widget marks what it paints, in whole window pixels: a move marks where it was and where it
// goes, a child is marked at its place in the window; the marks add up to the area holding them all.
TEST_F(WidgetTree, WidgetsMarkTheirOwnRectanglesAndTheMarksAddUp) {
    auto Parent = Add("P", 10, 20, 30, 40);
    auto Child = Add("C", 5.5f, 6.25f, 4.4f, 3.6f, Parent);
    Draws(Child);
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_TRUE(Tree->DirtyArea().Empty());
    Child->W->Refresh();
    // Origin (15.5, 26.25), painted as 4 x 4 whole pixels: columns 15 to 19, rows 26 to 30.
    EXPECT_EQ(Tree->DirtyArea(), (cPaintArea{15, 26, 5, 5}));
    Tree->Paint(Canvas.Cr);
    // A part of it, as far as it lies within it.
    Child->W->RefreshArea(1, 1, 100, 1);
    EXPECT_EQ(Tree->DirtyArea(), (cPaintArea{16, 27, 4, 2}));
    Tree->Paint(Canvas.Cr);
    Parent->W->Move(50, 30, 10, 10);
    EXPECT_EQ(Tree->DirtyArea(), (cPaintArea{10, 20, 50, 40})) << "from (10, 20) to (60, 60)";
    Tree->Paint(Canvas.Cr);
    Parent->W->Move(200, 30, 10, 10);
    EXPECT_EQ(Tree->DirtyArea(), (cPaintArea{50, 30, 10, 10})) << "only what lies in the window";
    Tree->Paint(Canvas.Cr);
    // A new scale can move everything on the screen, so the whole window is marked. WholeWindow is
    // in pixels and stays 100 x 80.
    Tree->SetScale(2);
    EXPECT_EQ(Tree->DirtyArea(), Tree->WholeWindow());
    EXPECT_EQ(Tree->WholeWindow(), (cPaintArea{0, 0, 100, 80}));
}

// Only what can change a pixel on the screen is marked: each case starts from a painted tree with a
// shown widget "A" (drawing, at (10, 10) of 20 x 20), a hidden one "H" (drawing, at (50, 10)) with a
// child "HC", and the background "Picture", and makes one change.
struct cMarkCase {
    // Becomes part of the test's name, so it must be unique and consist of letters, digits and
    // underscores, as GoogleTest asks.
    const char* Name;
    // Runs on the painted tree, and the marks are compared right after it. A change that paints in
    // between is judged by the marks made since its last paint.
    std::function<void(cWidgetTree&, cwProbe& A, cwProbe& H, cwProbe& HC, cImageStore&)> Change;
    // The marks in window pixels, in the order the tree lists them; with none, NeedsPaint must be
    // false too.
    std::vector<cPaintArea> Marked;
};

class WidgetTreeMarks : public WidgetTree, public ::testing::WithParamInterface<cMarkCase> {};

TEST_P(WidgetTreeMarks, MarkWhatTheScreenWouldShowChanged) {
    auto Picture = Vellox5::NewPixelSurface(100, 80);
    Images->AddSurface("Picture", Picture);
    Tree->SetImageKey("Picture");
    auto A = Add("A", 10, 10, 20, 20);
    Draws(A);
    auto H = Add("H", 50, 10, 20, 20, nullptr, false);
    Draws(H);
    auto HC = Add("HC", 2, 2, 5, 5, H);
    Draws(HC);
    PixelProbe::cCanvas Canvas(100, 80);
    // Clears the marks of the setup. H and HC are hidden, so their handlers have not run yet when
    // the change comes.
    Tree->Paint(Canvas.Cr);
    GetParam().Change(*Tree, *A, *H, *HC, *Images);
    EXPECT_EQ(Tree->DirtyAreas(), GetParam().Marked);
    EXPECT_EQ(Tree->NeedsPaint(), !GetParam().Marked.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WidgetTreeMarks,
    ::testing::Values(cMarkCase{"RefreshOfTheRootWhichDrawsNothingOfItsOwn",
                                [](cWidgetTree& T, cwProbe&, cwProbe&, cwProbe&, cImageStore&) {
                                    T.RootWidget()->Refresh();
                                },
                                {}},
                      cMarkCase{
                          "RefreshOfADrawingWidget",
                          [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) { A.W->Refresh(); },
                          {{10, 10, 20, 20}}},
                      cMarkCase{"MoveOfAHiddenWidget",
                                [](cWidgetTree&, cwProbe&, cwProbe& H, cwProbe&, cImageStore&) {
                                    H.W->Move(0, 0, 90, 70);
                                },
                                {}},
                      cMarkCase{"RefreshOfAChildOfAHiddenWidget",
                                [](cWidgetTree&, cwProbe&, cwProbe&, cwProbe& HC, cImageStore&) {
                                    HC.W->Refresh();
                                    HC.W->Move(1, 1, 9, 9);
                                },
                                {}},
                      cMarkCase{"ShowingAndHiding",
                                [](cWidgetTree& T, cwProbe& A, cwProbe& H, cwProbe&, cImageStore&) {
                                    // H has painted once, so the kit knows it stretches no surface.
                                    H.W->SetVisible(true);
                                    PixelProbe::cCanvas Canvas(100, 80);
                                    T.Paint(Canvas.Cr);
                                    H.W->SetVisible(false);
                                    T.Paint(Canvas.Cr);
                                    H.W->SetVisible(true);
                                    A.W->SetVisible(false);
                                },
                                {{50, 10, 20, 20}, {10, 10, 20, 20}}},
                      // Only a paint tells whether a widget stretches a surface, which comes out
                      // alike only in whole rows: its first paint is of whole rows, which hold A's.
                      cMarkCase{"ShowingAWidgetThatHasNeverPainted",
                                [](cWidgetTree&, cwProbe& A, cwProbe& H, cwProbe&, cImageStore&) {
                                    H.W->SetVisible(true);
                                    A.W->SetVisible(false);
                                },
                                {{0, 10, 100, 20}}},
                      // The selection's case: two rectangles that share a corner stay two.
                      cMarkCase{"AMoveThatShrinksOneWayAndGrowsTheOther",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    // The old 20 x 20 and the new 60 x 5 cover 400 and 300 pixels;
                                    // one box around both would be 60 x 20, or 1200.
                                    A.W->Move(10, 10, 60, 5);
                                },
                                {{10, 10, 20, 20}, {10, 10, 60, 5}}},
                      cMarkCase{"AMarkInsideAnotherIsHeldByIt",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    A.W->RefreshArea(1, 1, 2, 2);
                                    A.W->Refresh();
                                    A.W->RefreshArea(3, 3, 2, 2);
                                },
                                {{10, 10, 20, 20}}},
                      // The view's rows of refreshes that overlap or meet, as bands that come out of
                      // turn give them: one area, so that no row is painted and sent twice.
                      cMarkCase{"RowsThatOverlapOrMeetAreOneArea",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    A.W->RefreshArea(0, 0, 20, 8);
                                    A.W->RefreshArea(0, 15, 20, 3);
                                    // This closes the gap: window rows 15 to 24 overlap the first
                                    // mark, 10 to 17, and meet the second, 25 to 27. Together they
                                    // make rows 10 to 27, 18 of them.
                                    A.W->RefreshArea(0, 5, 20, 10);
                                },
                                {{10, 10, 20, 18}}},
                      // Eight points on a diagonal and one beside the fourth: those two become one.
                      cMarkCase{"MoreRectanglesThanAreKeptUniteTheTwoWhoseBoxAddsTheLeast",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    for (int I = 0; I < 8; ++I)
                                        A.W->RefreshArea(static_cast<float>(2 * I), static_cast<float>(2 * I),
                                                         1, 1);
                                    // The ninth mark, at (17, 16), touches the fourth at (16, 16).
                                    // Their box of 2 x 1 covers no pixel beyond the two, while a
                                    // box around another pair would, and the united area goes to
                                    // the end of the list.
                                    A.W->RefreshArea(7, 6, 1, 1);
                                },
                                {{10, 10, 1, 1},
                                 {12, 12, 1, 1},
                                 {14, 14, 1, 1},
                                 {18, 18, 1, 1},
                                 {20, 20, 1, 1},
                                 {22, 22, 1, 1},
                                 {24, 24, 1, 1},
                                 {16, 16, 2, 1}}},
                      // A flat widget (a fill within a frame of 1) marks only the edges of where it
                      // was and where it goes, outside the inside both share, (11, 11) to (29, 29).
                      cMarkCase{"AFlatWidgetsMoveMarksOnlyItsEdges",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    A.W->SetFlatBorder(1);
                                    // The box around both places is 30 x 25 from (10, 10). Less
                                    // the shared inside of 18 x 18 it leaves four strips that do
                                    // not overlap: left, top, bottom and right, 18 + 30 + 180 +
                                    // 198 = 426 pixels, which is 750 - 324.
                                    A.W->Move(10, 10, 30, 25);
                                },
                                {{10, 11, 1, 18}, {10, 10, 30, 1}, {10, 29, 30, 6}, {29, 11, 11, 18}}},
                      cMarkCase{"AFlatWidgetAtFractionalPlacesKeepsOnlyWholeUnitsInside",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    A.W->SetFlatBorder(1);
                                    // Column 11 is inside the frame for half its width, so it is
                                    // marked with column 10. The new right edge at 30.5 reaches
                                    // into column 30, which makes the box 21 wide.
                                    A.W->Move(10.5f, 10, 20, 20);
                                },
                                // Inside both from 11.5 to 29: units 12 to 28.
                                {{10, 11, 2, 18}, {10, 10, 21, 1}, {10, 29, 21, 1}, {29, 11, 2, 18}}},
                      cMarkCase{"AFlatWidgetMovedAwayFromWhereItWasMarksBothWhole",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    A.W->SetFlatBorder(1);
                                    A.W->Move(60, 40, 20, 20);
                                },
                                {{10, 10, 20, 20}, {60, 40, 20, 20}}},
                      cMarkCase{"AFlatWidgetWithAChildMarksBothWhole",
                                [](cWidgetTree&, cwProbe& A, cwProbe&, cwProbe&, cImageStore&) {
                                    A.W->SetFlatBorder(1);
                                    A.W->Widgets()->Add(std::make_shared<cwProbe>(), "AC", 2, 2, 5, 5, true,
                                                        0);
                                    // With a child in it the inside can no longer be taken for one
                                    // flat fill, so the old and the new place are marked whole;
                                    // the new one holds the old, and one area remains.
                                    A.W->Move(10, 10, 30, 25);
                                },
                                {{10, 10, 30, 25}}},
                      cMarkCase{"TheSameSurfaceUnderAnotherKey",
                                [](cWidgetTree& T, cwProbe&, cwProbe&, cwProbe&, cImageStore& Store) {
                                    Store.AddSurface("Again", Store.Item("Picture"));
                                    // The key changes but the surface stored under it is the one
                                    // in use, so no pixel can change: the surface counts, not the
                                    // key.
                                    T.SetImageKey("Again");
                                },
                                {}},
                      cMarkCase{"AnotherSurface",
                                [](cWidgetTree& T, cwProbe&, cwProbe&, cwProbe&, cImageStore& Store) {
                                    Store.AddSurface("Other", Vellox5::NewPixelSurface(100, 80));
                                    T.SetImageKey("Other");
                                },
                                {{0, 0, 100, 80}}},
                      cMarkCase{"NoBackground",
                                [](cWidgetTree& T, cwProbe&, cwProbe&, cwProbe&, cImageStore&) {
                                    T.SetImageKey("");
                                },
                                {{0, 0, 100, 80}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Painting a part of the window paints nothing outside it, and no widget that lies outside it.
TEST_F(WidgetTree, APaintOfAnAreaTouchesOnlyThatArea) {
    auto Left = Add("L", 0, 0, 40, 80);
    auto Right = Add("R", 60, 0, 40, 80);
    int RightPaints = 0;
    Left->Subscriptions.Add(Left->W->Events.Paint,
                            [](cDrawContext& CC, double, double, double, double, const Variant&) {
                                CC.SetSourceColor(0x0000FF, 1.0, 1.0);
                                // Paint fills without bounds of its own, so what stops the red at
                                // the edges of the area is the tree's clip.
                                CC.Paint(1.0, nullptr);
                            });
    Right->Subscriptions.Add(Right->W->Events.Paint, [&](cDrawContext&, double, double, double, double,
                                                         const Variant&) { ++RightPaints; });
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->PaintArea(Canvas.Cr, cPaintArea{10, 10, 20, 20});
    EXPECT_EQ(0, RightPaints);
    EXPECT_FALSE(Tree->NeedsPaint());
    // The pixels checked are the first and last inside the area, (10, 10) and (29, 29), and a
    // neighbour of each outside, where the canvas must still be clear.
    EXPECT_EQ(Hex(0xFFFF0000), Hex(Canvas.At(10, 10)));
    EXPECT_EQ(Hex(0xFFFF0000), Hex(Canvas.At(29, 29)));
    EXPECT_EQ(Hex(0x00000000), Hex(Canvas.At(9, 10))) << "left as it was";
    EXPECT_EQ(Hex(0x00000000), Hex(Canvas.At(30, 29)));
}

TEST_F(WidgetTree, PaintsParentsFirstEachClippedToItsRectangleOverABlackWindow) {
    auto Parent = Add("P", 10, 10, 20, 20);
    auto Child = Add("C", 15.4f, 15, 10.6f, 4.4f, Parent); // reaches past the parent's right edge
    std::vector<std::string> Areas;
    auto PaintWith = [&](std::int32_t Colour) {
        // The handler gets the place in the window and the size in whole units: the child is at 10
        // + 15.4 = 25.4 across, its width of 10.6 becomes 11 and its height of 4.4 becomes 4.
        return [&, Colour](cDrawContext& CC, double xAbs, double yAbs, double dx, double dy, const Variant&) {
            Areas.push_back(Number(float(xAbs)) + "," + Number(float(yAbs)) + " " + Number(float(dx)) + "x" +
                            Number(float(dy)));
            CC.SetSourceColor(Colour, 1.0, 1.0);
            CC.Paint(1.0, nullptr);
        };
    };
    Parent->Subscriptions.Add(Parent->W->Events.Paint, PaintWith(0x0000FF));
    Child->Subscriptions.Add(Child->W->Events.Paint, PaintWith(0xFF0000));
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_THAT(Areas, ElementsAre("10,10 20x20", "25.4,25 11x4"));
    const std::uint32_t Black = 0xFF000000, Red = 0xFFFF0000, Blue = 0xFF0000FF;
    // The child would reach to 36.4 but ends with its parent at 30, so (29, 28) is blue and (31,
    // 26) black. It covers rows 25 to 28, so row 29 is the parent's red again; outside the parent
    // the window is black.
    const std::vector<std::pair<std::pair<int, int>, std::uint32_t>> Cases{
        {{5, 5}, Black},  {{12, 12}, Red},   {{29, 29}, Red}, {{27, 26}, Blue},
        {{29, 28}, Blue}, {{31, 26}, Black}, {{27, 29}, Red}, {{30, 10}, Black}};
    for (const auto& [At, Expected] : Cases)
        EXPECT_EQ(Hex(Expected), Hex(Canvas.At(At.first, At.second)))
            << "at (" << At.first << ", " << At.second << ")";
}

// Each of the two source pixels fills 40 of the 80 rows. Rows 19 and 79 are checked rather than
// those near 40, where smooth scaling may mix white and blue; the columns include both edges,
// which must not fade.
TEST_F(WidgetTree, BackgroundImageIsStretchedToTheWindow) {
    auto Image = Vellox5::NewPixelSurface(1, 2);
    PixelProbe::Set(*Image, 0, 0, 0xFFFFFFFF);
    PixelProbe::Set(*Image, 0, 1, 0xFF0000FF);
    Images->AddSurface("BackGnd1", Image);
    Tree->SetImageKey("BackGnd1");
    EXPECT_EQ("BackGnd1", Tree->ImageKey());
    PixelProbe::cCanvas Canvas(100, 80);
    Tree->Paint(Canvas.Cr);
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(Hex(0xFFFFFFFF), Hex(Canvas.At(x, 0))) << "column " << x;
        EXPECT_EQ(Hex(0xFFFFFFFF), Hex(Canvas.At(x, 19))) << "column " << x;
        EXPECT_EQ(Hex(0xFF0000FF), Hex(Canvas.At(x, 79))) << "column " << x;
    }
    try {
        Tree->SetImageKey("BackGnd0");
        ADD_FAILURE() << "no failure for a key that is not stored";
    } catch (const std::invalid_argument& Failure) {
        EXPECT_THAT(Failure.what(), HasSubstr("'BackGnd0'"));
    }
    Tree->SetImageKey("");
    Tree->Paint(Canvas.Cr);
    EXPECT_EQ(Hex(0xFF000000), Hex(Canvas.At(50, 0)));
}

// A widget that shows the window's background surface again, at its pixels, is left out when it says
// the surface is opaque or clear and nothing but the background lies under it; otherwise it is drawn.
// One half-clear pixel breaks that promise on purpose, so that the pixels show which was done.
TEST_F(WidgetTree, ASurfaceOverItselfAsTheBackgroundIsLeftOutOnlyWhereTheBackgroundLiesAloneUnderIt) {
    const std::uint32_t Green = 0xFF00FF00, Blue = 0xFF0000FF, Red = 0xFFFF0000, HalfRed = 0x80400000;
    auto Image = Vellox5::NewPixelSurface(100, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            // A clear square of 10 x 10, a blue column at x = 1 and green elsewhere. The square
            // lets a red widget show through, and the column tells a shift by one unit.
            const bool Set = x >= 40 && x < 50 && y >= 40 && y < 50;
            PixelProbe::Set(*Image, x, y, Set ? 0u : x == 1 ? Blue : Green);
        }
    // Premultiplied red at about half alpha. Left out, it shows as it is; drawn over itself it
    // gives 0x40 + 0x40 / 2 = 0x60 for red and 0x80 + 0x80 / 2 = 0xC0 for alpha, the 0xC0600000 of
    // the second case.
    PixelProbe::Set(*Image, 5, 5, HalfRed);
    Images->AddSurface("Picture", Image);
    // One layout of the two widgets and one pixel to read: Left shifts View, Flags are those of
    // its DrawSurface, and RedUnder shows the red widget. In the last case a drawn View puts the
    // green of column 0 at x = 1, where the background alone would be blue.
    struct cCase {
        const char* What;
        float Left;
        std::int32_t Flags;
        bool RedUnder;
        int x, y;
        std::uint32_t Shown;
    };
    const std::int32_t Flag = cDrawContext::SurfaceOpaqueOrClear;
    const cCase Cases[] = {
        {"over its own pixels with the promise: left out", 0, Flag, false, 5, 5, HalfRed},
        {"without the promise: drawn over itself", 0, 0, false, 5, 5, 0xC0600000},
        {"a widget painted red under it first: drawn", 0, Flag, true, 20, 20, Green},
        {"a widget painted red under it first: the set shows the red", 0, Flag, true, 45, 45, Red},
        {"a unit to the right: drawn", 1, Flag, false, 1, 0, Green},
    };
    for (const cCase& C : Cases) {
        SCOPED_TRACE(C.What);
        const auto T = cWidgetTree::Create(Images, {});
        T->Resize(100, 80);
        T->SetImageKey("Picture");
        auto Under = std::make_shared<cwProbe>(), View = std::make_shared<cwProbe>();
        Under->Subscriptions.Add(Under->W->Events.Paint,
                                 [](cDrawContext& CC, double, double, double, double, const Variant&) {
                                     CC.SetSourceColor(0x0000FF, 1.0, 1.0);
                                     CC.Paint(1.0, nullptr);
                                 });
        View->Subscriptions.Add(View->W->Events.Paint,
                                [&](cDrawContext& CC, double, double, double, double, const Variant&) {
                                    // A width and height of 0 draw the surface at its own size.
                                    CC.DrawSurface(Image, 0, 0, 0, 0, 1, 1.0, C.Flags);
                                });
        // RedUnder is passed as the visibility: a hidden Under must not count as lying under View.
        T->RootWidget()->Widgets()->Add(Under, "Under", 0, 0, 60, 60, C.RedUnder, 0);
        T->RootWidget()->Widgets()->Add(View, "View", C.Left, 0, 100, 80, true, 0);
        PixelProbe::cCanvas Canvas(100, 80);
        T->Paint(Canvas.Cr);
        // Near allows a channel to differ by 1, for rounding in the blend.
        EXPECT_TRUE(PixelProbe::Near(C.Shown, Canvas.At(C.x, C.y)));
    }
}

TEST_F(WidgetTree, ZeroAndNegativeSizesPaintNothingAndAreNotHit) {
    auto Empty = Add("Empty", 10, 10, 0, 0);
    auto Negative = Add("Negative", 10, 10, -5, 8);
    int Paints = 0;
    for (auto* P : {&Empty, &Negative})
        (*P)->Subscriptions.Add((*P)->W->Events.Paint, [&](cDrawContext&, double, double, double, double,
                                                           const Variant&) { ++Paints; });
    Tree->Resize(0, 0);
    PixelProbe::cCanvas Canvas(1, 1);
    Tree->Paint(Canvas.Cr);
    Tree->Resize(100, 80);
    Tree->Paint(Canvas.Cr);
    EXPECT_EQ(0, Paints);
    // (8, 12) would be in Negative if its width of -5 were taken as reaching left, from 10 to 5.
    Click(8, 12);
    EXPECT_THAT(Only({"Empty:", "Negative:"}), ElementsAre());
}

} // namespace
