// Scenes from data: loading and its checks, lookups, cloning, destruction, the
// lifecycle, scene changes and scenes built ahead, input hit-testing, scroll views
// and triggers.
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "EngineFixture.h"
#include "tests/ScratchFolder.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace {
// Records the engine's calls as strings in one list, so a test can compare their order as well as
// their arguments. Scene files reach its fields and handlers through the names given in
// RegisterProbe.
class Probe : public engine::Behaviour {
 public:
  std::vector<std::string> calls;
  engine::GameObject* label = nullptr;
  engine::GameObject* prefab = nullptr;
  int count = 0;
  std::string word;
  std::vector<engine::GameObject*> others;
  std::vector<std::string> triggers;

  void Awake() override { calls.push_back("Awake"); }
  void Start() override { calls.push_back("Start"); }
  void Update() override {
    // A run of updates is stored once, so expected lists do not depend on how many frames were
    // run.
    if (calls.empty() || calls.back() != "Update") calls.push_back("Update");
  }
  void OnTriggerEnter2D(engine::GameObject* other) override { triggers.push_back(other->name); }
  void Hit() { calls.push_back("Hit"); }
  void Take(int n, std::string s) { calls.push_back("Take " + std::to_string(n) + " " + s); }
  void Go(std::string scene) { engine::LoadScene(scene); }
};

// A controller that declares the objects it uses.
class User : public engine::Behaviour {
 public:
  engine::GameObject* txtTitle = nullptr;
  engine::GameObject* txtOptional = nullptr;
  // Filled from numbered objects: imgCard[0] comes from "imgCard1" and imgCard[1] from "imgCard2".
  // The array's size decides how many the scene must have.
  std::array<engine::GameObject*, 2> imgCard{};
  std::vector<std::string> calls;
  void Back() { calls.push_back("Back"); }
};

// A controller that looks up parts inside a template, an object and its own object.
class Filler : public engine::Behaviour {
 public:
  engine::GameObject* rowPrefab = nullptr;
  engine::GameObject* panelCard = nullptr;
};
class BadFiller : public Filler {};

void RegisterProbe() {
  // The first argument of Parts names a field or object declared here, and an empty name means the
  // object that carries the behaviour. Parts are paths, so "bar/fill" needs fill directly under
  // bar.
  engine::Registry::Register<Filler>("Filler")
      .Field("rowPrefab", &Filler::rowPrefab)
      .Object("panelCard", &Filler::panelCard)
      .Parts("rowPrefab", {"txtRow", "bar/fill"})
      .Parts("panelCard", {"imgCard"})
      .Parts("", {"groupOwn"});
  // "rowPrefb" matches neither a field nor an object of the type, and loading a scene that uses
  // BadFiller must report that.
  engine::Registry::Register<BadFiller>("BadFiller").Parts("rowPrefb", {"txtRow"});
  engine::Registry::Register<User>("User")
      .Handler("Back", &User::Back)
      .Object("txtTitle", &User::txtTitle)
      .OptionalObject("txtOptional", &User::txtOptional)
      .Objects("imgCard", &User::imgCard);
  engine::Registry::Register<Probe>("Probe")
      .Handler("Hit", &Probe::Hit)
      .Handler("Take", &Probe::Take)
      .Handler("Go", &Probe::Go)
      .Field("label", &Probe::label)
      .Field("prefab", &Probe::prefab)
      .Field("count", &Probe::count)
      .Field("word", &Probe::word)
      .Field("others", &Probe::others);
}

// The two buttons overlap on purpose for hit tests: btnA covers 0 to 400 on both axes and btnB 200
// to 600, so (300, 300) lies in both and (100, 100) only in btnA. btnB comes later in the tree and
// so lies on top. Changing positions or order here changes several tests.
const char* kScene = R"j({
  "scene": "probe",
  "controller": { "type": "Probe", "fields": { "label": "txtLabel", "prefab": "cardPrefab", "count": 3, "word": "chat",
                                               "others": ["btnA", "panel/btnB"] } },
  "templates": [
    { "name": "cardPrefab", "size": [200, 100], "pos": [10, 20], "tag": "card",
      "button": { "onClick": ["Probe.Hit()"] },
      "children": [ { "name": "txtCard", "text": { "text": "card" } } ] }
  ],
  "objects": [
    { "name": "txtLabel", "text": { "text": "hello", "align": "top-left" } },
    { "name": "btnA", "anchor": "bottom-left", "pivot": [0, 0], "pos": [0, 0], "size": [400, 400],
      "button": { "onClick": ["Probe.Hit()", "Probe.Take(7, \"seven\")"] } },
    { "name": "panel", "anchor": "stretch", "children": [
      { "name": "btnB", "anchor": "bottom-left", "pivot": [0, 0], "pos": [200, 200], "size": [400, 400],
        "tag": "card", "button": { "onClick": ["Probe.Take(2, \"b\")"] } },
      { "name": "cardCopy", "like": "cardPrefab", "pos": [500, 0] }
    ] }
  ]
})j";
}  // namespace

