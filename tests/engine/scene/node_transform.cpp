/*
 * Checks the mapping between a node's own coordinates and the world, and the bounding box and hit
 * test built on the same geometry. A table of placements, some under a parent, is run through the
 * mapping in both directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

// The defaults let a case leave off the trailing scale and rotation; the order of the fields is
// the order of the values in the table.
struct Placement {
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0;

    void applyTo(Node& node) const {
        node.setPosition(position);
        node.setAnchorPoint(anchor);
        node.setContentSize(size);
        node.setScaleX(scaleX);
        node.setScaleY(scaleY);
        node.setRotation(rotation);
    }
};

// Without a parent the node stands alone, and world is then simply the space its position is given
// in.
struct ConversionCase {
    std::string name;
    std::optional<Placement> parent;
    Placement node;
    Vec2 local;
    Vec2 world;
    // Found by GoogleTest through the argument's namespace, so a failure prints the case's name
    // rather than its raw bytes.
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class NodeConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(NodeConversion, MapsNodePointsToWorldAndBack) {
    const ConversionCase& c = GetParam();
    auto parent = Node::create();
    auto node = Node::create();
    if (c.parent) {
        c.parent->applyTo(*parent);
        parent->addChild(node);
    }
    c.node.applyTo(*node);

    const Vec2 world = node->convertToWorldSpace(c.local);
    EXPECT_NEAR(world.x, c.world.x, 1e-3);
    EXPECT_NEAR(world.y, c.world.y, 1e-3);
    // Starts from the expected world point, not the computed one, so an error in the forward
    // mapping cannot cancel itself out here.
    const Vec2 back = node->convertToNodeSpace(c.world);
    EXPECT_NEAR(back.x, c.local.x, 1e-3);
    EXPECT_NEAR(back.y, c.local.y, 1e-3);
}

// Each case reads name, parent, node, local point, world point. ScaledAboutAnchor: the anchor is
// 50 and 20 from the corner, scaled to 100 and 60, so (0, 0) lands at (200 - 100, 100 - 60) =
// (100, 40). The last argument makes the case name part of the test name, so names must be unique
// and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeConversion,
    ::testing::Values(
        ConversionCase{"Translated", std::nullopt, {{100, 50}, {}, {}}, {10, 10}, {110, 60}},
        // The anchor point sits at the position.
        ConversionCase{
            "CentredAnchor", std::nullopt, {{200, 100}, {0.5f, 0.5f}, {100, 40}}, {0, 0}, {150, 80}},
        // Scale turns about the anchor point.
        ConversionCase{"ScaledAboutAnchor",
                       std::nullopt,
                       {{200, 100}, {0.5f, 0.5f}, {100, 40}, 2, 3},
                       {0, 0},
                       {100, 40}},
        // Clockwise with y up: +x turns to -y, +y to +x.
        ConversionCase{"RotatedQuarterX", std::nullopt, {{100, 100}, {}, {}, 1, 1, 90}, {10, 0}, {100, 90}},
        ConversionCase{"RotatedQuarterY", std::nullopt, {{100, 100}, {}, {}, 1, 1, 90}, {0, 10}, {110, 100}},
        ConversionCase{"Rotated30", std::nullopt, {{0, 0}, {}, {}, 1, 1, 30}, {10, 0}, {8.66025f, -5}},
        // In the child (15, 0) of the parent; scaled (30, 0); turned (0, -30); moved (100, 70).
        ConversionCase{"NestedUnderScaledRotatedParent",
                       Placement{{100, 100}, {}, {}, 2, 2, 90},
                       {{10, 0}, {}, {}},
                       {5, 0},
                       {100, 70}},
        // The parent's anchor shifts its content: its (0, 0) is at (100 - 50, 100 - 50).
        ConversionCase{"NestedUnderAnchoredParent",
                       Placement{{100, 100}, {0.5f, 0.5f}, {100, 100}},
                       {{20, 30}, {0.5f, 0.5f}, {10, 10}},
                       {5, 5},
                       {70, 80}}),
    [](const auto& info) { return info.param.name; });

TEST(NodeGeometry, BoundingBoxAndHitTestFollowAnchorRotationAndScale) {
    auto node = Node::create();
    node->setContentSize({100, 40});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition({200, 100});
    EXPECT_EQ(node->getBoundingBox(), Rect(150, 80, 100, 40));
    EXPECT_TRUE(node->hitTest({151, 81}));
    EXPECT_FALSE(node->hitTest({149, 100}));

    node->setRotation(90);
    // A quarter turn swaps the sides around the fixed anchor: 200 - 20 = 180 and 100 - 50 = 50.
    // The next two points trade places with it: (185, 55) lay below the unturned box, and (151,
    // 81) was inside it.
    EXPECT_EQ(node->getBoundingBox(), Rect(180, 50, 40, 100));
    EXPECT_TRUE(node->hitTest({185, 55}));
    EXPECT_FALSE(node->hitTest({151, 81}));

    // A popup that grows from nothing cannot be hit before it has a size.
    node->setScale(0);
    // A scale of zero has no inverse, so the mapping gives NaN, and the hit test must miss even at
    // the node's own position.
    EXPECT_TRUE(std::isnan(node->convertToNodeSpace({200, 100}).x));
    EXPECT_FALSE(node->hitTest({200, 100}));
}

}  // namespace
}  // namespace engine
