/*
 * Cuts a sprite frame into three columns and three rows and draws each piece as its own textured
 * quad, stretched to the node's content size. The factories all go through setSpriteFrame, which
 * also resets the content size, so a stretched size has to be set after the picture. At each draw,
 * getCapInsets fits the stored insets to the current picture, cutAxis splits both axes by the same
 * rule, and the pieces are drawn with one tint.
 */
#include "engine/render/NineSlice.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {
namespace {

// One axis of the cut: where the three pieces start in the picture and in the content.
struct Cut {
    // Piece i runs from entry i to entry i + 1, so neighbours share an edge.
    float source[4];
    float target[4];
};

// `capStart` and `centre` along an axis of a picture `length` long, stretched to `size`.
Cut cutAxis(float capStart, float centre, float length, float size) {
    const float capEnd = length - capStart - centre;
    float start = capStart;
    float end = capEnd;
    // Both caps shrink by one factor: caps of 10 and 10 in a size of 12 become 6 and 6, and the
    // centre gets 0.
    if (capStart + capEnd > size) {
        const float shrink = capStart + capEnd > 0 ? size / (capStart + capEnd) : 0;
        start *= shrink;
        end *= shrink;
    }
    // A picture 30 long with capStart 10 and centre 10, at size 100, gives source 0, 10, 20, 30
    // and target 0, 10, 90, 100.
    return {{0, capStart, capStart + centre, length}, {0, start, size - end, size}};
}

}  // namespace

std::shared_ptr<NineSlice> NineSlice::create(const std::string& file) {
    auto node = std::make_shared<NineSlice>();
    node->setSpriteFrame(SpriteFrame::createFromFile(file));
    return node;
}

std::shared_ptr<NineSlice> NineSlice::createWithFrameName(const std::string& frameName) {
    auto frame = SpriteFrameCache::instance().getFrame(frameName);
    if (!frame) log("NineSlice: no sprite frame \"%s\"; is its atlas loaded?", frameName.c_str());
    return createWithSpriteFrame(std::move(frame));
}

std::shared_ptr<NineSlice> NineSlice::createWithSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    auto node = std::make_shared<NineSlice>();
    node->setSpriteFrame(std::move(frame));
    return node;
}

NineSlice::NineSlice() {
    setAnchorPoint({0.5f, 0.5f});
}

void NineSlice::setSpriteFrame(std::shared_ptr<SpriteFrame> frame) {
    m_frame = std::move(frame);
    markDrawChanged();
    setContentSize(m_frame ? m_frame->getRect().size : Size());
}

void NineSlice::setCapInsets(Rect insets) {
    if (insets == m_insets) return;
    m_insets = insets;
    markDrawChanged();
}

Rect NineSlice::getCapInsets() const {
    if (!m_frame) return {};
    const Size picture = m_frame->getRect().size;
    // One empty side is enough to use the default on both axes.
    if (m_insets.size.width <= 0 || m_insets.size.height <= 0)
        return {picture.width / 3, picture.height / 3, picture.width / 3, picture.height / 3};
    const float x0 = std::clamp(m_insets.minX(), 0.0f, picture.width);
    const float y0 = std::clamp(m_insets.minY(), 0.0f, picture.height);
    // The far edge is clamped from the near one up, so the size can't go negative: insets from 40
    // to 50 on a picture 30 wide give 30 for both.
    const float x1 = std::clamp(m_insets.maxX(), x0, picture.width);
    const float y1 = std::clamp(m_insets.maxY(), y0, picture.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

void NineSlice::draw(RenderContext& context, const Affine& toWorld) {
    if (!m_frame) return;
    const Size size = getContentSize();
    const Rect picture = m_frame->getRect();
    const Rect centre = getCapInsets();
    const Cut columns = cutAxis(centre.minX(), centre.size.width, picture.size.width, size.width);
    // Rows are cut from the top of the picture, and the top of the content is its largest y.
    const Cut rows = cutAxis(centre.minY(), centre.size.height, picture.size.height, size.height);
    const Color4B tint = RenderContext::tintOf(getDisplayedColor(), getDisplayedOpacity());
    for (int row = 0; row < 3; ++row) {
        const float sourceTop = rows.source[row];
        const float sourceHeight = rows.source[row + 1] - sourceTop;
        // The row targets count down from the top edge: at height 100, a top cap of 10 has
        // targetTop 100 and its rectangle starts at y 90.
        const float targetTop = size.height - rows.target[row];
        const float targetHeight = rows.target[row + 1] - rows.target[row];
        for (int column = 0; column < 3; ++column) {
            const float sourceLeft = columns.source[column];
            const float sourceWidth = columns.source[column + 1] - sourceLeft;
            const float targetWidth = columns.target[column + 1] - columns.target[column];
            // A piece is empty when the caps fill the content or the centre touches the picture's
            // border.
            if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) continue;
            context.drawTexture(
                *m_frame->getTexture(),
                Rect(picture.minX() + sourceLeft, picture.minY() + sourceTop, sourceWidth, sourceHeight),
                toWorld, Rect(columns.target[column], targetTop - targetHeight, targetWidth, targetHeight),
                tint);
        }
    }
}

}  // namespace engine