class SceneTest : public EngineTest {
 protected:
  // The base set-up runs first; the types must then be registered before a scene names them.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterProbe();
  }
  // Looks the probe up again on each call, because loading another scene replaces the behaviours.
  // It finds the controller's probe in kScene, where no other object carries one.
  Probe* probe() { return engine::Engine::Get().ActiveScene()->FindBehaviourOfType<Probe>(); }

  // The path serves only as the prefix of the message; nothing is read from disk. The text must be
  // valid JSON, since parse throws otherwise, and a scene that loads gives an empty string.
  std::string LoadError(const std::string& text) {
    return engine::LoadSceneJson(nlohmann::json::parse(text), "scenes/bad.json").error;
  }
};

TEST_F(SceneTest, FieldsAndBindingsAreSetFromTheFile) {
  ASSERT_TRUE(Load(kScene));
  Probe* p = probe();
  EXPECT_EQ(p->label, scene_->Find("txtLabel"));
  // The same kind of field can refer to a template, which Find does not reach, or to an object of
  // the tree, as label does.
  EXPECT_EQ(p->prefab, scene_->FindTemplate("cardPrefab"));
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->word, "chat");
  ASSERT_EQ(p->others.size(), 2u);
  EXPECT_EQ(p->others[1], scene_->Find("panel/btnB"));
  auto* button = scene_->Find("btnA")->GetComponent<engine::Button>();
  EXPECT_EQ(button->ActionLabels(), (std::vector<std::string>{"Probe.Hit()", "Probe.Take(7, \"seven\")"}));
  // One click runs the actions in file order, so Hit is the second to last entry and Take the
  // last.
  button->Click();
  EXPECT_EQ(p->calls.back(), "Take 7 seven");
  EXPECT_EQ(p->calls[p->calls.size() - 2], "Hit");
}

TEST_F(SceneTest, SlicedImagesFillTheirMiddleUnlessTheFileSaysNot) {
  ASSERT_TRUE(Load(R"j({"scene":"s","objects":[{"name":"shadow","image":{"type":"sliced","border":8,"fillCenter":false}},
                                               {"name":"panel","image":{"type":"sliced","border":8}}]})j"));
  EXPECT_FALSE(scene_->Find("shadow")->GetComponent<engine::Image>()->fillCenter);
  EXPECT_TRUE(scene_->Find("panel")->GetComponent<engine::Image>()->fillCenter);
}

