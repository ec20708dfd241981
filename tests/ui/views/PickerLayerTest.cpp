// The layer of a picker's open list, over plain items: each of its rules
// alone hides it, so a list never stays where its picker is not.
#include "ui/viewmodels/PickerLayer.h"

#include "ui/support/UiTestApp.h"

#include <QQuickWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace hn {
namespace {

// A page in a window with a picker on it, and the picker's layer in the
// window's top layer; a second window, empty.
struct PickerScene {
    QQuickWindow window;
    QQuickWindow other;
    QQuickItem* page = new QQuickItem(window.contentItem());
    QQuickItem* owner = new QQuickItem(page);
    PickerLayer* layer = new PickerLayer(window.contentItem());

    PickerScene() {
        owner->setPosition({40, 300});
        owner->setSize({180, 32});
        layer->setOwner(owner);
    }
};

struct LayerRule {
    const char* name;
    std::function<void(PickerScene&)> change;
};

void PrintTo(const LayerRule& each, std::ostream* out) {
    *out << each.name;
}

class PickerLayerTest : public ::testing::TestWithParam<LayerRule> {
protected:
    void SetUp() override { test::uiTestApp(); }
};

TEST_P(PickerLayerTest, TheLayerHides) {
    PickerScene scene;
    ASSERT_TRUE(scene.layer->isVisible()) << "the layer shows over its picker";
    GetParam().change(scene);
    EXPECT_FALSE(scene.layer->isVisible());
}

const LayerRule kRules[] = {
    {"OwnerHidden", [](PickerScene& s) { s.owner->setVisible(false); }},
    {"OwnerDisabled", [](PickerScene& s) { s.owner->setEnabled(false); }},
    // At the same place in the other window, so only the window tells.
    {"OwnerInAnotherWindow",
     [](PickerScene& s) {
         s.owner->setParentItem(s.other.contentItem());
         s.owner->setPosition({40, 300});
     }},
    {"OwnerDestroyed", [](PickerScene& s) { delete s.owner; }},
    {"OwnerMoved", [](PickerScene& s) { s.owner->setY(280); }},
    // The page scrolled: the picker itself stays where it is in the page.
    {"PageUnderTheOwnerMoved", [](PickerScene& s) { s.page->setY(-60); }},
    {"OwnerPutOnAnotherItemElsewhere",
     [](PickerScene& s) {
         auto* card = new QQuickItem(s.page);
         card->setPosition({0, 100});
         s.owner->setParentItem(card);
     }},
};

INSTANTIATE_TEST_SUITE_P(EachRuleAlone, PickerLayerTest, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<LayerRule>& info) {
                             return std::string(info.param.name);
                         });

// A picker that changes without moving (its size, a page beside it that
// moves) keeps its list; one that moved keeps it closed when it comes back.
TEST(PickerLayerPlaceTest, OnlyAMoveOfThePickerCountsAndItIsFinal) {
    test::uiTestApp();
    PickerScene scene;
    auto* beside = new QQuickItem(scene.window.contentItem());
    beside->setY(500);
    scene.owner->setWidth(240);
    EXPECT_TRUE(scene.layer->isVisible());

    scene.page->setY(-60);
    scene.page->setY(0);
    EXPECT_FALSE(scene.layer->isVisible()) << "back in its place, but the list was left";
}

} // namespace
} // namespace hn
