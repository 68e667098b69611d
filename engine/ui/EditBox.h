// EditBox: a box the player types text into. Main thread only.
//
// Contents
//   1. Creation and look
//   2. The text and its limits
//   3. Typing: the calls the platform layer makes
//   4. Focus, and telling the platform when text input starts and stops
//   5. Callbacks
//   6. Finding boxes
//
// At most one edit box in the process has the focus; a tap on a box gives it the focus, taking it
// from the box that had it. The platform layer turns its key and text events into insertText,
// setComposition, deleteBackward and pressReturn on EditBox::focused(), and learns through the
// text input handler when to show or hide its keyboard or input method. Lengths are counted in
// code points, so "Đăng nhập" is 9 long whatever its bytes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/render/Label.h"
#include "engine/ui/ImagePart.h"
#include "engine/ui/Widget.h"

namespace engine {
class ColorRect;
}

namespace engine::ui {

class EditBox : public Widget {
public:
    // What the player may type. SingleLine and the modes after it take no line breaks; Numeric and
    // PhoneNumber take digits only (PhoneNumber also "+"), Decimal digits and ".".
    enum class InputMode { Any, SingleLine, EmailAddress, Url, Numeric, PhoneNumber, Decimal };
    // Password masks the text; Sensitive asks the platform for no prediction or learning.
    enum class InputFlag { None, Password, Sensitive };
    // The label of the keyboard's return key, for the platform.
    enum class ReturnType { Default, Done, Send, Search, Go };

    // What the platform needs to start or stop text input.
    struct TextInputRequest {
        bool active = false;
        Rect area;  // the box in design space, for placing an input method's candidates
        InputMode mode = InputMode::Any;
        InputFlag flag = InputFlag::None;
        ReturnType returnType = ReturnType::Default;
    };
    using TextInputHandler = std::function<void(const TextInputRequest& request)>;
    using TextCallback = std::function<void(EditBox* sender, const std::string& text)>;
    using EventCallback = std::function<void(EditBox* sender)>;

    static constexpr const char* kPasswordMask = "*";
    // Between the box's left and right edges and the text.
    static constexpr float kPadding = 10;
    static constexpr double kCaretBlinkSeconds = 0.5;

    // ---- 1. Creation and look -------------------------------------------------------------------
    // Anchor (0.5, 0.5), touch on. The background is cut in nine (middle third) and stretched to
    // the size; an empty name means no background.
    static std::shared_ptr<EditBox> create(Size size, const std::string& background = "",
                                           ImageSource source = ImageSource::File);
    // A box standing in for a placeholder widget of a layout: its size, position, anchor and
    // z-order, with the placeholder's name as source name. Hides the placeholder; the caller adds
    // the box where it belongs.
    static std::shared_ptr<EditBox> createOver(Widget& placeholder, const std::string& background = "",
                                               ImageSource source = ImageSource::File);
    EditBox();

    void setBackground(const std::string& name, ImageSource source = ImageSource::File, Rect capInsets = {});
    const std::string& getBackground() const { return m_background.getName(); }

    void setFontName(const std::string& fontFile);
    const std::string& getFontName() const { return m_textLabel->getFontFile(); }
    void setFontSize(float size);
    float getFontSize() const { return m_textLabel->getFontSize(); }
    void setFontColor(Color3B color);
    Color3B getFontColor() const { return m_fontColor; }

    // The placeholder is in the text's font and size unless given its own.
    void setPlaceholder(const std::string& text);
    const std::string& getPlaceholder() const { return m_placeholderLabel->getString(); }
    void setPlaceholderFontName(const std::string& fontFile);
    void setPlaceholderFontSize(float size);
    void setPlaceholderFontColor(Color3B color);
    Color3B getPlaceholderFontColor() const { return m_placeholderColor; }

    // What the box shows: the text (masked for a password) followed by the composition, or the
    // placeholder when both are empty.
    std::string getDisplayedText() const;
    bool isShowingPlaceholder() const { return m_text.empty() && m_composition.empty(); }