TEST_F(SceneTest, WrongReferencesFailTheLoadWithOneLineNamingSceneAndObject) {
  struct Case {
    const char* what;
    const char* json;
    const char* expected;
  };
  // Each expected text is the whole message: file, object, problem. Objects are named by their
  // path, as in 'panel/img', and the controller as '(controller)'. The last case shows how control
  // characters are escaped, a newline as \n and a tab as \x09, so that the message stays on one
  // line.
  const Case cases[] = {
      {"missing method",
       R"j({"scene":"s","controller":{"type":"Probe"},"objects":[{"name":"btnX","button":{"onClick":["Probe.Hitt()"]}}]})j",
       "scenes/bad.json: object 'btnX': click action \"Probe.Hitt()\": Probe has no handler Hitt"},
      {"wrong argument kind",
       R"j({"scene":"s","controller":{"type":"Probe"},"objects":[{"name":"btnX","button":{"onClick":["Probe.Take(\"a\", 1)"]}}]})j",
       "scenes/bad.json: object 'btnX': click action \"Probe.Take(\"a\", 1)\": arguments do not match Probe.Take"},
      {"field of the wrong kind",
       R"j({"scene":"s","controller":{"type":"Probe","fields":{"count":"three"}}})j",
       "scenes/bad.json: object '(controller)': field Probe.count must be an int, not \"three\""},
      {"unknown field", R"j({"scene":"s","controller":{"type":"Probe","fields":{"nope":1}}})j",
       "scenes/bad.json: object '(controller)': Probe has no field \"nope\""},
      {"missing object", R"j({"scene":"s","controller":{"type":"Probe","fields":{"label":"txtGone"}}})j",
       "scenes/bad.json: object '(controller)': field Probe.label: no object or template \"txtGone\""},
      {"missing sprite", R"j({"scene":"s","objects":[{"name":"panel","children":[{"name":"img","image":{"sprite":"ui/none-such"}}]}]})j",
       "scenes/bad.json: object 'panel/img': sprite \"ui/none-such\" not found under the resource root"},
      {"missing template", R"j({"scene":"s","objects":[{"name":"card","like":"nothing"}]})j",
       "scenes/bad.json: object 'card': \"like\" names no template \"nothing\""},
      {"unknown type", R"j({"scene":"s","objects":[{"name":"x","behaviours":[{"type":"Nobody"}]}]})j",
       "scenes/bad.json: object 'x': unknown behaviour type \"Nobody\""},
      {"binding without its behaviour", R"j({"scene":"s","objects":[{"name":"b","button":{"onClick":["Probe.Hit()"]}}]})j",
       "scenes/bad.json: object 'b': click action \"Probe.Hit()\": no Probe in this scene"},
      {"typo in a key", R"j({"scene":"s","objects":[{"name":"b","postion":[1,2]}]})j",
       "scenes/bad.json: object 'b': unknown object key \"postion\""},
      {"image key of the wrong kind", R"j({"scene":"s","objects":[{"name":"x","image":{"fillCenter":"no"}}]})j",
       "scenes/bad.json: object 'x': \"fillCenter\" has the wrong type"},
      {"line break in a quoted value", R"j({"scene":"s","objects":[{"name":"b","text":{"align":"left\nright\t"}}]})j",
       "scenes/bad.json: object 'b': unknown text alignment \"left\\nright\\x09\""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.json), c.expected) << c.what;
}

