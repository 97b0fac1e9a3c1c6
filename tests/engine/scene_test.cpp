// Scenes from data: loading and its checks, lookups, cloning, destruction, the
// lifecycle, scene changes, input hit-testing, scroll views and triggers.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace {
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
    if (calls.empty() || calls.back() != "Update") calls.push_back("Update");
  }
  void OnTriggerEnter2D(engine::GameObject* other) override { triggers.push_back(other->name); }
  void Hit() { calls.push_back("Hit"); }
  void Take(int n, std::string s) { calls.push_back("Take " + std::to_string(n) + " " + s); }
  void Go(std::string scene) { engine::LoadScene(scene); }
};

void RegisterProbe() {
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
  void SetUp() override {
    EngineTest::SetUp();
    RegisterProbe();
  }
  Probe* probe() { return engine::Engine::Get().ActiveScene()->FindBehaviourOfType<Probe>(); }

  std::string LoadError(const std::string& text) {
    return engine::LoadSceneJson(nlohmann::json::parse(text), "scenes/bad.json").error;
  }
};

TEST_F(SceneTest, FieldsAndBindingsAreSetFromTheFile) {
  ASSERT_TRUE(Load(kScene));
  Probe* p = probe();
  EXPECT_EQ(p->label, scene_->Find("txtLabel"));
  EXPECT_EQ(p->prefab, scene_->FindTemplate("cardPrefab"));
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->word, "chat");
  ASSERT_EQ(p->others.size(), 2u);
  EXPECT_EQ(p->others[1], scene_->Find("panel/btnB"));
  auto* button = scene_->Find("btnA")->GetComponent<engine::Button>();
  EXPECT_EQ(button->ActionLabels(), (std::vector<std::string>{"Probe.Hit()", "Probe.Take(7, \"seven\")"}));
  button->Click();
  EXPECT_EQ(p->calls.back(), "Take 7 seven");
  EXPECT_EQ(p->calls[p->calls.size() - 2], "Hit");
}

TEST_F(SceneTest, WrongReferencesFailTheLoadWithOneLineNamingSceneAndObject) {
  struct Case {
    const char* what;
    const char* json;
    const char* expected;
  };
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
       "scenes/bad.json: object 'card': \"like\" names no template \"nothing\" (templates come first)"},
      {"unknown type", R"j({"scene":"s","objects":[{"name":"x","behaviours":[{"type":"Nobody"}]}]})j",
       "scenes/bad.json: object 'x': unknown behaviour type \"Nobody\""},
      {"binding without its behaviour", R"j({"scene":"s","objects":[{"name":"b","button":{"onClick":["Probe.Hit()"]}}]})j",
       "scenes/bad.json: object 'b': click action \"Probe.Hit()\": no Probe in this scene"},
      {"typo in a key", R"j({"scene":"s","objects":[{"name":"b","postion":[1,2]}]})j",
       "scenes/bad.json: object 'b': unknown object key \"postion\""},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.json), c.expected) << c.what;
}

TEST_F(SceneTest, LookupsByNamePathAndTag) {
  ASSERT_TRUE(Load(kScene));
  EXPECT_EQ(scene_->Find("btnB"), scene_->Find("panel/btnB"));
  EXPECT_EQ(scene_->Find("panel")->Find("btnB"), scene_->Find("btnB"));
  EXPECT_EQ(scene_->Find("nel/btnB"), nullptr) << "a path matches whole names only";
  EXPECT_EQ(scene_->Find("cardCopy/txtCard")->GetComponent<engine::Text>()->text, "card");
  EXPECT_EQ(scene_->FindGameObjectsWithTag("card").size(), 2u);
  scene_->Find("btnB")->SetActive(false);
  EXPECT_EQ(scene_->FindGameObjectsWithTag("card").size(), 1u) << "only active objects by tag";
  EXPECT_EQ(scene_->Find("cardPrefab"), nullptr) << "templates are not in the tree";
}

