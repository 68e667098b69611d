// Contents
//   1. Creation and look
//   2. The text
//   3. Typing
//   4. Focus
//   5. Finding boxes
//   6. Drawing
#include "engine/ui/EditBox.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/ColorRect.h"
#include "engine/render/Font.h"
#include "engine/ui/DrawPart.h"
#include "engine/ui/Greyed.h"
#include "engine/ui/Utf8.h"

namespace engine::ui {
namespace {

// startCaret() and stopCaret() must use the same name, or the blinking could not be unscheduled.
constexpr const char* kCaretTimer = "ui.EditBox.caret";

// The one focus shared by all boxes. The weak pointer does not keep a box alive: when the box is
// destroyed, the focus reads as empty.
struct Focus {
    std::weak_ptr<EditBox> box;
    EditBox::TextInputHandler handler;
};

Focus& focus() {
    static Focus state;
    return state;
}

Color4B opaque(Color3B color) {
    return {color.r, color.g, color.b, 255};
}

// The bytes of the code point that begins with `lead` in well-formed text.
size_t codePointBytes(unsigned char lead) {
    // 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4. A stray continuation byte such as
    // 0x80 would count as 2, so the text must be sanitized first.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// A code point of several bytes leaves `c` at '\0', which the digit modes refuse. The control test
// checks the size again, so that this '\0' does not make an accented letter look like a control
// character. A line break passes in Any alone; elsewhere it is refused as a control character.
bool modeAccepts(EditBox::InputMode mode, std::string_view codePoint) {
    const char c = codePoint.size() == 1 ? codePoint[0] : '\0';
    const bool digit = c >= '0' && c <= '9';
    switch (mode) {
        case EditBox::InputMode::Numeric:
            return digit;
        case EditBox::InputMode::PhoneNumber:
            return digit || c == '+';
        case EditBox::InputMode::Decimal:
            return digit || c == '.';
        case EditBox::InputMode::Any:
            if (c == '\n') return true;
            break;
        default:
            break;
    }
    const bool control = codePoint.size() == 1 && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F);
    return !control;
}

}  // namespace

// ---- 1. Creation and look -----------------------------------------------------------------------

std::shared_ptr<EditBox> EditBox::create(Size size, const std::string& background, ImageSource source) {
    auto box = std::make_shared<EditBox>();
    box->setContentSize(size);
    box->setBackground(background, source);
    return box;
}

std::shared_ptr<EditBox> EditBox::createOver(Widget& placeholder, const std::string& background,
                                             ImageSource source) {
    // The box is not scaled itself, so the placeholder's scale goes into its size: 100x40 at scale
    // (-2, 1.5) becomes 200x60. The absolute value keeps a mirrored placeholder from giving a
    // negative size.
    const Size size = placeholder.getContentSize();
    auto box = create(
        {size.width * std::fabs(placeholder.getScaleX()), size.height * std::fabs(placeholder.getScaleY())},
        background, source);
    box->setAnchorPoint(placeholder.getAnchorPoint());
    box->setPosition(placeholder.getPosition());
    box->setLocalZOrder(placeholder.getLocalZOrder());
    // Lets find() reach the box under the placeholder's name. The placeholder is merely hidden,
    // and the new box has no parent yet: the caller must add it.
    box->setSourceName(placeholder.getName());
    placeholder.setVisible(false);
    return box;
}

EditBox::EditBox()
    : m_textLabel(std::make_shared<Label>()),
      m_placeholderLabel(std::make_shared<Label>()),
      m_caret(ColorRect::create({})),
      m_underline(ColorRect::create({})) {
    setAnchorPoint({0.5f, 0.5f});
    setTouchEnabled(true);
    onLookChanged();
}

void EditBox::setBackground(const std::string& name, ImageSource source, Rect capInsets) {
    markDrawChanged();
    m_background.load(name, source);
    m_background.setSliced(true, capInsets);
}

void EditBox::setFontName(const std::string& fontFile) {
    markDrawChanged();
    m_textLabel->setFontFile(fontFile);
    // The placeholder follows the text's font until it is given its own; setFontSize() treats the
    // size likewise.
    if (!m_placeholderFontSet) m_placeholderLabel->setFontFile(fontFile);
}

void EditBox::setFontSize(float size) {
    markDrawChanged();
    m_textLabel->setFontSize(size);
    if (!m_placeholderSizeSet) m_placeholderLabel->setFontSize(size);
}

void EditBox::setFontColor(Color3B color) {
    m_fontColor = color;
    onLookChanged();
}

void EditBox::setPlaceholder(const std::string& text) {
    markDrawChanged();
    m_placeholderLabel->setString(text);
}

void EditBox::setPlaceholderFontName(const std::string& fontFile) {
    markDrawChanged();
    m_placeholderFontSet = true;
    m_placeholderLabel->setFontFile(fontFile);
}

void EditBox::setPlaceholderFontSize(float size) {
    markDrawChanged();
    m_placeholderSizeSet = true;
    m_placeholderLabel->setFontSize(size);
}

void EditBox::setPlaceholderFontColor(Color3B color) {
    m_placeholderColor = color;
    onLookChanged();
}

// The chosen colours stay in their members and the labels get a derived one, so a box that becomes
// bright again regains its exact colours.
void EditBox::onLookChanged() {
    markDrawChanged();
    m_textLabel->setTextColor(isDimmed() ? greyed(opaque(m_fontColor)) : opaque(m_fontColor));
    m_placeholderLabel->setTextColor(isDimmed() ? greyed(opaque(m_placeholderColor))
                                                : opaque(m_placeholderColor));
}

// ---- 2. The text --------------------------------------------------------------------------------

std::string EditBox::accept(const std::string& utf8) const {
    // Must come first: the loop below steps by lead bytes and relies on well-formed text.
    const std::string clean = utf8::sanitize(utf8);
    std::string accepted;
    accepted.reserve(clean.size());
    for (size_t at = 0; at < clean.size();) {
        const size_t bytes = codePointBytes(static_cast<unsigned char>(clean[at]));
        const std::string_view codePoint = std::string_view(clean).substr(at, bytes);
        if (modeAccepts(m_inputMode, codePoint)) accepted.append(codePoint);
        at += bytes;
    }
    // A maximum of zero or less means no limit.
    if (m_maxLength <= 0) return accepted;
    // Room is what m_text leaves over: with a maximum of 5 and 3 used, "abcd" is cut to "ab". The
    // comparison keeps the unsigned subtraction from wrapping when the text already fills the
    // limit. A composition is not counted.
    const size_t used = utf8::length(m_text);
    const size_t room = used < static_cast<size_t>(m_maxLength) ? static_cast<size_t>(m_maxLength) - used : 0;
    return std::string(utf8::prefix(accepted, room));
}

// Filters and cuts like typed text, but does not call the text callback. A composition in progress
// is left as it is.
void EditBox::setText(const std::string& text) {
    m_text.clear();  // the new text has the whole maximum length to itself
    m_text = accept(text);
    refreshLabels();
}

// An existing text that is too long is cut at its end at once, without the text callback.
void EditBox::setMaxLength(int maxLength) {
    m_maxLength = maxLength;
    if (maxLength > 0) m_text = std::string(utf8::prefix(m_text, static_cast<size_t>(maxLength)));
    refreshLabels();
}

// Gives one mask per character rather than per byte, so the number of masks shown matches what was
// typed.
std::string EditBox::masked(const std::string& text) const {
    if (m_inputFlag != InputFlag::Password) return text;
    std::string mask;
    for (size_t i = utf8::length(text); i > 0; --i) {
        mask += kPasswordMask;
    }
    return mask;
}

std::string EditBox::getDisplayedText() const {
    if (isShowingPlaceholder()) return getPlaceholder();
    return masked(m_text) + masked(m_composition);
}

void EditBox::refreshLabels() {
    const std::string shown = masked(m_text) + masked(m_composition);
    // Marking the drawing as changed is skipped when the visible string is the same, for example
    // when one password character replaces another.
    if (shown == m_textLabel->getString()) return;
    markDrawChanged();
    m_textLabel->setString(shown);
}

// ---- 3. Typing ----------------------------------------------------------------------------------

void EditBox::insertText(const std::string& utf8) {
    // Committed text takes the place of the composition. Even when the mode or the limit refuses
    // all of it, the labels are refreshed below so that the old composition disappears; the text
    // callback is then not called.
    m_composition.clear();
    const std::string accepted = accept(utf8);
    if (accepted.empty()) {
        refreshLabels();
        return;
    }
    m_text += accepted;
    textChanged();
}

void EditBox::setComposition(const std::string& utf8) {
    // Neither the input mode nor the maximum length is applied here; they apply when the text is
    // committed through insertText().
    m_composition = utf8::sanitize(utf8);
    refreshLabels();
}

void EditBox::deleteBackward() {
    // Deleting from an empty text is no change, so the callback stays silent.
    if (m_text.empty()) return;
    m_text = std::string(utf8::dropLast(m_text));
    textChanged();
}

void EditBox::textChanged() {
    refreshLabels();
    // The caret stays lit while the player types.
    if (isFocused()) startCaret();
    // A copy: the callback may replace itself.
    if (const TextCallback callback = m_textChanged) callback(this, m_text);
}

void EditBox::pressReturn() {
    // Held until the end of the method, so that the setFocused() call after the callback still has
    // a living object.
    const auto self = weak_from_this().lock();  // the callback may remove the box
    if (const EventCallback callback = m_return) callback(this);
    setFocused(false);
}

// ---- 4. Focus -----------------------------------------------------------------------------------

EditBox* EditBox::focused() {
    // The temporary shared pointer ends with this statement, so the result is valid just as long
    // as something else owns the box.
    return focus().box.lock().get();
}

void EditBox::setTextInputHandler(TextInputHandler handler) {
    focus().handler = std::move(handler);
}

void EditBox::tellPlatform(const TextInputRequest& request) {
    // A copy: the handler may replace itself.
    if (const TextInputHandler handler = focus().handler) handler(request);
}

EditBox::TextInputRequest EditBox::inputRequest(bool active) const {
    TextInputRequest request;
    request.active = active;
    const Size size = getContentSize();
    // Two opposite corners are converted and then sorted, because a mirrored box swaps them: (300,
    // 100) and (100, 140) give an area at (100, 100) of 200x40.
    const Vec2 a = convertToWorldSpace({0, 0});
    const Vec2 b = convertToWorldSpace({size.width, size.height});
    request.area = Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    request.mode = m_inputMode;
    request.flag = m_inputFlag;
    request.returnType = m_returnType;
    return request;
}

void EditBox::setFocused(bool focused) {
    // Asking for the state the box already has does nothing, so the begin and end callbacks are
    // not repeated. pressReturn() and onExit() can therefore call this without checking first.
    if (focused == isFocused()) return;
    // Keeps the box alive through the callbacks below, which may drop its last other owner. It is
    // null when no shared pointer owns the box.
    const auto self = std::static_pointer_cast<EditBox>(weak_from_this().lock());
    Focus& state = focus();
    if (!focused) {
        // The focus is given up before the handler and the callback run, so both see a box that is
        // no longer focused. An unfinished composition is dropped, not committed.
        state.box.reset();
        m_composition.clear();
        stopCaret();
        refreshLabels();
        tellPlatform(inputRequest(false));
        if (const EventCallback callback = m_didEnd) callback(this);
        return;
    }
    // Checked for gaining the focus alone; giving it up must also work for a box that is leaving
    // the scene.
    if (!self || !isRunning()) {
        log("EditBox::setFocused: only a box in the running scene can have the focus; add it first");
        return;
    }
    // The local shared pointer keeps the previous box alive during its end callback. That callback
    // runs before the new box takes the focus, so the order is end of the old, then begin of the
    // new.
    if (const auto previous = state.box.lock()) {
        // The focus moves: input goes on, so the platform hears only the new box below.
        state.box.reset();
        previous->m_composition.clear();
        previous->stopCaret();
        previous->refreshLabels();
        if (const EventCallback callback = previous->m_didEnd) callback(previous.get());
    }
    state.box = self;
    startCaret();
    tellPlatform(inputRequest(true));
    if (const EventCallback callback = m_didBegin) callback(this);
}

void EditBox::onTouch(TouchPhase phase) {
    if (phase == TouchPhase::Ended) setFocused(true);
}

void EditBox::onExit() {
    // Done before the base class leaves the scene, so that the caret timer stops and the platform
    // is told that input has ended.
    setFocused(false);
    Widget::onExit();
}

void EditBox::startCaret() {
    markDrawChanged();
    // Lit at once, so the first tick turns it off after kCaretBlinkSeconds.
    m_caretShown = true;
    // A timer never outlives its node, so capturing `this` is safe.
    schedule(
        [this](double) {
            m_caretShown = !m_caretShown;
            markDrawChanged();
        },
        kCaretBlinkSeconds, kCaretTimer);
}

void EditBox::stopCaret() {
    markDrawChanged();
    m_caretShown = false;
    unschedule(kCaretTimer);
}

// ---- 5. Finding boxes ---------------------------------------------------------------------------

std::shared_ptr<EditBox> EditBox::find(const Node& root, const std::string& name) {
    // Searches depth first in child order and returns the first match; a child is tested before
    // its own descendants. The root itself is not tested.
    for (const auto& child : root.getChildren()) {
        if (auto box = std::dynamic_pointer_cast<EditBox>(child)) {
            if (box->getName() == name || box->getSourceName() == name) return box;
        }
        if (auto found = find(*child, name)) return found;
    }
    return nullptr;
}

// ---- 6. Drawing ---------------------------------------------------------------------------------

void EditBox::draw(RenderContext& context, const Affine& toWorld) {
    const Size size = getContentSize();
    const Color4B tint = tintOf(*this);
    m_background.draw(context, toWorld, Rect(0, 0, size.width, size.height), tint, isDimmed());

    const Rect inner(kPadding, 0, size.width - 2 * kPadding, size.height);
    // A box no wider than twice the padding shows its background alone. Returning before
    // pushClip() keeps the clip calls paired.
    if (inner.size.width <= 0 || inner.size.height <= 0) return;
    context.pushClip(toWorld, inner);
    Label& label = isShowingPlaceholder() ? *m_placeholderLabel : *m_textLabel;
    const Size textSize = label.getContentSize();
    // A text longer than the box shows its end, and the caret after it.
    constexpr float kCaretWidth = 2;
    constexpr float kCaretGap = 1;
    // Example: an inner width of 100 leaves room for 97. A text 150 wide starts at minX - 53 and
    // ends at minX + 97; the caret then fills minX + 98 to minX + 100. A placeholder that is too
    // long is not shifted and shows its beginning.
    const float room = inner.size.width - kCaretGap - kCaretWidth;
    const float left = &label == m_textLabel.get() && textSize.width > room
                           ? inner.minX() + room - textSize.width
                           : inner.minX();
    label.setAnchorPoint({0, 0.5f});
    label.setPosition({left, size.height / 2});
    drawPart(label, context, toWorld, tint);

    // The font is fetched for its measures. If it cannot be had, the font size serves as the line
    // height and the underline is left out.
    const auto font = Font::get(m_textLabel->getFontFile(), static_cast<int>(std::lround(getFontSize())));
    const float lineHeight = font ? static_cast<float>(font->getLineHeight()) : getFontSize();
    const float bottom = size.height / 2 - lineHeight / 2;
    // In the colour of the text, tinted like it.
    const Color4B ink = m_textLabel->getTextColor();
    if (!m_composition.empty() && font) {
        // The composition is underlined, as input methods mark text that is not committed yet.
        const float committed = static_cast<float>(font->measureWidth(masked(m_text)));
        // The committed part is measured masked, as the label shows it. If it takes 60 of a text
        // 90 wide, the underline starts at left + 60 and is 30 wide.
        m_underline->setFillColor(ink);
        m_underline->setPosition({left + committed, bottom});
        m_underline->setContentSize({textSize.width - committed, 2});
        drawPart(*m_underline, context, toWorld, tint);
    }
    if (isFocused() && m_caretShown) {
        // Over a placeholder the caret stands at the start, where typed text will appear, not
        // after the placeholder.
        const float caretX = isShowingPlaceholder() ? inner.minX() : left + textSize.width + kCaretGap;
        m_caret->setFillColor(ink);
        m_caret->setPosition({caretX, bottom});
        m_caret->setContentSize({kCaretWidth, lineHeight});
        drawPart(*m_caret, context, toWorld, tint);
    }
    // Pairs with pushClip() above; a return added between them must pop the clip too, or later
    // drawing would stay clipped to this box.
    context.popClip();
}

}  // namespace engine::ui