TEST_F(SceneTest, ScenesTooDeepOrTooLargeFailTheLoadWithOneLine) {
  // Ten thousand levels and a hundred thousand objects are written out in the file itself, far
  // over the limits of 64 and 20000. Those messages speak of the scene as a whole, while the
  // limits reached by expanding "like" name the object where they were passed.
  std::string deep = R"({"scene":"s","objects":[)";
  for (int i = 0; i < 10000; ++i) deep += R"({"name":"o","children":[)";
  for (int i = 0; i < 10000; ++i) deep += "]}";
  deep += "]}";
  std::string wide = R"({"scene":"s","controller":{"type":"Probe"},"objects":[)";
  for (int i = 0; i < 100000; ++i) wide += std::string(i ? "," : "") + R"j({"name":"b","button":{"onClick":["Probe.Hit()"]}})j";
  wide += "]}";
  // Expanding "like" can make a small file large: a template holding an object like
  // itself repeats without end, and 150 copies of a template of 150 objects make
  // more objects than a scene may hold.
  const std::string selfLike = R"({"scene":"s","templates":[{"name":"t","children":[{"name":"c","like":"t"}]}]})";
  // The expected path is "t" followed by 64 times "/c", which is 65 levels and so the first one
  // past the limit.
  std::string nested = "t";
  for (int i = 0; i < 64; ++i) nested += "/c";
  std::string copies = R"({"scene":"s","templates":[{"name":"u","children":[)";
  for (int i = 0; i < 150; ++i) copies += std::string(i ? "," : "") + R"({"name":"g)" + std::to_string(i) + R"("})";
  copies += R"(]},{"name":"t","children":[)";
  // Each copy of u makes 151 objects. Template u itself has 151, t adds 1, and the copies c0 to
  // c130 add 131 times 151, or 19781, which makes 19933. Then c131 and its children g0 to g65
  // reach 20000, so g66 is the first object too many.
  for (int i = 0; i < 150; ++i) copies += std::string(i ? "," : "") + R"({"name":"c)" + std::to_string(i) + R"(","like":"u"})";
  copies += "]}]}";
  const std::pair<std::string, std::string> cases[] = {
      {deep, "scenes/bad.json: the scene has objects nested deeper than 64"},
      {wide, "scenes/bad.json: the scene has more than 20000 objects"},
      {selfLike, "scenes/bad.json: object '" + nested + "': objects nested deeper than 64 once \"like\" is expanded"},
      {copies, "scenes/bad.json: object 't/c131/g66': more than 20000 objects once \"like\" is expanded"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LoadError(text), expected);
}

TEST_F(SceneTest, LookupsByNamePathAndTag) {
  ASSERT_TRUE(Load(kScene));
  EXPECT_EQ(scene_->Find("btnB"), scene_->Find("panel/btnB"));
  EXPECT_EQ(scene_->Find("panel")->Find("btnB"), scene_->Find("btnB"));
  EXPECT_EQ(scene_->Find("nel/btnB"), nullptr) << "a path matches whole names only";
  EXPECT_EQ(scene_->Find("cardCopy/txtCard")->GetComponent<engine::Text>()->text, "card");
  // The two are btnB and cardCopy, which takes its tag from the template; cardPrefab itself is not
  // counted. Switching btnB off leaves cardCopy alone.
  EXPECT_EQ(scene_->FindGameObjectsWithTag("card").size(), 2u);
  scene_->Find("btnB")->SetActive(false);
  EXPECT_EQ(scene_->FindGameObjectsWithTag("card").size(), 1u) << "only active objects by tag";
  EXPECT_EQ(scene_->Find("cardPrefab"), nullptr) << "templates are not in the tree";
}

TEST_F(SceneTest, ClonesGetTheTemplatesChildrenAndActions) {
  ASSERT_TRUE(Load(kScene));
  engine::GameObject* panel = scene_->Find("panel");
  // The clone keeps the template's own position, (10, 20), under its new parent, and its button
  // calls the Probe of this scene.
  engine::GameObject* clone = engine::Instantiate(*probe()->prefab, panel);
  ASSERT_NE(clone->Find("txtCard"), nullptr);
  EXPECT_EQ(clone->rect.anchoredPosition, (engine::Vec2{10, 20}));
  clone->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(probe()->calls.back(), "Hit");
  // Changes the clone's text to show that components are copied: a shared one would alter the
  // template and with it later clones.
  clone->Find("txtCard")->GetComponent<engine::Text>()->text = "changed";
  EXPECT_EQ(probe()->prefab->Find("txtCard")->GetComponent<engine::Text>()->text, "card");
}

TEST_F(SceneTest, InstantiateKeepingTheWorldPosition) {
  ASSERT_TRUE(Load(kScene));
  engine::GameObject* btnB = scene_->Find("btnB");
  engine::GameObject* panel = scene_->Find("panel");
  // Gives the parent an offset, so that the two ways of copying end in different places. With
  // true, the copy's anchored position is recalculated to keep its world rectangle; with false,
  // the position is kept and the copy moves.
  panel->rect.anchoredPosition = {300, -100};
  engine::Rect before = btnB->WorldRect();
  engine::GameObject* kept = engine::Instantiate(*btnB, &scene_->root(), true);
  engine::Rect after = kept->WorldRect();
  EXPECT_FLOAT_EQ(after.x, before.x);
  EXPECT_FLOAT_EQ(after.y, before.y);
  engine::GameObject* local = engine::Instantiate(*btnB, &scene_->root(), false);
  EXPECT_EQ(local->rect.anchoredPosition, btnB->rect.anchoredPosition);
  EXPECT_NE(local->WorldRect().x, before.x);
}

TEST_F(SceneTest, DestroyedObjectsAreNotFoundAndRunButtonsNoMore) {
  ASSERT_TRUE(Load(kScene));
  engine::GameObject* btnB = scene_->Find("btnB");
  // Lookups must miss the object at once, before another frame runs. After the frame the point
  // (300, 300), which btnB covered, falls through to btnA.
  engine::Destroy(btnB);
  EXPECT_EQ(scene_->Find("btnB"), nullptr);
  EXPECT_EQ(scene_->Find("panel")->Find("btnB"), nullptr);
  Frames(1);
  EXPECT_EQ(engine::Engine::Get().HitTestButton({300, 300}), scene_->Find("btnA"));
}

TEST_F(SceneTest, LifecycleAwakeThenStartOnTheFirstFrameThenUpdate) {
  ASSERT_TRUE(Load(kScene));
  // Loading alone calls Awake; Start waits for the first frame. The two frames run next leave a
  // single "Update", because Probe merges repeats.
  EXPECT_EQ(probe()->calls, (std::vector<std::string>{"Awake"}));
  Frames(2);
  EXPECT_EQ(probe()->calls, (std::vector<std::string>{"Awake", "Start", "Update"}));
}

TEST_F(SceneTest, SceneChangesAtTheEndOfTheFrameAndUnknownScenesAreLogged) {
  const ScratchFolder scratch("motmot-scene-test");
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "probe.json") << kScene;
  std::ofstream(dir / "second.json") << R"j({"scene":"second"})j";
  engine::Engine::Get().SetSceneDirectory(dir);
  std::vector<std::string> logged;
  // The sink refers to the local list, so the old one must be put back before the test returns.
  auto old = engine::SetLogSink([&](std::string_view l) { logged.emplace_back(l); });
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("probe"));
  probe()->Go("second");
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "probe") << "not before the end of the frame";
  Frames(1);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "second");
  // The request for a scene without a file is reported when the frame ends, and the current scene
  // stays active. The log is counted before the next call, which could add a line of its own.
  engine::LoadScene("settings");
  Frames(1);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "second");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("\"settings\" does not exist"), std::string::npos) << logged[0];
  EXPECT_FALSE(engine::Engine::Get().LoadSceneNow("../probe")) << "scene names stay inside the scene folder";
  engine::SetLogSink(old);
}

