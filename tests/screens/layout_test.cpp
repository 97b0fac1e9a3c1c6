// Layout of the screens as the scene files place them: parts of a panel that a
// player reads one by one stand apart, and a pop-up's buttons stay inside it.
#include <sstream>

#include "ScreenTest.h"

namespace {

class LayoutTest : public ScreenTest {};

// Inside is directional: the row's first object must lie within the second. Apart asks only that
// Overlaps is false for the two rectangles.
enum class Relation { Inside, Apart };

// One expectation. `object` and `other` go to engine::Find as written, either a bare name such as
// "heart1" or a path that tells which parent is meant.
struct LayoutCase {
  const char* scene;
  int section;  // the game section chosen before the scene opens; 0 for none
  const char* object;
  Relation relation;
  const char* other;
};

std::string Describe(const engine::Rect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << ") size " << r.w << " x " << r.h;
  return s.str();
}

// Edges may touch: an inner box from 10 with width 90 ends at 100 and still fits an outer box from
// 0 with width 100, while width 91 fails. Widths and heights are taken to be non-negative.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

TEST_F(LayoutTest, PanelsKeepTheirPartsApartAndInside) {
  const LayoutCase cases[] = {
      {"gameQuizResult", 0, "panelDetail/btnDetailClose", Relation::Inside, "detailCard/panelDetail"},
      {"learnPremiumResult", 0, "groupSummary/txtLearntCount", Relation::Apart, "groupSummary/bar"},
      {"learnPremiumResult", 0, "groupSummary/bar", Relation::Apart, "groupSummary/txtLeftCount"},
      {"learnPremiumResult", 0, "groupSummary/txtLeftCount", Relation::Apart, "groupSummary/btnContinue"},
      {"learnPremiumResult", 0, "groupSummary/txtLeftCount", Relation::Inside, "groupSummary/panelSummary"},
      {"gameType", 4, "imgCounter", Relation::Apart, "panelBar/emptyBar"},
      {"gameType", 4, "heart1", Relation::Apart, "groupTop/txtTitle"},
      {"start", 0, "groupLearnInfo/btnMyWords", Relation::Apart, "groupLearnInfo/learnEmptyBar"},
      {"prizes", 0, "cardYoutubeFace/txtYoutube", Relation::Apart, "groupYoutubeCoins"},
      {"prizes", 0, "groupYoutubeCoins", Relation::Apart, "cardYoutubeFace/btnYoutube"},
      {"prizes", 0, "imgYoutubeBack", Relation::Apart, "cardYoutubeFace/txtYoutube"},
      {"quit", 0, "txtQuestion", Relation::Apart, "panelOther"},
      {"quit", 0, "panelOther", Relation::Apart, "btnNo"},
      {"more", 0, "imgAppBack", Relation::Apart, "txtApp"},
      {"more", 0, "txtApp", Relation::Apart, "btnDownload"},
  };
  // A missing object ends the whole test through ASSERT_NE, so later rows go unchecked; a failed
  // relation is only recorded and the loop goes on.
  for (const LayoutCase& c : cases) {
    // All rows fail at the same source lines, so the trace is what names the row.
    SCOPED_TRACE(std::string(c.scene) + ": " + c.object + (c.relation == Relation::Inside ? " inside " : " apart from ") +
                 c.other);
    // Runs again on top of the setup gtest did before the body. Without it, the section chosen for
    // a gameType row would carry over into the rows after it.
    ScreenTest::SetUp();
    if (c.section) ChooseFirstCategory(c.section);
    Open(c.scene);
    engine::GameObject* object = engine::Find(c.object);
    engine::GameObject* other = engine::Find(c.other);
    ASSERT_NE(object, nullptr) << "expected the scene to hold " << c.object;
    ASSERT_NE(other, nullptr) << "expected the scene to hold " << c.other;
    // World rectangles put both objects in one coordinate space, as the two may hang under
    // different parents.
    const engine::Rect a = object->WorldRect(), b = other->WorldRect();
    if (c.relation == Relation::Inside)
      EXPECT_TRUE(Inside(a, b)) << "expected " << Describe(a) << " within " << Describe(b);
    else
      EXPECT_FALSE(a.Overlaps(b)) << "expected " << Describe(a) << " clear of " << Describe(b);
  }
}

}  // namespace