TEST_F(SceneTest, ClonesGetTheTemplatesChildrenAndActions) {
  ASSERT_TRUE(Load(kScene));
  engine::GameObject* panel = scene_->Find("panel");
  engine::GameObject* clone = engine::Instantiate(*probe()->prefab, panel);
  ASSERT_NE(clone->Find("txtCard"), nullptr);
  EXPECT_EQ(clone->rect.anchoredPosition, (engine::Vec2{10, 20}));
  clone->GetComponent<engine::Button>()->Click();
  EXPECT_EQ(probe()->calls.back(), "Hit");
  clone->Find("txtCard")->GetComponent<engine::Text>()->text = "changed";
  EXPECT_EQ(probe()->prefab->Find("txtCard")->GetComponent<engine::Text>()->text, "card");
}

TEST_F(SceneTest, InstantiateKeepingTheWorldPosition) {
  ASSERT_TRUE(Load(kScene));
  engine::GameObject* btnB = scene_->Find("btnB");
  engine::GameObject* panel = scene_->Find("panel");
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
  engine::Destroy(btnB);
  EXPECT_EQ(scene_->Find("btnB"), nullptr);
  EXPECT_EQ(scene_->Find("panel")->Find("btnB"), nullptr);
  Frames(1);
  EXPECT_EQ(engine::Engine::Get().HitTestButton({300, 300}), scene_->Find("btnA"));
}

TEST_F(SceneTest, LifecycleAwakeThenStartOnTheFirstFrameThenUpdate) {
  ASSERT_TRUE(Load(kScene));
  EXPECT_EQ(probe()->calls, (std::vector<std::string>{"Awake"}));
  Frames(2);
  EXPECT_EQ(probe()->calls, (std::vector<std::string>{"Awake", "Start", "Update"}));
}

TEST_F(SceneTest, SceneChangesAtTheEndOfTheFrameAndUnknownScenesAreLogged) {
  auto dir = std::filesystem::temp_directory_path() / ("motmot-scene-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "probe.json") << kScene;
  std::ofstream(dir / "second.json") << R"j({"scene":"second"})j";
  engine::Engine::Get().SetSceneDirectory(dir);
  std::vector<std::string> logged;
  auto old = engine::SetLogSink([&](std::string_view l) { logged.emplace_back(l); });
  ASSERT_TRUE(engine::Engine::Get().LoadSceneNow("probe"));
  probe()->Go("second");
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "probe") << "not before the end of the frame";
  Frames(1);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "second");
  engine::LoadScene("settings");
  Frames(1);
  EXPECT_EQ(engine::Engine::Get().ActiveSceneName(), "second");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("\"settings\" does not exist"), std::string::npos) << logged[0];
  EXPECT_FALSE(engine::Engine::Get().LoadSceneNow("../probe")) << "scene names stay inside the scene folder";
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
  button->RemoveAllListeners();
  button->AddListener(engine::Registry::Bind(probe(), "Take", {4, std::string("y")}));
  EXPECT_EQ(button->ActionLabels(), (std::vector<std::string>{"Probe.Take(2, \"b\")", "Probe.Take(4, \"y\")"}));
  EXPECT_THROW(engine::Registry::Bind(probe(), "Take", {std::string("wrong")}), std::logic_error);
}

TEST_F(SceneTest, ScrollViewNormalisedPosition) {
  ASSERT_TRUE(Load(R"j({"scene":"s","objects":[
    {"name":"panelScroll","size":[1000,500],"scroll":{"content":"panelList","vertical":false},"children":[
      {"name":"panelList","anchor":"left-stretch","pivot":[0,0.5],"pos":[0,0],"size":[3000,0]}]}]})j"));
  auto* scroll = scene_->Find("panelScroll")->GetComponent<engine::ScrollRect>();
  EXPECT_NEAR(scroll->normalizedPosition().x, 0, 1e-5);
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
  auto* zoneProbe = zone->GetComponent<Probe>();
  engine::GameObject* word = scene_->Find("imgWord");
  Frames(1);
  EXPECT_TRUE(zoneProbe->triggers.empty());
  engine::Sequence().Append(engine::Tweens::MoveAnchorY(word, -520, 0.5f));
  Frames(40);
  EXPECT_EQ(zoneProbe->triggers, (std::vector<std::string>{"imgWord"}));
}