// A scene built ahead is the one a later load of that name activates (a change to
// its file in between shows it was not read again); a preload that fails, or one of
// another scene, leaves the load to read the file and report what is wrong.
TEST_F(SceneTest, PreloadedScenesAreBuiltAheadAndFailedPreloadsLoadAsBefore) {
  const ScratchFolder scratch("motmot-preload-test");
  const std::filesystem::path& dir = scratch.path();
  std::ofstream(dir / "ahead.json") << R"j({"scene":"ahead","objects":[{"name":"built-ahead"}]})j";
  std::ofstream(dir / "broken.json") << R"j({"scene":"broken","objects":[{"name":"x","image":{"sprite":"no/such"}}]})j";
  std::ofstream(dir / "other.json") << R"j({"scene":"other"})j";
  engine::Engine& e = engine::Engine::Get();
  e.SetSceneDirectory(dir);
  std::vector<std::string> logged;
  auto old = engine::SetLogSink([&](std::string_view l) { logged.emplace_back(l); });

  e.PreloadScene("ahead");
  e.PreloadScene("ahead");  // asked twice: one build is kept
  // The build goes on while this thread waits, for at most 1000 times 10 ms, or 10 seconds, so a
  // stuck build fails the test instead of hanging it.
  for (int i = 0; i < 1000 && !e.PreloadFinished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(e.PreloadFinished());
  // The file may be changed only after the preload has finished; earlier, the build could read the
  // new text and the test would prove nothing.
  std::ofstream(dir / "ahead.json") << R"j({"scene":"ahead","objects":[{"name":"read-again"}]})j";
  ASSERT_TRUE(e.LoadSceneNow("ahead"));
  EXPECT_NE(e.ActiveScene()->Find("built-ahead"), nullptr);
  // The prepared scene is used up by the first load, so this one must show the changed file.
  ASSERT_TRUE(e.LoadSceneNow("ahead")) << "a second load reads the file";
  EXPECT_NE(e.ActiveScene()->Find("read-again"), nullptr);

  e.PreloadScene("broken");
  // No wait comes before this load, so it must cope with a build that is still running as well as
  // one that has failed. The file is reported wrong once, not once for the preload and again for
  // the load, and the active scene stays.
  EXPECT_FALSE(e.LoadSceneNow("broken"));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("no/such"), std::string::npos) << logged[0];
  EXPECT_EQ(e.ActiveSceneName(), "ahead");

  e.PreloadScene("other");
  ASSERT_TRUE(e.LoadSceneNow("ahead"));
  EXPECT_NE(e.ActiveScene()->Find("read-again"), nullptr);
  e.PreloadScene("../other");
  EXPECT_FALSE(e.LoadSceneNow("../other"));
  // Runs while the scratch folder, the log list and the sink still exist, so a build that is still
  // at work has its file and anything it logs has somewhere to go.
  e.Reset();  // with the preload of "other" unused
  engine::SetLogSink(old);
}