    // ---- 2. The text and its limits -------------------------------------------------------------
    // Sets the text as code does: cleaned and cut like typed text, no callback.
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    // In code points; 0 or less for no limit.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return m_maxLength; }
    void setInputMode(InputMode mode) { m_inputMode = mode; }
    InputMode getInputMode() const { return m_inputMode; }
    void setInputFlag(InputFlag flag) { m_inputFlag = flag; }
    InputFlag getInputFlag() const { return m_inputFlag; }
    void setReturnType(ReturnType type) { m_returnType = type; }
    ReturnType getReturnType() const { return m_returnType; }

    // ---- 3. Typing -------------------------------------------------------------------------------
    // Appends committed text and ends any composition. Malformed UTF-8 bytes, characters the input
    // mode refuses, and whatever goes past the maximum length are dropped.
    void insertText(const std::string& utf8);
    // The input method's text being composed: shown after the text, not part of it. Empty ends it.
    void setComposition(const std::string& utf8);
    const std::string& getComposition() const { return m_composition; }
    // Removes the last code point of the text.
    void deleteBackward();
    // The return key: the return callback, then the editing ends (focus lost).
    void pressReturn();

    // ---- 4. Focus --------------------------------------------------------------------------------
    // The box with the focus, or null.
    static EditBox* focused();
    // Gaining the focus takes it from the box that had it. Only a box in the running scene can
    // have it: one that leaves the scene loses it, one outside is refused (logged).
    void setFocused(bool focused);
    bool isFocused() const { return focused() == this; }
    // Told whenever text input starts (a box gained the focus) or stops (the focus went, with no
    // box to take it). The platform layer sets it; empty by default.
    static void setTextInputHandler(TextInputHandler handler);

    // The name of the layout placeholder the box stands in for; see createOver.
    void setSourceName(const std::string& name) { m_sourceName = name; }
    const std::string& getSourceName() const { return m_sourceName; }

    // ---- 5. Callbacks ----------------------------------------------------------------------------
    // After every change of the text by typing (insertText, deleteBackward), with the new text.
    void setTextChangedCallback(TextCallback callback) { m_textChanged = std::move(callback); }
    void setReturnCallback(EventCallback callback) { m_return = std::move(callback); }
    void setEditingDidBeginCallback(EventCallback callback) { m_didBegin = std::move(callback); }
    void setEditingDidEndCallback(EventCallback callback) { m_didEnd = std::move(callback); }

    // ---- 6. Finding boxes ------------------------------------------------------------------------
    // The first edit box below `root` (depth first) whose name or source name is `name`.
    static std::shared_ptr<EditBox> find(const Node& root, const std::string& name);

    void draw(RenderContext& context, const Affine& toWorld) override;

protected:
    void onTouch(TouchPhase phase) override;
    void onExit() override;
    void onLookChanged() override;

private:
    std::string accept(const std::string& utf8) const;
    std::string masked(const std::string& text) const;
    void refreshLabels();
    void textChanged();
    void startCaret();
    void stopCaret();
    TextInputRequest inputRequest(bool active) const;
    static void tellPlatform(const TextInputRequest& request);

    ImagePart m_background;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_placeholderLabel;
    std::shared_ptr<ColorRect> m_caret;
    std::shared_ptr<ColorRect> m_underline;
    Color3B m_fontColor = Color3B::white();
    Color3B m_placeholderColor{160, 160, 160};
    std::string m_text;
    std::string m_composition;
    std::string m_sourceName;
    int m_maxLength = 0;
    InputMode m_inputMode = InputMode::Any;
    InputFlag m_inputFlag = InputFlag::None;
    ReturnType m_returnType = ReturnType::Default;
    bool m_caretShown = false;
    bool m_placeholderFontSet = false;
    bool m_placeholderSizeSet = false;
    TextCallback m_textChanged;
    EventCallback m_return;
    EventCallback m_didBegin;
    EventCallback m_didEnd;
};

}  // namespace engine::ui
