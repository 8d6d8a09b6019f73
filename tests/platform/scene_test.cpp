/*
 * Exercises the scene's frame cycle: the order of component hooks, routines that wait across
 * frames, events and their subscriptions, transform chains, and failures inside hooks. A typical
 * test builds its objects inside a load, keeps raw pointers to them, steps the scene and compares
 * what small recording components noted. Those pointers are good only until the object is
 * destroyed or another load replaces the scene, so results that must be read later are kept in the
 * test itself. Frame numbers come from a shared clock, which a test must reset if it compares them
 * over several runs.
 */
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/camera.h"
#include "platform/event.h"
#include "platform/log.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {
// Points at the lines of the running HookTest and is null outside one. Recorder writes through it
// unchecked, so it can be used only with that fixture.
std::vector<std::string>* journal = nullptr;

// Writes every hook it receives to the journal.
class Recorder : public Component {
  public:
    std::string id;
    explicit Recorder(std::string name) : id(std::move(name)) {}
    void Awake() override { journal->push_back(id + ".Awake"); }
    void Start() override { journal->push_back(id + ".Start"); }
    void Update() override { journal->push_back(id + ".Update"); }
    void OnEnable() override { journal->push_back(id + ".OnEnable"); }
    void OnDisable() override { journal->push_back(id + ".OnDisable"); }
};

class HookTest : public SceneTest {
  protected:
    HookTest() { journal = &lines; }
    ~HookTest() override { journal = nullptr; }
    std::vector<std::string> lines;
};
}  // namespace