TEST_F(SceneTest, PointerHitsTheTopmostInteractableButton) {
  ASSERT_TRUE(Load(kScene));
  engine::Engine& e = engine::Engine::Get();
  // btnB (later in the tree) overlaps btnA at (300, 300).
  EXPECT_EQ(e.HitTestButton({300, 300}), scene_->Find("btnB"));
  EXPECT_EQ(e.HitTestButton({100, 100}), scene_->Find("btnA"));
  scene_->Find("btnB")->GetComponent<engine::Button>()->interactable = false;
  EXPECT_EQ(e.HitTestButton({300, 300}), nullptr) << "a disabled button still covers what is under it";
  scene_->Find("btnB")->SetActive(false);
  EXPECT_EQ(e.HitTestButton({300, 300}), scene_->Find("btnA"));
  // A click needs press and release on the same button. The second pair presses btnA but releases
  // away from it, so the number of recorded calls must not grow.
  e.PointerDown({100, 100});
  e.PointerUp({100, 100});
  EXPECT_EQ(probe()->calls.back(), "Take 7 seven");
  std::size_t before = probe()->calls.size();
  e.PointerDown({100, 100});
  e.PointerUp({2000, 1000});
  EXPECT_EQ(probe()->calls.size(), before) << "released elsewhere: no click";
}

TEST_F(SceneTest, RunTimeActionsAreReplacedButSceneActionsStay) {
  ASSERT_TRUE(Load(kScene));
  auto* button = scene_->Find("btnB")->GetComponent<engine::Button>();
  button->AddListener(engine::Registry::Bind(probe(), "Take", {3, std::string("x")}));
  // Drops the "x" action and leaves the one from the scene file. The next listener is added after
  // it, which gives the order Take 2, Take 4.
  button->RemoveAllListeners();
  button->AddListener(engine::Registry::Bind(probe(), "Take", {4, std::string("y")}));
  EXPECT_EQ(button->ActionLabels(), (std::vector<std::string>{"Probe.Take(2, \"b\")", "Probe.Take(4, \"y\")"}));
  // Arguments are compared with the handler's signature when binding, so a mistake shows up here
  // and not at the first click.
  EXPECT_THROW(engine::Registry::Bind(probe(), "Take", {std::string("wrong")}), std::logic_error);
}

TEST_F(SceneTest, ScrollViewNormalisedPosition) {
  ASSERT_TRUE(Load(R"j({"scene":"s","objects":[
    {"name":"panelScroll","size":[1000,500],"scroll":{"content":"panelList","vertical":false},"children":[
      {"name":"panelList","anchor":"left-stretch","pivot":[0,0.5],"pos":[0,0],"size":[3000,0]}]}]})j"));
  auto* scroll = scene_->Find("panelScroll")->GetComponent<engine::ScrollRect>();
  EXPECT_NEAR(scroll->normalizedPosition().x, 0, 1e-5);
  // The content is 3000 wide in a view of 1000, so it can travel 2000, and the end position 1
  // means x = -2000. Scrolling by 500 gives -1500, which is 1500 / 2000 = 0.75. Scrolling by 5000
  // more would pass the start and is held at 0.
  scroll->SetHorizontalNormalizedPosition(1);
  EXPECT_NEAR(scene_->Find("panelList")->rect.anchoredPosition.x, -2000, 1e-3);
  scroll->ScrollBy({500, 0});
  EXPECT_NEAR(scroll->normalizedPosition().x, 0.75f, 1e-5);
  scroll->ScrollBy({5000, 0});
  EXPECT_NEAR(scroll->normalizedPosition().x, 0, 1e-5) << "kept within its ends";
}

TEST_F(SceneTest, TriggerReportsEachNewOverlapOnce) {
  ASSERT_TRUE(Load(R"j({"scene":"s","controller":{"type":"Probe"},"objects":[
    {"name":"zone","size":[100,100],"pos":[0,-500],"collider":{"trigger":true},"behaviours":[{"type":"Probe"}]},
    {"name":"imgWord","size":[100,100],"pos":[0,0],"collider":{}}]})j"));
  engine::GameObject* zone = scene_->Find("zone");
  // The controller is a Probe too, so the one on the zone is taken directly; the trigger goes to
  // the behaviour on the colliding object.
  auto* zoneProbe = zone->GetComponent<Probe>();
  engine::GameObject* word = scene_->Find("imgWord");
  Frames(1);
  EXPECT_TRUE(zoneProbe->triggers.empty());
  // Both boxes are 100 high and the zone is at -500, so they begin to overlap once the word passes
  // -400 on its way to -520. They then stay in contact for the remaining frames, yet the name must
  // appear once.
  engine::Sequence().Append(engine::Tweens::MoveAnchorY(word, -520, 0.5f));
  Frames(40);
  EXPECT_EQ(zoneProbe->triggers, (std::vector<std::string>{"imgWord"}));
}

TEST_F(SceneTest, DeclaredObjectsAreSetBeforeAwakeAndAMissingOneFailsTheLoad) {
  const char* complete = R"j({"scene":"s","controller":{"type":"User"},
    "objects":[{"name":"txtTitle"},{"name":"panel","children":[{"name":"imgCard1"},{"name":"imgCard2"}]}]})j";
  ASSERT_TRUE(Load(complete));
  auto* user = scene_->FindBehaviourOfType<User>();
  EXPECT_EQ(user->txtTitle, scene_->Find("txtTitle"));
  EXPECT_EQ(user->txtOptional, nullptr) << "an optional object may be missing";
  // The cards lie inside a panel, so declared objects are found by name at any depth.
  EXPECT_EQ(user->imgCard[1], scene_->Find("panel/imgCard2"));

  struct Case {
    const char* json;
    const char* expected;
  };
  // The first two break the controller's declarations with a misspelt title and an absent second
  // card. In the third, User sits on an ordinary object, and the message names that object instead
  // of the controller.
  const Case cases[] = {
      {R"j({"scene":"s","controller":{"type":"User"},"objects":[{"name":"txtTitel"},{"name":"imgCard1"},
           {"name":"imgCard2"}]})j",
       "scenes/bad.json: object '(controller)': User uses object \"txtTitle\", which the scene does not have"},
      {R"j({"scene":"s","controller":{"type":"User"},"objects":[{"name":"txtTitle"},{"name":"imgCard1"}]})j",
       "scenes/bad.json: object '(controller)': User uses object \"imgCard2\", which the scene does not have"},
      {R"j({"scene":"s","objects":[{"name":"holder","behaviours":[{"type":"User"}]}]})j",
       "scenes/bad.json: object 'holder': User uses object \"txtTitle\", which the scene does not have"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.json), c.expected);
}

TEST_F(SceneTest, DeclaredPartsOfTemplatesAndObjectsAreCheckedAtLoadAndLookedUpWithAWordedFailure) {
  // Builds one scene from three replaceable pieces: the children of the template, the children of
  // panelCard, and an object beside panelCard. The last piece serves the parts declared with an
  // empty name, because the controller's own object is the root.
  auto scene = [](const std::string& row, const std::string& card, const std::string& own) {
    return R"({"scene":"s","controller":{"type":"Filler","fields":{"rowPrefab":"rowPrefab"}},
      "templates":[{"name":"rowPrefab","children":[)" + row + R"(]}],
      "objects":[{"name":"panelCard","children":[)" + card + R"(]},)" + own + "]}";
  };
  const std::string row = R"({"name":"txtRow"},{"name":"bar","children":[{"name":"fill"}]})";
  const std::string card = R"({"name":"imgCard"})", own = R"({"name":"groupOwn"})";
  ASSERT_TRUE(Load(scene(row, card, own).c_str()));
  const engine::GameObject& prefab = *scene_->FindTemplate("rowPrefab");
  EXPECT_EQ(prefab.Part("bar/fill")->name, "fill");
  // ADD_FAILURE is reached only if Part returns. The exception is caught by hand so that its exact
  // wording can be compared.
  try {
    prefab.Part("txtLabel");
    ADD_FAILURE() << "a missing part throws";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "object \"rowPrefab\" has no part \"txtLabel\"");
  }

  struct Case {
    std::string json;
    const char* expected;
  };
  const std::string uses = "scenes/bad.json: object '(controller)': Filler uses part ";
  // Each case spoils one piece and leaves the other two valid, so the error can have one cause. In
  // the second, "fill" exists but not under "bar", which shows that a part is matched by its full
  // path.
  const Case cases[] = {
      {scene(R"({"name":"txtRowRenamed"},{"name":"bar","children":[{"name":"fill"}]})", card, own),
       "\"txtRow\" of \"rowPrefab\", which it does not have"},
      {scene(R"({"name":"txtRow"},{"name":"fill"})", card, own), "\"bar/fill\" of \"rowPrefab\", which it does not have"},
      {scene(row, R"({"name":"imgCart"})", own), "\"imgCard\" of \"panelCard\", which it does not have"},
      {scene(row, card, R"({"name":"groupOwm"})"), "\"groupOwn\" of \"(root)\", which it does not have"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.json), uses + c.expected);
  EXPECT_EQ(LoadError(R"({"scene":"s","controller":{"type":"BadFiller"}})"),
            "scenes/bad.json: object '(controller)': BadFiller declares parts of \"rowPrefb\", which is neither its "
            "field nor its object");
}