TEST_F(HookTest, BuildRunsCreatedThenActivatedThenFirstFrameThenEveryFrame) {
    scene.Load([](Scene& s) {
        s.CreateObject("a").AddComponent<Recorder>("a");
        s.CreateObject("b").AddComponent<Recorder>("b");
    });
    // Hooks run in passes over the whole scene, not object by object: by the time a is enabled, b
    // has had its Awake. Start is held back until the first step.
    EXPECT_EQ(lines, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
    lines.clear();
    Step();
    EXPECT_EQ(lines, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

TEST_F(HookTest, DisabledComponentStartsOnlyWhenEnabled) {
    Recorder* r = nullptr;
    scene.Load([&](Scene& s) {
        r = &s.CreateObject("a").AddComponent<Recorder>("a");
        // Disabling during the build does not hold back Awake, but it does hold back OnEnable,
        // Start and Update. No OnDisable is sent either, as the component was never enabled.
        r->SetEnabled(false);
    });
    Step(3);
    EXPECT_EQ(lines, (std::vector<std::string>{"a.Awake"}));
    r->SetEnabled(true);
    Step();
    EXPECT_EQ(lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(HookTest, DeactivatingAParentDisablesChildrenAndActivatingRestoresThem) {
    GameObject* parent = nullptr;
    scene.Load([&](Scene& s) {
        parent = &s.CreateObject("p");
        s.CreateObject("c", &parent->transform).AddComponent<Recorder>("c");
    });
    Step();
    lines.clear();
    parent->SetActive(false);
    Step();
    parent->SetActive(true);
    Step();
    // The step taken while the parent was off adds no Update, and coming back repeats neither
    // Awake nor Start.
    EXPECT_EQ(lines, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "c.Update"}));
}

namespace {
// Turns its object straight back on from its deactivated hook, once.
class Reviver : public Recorder {
  public:
    using Recorder::Recorder;
    bool revive = true;
    void OnDisable() override {
        Recorder::OnDisable();
        // The flag is cleared before the object is switched on, so a later deactivation goes
        // through.
        if (std::exchange(revive, false)) gameObject().SetActive(true);
    }
};
}  // namespace

TEST_F(HookTest, ObjectReactivatedFromItsDeactivatedHookLeavesItsOtherComponentsRunning) {
    GameObject* o = nullptr;
    scene.Load([&](Scene& s) {
        o = &s.CreateObject("o");
        o->AddComponent<Reviver>("a");
        o->AddComponent<Recorder>("b");
    });
    Step();
    lines.clear();
    o->SetActive(false);
    EXPECT_TRUE(o->ActiveSelf());
    // Component a is disabled first and reactivates the object from within that call. The outer
    // pass must then stop: going on to b would leave it disabled on an active object.
    EXPECT_EQ(lines, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    lines.clear();
    o->SetActive(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"a.OnDisable", "b.OnDisable"}));
}

namespace {
// Instantiates a recorder from its own Update once, mid-frame.
class Spawner : public Component {
  public:
    void Update() override {
        if (done) return;
        done = true;
        // Awake and OnEnable run inside this call, in the middle of the update pass. Start and
        // Update wait for the next frame, so the new object never joins a pass already under way.
        scene().Instantiate([](Scene& s) -> GameObject& {
            GameObject& o = s.CreateObject("late");
            o.AddComponent<Recorder>("late");
            return o;
        });
    }
    bool done = false;
};
}  // namespace

TEST_F(HookTest, ObjectCreatedMidFrameTakesPartFromTheNextFrame) {
    scene.Load([](Scene& s) { s.CreateObject("spawner").AddComponent<Spawner>(); });
    Step();
    EXPECT_EQ(lines, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    Step();
    EXPECT_EQ(lines, (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.Update"}));
}

namespace {
class Waiter : public Component {
  public:
    std::vector<long> frames;  // frame counts at which the routine ran a step
    bool finished = false;
    // Notes n frames, then needs one more resumption to leave the loop and set finished.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            frames.push_back(Time::FrameCount());
            co_await NextFrame{};
        }
        finished = true;
    }
    Routine Seconds(float s) {
        frames.push_back(Time::FrameCount());
        co_await WaitSeconds{s};
        frames.push_back(Time::FrameCount());
        finished = true;
    }
};
}  // namespace

TEST_F(SceneTest, RoutineRunsToItsFirstWaitAtOnceThenOncePerFrame) {
    Waiter* w = nullptr;
    scene.Load([&](Scene& s) { w = &s.CreateObject("w").AddComponent<Waiter>(); });
    Step(2);  // frames 1, 2
    // Runs the body up to its first co_await before returning, so frame 2 is noted without a step.
    w->StartRoutine(w->Frames(3));
    EXPECT_EQ(w->frames, (std::vector<long>{2}));
    // Covers frames 3, 4 and 5: the first two are noted, and on the third the loop ends and the
    // routine is removed.
    Step(3);
    EXPECT_EQ(w->frames, (std::vector<long>{2, 3, 4}));
    EXPECT_TRUE(w->finished);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(SceneTest, RoutineWaitsSecondsOnTheGameClock) {
    Waiter* w = nullptr;
    scene.Load([&](Scene& s) { w = &s.CreateObject("w").AddComponent<Waiter>(); });
    w->StartRoutine(w->Seconds(0.5f));
    // After 29 frames the clock stands at about 0.483 s, just short of the wait.
    Step(29, 1.0f / 60);
    EXPECT_FALSE(w->finished);
    Step(1, 1.0f / 60);  // the clock reaches 0.5 s on frame 30
    EXPECT_TRUE(w->finished);
    EXPECT_EQ(w->frames.back(), 30);
}

TEST_F(SceneTest, WaitOfSecondsEndsOnTheFrameWhoseTimesAddUpToIt) {
    // Frame times such as 0.02 s are not exact in binary; their sum must not fall a hair short.
    struct Case {
        float dt, seconds;
        long frame;
    };
    // The expected frame is the wait divided by the frame time, such as 0.6 / 0.05 = 12. A sum
    // that rounds slightly low would wake the routine one frame later.
    for (Case c : {Case{0.02f, 0.5f, 25}, Case{0.02f, 1.0f, 50}, Case{0.1f, 0.3f, 3},
                   Case{1.0f / 60, 0.5f, 30}, Case{0.05f, 0.6f, 12}, Case{1.0f / 30, 2.0f, 60}}) {
        // Frame numbers are compared from zero, so the clock must not carry over from the case
        // before.
        Time::Reset();
        Waiter* w = nullptr;
        scene.Load([&](Scene& s) { w = &s.CreateObject("w").AddComponent<Waiter>(); });
        w->StartRoutine(w->Seconds(c.seconds));
        // The spare step lets a routine that wakes one frame late still finish, so the failure
        // shows the wrong frame number.
        Step(static_cast<int>(c.frame) + 1, c.dt);
        ASSERT_TRUE(w->finished) << c.dt << " " << c.seconds;
        EXPECT_EQ(w->frames.back(), c.frame) << c.dt << " " << c.seconds;
    }
}

TEST_F(SceneTest, RoutineDiesForGoodWithItsObject) {
    Waiter* w = nullptr;
    GameObject* o = nullptr;
    scene.Load([&](Scene& s) {
        o = &s.CreateObject("w");
        w = &o->AddComponent<Waiter>();
    });
    w->StartRoutine(w->Frames(10));
    Step(2);
    o->SetActive(false);
    o->SetActive(true);
    Step(20);
    // One entry from the start and two from the steps. Switching the object back on does not
    // resume the routine in the 20 frames that follow.
    EXPECT_EQ(w->frames.size(), 3u);
    EXPECT_FALSE(w->finished);
    EXPECT_EQ(scene.RoutineCount(), 0u);

    // The reactivated object can run a new routine, which then ends with the object's destruction.
    w->StartRoutine(w->Frames(10));
    scene.Destroy(*o);
    Step();
    EXPECT_EQ(scene.RoutineCount(), 0u);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

namespace {
// A routine that deactivates its own object between two waits.
class SelfStopper : public Component {
  public:
    int after = 0;
    Routine Run() {
        co_await NextFrame{};
        // The routine is running at this point, and C++ allows a coroutine to be destroyed only
        // while it is suspended. Stopping therefore waits for the next co_await, and code before
        // that would still run.
        gameObject().SetActive(false);
        co_await NextFrame{};
        ++after;  // never reached
    }
};
}  // namespace

TEST_F(SceneTest, RoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    SelfStopper* s = nullptr;
    scene.Load([&](Scene& sc) { s = &sc.CreateObject("s").AddComponent<SelfStopper>(); });
    s->StartRoutine(s->Run());
    Step(5);
    EXPECT_EQ(s->after, 0);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST_F(SceneTest, ReloadBuildsTheSceneAgain) {
    int builds = 0;
    scene.Load([&](Scene& s) {
        ++builds;
        s.CreateObject("one");
    });
    // Runs the same build function again, so what it captures must still be alive at the next
    // step. The object count stays at 1 because the old scene is cleared first.
    scene.RequestReload();
    Step();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(scene.ObjectCount(), 1u);
    EXPECT_EQ(scene.LoadCount(), 2);
}

TEST(EventTest, ListenersRunInSubscriptionOrderForAsLongAsTheirHandlesLive) {
    std::string order;
    // Declared outside the block so that it outlives the event it subscribes to.
    Subscription c;
    {
        Event<> e;
        Subscription a = e.Subscribe([&] { order += 'a'; });
        Subscription b = e.Subscribe([&] { order += 'b'; });
        c = e.Subscribe([&] { order += 'c'; });
        e.Invoke();
        b.Reset();
        e.Invoke();
        {
            Subscription gone = e.Subscribe([&] { order += 'x'; });
        }
        e.Invoke();
        EXPECT_EQ(e.ListenerCount(), 2);
        EXPECT_TRUE(c.Active());
    }
    // The first call reaches a, b and c; the next two reach a and c, since b was reset and the x
    // listener's handle ended with its scope before a call.
    EXPECT_EQ(order, "abcacac");
    EXPECT_FALSE(c.Active());  // its event is gone: ending it now does nothing
    c.Reset();
}

TEST(EventTest, ListenerThatUnsubscribesItselfFinishesAndTheNextOneStillRuns) {
    Event<> e;
    std::string order;
    // Has to exist before the lambda, which captures it by reference to end its own subscription.
    Subscription once;
    // The captured text is longer than any small-string buffer, so running on after being freed shows.
    once = e.Subscribe([&once, &order, tag = std::string(40, 'a')] {
        once.Reset();
        order += tag;
    });
    Subscription b = e.Subscribe([&] { order += 'b'; });
    e.Invoke();
    e.Invoke();
    // The first call runs both listeners and the second runs b alone. The tag is read after the
    // reset, so the event must keep the callback alive until it returns.
    EXPECT_EQ(order, std::string(40, 'a') + "bb");
    EXPECT_EQ(e.ListenerCount(), 1);
}

namespace {
// Raises an event; listens to another one naming itself as the owner.
class Speaker : public Component {
  public:
    Event<int> said;
};
class Listener : public Component {
  public:
    std::vector<int> heard;
    // Naming an owner leaves no handle to keep here: the scene holds the subscription and ends it
    // when the owner's object is destroyed. That matters because the callback captures this.
    void Listen(Event<int>& event) {
        event.Subscribe(*this, [this](int n) { heard.push_back(n); });
    }
};
}  // namespace

TEST_F(SceneTest, ListenerWhoseOwnerIsDestroyedMidEventIsNeverCalledAgain) {
    Speaker* speaker = nullptr;
    Listener* first = nullptr;
    Listener* second = nullptr;
    scene.Load([&](Scene& s) {
        speaker = &s.CreateObject("speaker").AddComponent<Speaker>();
        GameObject& parent = s.CreateObject("listeners");
        first = &parent.AddComponent<Listener>();
        // A child of the first listener's object, so destroying that object takes this one with
        // it.
        second = &s.CreateObject("second", &parent.transform).AddComponent<Listener>();
    });
    first->Listen(speaker->said);
    // The first listener's reply destroys both listeners' objects; the second, next in line, is skipped.
    speaker->said.Subscribe(*first, [&](int n) {
        if (n == 1) scene.Destroy(first->gameObject());
    });
    second->Listen(speaker->said);
    EXPECT_EQ(scene.OwnedSubscriptionCount(), 3u);

    speaker->said.Invoke(1);
    EXPECT_EQ(first->heard, (std::vector<int>{1}));
    EXPECT_TRUE(second->heard.empty());
    // Subscriptions end at the Destroy call itself, still within the event; the objects are freed
    // by the step below.
    EXPECT_EQ(speaker->said.ListenerCount(), 0);
    EXPECT_EQ(scene.OwnedSubscriptionCount(), 0u);
    Step();  // the objects are freed; the event no longer reaches them
    speaker->said.Invoke(2);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST_F(SceneTest, OwnedListenersEndWithTheSceneAndOutliveNoEvent) {
    Speaker* speaker = nullptr;
    Listener* listener = nullptr;
    scene.Load([&](Scene& s) {
        listener = &s.CreateObject("listener").AddComponent<Listener>();
        speaker = &s.CreateObject("speaker").AddComponent<Speaker>();
    });
    listener->Listen(speaker->said);
    scene.Destroy(speaker->gameObject());  // the event goes first: the listener's handle is left empty
    Step();
    // The scene still counts the handle although its event is gone, and drops it when the owner is
    // destroyed.
    EXPECT_EQ(scene.OwnedSubscriptionCount(), 1u);
    scene.Destroy(listener->gameObject());
    EXPECT_EQ(scene.OwnedSubscriptionCount(), 0u);

    scene.Load([&](Scene& s) {
        listener = &s.CreateObject("listener").AddComponent<Listener>();
        speaker = &s.CreateObject("speaker").AddComponent<Speaker>();
        listener->Listen(speaker->said);  // inside the build, before any hook
    });
    speaker->said.Invoke(3);
    EXPECT_EQ(listener->heard, (std::vector<int>{3}));
    // Loading another scene ends the owned subscriptions of the old one without a call to Destroy.
    scene.Load([](Scene&) {});
    EXPECT_EQ(scene.OwnedSubscriptionCount(), 0u);
}

namespace {
// Something a routine holds across its waits, as an awaited request would: released exactly once.
struct Held {
    int* released;
    explicit Held(int* r) : released(r) {}
    // A copy would add a second destructor call and spoil the count of releases.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { ++*released; }
};
// Reports through counts the test owns, which outlive the component.
class Holder : public Component {
  public:
    // Must be set before a routine starts, because Held takes the pointer as soon as the routine
    // begins.
    int* released = nullptr;
    int* resumed = nullptr;
    Routine HoldForever() {
        Held held(released);
        // The loop has no way out, so held is released only when the routine itself is destroyed.
        for (;;) co_await NextFrame{};
    }
    Routine HoldThenCount() {
        Held held(released);
        co_await WaitSeconds{10};
        ++*resumed;
    }
};
}  // namespace

TEST_F(SceneTest, RoutineEndedByDeactivationDestructionOrReloadReleasesWhatItHeldOnce) {
    enum class End { Deactivate, Destroy, Reload };
    for (End end : {End::Deactivate, End::Destroy, End::Reload}) {
        int released = 0, resumed = 0;
        Holder* h = nullptr;
        scene.Load([&](Scene& s) {
            h = &s.CreateObject("holder").AddComponent<Holder>();
            h->released = &released;
            h->resumed = &resumed;
        });
        h->StartRoutine(h->HoldForever());
        h->StartRoutine(h->HoldThenCount());
        Step(3);
        ASSERT_EQ(released, 0);
        if (end == End::Deactivate) h->gameObject().SetActive(false);
        if (end == End::Destroy) scene.Destroy(h->gameObject());
        if (end == End::Reload) scene.Load([](Scene&) {});
        // One release for each of the two routines, and at once: no step has run since the object
        // or scene was ended.
        EXPECT_EQ(released, 2) << static_cast<int>(end);
        EXPECT_EQ(scene.RoutineCount(), 0u);
        // At 60 frames a second this is about 11.7 s, longer than the 10 s wait, so a routine left
        // alive would resume and be counted.
        Step(700);
        EXPECT_EQ(released, 2);
        EXPECT_EQ(resumed, 0);
    }
}

TEST_F(SceneTest, TransformChainsPositionRotationAndScale) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    scene.Load([&](Scene& s) {
        parent = &s.CreateObject("p");
        child = &s.CreateObject("c", &parent->transform);
    });
    parent->transform.localPosition = {1, 2, 0};
    parent->transform.localScale = {2, 2, 1};
    child->transform.localPosition = {1, 0, 0};
    // The child's offset of 1 is doubled by the parent's scale and added to the parent's x: 1 + 2
    // = 3.
    EXPECT_FLOAT_EQ(child->transform.Position().x, 3);
    // Rotation is in degrees and applies after scale: (2, 0) turns into (0, 2), and adding (1, 2)
    // gives (1, 4).
    parent->transform.localRotation = 90;
    EXPECT_NEAR(child->transform.Position().x, 1, 1e-5);
    EXPECT_NEAR(child->transform.Position().y, 4, 1e-5);
    EXPECT_NEAR(child->transform.Up().x, -1, 1e-5);
    // With true the child stays where it is in the world, so its local values take over the world
    // ones, including the scale of 2.
    child->transform.SetParent(nullptr, true);
    EXPECT_NEAR(child->transform.localPosition.y, 4, 1e-5);
    EXPECT_FLOAT_EQ(child->transform.localScale.x, 2);

    // With false the local values stay as they are, (1, 4), and the child moves in the world.
    child->transform.SetParent(&parent->transform, false);
    // Accepting this would close a loop that a walk up the parents could never leave. The next
    // line tries the shortest such loop, an object under itself.
    parent->transform.SetParent(&child->transform);  // under its own child: refused
    parent->transform.SetParent(&parent->transform);
    EXPECT_EQ(parent->transform.Parent(), nullptr);
    EXPECT_EQ(child->transform.Parent(), &parent->transform);
    // Step by step: (2, 8), then (-8, 2), then (-7, 4).
    EXPECT_NEAR(child->transform.Position().x, -7, 1e-4);  // (1, 4) scaled by 2, turned 90, moved by (1, 2)
}

namespace {
// Throws from its hook and from its routine, the way a failed save would.
class Thrower : public Component {
  public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the total shows that the hook is still called in later
        // frames.
        ++updates;
        throw std::runtime_error("disk full");
    }
    Routine FailLater() {
        // Moves the throw out of StartRoutine and into a frame, where the scene has to catch it.
        co_await NextFrame{};
        throw std::runtime_error("gone");
    }
};
class Counter : public Component {
  public:
    int updates = 0;
    void Update() override { ++updates; }
};
}  // namespace

TEST_F(SceneTest, FailingHookOrRoutineIsLoggedAndTheFrameGoesOn) {
    Thrower* thrower = nullptr;
    Counter* counter = nullptr;
    scene.Load([&](Scene& s) {
        thrower = &s.CreateObject("saver").AddComponent<Thrower>();
        // Created after the thrower, so its Update comes later in the same pass and would be lost
        // if the exception ended the frame.
        counter = &s.CreateObject("after").AddComponent<Counter>();
    });
    CapturingLogSink log;
    thrower->StartRoutine(thrower->FailLater());
    Step(3);
    EXPECT_EQ(thrower->updates, 3);
    EXPECT_EQ(counter->updates, 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "Update of a component on \"saver\" failed: disk full"), 3);
    // The hook fails anew in each of the three frames, whereas a failed routine is logged once and
    // removed.
    EXPECT_EQ(log.Count(LogLevel::Error, "A routine failed: gone"), 1);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}