// Parts are files of one object; a copy overrides keys and children by name and
// may bind the scene's own controller without naming its type.
class ScenePartsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    std::filesystem::create_directories(dir_ / "parts");
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a scene
  // reads it. The parts folder must exist first, since a stream does not create folders.
  void Write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }
  // Goes through a real file, unlike LoadError, because "parts/..." is looked up in the folder of
  // the scene file. Parts must be written before this call.
  engine::SceneLoadResult LoadScene(const std::string& text) {
    Write("s.json", text);
    return engine::LoadSceneFile(dir_ / "s.json");
  }
  // Must stay above dir_, which refers to the path inside it.
  ScratchFolder scratch_{"motmot-parts"};
  const std::filesystem::path& dir_ = scratch_.path();
};

TEST_F(ScenePartsTest, APartIsCopiedWithItsOverridesAndCallsTheScenesController) {
  Write("parts/bar.json", R"j({"name":"bar","size":[100,10],"text":{"text":"part","size":40},
    "children":[{"name":"btnBack","button":{"onClick":["Controller.Back()"]}},{"name":"txtTitle","text":{"text":"T"}}]})j");
  engine::SceneLoadResult r = LoadScene(R"j({"scene":"s","controller":{"type":"User"},"objects":[
    {"name":"barA","like":"parts/bar","text":{"text":"mine"},
     "children":[{"name":"txtTitle","pos":[5,6]},{"name":"imgCard1"},{"name":"imgCard2"}]}]})j");
  // Stops the test on an error, because the scene is dereferenced on the next line.
  ASSERT_EQ(r.error, "");
  engine::Scene& scene = *r.scene;
  engine::GameObject* bar = scene.Find("barA");
  EXPECT_EQ(bar->rect.sizeDelta.x, 100) << "kept from the part";
  EXPECT_EQ(bar->GetComponent<engine::Text>()->text, "mine") << "a component key overridden";
  EXPECT_EQ(bar->GetComponent<engine::Text>()->fontSize, 40) << "the component's other keys kept";
  engine::GameObject* title = scene.Find("barA/txtTitle");
  EXPECT_EQ(title->rect.anchoredPosition.x, 5) << "a child of the same name is merged";
  EXPECT_EQ(title->GetComponent<engine::Text>()->text, "T");
  // Two children come from the part, btnBack and txtTitle, and two are added by the copy. txtTitle
  // appears on both sides but counts once, as it is merged by name.
  EXPECT_EQ(bar->children().size(), 4u) << "new children are added";
  auto* back = scene.Find("barA/btnBack")->GetComponent<engine::Button>();
  // The part says "Controller", and the label shows the type it was bound to in this scene, so one
  // part can serve scenes with different controllers.
  EXPECT_EQ(back->ActionLabels(), std::vector<std::string>{"User.Back()"});
  back->Click();
  EXPECT_EQ(scene.FindBehaviourOfType<User>()->calls, std::vector<std::string>{"Back"});
}

TEST_F(ScenePartsTest, BadPartReferencesFailTheLoad) {
  // A part that is like itself; the load must end with an error instead of expanding it for ever.
  Write("parts/loop.json", R"j({"name":"loop","like":"parts/loop"})j");
  struct Case {
    const char* json;
    const char* expected;
  };
  // In the second case "parts/../s" points at s.json, which LoadScene has just written, so the
  // refusal comes from the name and not from an absent file.
  const Case cases[] = {
      {R"j({"scene":"s","objects":[{"name":"a","like":"parts/none"}]})j", "\"like\" names no part \"none\""},
      {R"j({"scene":"s","objects":[{"name":"a","like":"parts/../s"}]})j", "\"like\" names no part \"../s\""},
      {R"j({"scene":"s","objects":[{"name":"a","like":"parts/loop"}]})j", "\"like\" references go round in a loop"},
      {R"j({"scene":"s","objects":[{"name":"b","button":{"onClick":["Controller.Back()"]}}]})j",
       "the scene has no controller"},
  };
  for (const Case& c : cases) EXPECT_NE(LoadScene(c.json).error.find(c.expected), std::string::npos) << c.json;
}
